// The block hash: eleven 512-bit hash functions in a chain.
//
// BLAKE, BMW, Groestl, Skein, JH, Keccak, Luffa, CubeHash, SHAvite-3, SIMD
// and ECHO run one after another, the first over the given bytes and each
// later one over the 64-byte digest of the one before. The block hash is the
// first 32 bytes of the ECHO digest, its byte 0 the least significant byte of
// the uint256, so its hex text begins with digest byte 31.
//
// Reentrant and allocation-free: every context lives in the caller's stack
// frame, so any number of threads may hash at once.
#ifndef QUORVELLA_HASHES_HASH11CHAIN_H
#define QUORVELLA_HASHES_HASH11CHAIN_H

#include "support/uint256.h"

// The block hash of the bytes from pbegin up to (not including) pend; for a
// block, the 80 bytes of its header from nVersion on. An empty range is valid.
uint256 Hash11Chain(const void* pbegin, const void* pend);

#endif  // QUORVELLA_HASHES_HASH11CHAIN_H
