// The table of the node's 70 JSON-RPC commands and the dispatcher that runs
// a command by name for the HTTP server's connection threads and for the
// GUI's console: safe mode, the chain and wallet locks, and runtime errors
// turned into JSON-RPC errors. The commands "help" and "stop" belong to the
// table itself.
//
// The rows (names, order, flags) are fixed here; each command family's
// module (rpc/<family>.h) gives the handlers of its commands, which
// RegisterRpcCommands enters before the table is used. A row without a
// handler does not exist for Find, Execute and Help.
//
// A handler, asked for help or given a parameter count it does not take,
// throws its help text as a runtime error (first line: the synopsis, then
// the description); otherwise it returns its result or throws an error
// object (rpc/jsonrpc.h).
#ifndef QUORVELLA_RPC_COMMANDTABLE_H
#define QUORVELLA_RPC_COMMANDTABLE_H

#include "rpc/json.h"

#include <map>
#include <string>
#include <vector>

typedef CJsonValue (*RpcHandler)(const CJsonArray& params, bool fHelp);

struct CRpcMethodEntry {
    std::string strName;
    RpcHandler handler;  // null until its family registers it
    bool fAllowedInSafeMode;
    bool fRunsWithoutLocks;
};

// One handler of a family, by command name.
struct CRpcNamedHandler {
    const char* pszName;
    RpcHandler handler;
};

class CRpcMethodTable
{
public:
    explicit CRpcMethodTable(std::vector<CRpcMethodEntry> vRowsIn);
    CRpcMethodTable(const CRpcMethodTable&) = delete;
    CRpcMethodTable& operator=(const CRpcMethodTable&) = delete;

    // Sets (or, with a null handler, clears) the handlers of the named rows;
    // a name that is not a row is a programming error. Only before any
    // thread uses the table: it is read without a lock.
    void SetHandlers(const std::vector<CRpcNamedHandler>& vHandlers);
    // Every row's name and handler (null when it has none), in row order.
    std::vector<CRpcNamedHandler> Handlers() const;

    // The row of the name (matched exactly, case included) when it has a
    // handler; else null.
    const CRpcMethodEntry* Find(const std::string& strName) const;

    // Runs the command: -32601 "Method not found" for an unknown name; -2
    // "Safe mode: <warning>" while the RPC warning is set, unless
    // "-disablesafemode" or the command is allowed in safe mode; cs_main and
    // then the main wallet's cs_wallet held around the handler unless it runs
    // without locks. A standard exception of the handler becomes -1 with its
    // text; an error object passes unchanged.
    CJsonValue Execute(const std::string& strName, const CJsonArray& params) const;

    // With a name: that command's whole help; without: the synopsis of every
    // command in name order, one per line, each handler once. No final line
    // feed; "help: unknown command: <name>" for a name without a row.
    std::string Help(const std::string& strCommand) const;

private:
    std::vector<CRpcMethodEntry> vRows;
    std::map<std::string, const CRpcMethodEntry*> mapCommands;  // the rows with a handler
};

// The node's table, built before the program's entry runs.
extern CRpcMethodTable rpcMethodTable;

// Enters every command family's handlers into rpcMethodTable (a new family
// adds its line in rpc/registercommands.cpp). Called once, before the server
// or the console runs.
void RegisterRpcCommands();

// The handlers of "help" and "stop".
CJsonValue RpcHelp(const CJsonArray& params, bool fHelp);
CJsonValue RpcStop(const CJsonArray& params, bool fHelp);

#endif  // QUORVELLA_RPC_COMMANDTABLE_H
