// The commands that read the block chain, the memory pool and the sync
// checkpoint, and settxfee; and the JSON description of a block. The
// dispatcher runs them with cs_main and the wallet's cs_wallet held.
#ifndef QUORVELLA_RPC_BLOCKCHAIN_H
#define QUORVELLA_RPC_BLOCKCHAIN_H

#include "common/chainlock.h"
#include "rpc/commandtable.h"
#include "rpc/json.h"

#include <vector>

class CBlock;
class CBlockIndexEntry;

// The block (read with its transactions) and its entry: hash, depth, size,
// header fields, mint, difficulty, trust, neighbours, stake fields, and "tx"
// as ids or, with fTxDetail, as objects of "txid" followed by TxToJson's
// members (so "txid" twice); "signature" for a proof-of-stake block.
CJsonObject BlockToJson(const CBlock& block, const CBlockIndexEntry* pentry, bool fTxDetail) REQUIRES(cs_main);

// "proof-of-work" and "proof-of-stake" (the difficulties of the newest
// entries of each kind) and "search-interval" (the stake minter's last
// search span), as getdifficulty and getmininginfo show them.
CJsonObject DifficultyToJson() REQUIRES(cs_main);

// getblockcount, getbestblockhash, getblockhash, getblock, getblockbynumber,
// getrawmempool, getdifficulty, getcheckpoint, settxfee.
std::vector<CRpcNamedHandler> BlockChainRpcHandlers();

#endif  // QUORVELLA_RPC_BLOCKCHAIN_H
