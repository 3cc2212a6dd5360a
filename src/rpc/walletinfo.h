// The commands that report the node's and the wallet's state, keep coins out
// of staking, check and repair spent flags, resend transactions, make key
// pairs and sign and verify messages: getinfo, getbalance, reservebalance,
// checkwallet, repairwallet, resendtx, makekeypair, signmessage,
// verifymessage. reservebalance, checkwallet, repairwallet, resendtx and
// makekeypair run without the node's locks.
#ifndef QUORVELLA_RPC_WALLETINFO_H
#define QUORVELLA_RPC_WALLETINFO_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> WalletInfoRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETINFO_H
