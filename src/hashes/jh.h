// JH, the final-round version with 42 rounds of E8, in its four output sizes.
//
// All four sizes share one context and one core and differ only in their
// initial value and in how many of the last state bytes they output. The
// 1024-bit state and the 512-bit message blocks are read as little-endian
// words, so every message byte meets the state byte of the same position;
// the length at the end is written big-endian.
//
// The rounds run as plain code, AVX2 code or AVX-512 code (hashes/vectorcode.h);
// the AVX-512 code permutes bits with GFNI where the wide AES code is enabled
// (hashes/aes.h), which needs that instruction set too.
#ifndef QUORVELLA_HASHES_JH_H
#define QUORVELLA_HASHES_JH_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct JhContext {
    unsigned char buf[64];  // partial block
    size_t nFill;           // bytes in buf, 0 to 63 between calls
    uint32_t state[32];     // word j holds state bytes 4j to 4j+3, little-endian
    uint64_t nBlocks;       // blocks compressed since the set-up, padding included
};

// The members (hashes/hashmembers.h): Jh224Init, Jh224Update,
// Jh224Finish, Jh224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Jh, 224, JhContext);
HASH_MEMBERS(Jh, 256, JhContext);
HASH_MEMBERS(Jh, 384, JhContext);
HASH_MEMBERS(Jh, 512, JhContext);

// The cores. JhFinish writes the last nOutWords 32-bit words of the state and
// sets the context up again with the 128-byte initial value iv.
void JhUpdate(JhContext& ctx, const void* data, size_t nLen);
void JhFinish(JhContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords,
              const unsigned char* iv);

// The initial values H(0), one of 128 bytes per output size; each is the
// compression of a zero block into the state that holds the output size in
// bits as its first two bytes, big-endian.
extern const unsigned char JH224_IV[128];
extern const unsigned char JH256_IV[128];
extern const unsigned char JH384_IV[128];
extern const unsigned char JH512_IV[128];

// The 42 round constants of E8 in the bit-sliced arrangement: bytes 0 to 15
// select the S-boxes of the even 128-bit state words, bytes 16 to 31 those of
// the odd ones.
extern const unsigned char JH_ROUND_CONSTANTS[42][32];

#endif  // QUORVELLA_HASHES_JH_H
