// Keccak as submitted to the final round of the SHA-3 competition (the
// multi-rate padding whose first byte is 0x01; not the SHA3 of FIPS 202,
// whose digests differ), in its four output sizes.
//
// All sizes share one sponge on Keccak-f[1600]; they differ in the rate
// (144, 136, 104 or 72 bytes) and the output length. The state is stored
// bit-interleaved (each 64-bit lane as a word of its even bits and a word of
// its odd bits) with lanes 1, 2, 8, 12, 17 and 20 complemented, so that the
// permutation is all 32-bit operations with few complements.
#ifndef QUORVELLA_HASHES_KECCAK_H
#define QUORVELLA_HASHES_KECCAK_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct KeccakContext {
    unsigned char buf[144];  // partial block, sized for the largest rate
    size_t nFill;            // bytes in buf, 0 to rate - 1 between calls
    size_t nRate;            // the member's rate in bytes, for reference only
    uint32_t state[50];      // lane i: even-bit word state[2i], odd-bit word state[2i+1]
};

// The members (hashes/hashmembers.h): Keccak224Init, Keccak224Update,
// Keccak224Finish, Keccak224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Keccak, 224, KeccakContext);
HASH_MEMBERS(Keccak, 256, KeccakContext);
HASH_MEMBERS(Keccak, 384, KeccakContext);
HASH_MEMBERS(Keccak, 512, KeccakContext);

// Which core runs. The interleaved core above is the portable one; the
// 64-bit-lane core runs the same permutation on plain 64-bit lanes, converting
// the stored state once per call that absorbs a block, and is faster wherever
// the registers are 64 bits wide. It is on by default on 64-bit hosts; on x86
// at the AVX-512 vector code level (hashes/vectorcode.h) it runs AVX-512 code.
// All keep the stored form above and give the same digests; switching serves
// the tests and the benchmarks.
bool KeccakLanes64Enabled();
void EnableKeccakLanes64(bool fEnable);

// The cores. The rate passed must be the one the context was set up with.
// A finish core pads, writes its digest and sets the context up again.
void KeccakUpdate(KeccakContext& ctx, const void* data, size_t nLen, size_t nRate);
void Keccak224FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest);
void Keccak256FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest);
void Keccak384FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest);
void Keccak512FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

#endif  // QUORVELLA_HASHES_KECCAK_H
