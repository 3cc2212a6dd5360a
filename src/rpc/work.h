// The commands that let an outside miner make proof-of-work blocks with this
// node: getwork hands out 128-byte work units (a header with its hashing
// padding) and takes solved ones back; getworkex also hands out the coin
// generation and its merkle branch, so the miner may send back a changed
// one; getblocktemplate describes a whole block to build ("template" mode
// only); submitblock takes a whole serialized block.
//
// getwork, getworkex and getblocktemplate each keep a state of their own:
// the block built on the current best block, rebuilt when the best block
// changes, or when the memory pool changed and the block is older than 60 s
// (5 s for getblocktemplate). Every work unit handed out stays submittable
// until the best block changes. The state is read and written only under
// cs_main and the main wallet's cs_wallet, which the dispatcher holds.
// Proof-of-work blocks end below the height LAST_PROOF_OF_WORK_HEIGHT.
#ifndef QUORVELLA_RPC_WORK_H
#define QUORVELLA_RPC_WORK_H

#include "rpc/commandtable.h"
#include "rpc/json.h"

#include <vector>

CJsonValue RpcGetWork(const CJsonArray& params, bool fHelp);
CJsonValue RpcGetWorkEx(const CJsonArray& params, bool fHelp);
CJsonValue RpcGetBlockTemplate(const CJsonArray& params, bool fHelp);
CJsonValue RpcSubmitBlock(const CJsonArray& params, bool fHelp);

std::vector<CRpcNamedHandler> WorkRpcHandlers();

// Drops the three commands' states, as at the process's start (the tests
// begin each case with it, since a state points into the chain it was built
// on).
void ResetWorkStates();

#endif  // QUORVELLA_RPC_WORK_H
