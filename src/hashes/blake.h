// BLAKE, the final-round version, in its four output sizes, the salt always 0.
//
// BLAKE-384 and BLAKE-512 share the big core (64-bit words, 128-byte blocks,
// 16 rounds); BLAKE-224 and BLAKE-256 share the small core (32-bit words,
// 64-byte blocks, 14 rounds). Message words, the length field and the digest
// are big-endian.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_BLAKE_H
#define QUORVELLA_HASHES_BLAKE_H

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

void Blake224Init(BlakeSmallContext& ctx);
void Blake224Update(BlakeSmallContext& ctx, const void* data, size_t nLen);
void Blake224Finish(BlakeSmallContext& ctx, void* digest);  // 28 bytes
void Blake224FinishBits(BlakeSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Blake256Init(BlakeSmallContext& ctx);
void Blake256Update(BlakeSmallContext& ctx, const void* data, size_t nLen);
void Blake256Finish(BlakeSmallContext& ctx, void* digest);  // 32 bytes
void Blake256FinishBits(BlakeSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Blake384Init(BlakeBigContext& ctx);
void Blake384Update(BlakeBigContext& ctx, const void* data, size_t nLen);
void Blake384Finish(BlakeBigContext& ctx, void* digest);  // 48 bytes
void Blake384FinishBits(BlakeBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Blake512Init(BlakeBigContext& ctx);
void Blake512Update(BlakeBigContext& ctx, const void* data, size_t nLen);
void Blake512Finish(BlakeBigContext& ctx, void* digest);  // 64 bytes
void Blake512FinishBits(BlakeBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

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
