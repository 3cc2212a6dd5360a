// The compact target that the next block of each kind must carry, from the
// previous blocks of that kind in the index. Proof-of-work and proof-of-stake
// blocks keep separate difficulty: the target of a block of one kind follows
// only the previous blocks of that kind.
#ifndef QUORVELLA_CHAIN_RETARGET_H
#define QUORVELLA_CHAIN_RETARGET_H

#include <cstdint>

class CBlockIndexEntry;  // chain/blockindex.h

// The compact target of a block of the given kind built on pindexLast (null
// before the genesis block). The first and second block of a kind on a chain
// get the limit; after that the target of the latest block of the kind is
// scaled by (19 * 60 + 2 * spacing) / (21 * 60), multiplying first, where
// spacing is the time between the two latest blocks of the kind (60 when
// negative), and a result of 0 or less or above the limit is the limit. The
// genesis entry never counts as a block of a kind.
uint32_t ComputeNextTargetBits(const CBlockIndexEntry* pindexLast, bool fProofOfStake);

#endif  // QUORVELLA_CHAIN_RETARGET_H
