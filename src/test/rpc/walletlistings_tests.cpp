// The received and transaction listings and the transaction queries
// through the node's table.
#include "chain/main.h"
#include "rpc/params.h"
#include "script/destination.h"
#include "test/rpc/walletrpcfixture.h"
#include "wallet/ismine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The wallet's key, labelled "main", received 5 coins three blocks deep and
// 2 coins two blocks deep; then a pooled sendmany paid 1 coin to strFirst
// and 0.5 to strSecond from "main".
class WalletListingTest : public WalletRpcTest
{
protected:
    std::string strMain, strFirst, strSecond;
    // The fixture mines this payment at height 14, one block above txPaid at height 13. With the
    // tip at 15, their depths are 15 - 14 + 1 = 2 and 15 - 13 + 1 = 3, and the tests' expected
    // confirmations rest on these.
    CTransaction txPaid2;
    uint256 hashSend;

    void SetUp() override
    {
        WalletRpcTest::SetUp();
        strMain = WalletAddress();
        strFirst = CBase58Address(KeyIdOf(KeyFromNumber(97, true))).ToText();
        strSecond = CBase58Address(KeyIdOf(KeyFromNumber(96, true))).ToText();
        ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(keyWallet), "main"));
        // The payment must be in the pool and then in a block before the send below. The empty
        // block that follows only adds depth, which keeps the two receipts apart by confirmations.
        txPaid2 = PayWallet(vBlocks[1].vtx[0], 0, 2 * nCoin);
        ASSERT_TRUE(Admit(txPaid2));
        Confirm({txPaid2});
        Confirm({});
        // Sent last and not put in a block by any test here, so it stays at zero confirmations and
        // is the newest wallet transaction. The command answers with the transaction id, which the
        // tests use to find it again.
        hashSend = uint256(RpcResult("sendmany", {"main", CJsonObject{{strFirst, 1}, {strSecond, 0.5}}}).GetStr());
    }

    // "<category> <amount>" of each entry of a listing.
    static std::vector<std::string> Summary(const CJsonValue& listing)
    {
        // Keeps the listing's order, and takes the amount as JSON text, so sign and all eight
        // decimals are compared without rounding.
        std::vector<std::string> vSummary;
        for (const CJsonValue& entry : listing.GetArray())
            vSummary.push_back(FindJsonMember(entry.GetObj(), "category").GetStr() + " " +
                               WriteJson(FindJsonMember(entry.GetObj(), "amount")));
        return vSummary;
    }
    // The ids of listsinceblock's entries.
    static std::set<std::string> Ids(const CJsonValue& result)
    {
        // A set, because the order does not matter here and a transaction with several entries,
        // such as the sendmany with its two recipients, should count once.
        std::set<std::string> setIds;
        for (const CJsonValue& entry : FindJsonMember(result.GetObj(), "transactions").GetArray())
            setIds.insert(FindJsonMember(entry.GetObj(), "txid").GetStr());
        return setIds;
    }
    std::string BlockHash(int nHeight) const
    {
        // Walks back from the tip as it is at the time of the call, under cs_main so the chain
        // can't change on the way. The height must be 0 or more, as the walk would run past the
        // genesis; a height above the tip gives the tip's hash.
        LOCK(cs_main);
        const CBlockIndexEntry* pindex = pBestEntry;
        while (pindex->nHeight > nHeight)
            pindex = pindex->pprev;
        return pindex->GetBlockHash().ToHex();
    }
};

TEST_F(WalletListingTest, ListTransactionsPages)
{
    const std::string strReceived5 = "receive 5.00000000", strReceived2 = "receive 2.00000000";
    const std::string strSent1 = "send -1.00000000", strSent05 = "send -0.50000000";
    typedef std::vector<std::string> Entries;
    // The parameters are account, count and number to skip, with the skipping done from the newest
    // end. {"*", 1, 1} passes over the 1-coin send and takes the next older entry, the 0.5 send.
    // The 2147483647 cases hold count and skip at the int limit, where their sum no longer fits an
    // int. Four entries exist, so skipping 4 leaves none.
    const struct {
        CJsonArray params;
        Entries vExpected;
    } cases[] = {
        // Oldest first; the newest transaction's entries reversed too.
        {{}, {strReceived5, strReceived2, strSent05, strSent1}},
        {{"*", 2}, {strSent05, strSent1}},
        {{"*", 1, 1}, {strSent05}},
        {{"*", 2147483647, 1}, {strReceived5, strReceived2, strSent05}},
        {{"*", 2, 2147483647}, {}},
        {{"*", 0}, {}},
        {{"*", 10, 4}, {}},
        {{"main"}, {strReceived5, strReceived2, strSent05, strSent1}},
        {{""}, {}},
        {{"nobody"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(RpcResult("listtransactions", c.params)), c.vExpected) << WriteJson(c.params);

    // With both numbers negative the count's error is the one reported, which fixes the order of
    // the checks.
    const struct {
        CJsonArray params;
        std::string strResult;
    } errors[] = {
        {{"*", -1}, Error(-8, "Negative count")},
        {{"*", 10, -1}, Error(-8, "Negative from")},
        {{"*", -1, -1}, Error(-8, "Negative count")},
        {{"*", "2"}, Error(-1, "value is type str, expected int")},
        {{"*", 1, 2, 3}, Error(-1, "listtransactions [account] [count=10] [from=0]\nReturns up to [count] most "
                                   "recent transactions skipping the first [from] transactions for account "
                                   "[account].")},
    };
    for (const auto& c : errors)
        EXPECT_EQ(RpcResultText("listtransactions", c.params), c.strResult) << WriteJson(c.params);

    // A move is the account's newest entry; the long form of a transaction.
    mapOptions["-enableaccounts"] = "1";
    mapOptions["-staking"] = "0";
    // The options written to the map take effect through this call. It comes after the cases
    // above, so those run with the accounting commands still at the fixture's settings.
    LoadSettingsFromOptions();
    ASSERT_EQ(RpcResultText("move", {"main", "", 1, 0, "why"}), "true");
    // A count of 2 gives the move and the entry just before it, with the newest last, so index 1
    // is the move and index 0 the 1-coin send.
    const CJsonValue moves = RpcResult("listtransactions", {"main", 2});
    EXPECT_EQ(Summary(moves), Entries({strSent1, "move -1.00000000"}));
    const CJsonObject& move = moves.GetArray()[1].GetObj();
    EXPECT_EQ(FindJsonMember(move, "otheraccount").GetStr(), "");
    EXPECT_EQ(FindJsonMember(move, "comment").GetStr(), "why");
    const CJsonObject& sent = moves.GetArray()[0].GetObj();
    EXPECT_EQ(FindJsonMember(sent, "txid").GetStr(), hashSend.ToHex());
    EXPECT_EQ(FindJsonMember(sent, "confirmations").GetInt(), 0);
    // The other half of the move: the default account, empty in the cases above, now shows only
    // the coin it gained.
    EXPECT_EQ(Summary(RpcResult("listtransactions", {""})), Entries({"move 1.00000000"}));
}

TEST_F(WalletListingTest, ReceivedTotals)
{
    // An address that is never paid, so it appears in a listing only when empty entries are asked
    // for.
    const std::string strEmpty = RpcResult("getnewaddress", {"empty"}).GetStr();
    // Builds the exact text of one entry, so member order and the number's format are tested along
    // with the values.
    const auto entry = [](const std::string& strAddress, const std::string& strAccount, const char* pszAmount,
                          int nConfirmations) {
        return "{\"address\":\"" + strAddress + "\",\"account\":\"" + strAccount + "\",\"amount\":" + pszAmount +
               ",\"confirmations\":" + std::to_string(nConfirmations) + "}";
    };
    // Every address-book entry in the book's order.
    std::string strBothEmpty;
    // The new address's place in the book is not known beforehand, so the expected list is built
    // by walking the book itself. Both entries show zero because the test asks for depth 4, and
    // the deepest payment has only 3.
    for (const auto& item : pwallet->mapAddressBook) {
        strBothEmpty += strBothEmpty.empty() ? "[" : ",";
        strBothEmpty += entry(CBase58Address(item.first).ToText(), item.second, "0.00000000", 0);
    }
    strBothEmpty += "]";
    // Only "main" and "empty" are in the book: neither the recipients of the send nor its change
    // address was added. It also means the loop above ran and wrote the opening bracket.
    ASSERT_EQ(pwallet->mapAddressBook.size(), 2u);
    // The first number is the least depth a payment needs to count. Without it both payments do, 5
    // + 2 = 7 at the lesser depth of 2; with 3 only the 5 coins remain; with 4 nothing does.
    const struct {
        const char* pszCommand;
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        // The sum, and the depth of the newest payment.
        {"listreceivedbyaddress", {}, "[" + entry(strMain, "main", "7.00000000", 2) + "]"},
        {"listreceivedbyaddress", {3}, "[" + entry(strMain, "main", "5.00000000", 3) + "]"},
        {"listreceivedbyaddress", {4}, "[]"},
        {"listreceivedbyaddress", {4, true}, strBothEmpty},
        {"listreceivedbyaccount", {}, Error(-1, "Accounting API is deprecated and will be removed in future.\n"
                                                "It can easily result in negative or odd balances if misused or "
                                                "misunderstood, which has happened in the field.\n"
                                                "If you still want to enable it, add to your config file "
                                                "enableaccounts=1\n")},
    };
    for (const auto& c : cases) {
        std::string strResult = RpcResultText(c.pszCommand, c.params);
        EXPECT_EQ(strResult, c.strResult) << c.pszCommand << " " << WriteJson(c.params);
    }

    // By label, in label order, the empty ones only when asked.
    mapOptions["-enableaccounts"] = "1";
    mapOptions["-staking"] = "0";
    LoadSettingsFromOptions();
    // Added last but expected first below, which shows that the listing sorts by label and not by
    // time of creation.
    ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(KeyFromNumber(99, true)), "another"));
    EXPECT_EQ(RpcResultText("listreceivedbyaccount"), "[{\"account\":\"main\",\"amount\":7.00000000,\"confirmations\":2}]");
    // Even at a least depth of 0 "main" stays at 7 coins and 2 confirmations, since the pooled
    // send's change goes to an address without a label.
    EXPECT_EQ(RpcResultText("listreceivedbyaccount", {0, true}),
              "[{\"account\":\"another\",\"amount\":0.00000000,\"confirmations\":0},"
              "{\"account\":\"empty\",\"amount\":0.00000000,\"confirmations\":0},"
              "{\"account\":\"main\",\"amount\":7.00000000,\"confirmations\":2}]");
}

TEST_F(WalletListingTest, SinceBlock)
{
    const std::string strPaid = txPaid.GetHash().ToHex(), strPaid2 = txPaid2.GetHash().ToHex();
    const std::string strSend = hashSend.ToHex();
    std::string strSideBlock;
    {
        // A side branch on the block of txPaid (height 13).
        CBlock side = builder->Make(uint256(BlockHash(13)), {}, 1);
        // The side block is at height 14 while the tip is at 15, so it is stored without becoming
        // part of the best chain, and BlockHash below still follows the original branch.
        ASSERT_TRUE(AcceptBlock(side));
        strSideBlock = side.GetHash().ToHex();
    }
    typedef std::set<std::string> Ids_;
    // Entries are those above the given block, not in it: from block 14 only the pooled send is
    // left, since txPaid2 is in 14 itself. A side block counts from its fork at 13. The second
    // parameter picks "lastblock" at height 15 + 1 - depth and does not filter the entries: 6
    // gives 10, 16 gives the genesis, and 17 would be below it, so the hash is all zeros.
    const struct {
        CJsonArray params;
        Ids_ setExpected;
        std::string strLastBlock;
    } cases[] = {
        {{}, {strPaid, strPaid2, strSend}, BlockHash(15)},
        {{BlockHash(15)}, {strSend}, BlockHash(15)},
        {{BlockHash(14)}, {strSend}, BlockHash(15)},
        {{BlockHash(13)}, {strPaid2, strSend}, BlockHash(15)},
        {{strSideBlock}, {strPaid2, strSend}, BlockHash(15)},
        {{"00"}, {strPaid, strPaid2, strSend}, BlockHash(15)},  // an unknown block: the genesis
        {{BlockHash(13), 6}, {strPaid2, strSend}, BlockHash(10)},
        {{BlockHash(13), 16}, {strPaid2, strSend}, BlockHash(0)},
        {{BlockHash(13), 17}, {strPaid2, strSend}, std::string(64, '0')},
    };
    for (const auto& c : cases) {
        const CJsonValue result = RpcResult("listsinceblock", c.params);
        EXPECT_EQ(Ids(result), c.setExpected) << WriteJson(c.params);
        EXPECT_EQ(FindJsonMember(result.GetObj(), "lastblock").GetStr(), c.strLastBlock) << WriteJson(c.params);
    }
    // A depth of 0 would point above the tip, so it is refused; 1 is the least allowed.
    EXPECT_EQ(RpcResultText("listsinceblock", {BlockHash(15), 0}), Error(-8, "Invalid parameter"));
}

TEST_F(WalletListingTest, Transactions)
{
    // Its keys: the transaction's, the amounts, the wallet's, the entries.
    const CJsonValue sent = RpcResult("gettransaction", {hashSend.ToHex()});
    // Collected by walking the members in order, as "txid" and "time" each occur twice and a
    // lookup by name could not show that. No "blockhash" is among them, because the send is still
    // pooled.
    std::string strKeys;
    for (const CJsonMember& member : sent.GetObj())
        strKeys += member.first + " ";
    EXPECT_EQ(strKeys, "txid version time locktime vin vout amount fee confirmations txid time timereceived details ");
    int64_t nFee;
    {
        // The locks cover the whole use of the pointer, which refers to the wallet's own record.
        LOCK2(cs_main, pwallet->cs_wallet);
        const CWalletTx* pwtx = Find(hashSend);
        ASSERT_NE(pwtx, nullptr);
        // The wallet's inputs less all outputs, change included, leave the fee. It is computed
        // here because the test does not set the fee.
        nFee = pwtx->GetDebit() - pwtx->GetValueOut();
    }
    // What left for others: 1 + 0.5, with neither the change nor the fee, which has its own
    // negative member.
    EXPECT_EQ(WriteJson(FindJsonMember(sent.GetObj(), "amount")), "-1.50000000");
    EXPECT_EQ(WriteJson(FindJsonMember(sent.GetObj(), "fee")), WriteJson(AmountToJson(-nFee)));
    // The details follow the order of the send, the reverse of how listtransactions shows the same
    // two entries.
    EXPECT_EQ(Summary(FindJsonMember(sent.GetObj(), "details")),
              std::vector<std::string>({"send -1.00000000", "send -0.50000000"}));

    const CJsonValue received = RpcResult("gettransaction", {txPaid.GetHash().ToHex()});
    EXPECT_EQ(WriteJson(FindJsonMember(received.GetObj(), "amount")), "5.00000000");
    // The wallet spent nothing in this transaction, so there is no fee to report.
    EXPECT_TRUE(FindJsonMember(received.GetObj(), "fee").IsNull());
    EXPECT_EQ(FindJsonMember(received.GetObj(), "blockhash").GetStr(), BlockHash(13));

    // Transactions of others: pooled, then in a block.
    const CTransaction txPooled = builder->Spend(vBlocks[2].vtx[0], 0);
    ASSERT_TRUE(Admit(txPooled));
    // Spends a different block's coin than txPooled, so confirming it does not conflict with the
    // pooled one, which stays at zero confirmations.
    const CTransaction txConfirmed = builder->Spend(vBlocks[3].vtx[0], 0);
    Confirm({txConfirmed});
    // Built after the block at height 16 exists, as BlockHash(16) would otherwise give the old
    // tip. The closing brace in each tail shows that no wallet members such as "amount" or
    // "details" follow.
    const struct {
        uint256 hash;
        std::string strTail;  // the members after the transaction's own
    } cases[] = {
        {txPooled.GetHash(), "\"confirmations\":0}"},
        {txConfirmed.GetHash(), "\"blockhash\":\"" + BlockHash(16) + "\",\"confirmations\":1}"},
    };
    for (const auto& c : cases) {
        const std::string strResult = RpcResultText("gettransaction", {c.hash.ToHex()});
        // Position 0 means the text begins with the id, so with the tail check both ends of the
        // answer are fixed while the members between are left open.
        EXPECT_EQ(strResult.find("{\"txid\":\"" + c.hash.ToHex() + "\""), 0u) << strResult;
        EXPECT_EQ(strResult.substr(strResult.size() - c.strTail.size()), c.strTail) << strResult;
    }
    EXPECT_EQ(RpcResultText("gettransaction", {std::string(64, 'a')}),
              Error(-5, "No information available about transaction"));
}

// The spent coin's address and the change's are one group.
TEST_F(WalletListingTest, AddressGroupings)
{
    std::string strChange;
    int64_t nChange = 0;
    {
        // The change is recognised as the send's output that pays one of the wallet's own
        // addresses; the two recipients are not the wallet's.
        LOCK(pwallet->cs_wallet);
        for (const CTxOut& txout : Find(hashSend)->vout) {
            CDestination dest;
            if (ScriptToDestination(txout.scriptPubKey, dest) && IsMineDestination(*pwallet, dest)) {
                strChange = CBase58Address(dest).ToText();
                nChange = txout.nValue;
            }
        }
    }
    ASSERT_FALSE(strChange.empty());
    // The unspent 5 coins of the labelled address, the change without a label.
    const std::set<std::string> setExpected = {"[\"" + strMain + "\",5.00000000,\"main\"]",
                                               "[\"" + strChange + "\"," + WriteJson(AmountToJson(nChange)) + "]"};
    const CJsonValue groupings = RpcResult("listaddressgroupings");
    // Must hold before the first group is read below. The recipients form no group of their own,
    // since they are not the wallet's addresses.
    ASSERT_EQ(groupings.GetArray().size(), 1u) << WriteJson(groupings);
    // Compared as a set, so the order of addresses within the group does not matter.
    std::set<std::string> setGroup;
    for (const CJsonValue& address : groupings.GetArray()[0].GetArray())
        setGroup.insert(WriteJson(address));
    EXPECT_EQ(setGroup, setExpected);
}
