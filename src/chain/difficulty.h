// Targets and the proof-of-work test. Consensus: every node computes these
// bit for bit alike.
#ifndef QUORVELLA_CHAIN_DIFFICULTY_H
#define QUORVELLA_CHAIN_DIFFICULTY_H

#include "crypto/bignum.h"
#include "support/uint256.h"

#include <cstdint>

// The easiest proof-of-work target: ~0 >> 20; the start-up puts the test
// network's ~0 >> 16 (bnWorkLimitTestNet) in its place.
extern CBigNum bnWorkLimit;
extern const CBigNum bnWorkLimitTestNet;

// Whether the hash meets the compact target nBits: the target must be above
// 0 and no easier than bnWorkLimit ("CheckProofOfWork() : nBits below minimum
// work"), and the hash, as a 256-bit number, no greater than the target
// ("CheckProofOfWork() : hash doesn't match nBits").
bool CheckProofOfWork(const uint256& hash, uint32_t nBits);

#endif  // QUORVELLA_CHAIN_DIFFICULTY_H
