// The limits and settings behind the transaction checks: the size bound of
// a block and of a generated block, the base fee, and the canonical-push
// switch. The checks themselves are members of CTransaction
// (primitives/transaction.h) and live in txcheck.cpp:
//
//   CheckTransaction     consensus; runs for every transaction of every
//                        block and every transaction offered to the pool
//   IsRelayStandard,     policy: whether this node pools and relays the
//   HasStandardInputs    transaction (skipped on the test network)
//   CountLegacySigOps,   the signature operations held against the block
//   CountScriptHashSigOps  limit
//   ComputeMinFee        the fee rule of the pool, the inputs, the block
//                        template and the wallet
#ifndef QUORVELLA_CHAIN_TXCHECK_H
#define QUORVELLA_CHAIN_TXCHECK_H

#include <cstdint>

// The largest serialized block, and so the largest transaction.
constexpr uint32_t MAX_BLOCK_BYTES = 1000000;
// The largest block this node builds; the minimum fee rises as a block
// passes half of it.
constexpr uint32_t MAX_GENERATED_BLOCK_BYTES = MAX_BLOCK_BYTES / 2;
// The fee of every started kilobyte: 0.1 coin.
constexpr int64_t BASE_FEE_UNITS = 10000000;

// "-enforcecanonical" (default on): standard scripts must push every value
// in its shortest form. Set by the start-up, read by IsRelayStandard.
extern bool fRequireCanonical;

#endif  // QUORVELLA_CHAIN_TXCHECK_H
