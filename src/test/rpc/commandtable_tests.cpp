/*
 * Tests an RPC method table with small handlers of known output: lookup by exact name, the locks
 * around a handler, errors thrown by handlers, safe mode and the help text. TestTable builds a
 * fresh table, and Executed flattens a result or a thrown error object into one string to compare,
 * while fLockHeldInHandler carries out of a handler whether cs_main was taken. Tests that use the
 * node's own rpcMethodTable, which is global, create a CRpcHandlersRestorer before they register
 * or replace its handlers.
 */
#include "rpc/commandtable.h"

#include "chain/main.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"
#include "wallet/db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What Execute gives: the result's compact text, or "error " and the error
// object's.
std::string Executed(const CRpcMethodTable& table, const std::string& strName, const CJsonArray& params)
{
    try {
        return WriteJson(table.Execute(strName, params));
    } catch (const CJsonValue& objError) {
        // Only the JSON error object is caught. A std::runtime_error that Execute let through
        // would fail the test, so an expected code of -1 also shows that the table did the
        // conversion.
        return "error " + WriteJson(objError);
    }
}

// Whether another thread could take cs_main now.
bool MainLockFree()
{
    bool fFree = false;
    // The question needs a second thread, because a recursive mutex would let its holder in again.
    // The join makes sure fFree is written before it is read.
    std::thread([&] {
        // A try never waits. A blocking lock here would deadlock whenever the caller holds
        // cs_main, since the caller is waiting in the join. The guard ends with the lambda, so the
        // probe leaves the lock free.
        TRY_LOCK(cs_main, lockMain);
        fFree = lockMain.Owns();
    }).join();
    return fFree;
}

// Written by GetBalance and GetInfo once past their usage check, not by Failing or Quiet. It keeps
// the value of the last such call, so clear it before the call under test.
bool fLockHeldInHandler = false;

// Its row has both flags false, which makes it the command for the locked case and for the one
// refused in safe mode. Help and a wrong parameter count leave by the same throw, so the usage
// text can also arrive as an error.
CJsonValue GetBalance(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("getbalance [account]\nThe balance.");
    fLockHeldInHandler = !MainLockFree();
    // A real is written with eight decimals, so the tests expect 1.50000000.
    return 1.5;
}

CJsonValue GetInfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getinfo\nState info.");
    fLockHeldInHandler = !MainLockFree();
    return CJsonObject{{"version", 1}};
}

// Has no normal return: help throws the usage text, any parameter throws a ready error object, and
// a call without parameters throws a plain runtime error. One handler thus serves both error paths
// of Execute.
CJsonValue Failing(const CJsonArray& params, bool fHelp)
{
    if (fHelp)
        throw std::runtime_error("failing\nAlways fails.");
    if (!params.empty())
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter");
    throw std::runtime_error("it broke");
}

// Quiet in help mode: adds no line.
CJsonValue Quiet(const CJsonArray&, bool)
{
    return CJsonValue();
}

// The first flag of a row allows the command in safe mode, the second runs it without the locks.
// Tests get their own copy, so a handler set in one test does not reach the next.
CRpcMethodTable TestTable()
{
    return CRpcMethodTable({
        {"getinfo", GetInfo, true, false},
        {"getbalance", GetBalance, false, false},
        {"failing", Failing, true, false},
        {"failingtoo", Failing, true, true},  // the same handler under a second name
        {"setlabel", GetInfo, true, false},   // a name with "label" is left out of help
        {"quiet", Quiet, true, true},
        {"unregistered", nullptr, true, true},
    });
}

}  // namespace

TEST(CommandTable, FindIsExact)
{
    CRpcMethodTable table = TestTable();
    ASSERT_NE(table.Find("getinfo"), nullptr);
    EXPECT_EQ(table.Find("getinfo")->strName, "getinfo");
    EXPECT_EQ(table.Find("getInfo"), nullptr);
    EXPECT_EQ(table.Find("unregistered"), nullptr);  // no handler yet
    EXPECT_EQ(Executed(table, "getinfo", {}), "{\"version\":1}");
    EXPECT_EQ(Executed(table, "GETINFO", {}), "error {\"code\":-32601,\"message\":\"Method not found\"}");
    EXPECT_EQ(Executed(table, "unregistered", {}), "error {\"code\":-32601,\"message\":\"Method not found\"}");
    // SetHandlers works on a row that already exists: a handler makes its name callable, and a
    // null one hides it again, so that it is answered like an unknown name.
    table.SetHandlers({{"unregistered", GetInfo}});
    EXPECT_EQ(Executed(table, "unregistered", {}), "{\"version\":1}");
    table.SetHandlers({{"unregistered", nullptr}});
    EXPECT_EQ(table.Find("unregistered"), nullptr);
}

TEST(CommandTable, LocksAndFailures)
{
    CRpcMethodTable table = TestTable();
    // Cleared first, so that the true expected below can only come from this call of GetBalance.
    fLockHeldInHandler = false;
    EXPECT_EQ(Executed(table, "getbalance", {}), "1.50000000");
    EXPECT_TRUE(fLockHeldInHandler);
    EXPECT_TRUE(MainLockFree());
    // A runtime error, the usage text included, becomes -1; the locks are free again.
    EXPECT_EQ(Executed(table, "failing", {}), "error {\"code\":-1,\"message\":\"it broke\"}");
    // Two parameters exceed the one allowed, so the handler throws its usage. The line feed in
    // that text is escaped inside the JSON string.
    EXPECT_EQ(Executed(table, "getbalance", {1, 2}), "error {\"code\":-1,\"message\":\"getbalance [account]\\nThe balance.\"}");
    EXPECT_TRUE(MainLockFree());
    // An error object passes unchanged, also from a command without locks.
    EXPECT_EQ(Executed(table, "failing", {1}), "error {\"code\":-8,\"message\":\"Invalid parameter\"}");
    EXPECT_EQ(Executed(table, "failingtoo", {1}), "error {\"code\":-8,\"message\":\"Invalid parameter\"}");
    // The JSON type error of a handler's parameter is -1 too.
    CRpcHandlersRestorer restorer;
    // The node's own help is needed here, as the test handlers look only at the number of their
    // parameters and never read one as a string.
    RegisterRpcCommands();
    EXPECT_EQ(Executed(rpcMethodTable, "help", {5}), "error {\"code\":-1,\"message\":\"value is type int, expected str\"}");
}

TEST(CommandTable, SafeMode)
{
    CRpcMethodTable table = TestTable();
    COptionsRestorer options;
    // The option makes a safe mode whose reason is "test", the text after "Safe mode: " in the
    // error. LoadSettingsFromOptions follows each change of the map, so that the table is tested
    // with the new settings.
    mapOptions["-testsafemode"] = "1";
    LoadSettingsFromOptions();
    EXPECT_EQ(Executed(table, "getbalance", {}), "error {\"code\":-2,\"message\":\"Safe mode: test\"}");
    // Still runs, as the first flag of its row is true; getbalance has false there.
    EXPECT_EQ(Executed(table, "getinfo", {}), "{\"version\":1}");
    mapOptions["-disablesafemode"] = "1";
    LoadSettingsFromOptions();
    EXPECT_EQ(Executed(table, "getbalance", {}), "1.50000000");
    // The value counts and not the mere presence of the option: with "0" the refusal is back.
    mapOptions["-disablesafemode"] = "0";
    LoadSettingsFromOptions();
    EXPECT_EQ(Executed(table, "getbalance", {}), "error {\"code\":-2,\"message\":\"Safe mode: test\"}");
    // Unknown names are unknown first.
    EXPECT_EQ(Executed(table, "nosuch", {}), "error {\"code\":-32601,\"message\":\"Method not found\"}");
}

TEST(CommandTable, Help)
{
    // Three of the seven rows show in the full list: failingtoo shares its handler with failing,
    // setlabel has "label" in its name, quiet does not throw and unregistered has no handler.
    CRpcMethodTable table = TestTable();
    // Name order, one synopsis per handler, no "label" names, nothing from a
    // handler that does not throw, no final line feed.
    EXPECT_EQ(table.Help(""), "failing\ngetbalance [account]\ngetinfo");
    EXPECT_EQ(table.Help("getbalance"), "getbalance [account]\nThe balance.");
    // Asked for by name, a second name of a handler does get help. The text is the handler's own,
    // so it begins with "failing".
    EXPECT_EQ(table.Help("failingtoo"), "failing\nAlways fails.");
    EXPECT_EQ(table.Help("nosuch"), "help: unknown command: nosuch");
    EXPECT_EQ(table.Help("quiet"), "help: unknown command: quiet");
    // The "label" rule holds for a single name too: the handler behind this row would throw a
    // usage text, yet the command is reported as unknown.
    EXPECT_EQ(table.Help("setlabel"), "help: unknown command: setlabel");
}

TEST(CommandTable, NodeTableHelpAndStop)
{
    CRpcHandlersRestorer restorer;
    RegisterRpcCommands();
    // The synopsis of every registered command in name order, the table's
    // own among them, no final line feed.
    const std::string strHelp = rpcMethodTable.Execute("help", {}).GetStr();
    std::vector<std::string> vLines;
    // Splits at line feeds. On the last line find gives npos, which min turns into the size, and
    // nStart then passes the end. The <= matters: "a\n" gives "a" and then an empty piece at
    // position 2, so a final line feed would show up in the check for empty lines below.
    for (size_t nStart = 0; nStart <= strHelp.size();) {
        const size_t nEnd = std::min(strHelp.find('\n', nStart), strHelp.size());
        vLines.push_back(strHelp.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    EXPECT_TRUE(std::is_sorted(vLines.begin(), vLines.end())) << strHelp;
    EXPECT_NE(std::find(vLines.begin(), vLines.end(), "help [command]"), vLines.end()) << strHelp;
    EXPECT_NE(std::find(vLines.begin(), vLines.end(), "stop <detach>"), vLines.end()) << strHelp;
    EXPECT_NE(std::find(vLines.begin(), vLines.end(), "validateaddress <Vantimeraddress>"), vLines.end()) << strHelp;
    EXPECT_EQ(std::find(vLines.begin(), vLines.end(), ""), vLines.end()) << strHelp;
    // The first is addmultisigaddress's; getblockbynumber's begins with
    // "getblock". Without a wallet the commands of an encrypted one stay out.
    EXPECT_EQ(strHelp.find("addmultisigaddress <nrequired> <'[\"key\",\"key\"]'> [account]\naddredeemscript "), 0u);
    EXPECT_NE(strHelp.find("\ngetblock <hash> [txinfo]\ngetblock <number> [txinfo]\ngetblockcount\n"), std::string::npos);
    EXPECT_NE(strHelp.find("\nencryptwallet <passphrase>\n"), std::string::npos);
    // The leading line feed ties the match to the start of a line. As a prefix, walletpassphrase
    // covers walletpassphrasechange as well.
    for (const char* pszAbsent : {"\nwalletlock", "\nwalletpassphrase"})
        EXPECT_EQ(strHelp.find(pszAbsent), std::string::npos) << pszAbsent;
    EXPECT_EQ(rpcMethodTable.Execute("help", {"stop"}).GetStr(),
              "stop <detach>\n<detach> is true or false to detach the database or not for this stop only\n"
              "Stop Quorvella server (and possibly override the detachdb config value).");
    EXPECT_EQ(rpcMethodTable.Execute("help", {"nosuch"}).GetStr(), "help: unknown command: nosuch");
    EXPECT_EQ(Executed(rpcMethodTable, "help", {"a", "b"}),
              "error {\"code\":-1,\"message\":\"help [command]\\nList commands, or get help for a command.\"}");

    EXPECT_EQ(Executed(rpcMethodTable, "stop", {true, true}),
              "error {\"code\":-1,\"message\":\"stop <detach>\\n<detach> is true or false to detach the database or "
              "not for this stop only\\nStop Quorvella server (and possibly override the detachdb config value).\"}");
    EXPECT_EQ(Executed(rpcMethodTable, "stop", {"yes"}), "error {\"code\":-1,\"message\":\"value is type str, expected bool\"}");

    // "stop" asks for the shutdown and sets the detach flag for this stop.
    const bool fDetachSaved = dbEnv.fDetachDatabases;
    int nQuits = 0;
    // Disconnects when the test ends. It is declared after nQuits and so destroyed before it, and
    // the slot cannot run on a counter that is gone.
    boost::signals2::scoped_connection quit = uiSignals.QuitRequested.connect([&] { nQuits++; });
    // Passing the opposite of the saved value makes the change visible whichever way the flag
    // stood before.
    EXPECT_EQ(Executed(rpcMethodTable, "stop", {!fDetachSaved}), "\"Quorvella server stopping\"");
    EXPECT_EQ(dbEnv.fDetachDatabases, !fDetachSaved);
    // Without a parameter the flag stays as the previous call left it, but the shutdown is asked
    // for again, hence two signals in all.
    EXPECT_EQ(Executed(rpcMethodTable, "stop", {}), "\"Quorvella server stopping\"");
    EXPECT_EQ(dbEnv.fDetachDatabases, !fDetachSaved);
    EXPECT_EQ(nQuits, 2);
    // dbEnv is shared by the whole program, so the flag is put back for the tests that follow.
    dbEnv.fDetachDatabases = fDetachSaved;
}

TEST(CommandTable, TheSeventyRows)
{
    CRpcHandlersRestorer restorer;
    const char* const names[] = {
        "help", "stop", "getbestblockhash", "getblockcount", "getconnectioncount", "getpeerinfo", "getdifficulty",
        "getinfo", "getsubsidy", "getmininginfo", "getstakinginfo", "getnewaddress", "getnewpubkey",
        "getaccountaddress", "setaccount", "getaccount", "getaddressesbyaccount", "sendtoaddress",
        "getreceivedbyaddress", "getreceivedbyaccount", "listreceivedbyaddress", "listreceivedbyaccount",
        "backupwallet", "keypoolrefill", "walletpassphrase", "walletpassphrasechange", "walletlock",
        "encryptwallet", "validateaddress", "validatepubkey", "getbalance", "move", "sendfrom", "sendmany",
        "addmultisigaddress", "addredeemscript", "getrawmempool", "getblock", "getblockbynumber", "getblockhash",
        "gettransaction", "listtransactions", "listaddressgroupings", "signmessage", "verifymessage", "getwork",
        "getworkex", "listaccounts", "settxfee", "getblocktemplate", "submitblock", "listsinceblock",
        "dumpprivkey", "dumpwallet", "importwallet", "importprivkey", "listunspent", "getrawtransaction",
        "createrawtransaction", "decoderawtransaction", "decodescript", "signrawtransaction",
        "sendrawtransaction", "getcheckpoint", "reservebalance", "checkwallet", "repairwallet", "resendtx",
        "makekeypair", "sendalert",
    };
    // Each name is a row (an unknown one would stop the program).
    std::vector<CRpcNamedHandler> vAll;
    // Find gives null for a row without a handler, so the rows get a stub before their flags can
    // be read.
    for (const char* psz : names)
        vAll.push_back({psz, [](const CJsonArray&, bool) -> CJsonValue { return 0; }});
    ASSERT_EQ(vAll.size(), 70u);
    rpcMethodTable.SetHandlers(vAll);
    int nUnlocked = 0, nSafe = 0;
    for (const char* psz : names) {
        const CRpcMethodEntry* pEntry = rpcMethodTable.Find(psz);
        ASSERT_NE(pEntry, nullptr) << psz;
        // A bool adds 0 or 1, so the sums count the rows that have the flag.
        nUnlocked += pEntry->fRunsWithoutLocks;
        nSafe += pEntry->fAllowedInSafeMode;
    }
    // Together with the seven names checked below, this count proves that no other row runs
    // without the locks. A new row, or a changed flag, needs these numbers adjusted.
    EXPECT_EQ(nUnlocked, 7);
    EXPECT_EQ(nSafe, 28);
    const char* const unlocked[] = {"help", "stop", "reservebalance", "checkwallet", "repairwallet", "resendtx", "makekeypair"};
    for (const char* psz : unlocked)
        EXPECT_TRUE(rpcMethodTable.Find(psz)->fRunsWithoutLocks) << psz;
    // Samples from both sides of the 28 allowed and 42 refused commands.
    EXPECT_TRUE(rpcMethodTable.Find("getinfo")->fAllowedInSafeMode);
    EXPECT_FALSE(rpcMethodTable.Find("getbalance")->fAllowedInSafeMode);
    EXPECT_TRUE(rpcMethodTable.Find("dumpwallet")->fAllowedInSafeMode);
    EXPECT_FALSE(rpcMethodTable.Find("sendalert")->fAllowedInSafeMode);
}
