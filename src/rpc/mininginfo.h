// The commands that report block production: getsubsidy, getmininginfo and
// getstakinginfo. They only read; the dispatcher runs them with cs_main and
// the wallet's cs_wallet held.
#ifndef QUORVELLA_RPC_MININGINFO_H
#define QUORVELLA_RPC_MININGINFO_H

#include "rpc/commandtable.h"

#include <cstdint>
#include <vector>

// The network stake weight as getstakinginfo shows it: the estimate cut
// toward zero, 0 for a negative estimate (block times running backwards) or
// none, the largest value for one beyond the range.
uint64_t StakeWeightFigure(double dEstimate);

std::vector<CRpcNamedHandler> MiningInfoRpcHandlers();

#endif  // QUORVELLA_RPC_MININGINFO_H
