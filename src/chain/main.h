// The chain state of the process: the block index map that owns every
// entry, the best chain's tip and its summary values, and the lock that
// guards all of it.
//
// cs_main comes first in the lock order (before cs_wallet, "mempool.cs" and
// the checkpoint and peer locks). Every read or write of the values below
// happens under it.
#ifndef QUORVELLA_CHAIN_MAIN_H
#define QUORVELLA_CHAIN_MAIN_H

#include "primitives/transaction.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

class CBlockIndexEntry;  // chain/blockindex.h

extern CReentrantMutex cs_main;

// Block hash -> entry, for every indexed block. Entries are never removed;
// each entry's phashBlock points at its key here.
typedef std::map<uint256, CBlockIndexEntry*> BlockIndexMap;
extern BlockIndexMap mapBlockIndex;

extern CBlockIndexEntry* pGenesisEntry;  // null until the genesis is indexed
extern CBlockIndexEntry* pBestEntry;     // the tip of the best chain; null before the load
extern uint256 hashBestChain;            // pBestEntry's hash; stored as "hashBestChain"
extern int32_t nBestHeight;              // pBestEntry's height; -1 before the load
extern uint256 bestChainTrust;           // pBestEntry's chainTrust
extern uint256 bnBestInvalidTrust;       // highest trust of a chain found invalid
extern int64_t nBestReceivedTime;        // CurrentTime() when the best entry last changed
// Raised by every best-chain change and every memory-pool insert or removal;
// template builders compare it to decide when to rebuild.
extern uint32_t nTxUpdateCounter;
// (prevoutStake, nStakeTime) of every indexed proof-of-stake entry.
extern std::set<std::pair<COutPoint, uint32_t>> setSeenStakes;
// "-fastindex": stored records of blocks older than a day may keep their
// cached hash instead of being hashed again.
extern bool fUseFastIndex;

// The best entry with its height and block time as one value, for threads
// that do not hold cs_main. The best-chain switch publishes it after every
// change of the values above; it has a lock of its own, taken last.
struct CBestChainSnapshot {
    const CBlockIndexEntry* pentry = nullptr;
    int32_t nHeight = -1;
    int64_t nBlockTime = 0;
    uint64_t nSequence = 0;  // raised by every publication
};
// Publishes pBestEntry and nBestHeight with the best block's time, which the
// caller (holding cs_main) reads from pBestEntry.
void PublishBestChain(int64_t nBestBlockTime);
CBestChainSnapshot BestChainSnapshot();

#endif  // QUORVELLA_CHAIN_MAIN_H
