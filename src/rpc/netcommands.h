// The commands of the peer network: getconnectioncount, getpeerinfo and
// sendalert. The dispatcher runs them with cs_main and the wallet's
// cs_wallet held; they take cs_vNodes themselves.
#ifndef QUORVELLA_RPC_NETCOMMANDS_H
#define QUORVELLA_RPC_NETCOMMANDS_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> NetworkRpcHandlers();

#endif  // QUORVELLA_RPC_NETCOMMANDS_H
