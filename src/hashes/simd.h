// SIMD version 1.1 in its four output sizes.
//
// SIMD-384 and SIMD-512 share the big core (128-byte blocks, a chaining value
// of four registers of eight 32-bit words); SIMD-224 and SIMD-256 share the
// small core (64-byte blocks, registers of four words). Each block is expanded
// by a number-theoretic transform modulo 257 into the message words of 32
// steps; four more steps take the incoming chaining value. The message pads
// with zero bits only, and a last block with the final flag set carries the
// length in bits. Blocks, the length and the digest are little-endian words.
#ifndef QUORVELLA_HASHES_SIMD_H
#define QUORVELLA_HASHES_SIMD_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct SimdSmallContext {
    unsigned char buf[64];  // partial block
    size_t nFill;           // bytes in buf, 0 to 63 between calls
    uint32_t h[16];         // registers A, B, C, D of four words each
    uint64_t nBlocks;       // blocks compressed by Update
};

struct SimdBigContext {
    unsigned char buf[128];
    size_t nFill;  // 0 to 127 between calls
    uint32_t h[32];  // registers A, B, C, D of eight words each
    uint64_t nBlocks;
};

// The members (hashes/hashmembers.h): Simd224Init, Simd224Update,
// Simd224Finish, Simd224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Simd, 224, SimdSmallContext);
HASH_MEMBERS(Simd, 256, SimdSmallContext);
HASH_MEMBERS(Simd, 384, SimdBigContext);
HASH_MEMBERS(Simd, 512, SimdBigContext);

// The cores. A compression takes the buffer with the final flag fFinal; a
// finish writes nOutWords 32-bit words and leaves the context for the member
// to set up again.
void SimdSmallUpdate(SimdSmallContext& ctx, const void* data, size_t nLen);
void SimdSmallCompress(SimdSmallContext& ctx, bool fFinal);
void SimdSmallFinish(SimdSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                     size_t nOutWords);
void SimdBigUpdate(SimdBigContext& ctx, const void* data, size_t nLen);
void SimdBigCompress(SimdBigContext& ctx, bool fFinal);
void SimdBigFinish(SimdBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords);

// The initial values; each is the compression, with the final flag clear, of
// the block that holds the function's name and version ("SIMD-512 v1.1")
// followed by zero bytes into an all-zero chaining value.
extern const uint32_t SIMD224_IV[16];
extern const uint32_t SIMD256_IV[16];
extern const uint32_t SIMD384_IV[32];
extern const uint32_t SIMD512_IV[32];

#endif  // QUORVELLA_HASHES_SIMD_H
