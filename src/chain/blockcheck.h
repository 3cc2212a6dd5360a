// The rules a block must pass on its own, before anything looks at its
// place in the chain: size, proof of work, timestamps against the clock and
// its transactions, the coin generation and coinstake layout, the
// transactions' own checks, distinct ids, the signature-operation bound, the
// merkle root, and the signature of a proof-of-stake block.
//
// A failed rule logs its reason through LogError, adds its points (if any)
// to block.nPenalty, which the peer handler turns into misbehaviour of the
// sender, and returns false.
#ifndef QUORVELLA_CHAIN_BLOCKCHECK_H
#define QUORVELLA_CHAIN_BLOCKCHECK_H

#include "chain/txcheck.h"
#include "primitives/block.h"

#include <cstdint>

// How far a block's time may lie ahead of the network time, or after its
// coin generation's time (seconds).
constexpr int64_t MAX_FUTURE_BLOCK_DRIFT = 5400;
// The bound of a block's legacy signature operations.
constexpr uint32_t MAX_BLOCK_SIGOPS = MAX_BLOCK_BYTES / 50;

// The context-free rules in their fixed order; the first failure ends the
// check. Block connection checks again without the signature, and reads the
// transaction ids from the merkle tree that a check past the distinct-id
// test leaves in vMerkleTree; the merkle root may be left out where it was
// just built.
bool CheckBlock(CBlock& block, bool fCheckProofOfWork = true, bool fCheckMerkleRoot = true,
                bool fCheckSignature = true);

// Whether vchBlockSig of a proof-of-stake block is a valid signature of the
// block hash by the public key that the coinstake's second output pays to.
bool VerifyBlockSignature(const CBlock& block);

#endif  // QUORVELLA_CHAIN_BLOCKCHECK_H
