// The tests a transaction must pass before anything else looks at it, the
// stricter standard form that decides whether this node pools and relays it,
// the signature-operation counts that bound blocks, and the minimum fee.
//
//   CheckTransaction     consensus; runs for every transaction of every
//                        block and every transaction offered to the pool
//   IsRelayStandard,     policy, not consensus: applied by the pool only, and
//   HasStandardInputs    not on the test network
//   CountLegacySigOps,   the signature operations held against the block
//   CountScriptHashSigOps  limit
//   ComputeMinFee        the fee rule of the pool, the inputs, the block
//                        template and the wallet
//
// A failed check logs its reason through LogError, adds its points (if any)
// to the transaction's nPenalty, which the peer handler turns into
// misbehaviour points for the sender, and returns false.
#ifndef QUORVELLA_CHAIN_TXCHECK_H
#define QUORVELLA_CHAIN_TXCHECK_H

#include "chain/fetchedinputs.h"
#include "primitives/transaction.h"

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

// Context-free validity, tests in a fixed order; the first failure ends it.
bool CheckTransaction(CTransaction& tx);
// Version at most 1; input scripts of at most 500 bytes that only push;
// standard output scripts of non-zero value; with fRequireCanonical every
// push in its shortest form.
bool IsRelayStandard(const CTransaction& tx);
// Whether every input script pushes exactly the items that the output it
// spends expects (for a script-hash output, those of the redeem script as
// well). Throws std::runtime_error when an input's transaction is not among
// the inputs.
bool HasStandardInputs(const CTransaction& tx, const FetchedInputs& inputs);
// The signature operations of every script, a multisig check counting 20.
uint32_t CountLegacySigOps(const CTransaction& tx);
// The accurate signature operations of the redeem scripts of script-hash
// spends; throws like HasStandardInputs.
uint32_t CountScriptHashSigOps(const CTransaction& tx, const FetchedInputs& inputs);
// The minimum fee of nBytes bytes added to a block of nBlockSize bytes:
// BASE_FEE_UNITS per started 1000 bytes, multiplied up as the block passes
// half of MAX_GENERATED_BLOCK_BYTES unless nBlockSize is 1, and MAX_MONEY
// from MAX_GENERATED_BLOCK_BYTES on.
int64_t ComputeMinFee(uint32_t nBlockSize, uint32_t nBytes);

#endif  // QUORVELLA_CHAIN_TXCHECK_H
