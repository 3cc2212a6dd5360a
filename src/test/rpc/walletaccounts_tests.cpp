// The account commands through the node's table.
#include "test/rpc/walletrpcfixture.h"
#include "test/wallet/walletfaults.h"
#include "wallet/accountentry.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WalletAccountTest : public WalletRpcTest
{
protected:
    std::string strWallet;

    void SetUp() override
    {
        // The base class prepares the wallet first; only then is its address asked for.
        WalletRpcTest::SetUp();
        strWallet = WalletAddress();
    }

    // Both options are needed, since the accounts commands are refused while staking is on.
    // Setting the maps is not enough: the settings are read from them by the last call.
    void EnableAccounts()
    {
        mapOptions["-enableaccounts"] = "1";
        mapOptions["-staking"] = "0";
        LoadSettingsFromOptions();
    }
    // The name "*" takes the entries of all accounts, so a move between any two of them shows up
    // in the count.
    size_t LedgerSize()
    {
        std::vector<CAccountLedgerEntry> entries;
        CWalletDB(strFile).ListAccountCreditDebit("*", entries);
        return entries.size();
    }
};

TEST_F(WalletAccountTest, AccountsOfAddresses)
{
    // Key 98 is not in the wallet. Its address is valid, so getaccount answers with the empty
    // label instead of an error.
    const std::string strUnknown = CBase58Address(KeyIdOf(KeyFromNumber(98, true))).ToText();
    ASSERT_EQ(RpcResultText("setaccount", {strWallet, "main"}), "null");
    const struct {
        const char* pszCommand;
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {"getaccount", {strWallet}, "\"main\""},
        {"getaccount", {strUnknown}, "\"\""},
        {"getaccount", {"nonsense"}, Error(-5, "Invalid Quorvella address")},
        {"getreceivedbyaccount", {"main"}, Error(-1, "Accounting API is deprecated and will be removed in future.\n"
                                                     "It can easily result in negative or odd balances if misused "
                                                     "or misunderstood, which has happened in the field.\n"
                                                     "If you still want to enable it, add to your config file "
                                                     "enableaccounts=1\n")},
    };
    // These run with the accounts commands still off: getaccount works all the same,
    // getreceivedbyaccount does not.
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText(c.pszCommand, c.params), c.strResult) << c.pszCommand << " " << WriteJson(c.params);

    // The payment is one block deep, so it counts for "main" with the default minconf of 1 and is
    // gone with 2.
    EnableAccounts();
    const struct {
        CJsonArray params;
        std::string strResult;
    } received[] = {
        {{"main"}, "5.00000000"},
        {{"main", 2}, "0.00000000"},
        {{""}, "0.00000000"},  // no address of the book has the empty label
        {{"nobody"}, "0.00000000"},
        {{"*"}, Error(-11, "Invalid account name")},
    };
    for (const auto& c : received)
        EXPECT_EQ(RpcResultText("getreceivedbyaccount", c.params), c.strResult) << WriteJson(c.params);
}

TEST_F(WalletAccountTest, BalancesAndMoves)
{
    // The command is refused before the accounts are enabled; position 0 means that the text
    // begins with this error, whose long message is not repeated here.
    EXPECT_EQ(RpcResultText("move", {"", "savings", 1}).find("error {\"code\":-1,\"message\":\"Accounting API"), 0u);
    EnableAccounts();
    RpcResult("getnewaddress", {"savings"});
    // The unlabelled key's coins are the empty account's; every own label
    // is listed.
    EXPECT_EQ(RpcResultText("listaccounts"), "{\"\":5.00000000,\"savings\":0.00000000}");
    EXPECT_EQ(RpcResultText("listaccounts", {2}), "{\"\":0.00000000,\"savings\":0.00000000}");

    // A move writes one entry for each side. The two that succeed make the four entries counted
    // below, and the refused ones add none. The balances become 5 - 1.5 = 3.5 and 1.5, as the move
    // from "savings" to itself adds and takes 1.
    const struct {
        CJsonArray params;
        std::string strResult;
    } moves[] = {
        {{"", "savings", 1.5, 1, "why"}, "true"},
        {{"savings", "savings", 1}, "true"},  // two entries that cancel out
        {{"", "savings", 0}, Error(-3, "Invalid amount")},
        {{"", "savings", 1, "x"}, Error(-1, "value is type str, expected int")},
        {{"*", "savings", 1}, Error(-11, "Invalid account name")},
        {{"", "savings"}, Error(-1, "move <fromaccount> <toaccount> <amount> [minconf=1] [comment]\n"
                                    "Move from one account in your wallet to another.")},
    };
    for (const auto& c : moves)
        EXPECT_EQ(RpcResultText("move", c.params), c.strResult) << WriteJson(c.params);
    EXPECT_EQ(LedgerSize(), 4u);
    EXPECT_EQ(RpcResultText("listaccounts"), "{\"\":3.50000000,\"savings\":1.50000000}");

    // A refused write leaves neither entry, and says so.
    {
        // The prefix is the record type as stored, a length byte of 7 and the seven letters. The
        // literal is split because the letters a, c and e are hex digits and would otherwise be
        // read as part of the \x escape. The braces end the refusal before the ledger is read
        // again.
        CRefusedWrites refused(strFile, std::string("\x07" "acentry"));
        EXPECT_EQ(RpcResultText("move", {"", "other", 1}), Error(-20, "database error"));
    }
    EXPECT_EQ(LedgerSize(), 4u);
    EXPECT_EQ(RpcResultText("listaccounts"), "{\"\":3.50000000,\"savings\":1.50000000}");
}

// Moves past what any balance can hold: once the ledger of an account
// leaves -MAX_MONEY..MAX_MONEY (93 moves of 10^9 coins), listaccounts gives
// the range error of getbalance instead of a sum that wrapped.
TEST_F(WalletAccountTest, LedgerSumsOutOfRange)
{
    EnableAccounts();
    const std::string strOutOfRange = Error(-1, "CWalletDB::SumAccountCreditDebit() : value out of range");
    // A move does not ask whether the source account can cover it, so "owes" simply goes negative.
    // Each move is 10^17 units: 92 of them make 9.2 * 10^18, which still fits a signed 64-bit
    // integer, and 93 make 9.3 * 10^18, past its limit of about 9.22 * 10^18.
    for (int i = 0; i < 93; i++)
        ASSERT_EQ(RpcResultText("move", {"owes", "owed", 1000000000}), "true") << i;
    EXPECT_EQ(RpcResultText("getbalance", {"owes"}), strOutOfRange);
    EXPECT_EQ(RpcResultText("listaccounts"), strOutOfRange);
    // A minconf of 0 must not lead around the range check.
    EXPECT_EQ(RpcResultText("listaccounts", {0}), strOutOfRange);
}
