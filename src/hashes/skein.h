// Skein-512 of Skein 1.3 (Threefish-512 with the key-schedule parity constant
// 0x1BD11BDAA9FC1A22), the simple hash with no key, personalisation or tree:
// one context for the outputs of 224, 256, 384 and 512 bits, each under its
// own initial chaining value. Words are little-endian.
#ifndef QUORVELLA_HASHES_SKEIN_H
#define QUORVELLA_HASHES_SKEIN_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct SkeinContext {
    unsigned char buf[64];  // the block being collected; a full block waits for the next byte
    size_t nFill;           // bytes in buf, 1 to 64 once a byte has been given
    uint64_t h[8];          // chaining value, the key of the next block
    uint64_t nBlocks;       // message blocks compressed so far
};

// The members (hashes/hashmembers.h): Skein224Init, Skein224Update,
// Skein224Finish, Skein224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Skein, 224, SkeinContext);
HASH_MEMBERS(Skein, 256, SkeinContext);
HASH_MEMBERS(Skein, 384, SkeinContext);
HASH_MEMBERS(Skein, 512, SkeinContext);

// The cores. The finish writes nOutLen (at most 64) bytes of the output block
// and leaves the context to be set up again by the caller; the buffer then
// holds the whole output block.
void SkeinBigInit(SkeinContext& ctx, const uint64_t iv[8]);
void SkeinBigUpdate(SkeinContext& ctx, const void* data, size_t nLen);
void SkeinBigFinish(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen);

#endif  // QUORVELLA_HASHES_SKEIN_H
