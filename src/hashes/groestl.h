// Groestl, the final-round (tweaked) version, in its four output sizes.
//
// Groestl-384 and Groestl-512 share the 1024-bit core (128-byte blocks,
// 14 rounds); Groestl-224 and Groestl-256 share the 512-bit core (64-byte
// blocks, 10 rounds). Each column of the state is a 64-bit word read
// little-endian from its eight bytes, so row i is byte i of the word.
#ifndef QUORVELLA_HASHES_GROESTL_H
#define QUORVELLA_HASHES_GROESTL_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct GroestlSmallContext {
    unsigned char buf[64];  // partial block
    size_t nFill;           // bytes in buf, 0 to 63 between calls
    uint64_t state[8];      // chaining value, one word per column
    uint64_t nBlocks;       // blocks compressed so far
};

struct GroestlBigContext {
    unsigned char buf[128];
    size_t nFill;  // 0 to 127 between calls
    uint64_t state[16];
    uint64_t nBlocks;
};

// The members (hashes/hashmembers.h): Groestl224Init, Groestl224Update,
// Groestl224Finish, Groestl224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Groestl, 224, GroestlSmallContext);
HASH_MEMBERS(Groestl, 256, GroestlSmallContext);
HASH_MEMBERS(Groestl, 384, GroestlBigContext);
HASH_MEMBERS(Groestl, 512, GroestlBigContext);

// The cores. A finish writes nOutLen digest bytes and sets the context up
// again for an output of 8 * nOutLen bits.
void GroestlSmallUpdate(GroestlSmallContext& ctx, const void* data, size_t nLen);
void GroestlSmallFinish(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                        size_t nOutLen);
void GroestlBigUpdate(GroestlBigContext& ctx, const void* data, size_t nLen);
void GroestlBigFinish(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutLen);

#endif  // QUORVELLA_HASHES_GROESTL_H
