// The commands that make receiving addresses and keys, label addresses by
// account, add pay-to-script-hash addresses and report what an address
// received: getnewpubkey, getnewaddress, getaccountaddress, setaccount,
// getaddressesbyaccount, addmultisigaddress, addredeemscript,
// getreceivedbyaddress.
#ifndef QUORVELLA_RPC_WALLETADDRESSES_H
#define QUORVELLA_RPC_WALLETADDRESSES_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> WalletAddressRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETADDRESSES_H
