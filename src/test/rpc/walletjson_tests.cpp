// Wallet transactions, listing entries and accounting entries as JSON, on a
// wallet attached to a built chain.
#include "common/base58.h"
#include "common/datadir.h"
#include "rpc/params.h"
#include "rpc/walletjson.h"
#include "test/wallet/walletchain.h"
#include "wallet/accountentry.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WalletJsonTest : public WalletChainTest
{
protected:
    // Output 0 pays the wallet 5 coins; it is one block deep in blockPaid.
    CTransaction txPaid;
    CBlock blockPaid;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        txPaid = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        ASSERT_TRUE(Admit(txPaid));
        blockPaid = Confirm({txPaid});
    }

    // The listing entries of the transaction, as compact JSON.
    std::string Listing(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth = 0, bool fLong = false)
    {
        LOCK2(cs_main, pwallet->cs_wallet);
        CJsonArray entries;
        ListTransactionsToJson(wtx, strAccount, nMinDepth, fLong, entries);
        return WriteJson(entries);
    }
    std::string Listing(const CTransaction& tx, const std::string& strAccount, int nMinDepth = 0,
                        bool fLong = false)
    {
        const CWalletTx* pwtx = Find(tx.GetHash());
        EXPECT_NE(pwtx, nullptr);
        return pwtx ? Listing(*pwtx, strAccount, nMinDepth, fLong) : "";
    }
    static std::string Address(const CKey& key) { return CBase58Address(KeyIdOf(key)).ToText(); }
    // The members an entry starts with, as compact JSON without the brace
    // that closes it.
    static std::string Entry(const std::string& strAccount, const CKey& key, const std::string& strCategory,
                             int64_t nAmount)
    {
        const std::string strObject = WriteJson(CJsonObject{{"account", strAccount},
                                                            {"address", Address(key)},
                                                            {"category", strCategory},
                                                            {"amount", AmountToJson(nAmount)}});
        return strObject.substr(0, strObject.size() - 1);
    }
};

TEST(WalletJson, AddressesOfDestinations)
{
    const bool fTestNetBefore = fTestNet;
    fTestNet = true;
    const CKey key = KeyFromNumber(21, true);
    const CDestination keyId = KeyIdOf(key);
    const CDestination scriptId = IdOfScript(KeyScript(key));
    const struct {
        CDestination dest;
        std::string strPrefixes;  // the test network's first characters; "": no member
    } cases[] = {
        {keyId, "mn"},
        {scriptId, "2"},
        {CNoDestination(), ""},
    };
    for (const auto& c : cases) {
        CJsonObject out{{"first", 1}};
        AddDestinationToJson(out, c.dest);
        if (c.strPrefixes.empty()) {
            EXPECT_EQ(out.size(), 1u);
            continue;
        }
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].first, "address");
        const std::string strAddress = out[1].second.GetStr();
        EXPECT_NE(c.strPrefixes.find(strAddress[0]), std::string::npos) << strAddress;
        EXPECT_TRUE(CBase58Address(strAddress).Destination() == c.dest) << strAddress;
    }
    fTestNet = fTestNetBefore;
}

// A confirmed receipt with its block, then a pooled send without one; the
// attributes follow in key order, and the account picks entries by label.
TEST_F(WalletJsonTest, ReceiptsAndSends)
{
    CWalletTx& wtxPaid = pwallet->mapWallet.at(txPaid.GetHash());
    wtxPaid.mapAttributes = {{"to", "the landlord"}, {"comment", "rent"}};
    const std::string strBlock = "\"blockhash\":\"" + blockPaid.GetHash().ToHex() +
                                 "\",\"blockindex\":1,\"blocktime\":" + std::to_string(blockPaid.nTime);
    const std::string strTimes = ",\"time\":" + std::to_string(wtxPaid.GetEffectiveTime()) +
                                 ",\"timereceived\":" + std::to_string(wtxPaid.nReceivedTime);
    const std::string strReceipt = Entry("", keyWallet, "receive", 5 * nCoin);
    EXPECT_EQ(Listing(txPaid, "*"), "[" + strReceipt + "}]");
    EXPECT_EQ(Listing(txPaid, "*", 0, true), "[" + strReceipt + ",\"confirmations\":1," + strBlock +
                                                 ",\"txid\":\"" + txPaid.GetHash().ToHex() + "\"" + strTimes +
                                                 ",\"comment\":\"rent\",\"to\":\"the landlord\"}]");
    EXPECT_EQ(Listing(txPaid, "*", 1), "[" + strReceipt + "}]");
    EXPECT_EQ(Listing(txPaid, "*", 2), "[]");
    EXPECT_EQ(Listing(txPaid, ""), "[" + strReceipt + "}]");
    EXPECT_EQ(Listing(txPaid, "savings"), "[]");

    // 2 coins to the builder, the change back to the unlabelled key, which
    // the listing leaves out: the send belongs to the sending account.
    const CTransaction txSpend = SpendFromWallet(txPaid, 0, 2 * nCoin);
    ASSERT_TRUE(Admit(txSpend));
    pwallet->mapWallet.at(txSpend.GetHash()).strSendingAccount = "bills";
    const std::string strSend =
        Entry("bills", builder->key, "send", -2 * nCoin) + ",\"fee\":" + WriteJson(AmountToJson(-BASE_FEE_UNITS));
    EXPECT_EQ(Listing(txSpend, "*"), "[" + strSend + "}]");
    EXPECT_EQ(Listing(txSpend, "bills"), "[" + strSend + "}]");
    EXPECT_EQ(Listing(txSpend, ""), "[]");

    // Labelled, the key's outputs are receipts of the label's account, and
    // the change is one too (and a send of the sending account); unconfirmed
    // receipts wait for the depth, sends do not.
    ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(keyWallet), "savings"));
    pwallet->mapWallet.at(txSpend.GetHash()).ClearCaches();
    EXPECT_EQ(Listing(txPaid, ""), "[]");
    EXPECT_EQ(Listing(txPaid, "savings"), "[" + Entry("savings", keyWallet, "receive", 5 * nCoin) + "}]");
    const std::string strChange = Entry("savings", keyWallet, "receive", 3 * nCoin - BASE_FEE_UNITS);
    EXPECT_EQ(Listing(txSpend, "savings"), "[" + strChange + "}]");
    EXPECT_EQ(Listing(txSpend, "savings", 1), "[]");
    EXPECT_EQ(Listing(txSpend, "bills", 1).find("[" + strSend + "},"), 0u);
    const std::string strLong = Listing(txSpend, "bills", 0, true);
    EXPECT_EQ(strLong.find(strSend + ",\"confirmations\":0,\"txid\":"), 1u) << strLong;
    EXPECT_EQ(strLong.find("blockhash"), std::string::npos) << strLong;
}

// Coin generations by depth, and a coinstake: no send, one entry of the net
// gain however many outputs pay the wallet.
TEST_F(WalletJsonTest, GenerationsAndStakes)
{
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->AddKey(builder->key));
    }
    CWalletTx wtxGenerated(pwallet.get(), vBlocks[0].vtx[0]);
    {
        LOCK(cs_main);
        ASSERT_EQ(wtxGenerated.SetMerkleBranch(&vBlocks[0]), 13);
        ASSERT_GT(wtxGenerated.BlocksToMaturity(), 0);
    }
    const int64_t nGenerated = vBlocks[0].vtx[0].vout[0].nValue;
    EXPECT_EQ(Listing(wtxGenerated, "*"), "[" + Entry("", builder->key, "immature", nGenerated) + "}]");
    const std::string strLong = Listing(wtxGenerated, "*", 0, true);
    EXPECT_NE(strLong.find("\"confirmations\":13,\"generated\":true,\"blockhash\""), std::string::npos) << strLong;
    while (true) {
        LOCK(cs_main);
        if (wtxGenerated.BlocksToMaturity() <= 0)
            break;
        Confirm({});
    }
    EXPECT_EQ(Listing(wtxGenerated, "*"), "[" + Entry("", builder->key, "generate", nGenerated) + "}]");

    // Staking the wallet's 5 coins for 5.75 in two outputs to its labelled
    // key; in no block and not pooled.
    ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(keyWallet), ""));
    CTransaction txStake;
    txStake.nTime = txPaid.nTime;
    txStake.vin.push_back(CTxIn(txPaid.GetHash(), 0));
    txStake.vout.push_back(CTxOut());
    txStake.vout.push_back(CTxOut(5 * nCoin, KeyScript(keyWallet)));
    txStake.vout.push_back(CTxOut(3 * nCoin / 4, KeyScript(keyWallet)));
    ASSERT_TRUE(txStake.IsCoinStake());
    const CWalletTx wtxStake(pwallet.get(), txStake);
    const std::string strOrphan = Entry("", keyWallet, "orphan", 3 * nCoin / 4);
    EXPECT_EQ(Listing(wtxStake, "*", -1), "[" + strOrphan + "}]");
    EXPECT_EQ(Listing(wtxStake, "*", -1, true), "[" + strOrphan + ",\"confirmations\":-1,\"generated\":true,\"txid\":\"" +
                                                    txStake.GetHash().ToHex() + "\",\"time\":0,\"timereceived\":0}]");
    EXPECT_EQ(Listing(wtxStake, "*", 0), "[]");
}

TEST(WalletJson, AccountingEntries)
{
    CAccountLedgerEntry entry;
    entry.strAccountName = "savings";
    entry.nAmount = -150000000;
    entry.nEntryTime = 1700000000;
    entry.strCounterpartAccount = "bills";
    entry.strMemo = "march";
    const std::string strMove = "[{\"account\":\"savings\",\"category\":\"move\",\"time\":1700000000,"
                                "\"amount\":-1.50000000,\"otheraccount\":\"bills\",\"comment\":\"march\"}]";
    const struct {
        const char* pszAccount;
        std::string strResult;
    } cases[] = {
        {"*", strMove},
        {"savings", strMove},
        {"bills", "[]"},  // the other side has an entry of its own
        {"", "[]"},
    };
    for (const auto& c : cases) {
        CJsonArray out;
        AccountingEntryToJson(entry, c.pszAccount, out);
        EXPECT_EQ(WriteJson(out), c.strResult) << c.pszAccount;
    }
}
