// Skein-512 of Skein 1.3 (Threefish-512 with the key-schedule parity constant
// 0x1BD11BDAA9FC1A22), the simple hash with no key, personalisation or tree:
// one context for the outputs of 224, 256, 384 and 512 bits, each under its
// own initial chaining value. Words are little-endian.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_SKEIN_H
#define QUORVELLA_HASHES_SKEIN_H

#include <cstddef>
#include <cstdint>

struct SkeinContext {
    unsigned char buf[64];  // the block being collected; a full block waits for the next byte
    size_t nFill;           // bytes in buf, 1 to 64 once a byte has been given
    uint64_t h[8];          // chaining value, the key of the next block
    uint64_t nBlocks;       // message blocks compressed so far
};

void Skein224Init(SkeinContext& ctx);
void Skein224Update(SkeinContext& ctx, const void* data, size_t nLen);
void Skein224Finish(SkeinContext& ctx, void* digest);  // 28 bytes
void Skein224FinishBits(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Skein256Init(SkeinContext& ctx);
void Skein256Update(SkeinContext& ctx, const void* data, size_t nLen);
void Skein256Finish(SkeinContext& ctx, void* digest);  // 32 bytes
void Skein256FinishBits(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Skein384Init(SkeinContext& ctx);
void Skein384Update(SkeinContext& ctx, const void* data, size_t nLen);
void Skein384Finish(SkeinContext& ctx, void* digest);  // 48 bytes
void Skein384FinishBits(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Skein512Init(SkeinContext& ctx);
void Skein512Update(SkeinContext& ctx, const void* data, size_t nLen);
void Skein512Finish(SkeinContext& ctx, void* digest);  // 64 bytes
void Skein512FinishBits(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

// The cores. The finish writes nOutLen (at most 64) bytes of the output block
// and leaves the context to be set up again by the caller; the buffer then
// holds the whole output block.
void SkeinBigInit(SkeinContext& ctx, const uint64_t iv[8]);
void SkeinBigUpdate(SkeinContext& ctx, const void* data, size_t nLen);
void SkeinBigFinish(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen);

#endif  // QUORVELLA_HASHES_SKEIN_H
