// The sending commands through the node's table.
#include "primitives/amount.h"
#include "rpc/params.h"
#include "script/destination.h"
#include "test/rpc/walletrpcfixture.h"
#include "wallet/ismine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Adds to the base fixture the address of the chain builder's key, which most cases pay, and two
// lookups in the wallet's own records. The wallet starts with one confirmed coin of 5, so the
// amounts in the cases below are to be read against 5.
class WalletSendTest : public WalletRpcTest
{
protected:
    static std::string Address(const CKey& key) { return CBase58Address(KeyIdOf(key)).ToText(); }
    std::string strBuilder;

    void SetUp() override
    {
        WalletRpcTest::SetUp();
        strBuilder = Address(builder->key);
    }

    // The attributes of the wallet's transaction of the id (a JSON text).
    std::map<std::string, std::string> Attributes(const CJsonValue& txid) const
    {
        LOCK(pwallet->cs_wallet);
        const CWalletTx* pwtx = Find(uint256(txid.GetStr()));
        // A non-fatal check, because the fatal gtest assertions work only in functions returning
        // void. An unknown id is therefore reported here and an empty map returned, without
        // touching the null pointer.
        EXPECT_NE(pwtx, nullptr) << WriteJson(txid);
        return pwtx ? pwtx->mapAttributes : std::map<std::string, std::string>();
    }
    size_t WalletSize() const
    {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.size();
    }
};

// Refusals before anything is sent, each leaving the wallet as it was.
TEST_F(WalletSendTest, Refusals)
{
    const std::string strOther = Address(KeyFromNumber(98, true));
    // Recipients enough that their amounts add up beyond the signed range.
    CJsonObject vHuge;
    // The keys are numbered 200 to 292, so no address repeats and the duplicate check cannot
    // answer first. Each recipient alone gets MAX_MONEY in whole coins; only the running sum is
    // out of range. The expected reply is the ordinary lack of funds, so a sum that wrapped round
    // to a small or negative total would show up as another result.
    for (int i = 0; i < 93; i++)
        vHuge.emplace_back(Address(KeyFromNumber(200 + i, true)), double(MAX_MONEY / nCoin));
    // All rows run in order on one wallet, which works because none of them spends. The codes tell
    // which check answered: asking sendtoaddress for 100 is the wallet's own refusal, -4, while
    // sendfrom and sendmany compare with the account first and give -6. A last number of 2 asks
    // for two confirmations, which the single coin, one block deep, does not have.
    const struct {
        const char* pszCommand;
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {"sendtoaddress", {strBuilder},
         Error(-1, "sendtoaddress <Vantimeraddress> <amount> [comment] [comment-to]\n"
                   "<amount> is a real and is rounded to the nearest 0.000001")},
        {"sendtoaddress", {"nonsense", 1}, Error(-5, "Invalid Quorvella address")},
        {"sendtoaddress", {strBuilder, 0}, Error(-3, "Invalid amount")},
        {"sendtoaddress", {strBuilder, -1}, Error(-3, "Invalid amount")},
        {"sendtoaddress", {strBuilder, 1, 5}, Error(-1, "value is type int, expected str")},
        {"sendtoaddress", {strBuilder, 100}, Error(-4, "Insufficient funds")},
        {"sendfrom", {"*", strBuilder, 1}, Error(-11, "Invalid account name")},
        {"sendfrom", {"", "nonsense", 1}, Error(-5, "Invalid Quorvella address")},
        {"sendfrom", {"savings", strBuilder, 1}, Error(-6, "Account has insufficient funds")},
        {"sendfrom", {"", strBuilder, 1, 2}, Error(-6, "Account has insufficient funds")},  // one block deep
        {"sendmany", {"*", CJsonObject{}}, Error(-11, "Invalid account name")},
        {"sendmany", {"", CJsonObject{{strBuilder, 1}, {strOther, 1}, {strBuilder, 2}}},
         Error(-8, "Invalid parameter, duplicated address: " + strBuilder)},
        // Each member whole before the next: the amount first.
        {"sendmany", {"", CJsonObject{{strBuilder, 0}, {"nonsense", 1}}}, Error(-3, "Invalid amount")},
        {"sendmany", {"", CJsonObject{{strBuilder, 1}, {"nonsense", 1}}},
         Error(-5, "Invalid Quorvella address: nonsense")},
        {"sendmany", {"", CJsonObject{{strBuilder, 1}}, 2}, Error(-6, "Account has insufficient funds")},
        {"sendmany", {"", vHuge}, Error(-6, "Account has insufficient funds")},
        // The account has 5; with the fee the wallet has not.
        {"sendmany", {"", CJsonObject{{strBuilder, 4.95}}}, Error(-6, "Insufficient funds")},
        {"sendmany", {"", CJsonObject{}}, Error(-4, "Transaction creation failed")},
    };
    const size_t nBefore = WalletSize();
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText(c.pszCommand, c.params), c.strResult) << c.pszCommand << " " << WriteJson(c.params);
    // The replies alone would not reveal a payment that was recorded and then reported as failed;
    // an extra wallet entry would.
    EXPECT_EQ(WalletSize(), nBefore);
}

// The comments stored with each payment: only present, non-null, non-empty
// ones.
TEST_F(WalletSendTest, PaymentsAndTheirComments)
{
    typedef std::map<std::string, std::string> AttributeMap;
    // Six payments of 0.5 take 3 coins plus fees from the single coin of 5. No block is added
    // between them, so each payment after the first has to be funded from unconfirmed change. The
    // 0 in the sendfrom and sendmany rows is the confirmation count, which must be filled in to
    // reach the comment after it.
    const struct {
        const char* pszCommand;
        CJsonArray params;
        AttributeMap mapExpected;
    } cases[] = {
        {"sendtoaddress", {strBuilder, 0.5, "rent", "the landlord"}, {{"comment", "rent"}, {"to", "the landlord"}}},
        {"sendtoaddress", {strBuilder, 0.5, "", ""}, {}},
        {"sendtoaddress", {strBuilder, 0.5, CJsonValue(), "the landlord"}, {{"to", "the landlord"}}},
        {"sendfrom", {"", strBuilder, 0.5, 0, "gas", "the utility"}, {{"comment", "gas"}, {"to", "the utility"}}},
        {"sendfrom", {"", strBuilder, 0.5}, {}},
        {"sendmany", {"", CJsonObject{{strBuilder, 0.5}}, 0, "split"}, {{"comment", "split"}}},
    };
    for (const auto& c : cases) {
        const CJsonValue txid = RpcResult(c.pszCommand, c.params);
        EXPECT_EQ(Attributes(txid), c.mapExpected) << c.pszCommand << " " << WriteJson(c.params);
        // Taken only once Attributes has released cs_wallet, and given up at the end of each
        // round, before the next command runs.
        LOCK(cs_main);
        EXPECT_EQ(Find(uint256(txid.GetStr()))->ChainDepth(), 0) << "pooled";
    }
}

// sendmany pays its recipients in their given order, charged to the account.
TEST_F(WalletSendTest, SendManyOrderAndAccount)
{
    // The options must be in the map before LoadSettingsFromOptions reads them, and the accounts
    // must be enabled before the move below.
    mapOptions["-enableaccounts"] = "1";
    mapOptions["-staking"] = "0";
    LoadSettingsFromOptions();
    // Leaves 1 in the default account and 4 in "savings", enough for the 3.5 sent below and its
    // fee.
    ASSERT_EQ(RpcResultText("move", {"", "savings", 4}), "true");
    const std::vector<std::string> vRecipients = {Address(KeyFromNumber(97, true)), strBuilder,
                                                  Address(KeyFromNumber(96, true))};
    const CJsonValue txid = RpcResult(
        "sendmany", {"savings", CJsonObject{{vRecipients[0], 1}, {vRecipients[1], 0.5}, {vRecipients[2], 2}}});
    std::vector<std::string> vPaid;
    int64_t nFee = 0;
    {
        // The lock covers only the reading of the record; it is released before getbalance goes
        // through the table.
        LOCK(pwallet->cs_wallet);
        const CWalletTx* pwtx = Find(uint256(txid.GetStr()));
        ASSERT_NE(pwtx, nullptr);
        EXPECT_EQ(pwtx->strSendingAccount, "savings");
        for (const CTxOut& txout : pwtx->vout) {
            CDestination dest;
            // The change goes back to the wallet itself and is skipped, so its place among the
            // outputs does not matter; the remaining outputs keep their relative order.
            if (ScriptToDestination(txout.scriptPubKey, dest) && !IsMineDestination(*pwallet, dest))
                vPaid.push_back(CBase58Address(dest).ToText());
        }
        // The value out includes the change, so what is left of the spent coin is the fee alone.
        nFee = pwtx->GetDebit() - pwtx->GetValueOut();
    }
    EXPECT_EQ(vPaid, vRecipients);
    // 4 moved in, less 1 + 0.5 + 2 paid, leaves 0.5 less the fee; the change is not charged to the
    // account. The depth of 0 lets the still unconfirmed payment count.
    EXPECT_EQ(RpcResultText("getbalance", {"savings", 0}), WriteJson(AmountToJson(nCoin / 2 - nFee)));
}

// Locked, every send is refused; unlocked for staking only, sendfrom and
// sendmany refuse on their own and sendtoaddress leaves it to the wallet.
TEST_F(WalletSendTest, LockedAndStakingOnly)
{
    const std::string strStakingOnly = "Error: Wallet is unlocked for staking only.";
    // Set directly on a wallet that is not yet encrypted, so these three refusals come from the
    // flag and not from a missing passphrase.
    fUnlockedForStakingOnly = true;
    EXPECT_EQ(RpcResultText("sendtoaddress", {strBuilder, 1}),
              Error(-4, "Error: Wallet unlocked for staking only, unable to create transaction."));
    EXPECT_EQ(RpcResultText("sendfrom", {"", strBuilder, 1}), Error(-13, strStakingOnly));
    EXPECT_EQ(RpcResultText("sendmany", {"", CJsonObject{{strBuilder, 1}}}), Error(-13, strStakingOnly));
    // Cleared before the encryption, so that the refusals below can only come from the lock.
    fUnlockedForStakingOnly = false;

    // Comes last because the wallet stays locked from here on.
    Encrypt("first words");
    const std::string strLocked = "Error: Please enter the wallet passphrase with walletpassphrase first.";
    EXPECT_EQ(RpcResultText("sendtoaddress", {strBuilder, 1}), Error(-13, strLocked));
    EXPECT_EQ(RpcResultText("sendfrom", {"", strBuilder, 1}), Error(-13, strLocked));
    EXPECT_EQ(RpcResultText("sendmany", {"", CJsonObject{{strBuilder, 1}}}), Error(-13, strLocked));
    // The usage text expected in Refusals, where the wallet is not encrypted, ends without this
    // line.
    const std::string strHelpEnd = "\nrequires wallet passphrase to be set with walletpassphrase first";
    for (const char* pszCommand : {"sendtoaddress", "sendfrom", "sendmany"}) {
        const std::string strHelp = rpcMethodTable.Help(pszCommand);
        // Only the tail is compared, since each command has its own usage text before it.
        EXPECT_EQ(strHelp.substr(strHelp.size() - strHelpEnd.size()), strHelpEnd) << pszCommand;
    }
}
