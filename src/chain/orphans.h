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

#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <set>

constexpr uint32_t ORPHAN_TX_MAX_BYTES = 5000;
constexpr uint32_t ORPHAN_TX_LIMIT = 10000;

// Parked orphan transactions by id.
extern std::map<uint256, CTransaction> mapOrphanTxPool;
// For every transaction id some parked orphan spends from, the ids of those
// orphans; no set is empty.
extern std::map<uint256, std::set<uint256>> mapOrphanTxPoolByPrev;

// Parks a copy of the transaction; false, changing nothing, when it is
// already parked or larger than ORPHAN_TX_MAX_BYTES.
bool StoreOrphanTx(const CTransaction& tx);
// Removes a parked orphan and its entries by parent; nothing for an id that
// is not parked.
void DropOrphanTx(const uint256& hash);
// Drops randomly chosen orphans until at most nLimit remain; the count
// dropped.
uint32_t TrimOrphanTxs(uint32_t nLimit);

// Parked orphan blocks by hash, filled and emptied by block processing,
// which owns the blocks.
extern std::map<uint256, CBlock*> mapOrphanBlockPool;

// The hash of the earliest parked block in the chain of parked ancestors of
// the parked block pblock (pblock's own hash when its parent is not parked).
uint256 FindOrphanRoot(const CBlock* pblock);
// The hash of the block that this chain of parked blocks waits for: the
// parent of FindOrphanRoot's block.
uint256 FindOrphanMissingAncestor(const CBlock* pblock);

#endif  // QUORVELLA_CHAIN_ORPHANS_H
