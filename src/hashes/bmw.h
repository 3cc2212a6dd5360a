// Blue Midnight Wish, as tweaked for the second round, in its four output
// sizes: a double-pipe hash whose chaining value is twice the output, ended by
// one more compression under a constant chaining value.
//
// BMW-384 and BMW-512 share the big core (64-bit words, 128-byte blocks);
// BMW-224 and BMW-256 share the small core (32-bit words, 64-byte blocks).
// Everything is little-endian.
#ifndef QUORVELLA_HASHES_BMW_H
#define QUORVELLA_HASHES_BMW_H

#include "hashes/hashmembers.h"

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

// The members (hashes/hashmembers.h): Bmw224Init, Bmw224Update,
// Bmw224Finish, Bmw224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Bmw, 224, BmwSmallContext);
HASH_MEMBERS(Bmw, 256, BmwSmallContext);
HASH_MEMBERS(Bmw, 384, BmwBigContext);
HASH_MEMBERS(Bmw, 512, BmwBigContext);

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
