/*
 * Holds the list of RPC commands and runs them by name. The rows start without handlers;
 * SetHandlers fills them in and rebuilds mapCommands, the index through which Find, Execute and
 * Help see the table. Execute checks the name, then safe mode, then takes the locks and calls the
 * handler. Help calls the same handlers with the help flag and collects the texts they throw. The
 * table is read without a lock, so registration must be finished before other threads use it.
 */
#include "rpc/commandtable.h"

#include "chain/main.h"
#include "chain/warnings.h"
#include "common/shutdown.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "rpc/rpcsettings.h"
#include "support/assert.h"
#include "support/sync.h"
#include "wallet/db.h"
#include "wallet/wallet.h"

#include <memory>
#include <set>
#include <stdexcept>

namespace {

// The 70 rows in their fixed order: name, allowed in safe mode, runs
// without locks. Handlers come from RegisterRpcCommands.
std::vector<CRpcMethodEntry> RpcMethodRows()
{
    const struct {
        const char* pszName;
        bool fSafe;
        bool fUnlocked;
    } rows[] = {
        {"help", true, true},
        {"stop", true, true},
        {"getbestblockhash", true, false},
        {"getblockcount", true, false},
        {"getconnectioncount", true, false},
        {"getpeerinfo", true, false},
        {"getdifficulty", true, false},
        {"getinfo", true, false},
        {"getsubsidy", true, false},
        {"getmininginfo", true, false},
        {"getstakinginfo", true, false},
        {"getnewaddress", true, false},
        {"getnewpubkey", true, false},
        {"getaccountaddress", true, false},
        {"setaccount", true, false},
        {"getaccount", false, false},
        {"getaddressesbyaccount", true, false},
        {"sendtoaddress", false, false},
        {"getreceivedbyaddress", false, false},
        {"getreceivedbyaccount", false, false},
        {"listreceivedbyaddress", false, false},
        {"listreceivedbyaccount", false, false},
        {"backupwallet", true, false},
        {"keypoolrefill", true, false},
        {"walletpassphrase", true, false},
        {"walletpassphrasechange", false, false},
        {"walletlock", true, false},
        {"encryptwallet", false, false},
        {"validateaddress", true, false},
        {"validatepubkey", true, false},
        {"getbalance", false, false},
        {"move", false, false},
        {"sendfrom", false, false},
        {"sendmany", false, false},
        {"addmultisigaddress", false, false},
        {"addredeemscript", false, false},
        {"getrawmempool", true, false},
        {"getblock", false, false},
        {"getblockbynumber", false, false},
        {"getblockhash", false, false},
        {"gettransaction", false, false},
        {"listtransactions", false, false},
        {"listaddressgroupings", false, false},
        {"signmessage", false, false},
        {"verifymessage", false, false},
        {"getwork", true, false},
        {"getworkex", true, false},
        {"listaccounts", false, false},
        {"settxfee", false, false},
        {"getblocktemplate", true, false},
        {"submitblock", false, false},
        {"listsinceblock", false, false},
        {"dumpprivkey", false, false},
        {"dumpwallet", true, false},
        {"importwallet", false, false},
        {"importprivkey", false, false},
        {"listunspent", false, false},
        {"getrawtransaction", false, false},
        {"createrawtransaction", false, false},
        {"decoderawtransaction", false, false},
        {"decodescript", false, false},
        {"signrawtransaction", false, false},
        {"sendrawtransaction", false, false},
        {"getcheckpoint", true, false},
        {"reservebalance", false, true},
        {"checkwallet", false, true},
        {"repairwallet", false, true},
        {"resendtx", false, true},
        {"makekeypair", false, true},
        {"sendalert", false, false},
    };
    std::vector<CRpcMethodEntry> vRows;
    // The handlers start as null, so a row alone does not make a command available.
    for (const auto& row : rows)
        vRows.push_back(CRpcMethodEntry{row.pszName, nullptr, row.fSafe, row.fUnlocked});
    return vRows;
}

}  // namespace

// Built during static initialization from literals alone, so it does not depend on the order in
// which other files' globals are constructed.
CRpcMethodTable rpcMethodTable(RpcMethodRows());

CRpcMethodTable::CRpcMethodTable(std::vector<CRpcMethodEntry> vRowsIn) : vRows(std::move(vRowsIn))
{
    // An empty list changes no row but builds the index, so handlers already present in the rows
    // passed in are found at once.
    SetHandlers({});
}

void CRpcMethodTable::SetHandlers(const std::vector<CRpcNamedHandler>& vHandlers)
{
    for (const CRpcNamedHandler& named : vHandlers) {
        bool fFound = false;
        for (CRpcMethodEntry& row : vRows) {
            if (row.strName == named.pszName) {
                row.handler = named.handler;
                fFound = true;
            }
        }
        // Checked after the scan of all rows; a misspelt name in a family's list stops the program
        // here instead of leaving a command silently absent.
        ALWAYS_ASSERT(fFound);
    }
    // Rebuilt from nothing, so a row whose handler was cleared disappears. The index stores
    // pointers into vRows: adding or removing rows later would leave them dangling, and a copied
    // table would point into the original's rows.
    mapCommands.clear();
    for (const CRpcMethodEntry& row : vRows) {
        if (row.handler)
            mapCommands[row.strName] = &row;
    }
}

// The names are borrowed from the rows' strings and are valid as long as the table is. The list
// can be given back to SetHandlers to restore this state, as the null handlers in it clear their
// rows.
std::vector<CRpcNamedHandler> CRpcMethodTable::Handlers() const
{
    std::vector<CRpcNamedHandler> vHandlers;
    for (const CRpcMethodEntry& row : vRows)
        vHandlers.push_back({row.strName.c_str(), row.handler});
    return vHandlers;
}

const CRpcMethodEntry* CRpcMethodTable::Find(const std::string& strName) const
{
    auto it = mapCommands.find(strName);
    return it == mapCommands.end() ? nullptr : it->second;
}

CJsonValue CRpcMethodTable::Execute(const std::string& strName, const CJsonArray& params) const
{
    const CRpcMethodEntry* pEntry = Find(strName);
    if (!pEntry)
        throw MakeRpcError(RPC_METHOD_NOT_FOUND, "Method not found");

    const std::string strWarning = GetWarnings("rpc");
    // With a warning set, "getinfo" still runs while "getbalance" is refused, according to their
    // rows. The test comes before any lock is taken or the handler is called.
    if (!strWarning.empty() && !RpcSettings().fDisableSafeMode && !pEntry->fAllowedInSafeMode)
        throw MakeRpcError(RPC_SAFE_MODE, "Safe mode: " + strWarning);

    try {
        // These handlers are called with neither lock held here and must take what they need
        // themselves.
        if (pEntry->fRunsWithoutLocks)
            return pEntry->handler(params, false);
        LOCK(cs_main);
        // The node may run without its wallet (the tests' table does).
        std::unique_ptr<CScopedLock> lockWallet;
        if (mainWallet)
            lockWallet = std::make_unique<CScopedLock>(mainWallet->cs_wallet, "mainWallet->cs_wallet",
                                                       __FILE__, __LINE__);
        return pEntry->handler(params, false);
    } catch (const std::exception& e) {
        // This also covers the help text thrown for a wrong parameter count: the caller receives
        // it as the message of an RPC_FAILURE error.
        throw MakeRpcError(RPC_FAILURE, e.what());
    }
}

std::string CRpcMethodTable::Help(const std::string& strCommand) const
{
    std::string strText;
    std::set<RpcHandler> setDone;
    for (const auto& command : mapCommands) {
        const std::string& strName = command.first;
        // Such a name is skipped even when it is asked for directly, and the reply is then
        // "unknown command".
        if (strName.find("label") != std::string::npos)
            continue;
        if (!strCommand.empty() && strName != strCommand)
            continue;
        RpcHandler handler = command.second->handler;
        // A handler registered under several names is shown once, under the first of them in name
        // order.
        if (!setDone.insert(handler).second)
            continue;
        try {
            // The text arrives as the exception's message; a handler that returned normally would
            // add nothing. No lock is taken, so handlers must throw their help before touching
            // guarded state.
            handler(CJsonArray(), true);
        } catch (const std::exception& e) {
            std::string strHelp = e.what();
            if (strCommand.empty())
                strHelp = strHelp.substr(0, strHelp.find('\n'));
            strText += strHelp + "\n";
        }
    }
    if (strText.empty())
        strText = "help: unknown command: " + strCommand + "\n";
    // The text cannot be empty here, and each piece ends with a line feed, so this removes exactly
    // the last one.
    strText.pop_back();
    return strText;
}

CJsonValue RpcHelp(const CJsonArray& params, bool fHelp)
{
    // The flag is tested before Help is called. Help itself calls this function for the "help"
    // row, and would otherwise recurse without end.
    if (fHelp || params.size() > 1)
        throw std::runtime_error("help [command]\n"
                                 "List commands, or get help for a command.");
    const std::string strCommand = params.empty() ? std::string() : params[0].GetStr();
    return rpcMethodTable.Help(strCommand);
}

CJsonValue RpcStop(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("stop <detach>\n"
                                 "<detach> is true or false to detach the database or not for this stop only\n"
                                 "Stop Quorvella server (and possibly override the detachdb config value).");
    // Set before the shutdown is requested, so that the choice is in place when the shutdown
    // starts. Without a parameter the current setting stays.
    if (params.size() == 1)
        dbEnv.fDetachDatabases = params[0].GetBool();
    // The shutdown runs on the front end's thread once its loop ends, so
    // this reply still reaches the caller.
    RequestShutdown();
    return "Quorvella server stopping";
}
