// What a block may create: the proof-of-work subsidy by height, the
// proof-of-stake reward and the coin age it is paid for; and the time of a
// block template.
#ifndef QUORVELLA_CHAIN_REWARD_H
#define QUORVELLA_CHAIN_REWARD_H

#include "common/chainlock.h"
#include <cstdint>

class CBlock;
class CTransaction;
class CTxDB;

// The units a proof-of-work block may create, chosen by the height of the
// best entry at the time of the call (the old tip while a reorganisation
// connects several blocks):
//   0                      300,000,000,000,000 (the fees are not added)
//   1 to 1,575,359         3,100,000,000 + fees
//   1,575,360              100,000,000 + fees
//   above 1,575,360        2,300,000,000 + fees
//
int64_t GetProofOfWorkReward(int64_t nFees) REQUIRES(cs_main);

// The subsidy of that table for the best height nHeight, without the fees.
int64_t ProofOfWorkSubsidy(int nHeight);

// coin age * 100,000,000 / 36,500,000,000 + fees. The product is taken
// modulo 2^64 and read as a signed value before the truncating division, as
// every node computes it: above a coin age of 92,233,720,368 the subsidy is
// what the wrapped product gives.
int64_t GetProofOfStakeReward(int64_t nCoinAge, int64_t nFees);

// The two's-complement reading of a 64-bit pattern, without a conversion the
// language leaves to the implementation: how a coin age of ComputeCoinAge
// is passed to GetProofOfStakeReward.
int64_t AsSigned(uint64_t n);

// The coin age of a transaction in unit-days (units times days held): for
// each input whose spent transaction is indexed and whose block was at least
// nMinStakeAge old at the transaction's time, value * seconds held / 10^6,
// summed and then times 10^6 / 86,400, truncating at each step; the low 64
// bits of the result. A coin generation has age 0. False when the
// transaction is older than a transaction it spends or the block of one
// cannot be read.
bool ComputeCoinAge(const CTransaction& tx, CTxDB& txdb, uint64_t& nCoinAge) REQUIRES(cs_main);

// Moves a block template's time up to the network time; never back.
void RefreshTime(CBlock& block);

#endif  // QUORVELLA_CHAIN_REWARD_H
