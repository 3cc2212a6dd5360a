// Blue Midnight Wish, as tweaked for the second round, in its four output
// sizes: a double-pipe hash whose chaining value is twice the output, ended by
// one more compression under a constant chaining value.
//
// BMW-384 and BMW-512 share the big core (64-bit words, 128-byte blocks);
// BMW-224 and BMW-256 share the small core (32-bit words, 64-byte blocks).
// Everything is little-endian.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_BMW_H
#define QUORVELLA_HASHES_BMW_H

#include <cstddef>
#include <cstdint>

struct BmwBigContext {
    unsigned char buf[128];  // partial block
    size_t nFill;            // bytes in buf, 0 to 127 between calls
    uint64_t h[16];          // chaining value
    uint64_t nBitCount;      // message bits absorbed so far
};

struct BmwSmallContext {
    unsigned char buf[64];
    size_t nFill;  // 0 to 63 between calls
    uint32_t h[16];
    uint64_t nBitCount;
};

void Bmw224Init(BmwSmallContext& ctx);
void Bmw224Update(BmwSmallContext& ctx, const void* data, size_t nLen);
void Bmw224Finish(BmwSmallContext& ctx, void* digest);  // 28 bytes
void Bmw224FinishBits(BmwSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Bmw256Init(BmwSmallContext& ctx);
void Bmw256Update(BmwSmallContext& ctx, const void* data, size_t nLen);
void Bmw256Finish(BmwSmallContext& ctx, void* digest);  // 32 bytes
void Bmw256FinishBits(BmwSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Bmw384Init(BmwBigContext& ctx);
void Bmw384Update(BmwBigContext& ctx, const void* data, size_t nLen);
void Bmw384Finish(BmwBigContext& ctx, void* digest);  // 48 bytes
void Bmw384FinishBits(BmwBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Bmw512Init(BmwBigContext& ctx);
void Bmw512Update(BmwBigContext& ctx, const void* data, size_t nLen);
void Bmw512Finish(BmwBigContext& ctx, void* digest);  // 64 bytes
void Bmw512FinishBits(BmwBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

// The cores. A compression maps one block and a chaining value to the next
// chaining value (hIn and hOut may not overlap). A finish writes the last
// nOutWords words of the final chaining value and leaves the context to be
// set up again by the caller.
void BmwBigCompress(const unsigned char block[128], const uint64_t hIn[16], uint64_t hOut[16]);
void BmwBigUpdate(BmwBigContext& ctx, const void* data, size_t nLen);
void BmwBigFinish(BmwBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                  size_t nOutWords);
void BmwSmallCompress(const unsigned char block[64], const uint32_t hIn[16], uint32_t hOut[16]);
void BmwSmallUpdate(BmwSmallContext& ctx, const void* data, size_t nLen);
void BmwSmallFinish(BmwSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords);

#endif  // QUORVELLA_HASHES_BMW_H
