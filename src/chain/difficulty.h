// The limits of the targets, the easiest target a block may claim after a
// span of time, and the proof-of-work test of a block hash (the next target
// from the index is chain/retarget.h). Consensus: every node computes these
// bit for bit alike, in CBigNum exactly as written here.
#ifndef QUORVELLA_CHAIN_DIFFICULTY_H
#define QUORVELLA_CHAIN_DIFFICULTY_H

#include "crypto/bignum.h"
#include "support/uint256.h"

#include <cstdint>

// The easiest proof-of-work target is the network's bnWorkLimit
// (common/netparams.h); the easiest proof-of-stake target is ~0 >> 20 on
// both networks.
extern const CBigNum bnStakeLimit;

// Seconds aimed for between two blocks of one kind.
constexpr uint32_t nTargetSpacing = 60;
// The span over which the target adjusts: 1200 / nTargetSpacing = 20 blocks.
constexpr int64_t nTargetTimespan = 1200;

// The base target doubled, then doubled again for every started day of a
// positive span nTime (seconds), never above bnLimit.
uint32_t RelaxTargetBits(const CBigNum& bnLimit, uint32_t nBase, int64_t nTime);
// RelaxTargetBits with the network's bnWorkLimit and with bnStakeLimit.
uint32_t EasiestWorkBits(uint32_t nBase, int64_t nTime);
uint32_t EasiestStakeBits(uint32_t nBase, int64_t nTime);

// Whether the hash meets the compact target nBits: the target must be above
// 0 and no easier than the network's bnWorkLimit ("CheckProofOfWork() : nBits below minimum
// work"), and the hash, as a 256-bit number, no greater than the target
// ("CheckProofOfWork() : hash doesn't match nBits").
bool CheckProofOfWork(const uint256& hash, uint32_t nBits);

#endif  // QUORVELLA_CHAIN_DIFFICULTY_H
