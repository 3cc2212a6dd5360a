// The account commands: listaccounts (every label with its balance),
// getreceivedbyaccount, getaccount, and move (a transfer between two
// accounts as two accounting entries written in one database transaction).
#ifndef QUORVELLA_RPC_WALLETACCOUNTS_H
#define QUORVELLA_RPC_WALLETACCOUNTS_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> WalletAccountRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETACCOUNTS_H
