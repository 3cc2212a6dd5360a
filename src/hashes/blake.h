// BLAKE, the final-round version, in its four output sizes, the salt always 0.
//
// BLAKE-384 and BLAKE-512 share the big core (64-bit words, 128-byte blocks,
// 16 rounds); BLAKE-224 and BLAKE-256 share the small core (32-bit words,
// 64-byte blocks, 14 rounds). Message words, the length field and the digest
// are big-endian.
#ifndef QUORVELLA_HASHES_BLAKE_H
#define QUORVELLA_HASHES_BLAKE_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct BlakeBigContext {
    unsigned char buf[128];  // partial block
    size_t nFill;            // bytes in buf, 0 to 127 between calls
    uint64_t h[8];           // chaining value
    uint64_t salt[4];        // always 0
    uint64_t nT0;            // message bits counted so far, low half
    uint64_t nT1;            // high half
};

struct BlakeSmallContext {
    unsigned char buf[64];
    size_t nFill;  // 0 to 63 between calls
    uint32_t h[8];
    uint32_t salt[4];
    uint32_t nT0;
    uint32_t nT1;
};

// The members (hashes/hashmembers.h): Blake224Init, Blake224Update,
// Blake224Finish, Blake224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Blake, 224, BlakeSmallContext);
HASH_MEMBERS(Blake, 256, BlakeSmallContext);
HASH_MEMBERS(Blake, 384, BlakeBigContext);
HASH_MEMBERS(Blake, 512, BlakeBigContext);

// The cores. A finish writes nOutWords words of the chaining value and leaves
// the context to be set up again by the caller. An output of eight words
// (BLAKE-256, BLAKE-512) sets the final padding bit; a shorter one does not.
void BlakeBigInit(BlakeBigContext& ctx, const uint64_t iv[8]);
void BlakeBigUpdate(BlakeBigContext& ctx, const void* data, size_t nLen);
void BlakeBigFinish(BlakeBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords);
void BlakeSmallInit(BlakeSmallContext& ctx, const uint32_t iv[8]);
void BlakeSmallUpdate(BlakeSmallContext& ctx, const void* data, size_t nLen);
void BlakeSmallFinish(BlakeSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords);

// The constants c0 to c15: the leading 1024 (big core) and 512 (small core)
// bits of the fractional part of pi, most significant first.
extern const uint64_t BLAKE_BIG_CONSTANTS[16];
extern const uint32_t BLAKE_SMALL_CONSTANTS[16];

#endif  // QUORVELLA_HASHES_BLAKE_H
