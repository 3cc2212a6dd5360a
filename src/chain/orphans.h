// Orphans: transactions whose inputs spend transactions this node has not
// seen yet, parked until a parent arrives, and the walks over parked orphan
// blocks that find what a chain of them is waiting for.
//
// The orphan-transaction pool is bounded: a transaction of more than
// ORPHAN_TX_MAX_BYTES is never parked, and the peer handler trims the pool
// back to ORPHAN_TX_LIMIT members, dropping random ones, after each one it
// parks. Nothing here is written to disk.
//
// Every caller holds cs_main; the maps have no lock of their own.
#ifndef QUORVELLA_CHAIN_ORPHANS_H
#define QUORVELLA_CHAIN_ORPHANS_H

#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

constexpr uint32_t ORPHAN_TX_MAX_BYTES = 5000;
constexpr uint32_t ORPHAN_TX_LIMIT = 10000;

// Parked orphan transactions by id.
extern std::map<uint256, CTransaction> mapOrphanTxPool GUARDED_BY(cs_main);
// For every transaction id some parked orphan spends from, the ids of those
// orphans; no set is empty.
extern std::map<uint256, std::set<uint256>> mapOrphanTxPoolByPrev GUARDED_BY(cs_main);

// Parks a copy of the transaction; false, changing nothing, when it is
// already parked or larger than ORPHAN_TX_MAX_BYTES.
bool StoreOrphanTx(const CTransaction& tx) REQUIRES(cs_main);
// Removes a parked orphan and its entries by parent; nothing for an id that
// is not parked.
void DropOrphanTx(const uint256& hash) REQUIRES(cs_main);
// Drops randomly chosen orphans until at most nLimit remain; the count
// dropped.
uint32_t TrimOrphanTxs(uint32_t nLimit) REQUIRES(cs_main);

// Parked orphan blocks: blocks whose parent is not indexed yet, by hash,
// owned by the pool (freed when dropped, or with the pool at exit). Block processing parks them and takes them out when
// their parent arrives. The pool is bounded: past ORPHAN_BLOCK_LIMIT blocks
// or ORPHAN_BLOCK_MAX_BYTES bytes (network form) randomly chosen members are
// dropped, as a proof-of-stake orphan costs its sender no work. A dropped
// block is asked for again when its chain comes.
constexpr size_t ORPHAN_BLOCK_LIMIT = 750;
constexpr size_t ORPHAN_BLOCK_MAX_BYTES = 50000000;
extern std::map<uint256, std::unique_ptr<CBlock>> mapOrphanBlockPool GUARDED_BY(cs_main);
// The same blocks by hashPrevBlock; the pointers are mapOrphanBlockPool's.
extern std::multimap<uint256, CBlock*> mapOrphanBlockPoolByPrev GUARDED_BY(cs_main);
// CBlock::GetProofOfStake of every parked proof-of-stake block.
extern std::set<std::pair<COutPoint, uint32_t>> setSeenOrphanStakes GUARDED_BY(cs_main);
// The bytes of every parked block.
extern size_t nOrphanBlockBytes GUARDED_BY(cs_main);

// Parks a copy of the block (not parked yet) and, for a proof-of-stake
// block, its stake; then trims the pool back within its bounds, never
// dropping the new copy, which it returns.
CBlock* StoreOrphanBlock(const CBlock& block) REQUIRES(cs_main);
// Takes a parked block out of every map, its stake out of
// setSeenOrphanStakes, and frees it; nothing for a hash that is not parked.
void DropOrphanBlock(const uint256& hash) REQUIRES(cs_main);

// The hash of the earliest parked block in the chain of parked ancestors of
// the parked block pblock (pblock's own hash when its parent is not parked).
uint256 FindOrphanRoot(const CBlock* pblock) REQUIRES(cs_main);
// The hash of the block that this chain of parked blocks waits for: the
// parent of FindOrphanRoot's block.
uint256 FindOrphanMissingAncestor(const CBlock* pblock) REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_ORPHANS_H
