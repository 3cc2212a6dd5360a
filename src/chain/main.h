// The chain state of the process: the block index map that owns every
// entry, the best chain's tip and its summary values, and the lock that
// guards all of it.
//
// cs_main comes first in the lock order (before cs_wallet, "mempool.cs" and
// the checkpoint and peer locks). Every read or write of the values below
// happens under it.
#ifndef QUORVELLA_CHAIN_MAIN_H
#define QUORVELLA_CHAIN_MAIN_H

#include "common/chainlock.h"
#include "primitives/transaction.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

class CBlockIndexEntry;  // chain/blockindex.h

// cs_main itself is declared in common/chainlock.h.

// Block hash -> entry, for every indexed block. Entries are never removed;
// each entry's phashBlock points at its key here.
typedef std::map<uint256, CBlockIndexEntry*> BlockIndexMap;
extern BlockIndexMap mapBlockIndex GUARDED_BY(cs_main);

extern CBlockIndexEntry* pGenesisEntry GUARDED_BY(cs_main);  // null until the genesis is indexed
extern CBlockIndexEntry* pBestEntry GUARDED_BY(cs_main);     // the tip of the best chain; null before the load
extern uint256 hashBestChain GUARDED_BY(cs_main);            // pBestEntry's hash; stored as "hashBestChain"
extern int32_t nBestHeight GUARDED_BY(cs_main);              // pBestEntry's height; -1 before the load
extern uint256 bestChainTrust GUARDED_BY(cs_main);           // pBestEntry's chainTrust
extern uint256 bnBestInvalidTrust GUARDED_BY(cs_main);       // highest trust of a chain found invalid
extern int64_t nBestReceivedTime GUARDED_BY(cs_main);        // CurrentTime() when the best entry last changed
// Raised by every best-chain change and every memory-pool insert or removal;
// template builders compare it to decide when to rebuild.
extern uint32_t nTxUpdateCounter GUARDED_BY(cs_main);
// (prevoutStake, nStakeTime) of every indexed proof-of-stake entry.
extern std::set<std::pair<COutPoint, uint32_t>> setSeenStakes GUARDED_BY(cs_main);
// "-fastindex": stored records of blocks older than a day may keep their
// cached hash instead of being hashed again.
extern bool fUseFastIndex;

// The best entry with its height and block time as one value, for threads
// that do not hold cs_main. The best-chain switch publishes it after every
// change of the values above, as the best-chain part of the node status
// (chain/nodestatus.h); reading it takes no lock.
struct CBestChainSnapshot {
    const CBlockIndexEntry* pentry = nullptr;
    int32_t nHeight = -1;
    int64_t nBlockTime = 0;
    uint64_t nSequence = 0;  // raised by every publication
};
// Publishes pBestEntry and nBestHeight with the best block's time, which the
// caller (holding cs_main) reads from pBestEntry.
void PublishBestChain(int64_t nBestBlockTime) REQUIRES(cs_main);
CBestChainSnapshot BestChainSnapshot();

#endif  // QUORVELLA_CHAIN_MAIN_H
