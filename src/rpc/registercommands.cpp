// RegisterRpcCommands (rpc/commandtable.h): every command family's handlers
// into the node's table, one line per family.
#include "rpc/addressvalidation.h"
#include "rpc/commandtable.h"
#include "rpc/rawtransactions.h"
#include "rpc/work.h"

void RegisterRpcCommands()
{
    rpcMethodTable.SetHandlers({
        {"help", RpcHelp},
        {"stop", RpcStop},
    });
    rpcMethodTable.SetHandlers(AddressValidationRpcHandlers());
    rpcMethodTable.SetHandlers(RawTransactionRpcHandlers());
    rpcMethodTable.SetHandlers(WorkRpcHandlers());
}
