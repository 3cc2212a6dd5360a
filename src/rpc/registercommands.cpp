// RegisterRpcCommands (rpc/commandtable.h): every command family's handlers
// into the node's table, one line per family.
#include "rpc/addressvalidation.h"
#include "rpc/blockchain.h"
#include "rpc/commandtable.h"
#include "rpc/mininginfo.h"
#include "rpc/netcommands.h"
#include "rpc/rawtransactions.h"
#include "rpc/walletaccounts.h"
#include "rpc/walletaddresses.h"
#include "rpc/walletdump.h"
#include "rpc/walletinfo.h"
#include "rpc/walletlistings.h"
#include "rpc/walletlocking.h"
#include "rpc/walletsend.h"
#include "rpc/work.h"

// Each family function returns its command names with their handlers, which SetHandlers takes into
// the shared rpcMethodTable. A new family needs one more include and one more line here; a new
// command in an existing family needs an entry in that family's own list and no change here.
void RegisterRpcCommands()
{
    // These two commands come from no family function, so their handlers are listed directly.
    rpcMethodTable.SetHandlers({
        {"help", RpcHelp},
        {"stop", RpcStop},
    });
    rpcMethodTable.SetHandlers(AddressValidationRpcHandlers());
    rpcMethodTable.SetHandlers(BlockChainRpcHandlers());
    rpcMethodTable.SetHandlers(MiningInfoRpcHandlers());
    rpcMethodTable.SetHandlers(NetworkRpcHandlers());
    rpcMethodTable.SetHandlers(RawTransactionRpcHandlers());
    rpcMethodTable.SetHandlers(WalletInfoRpcHandlers());
    rpcMethodTable.SetHandlers(WalletLockingRpcHandlers());
    rpcMethodTable.SetHandlers(WalletSendRpcHandlers());
    rpcMethodTable.SetHandlers(WalletListingRpcHandlers());
    rpcMethodTable.SetHandlers(WalletAccountRpcHandlers());
    rpcMethodTable.SetHandlers(WalletAddressRpcHandlers());
    rpcMethodTable.SetHandlers(WalletDumpRpcHandlers());
    rpcMethodTable.SetHandlers(WorkRpcHandlers());
}
