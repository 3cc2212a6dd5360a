// Groestl, the final-round (tweaked) version, in its four output sizes.
//
// Groestl-384 and Groestl-512 share the 1024-bit core (128-byte blocks,
// 14 rounds); Groestl-224 and Groestl-256 share the 512-bit core (64-byte
// blocks, 10 rounds). Each column of the state is a 64-bit word read
// little-endian from its eight bytes, so row i is byte i of the word.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_GROESTL_H
#define QUORVELLA_HASHES_GROESTL_H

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

void Groestl224Init(GroestlSmallContext& ctx);
void Groestl224Update(GroestlSmallContext& ctx, const void* data, size_t nLen);
void Groestl224Finish(GroestlSmallContext& ctx, void* digest);  // 28 bytes
void Groestl224FinishBits(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Groestl256Init(GroestlSmallContext& ctx);
void Groestl256Update(GroestlSmallContext& ctx, const void* data, size_t nLen);
void Groestl256Finish(GroestlSmallContext& ctx, void* digest);  // 32 bytes
void Groestl256FinishBits(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Groestl384Init(GroestlBigContext& ctx);
void Groestl384Update(GroestlBigContext& ctx, const void* data, size_t nLen);
void Groestl384Finish(GroestlBigContext& ctx, void* digest);  // 48 bytes
void Groestl384FinishBits(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Groestl512Init(GroestlBigContext& ctx);
void Groestl512Update(GroestlBigContext& ctx, const void* data, size_t nLen);
void Groestl512Finish(GroestlBigContext& ctx, void* digest);  // 64 bytes
void Groestl512FinishBits(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

// The cores. A finish writes nOutLen digest bytes and sets the context up
// again for an output of 8 * nOutLen bits.
void GroestlSmallUpdate(GroestlSmallContext& ctx, const void* data, size_t nLen);
void GroestlSmallFinish(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                        size_t nOutLen);
void GroestlBigUpdate(GroestlBigContext& ctx, const void* data, size_t nLen);
void GroestlBigFinish(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutLen);

#endif  // QUORVELLA_HASHES_GROESTL_H
