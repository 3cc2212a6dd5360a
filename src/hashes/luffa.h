// Luffa version 2.0 in its four output sizes.
//
// The chaining value is w lanes of eight 32-bit words: three lanes for
// Luffa-224 and Luffa-256 (one shared core), four for Luffa-384, five for
// Luffa-512. Message blocks are 32 bytes read as big-endian words; there is
// no length counter, the padding alone ends the message, and the digest comes
// from one or two blank rounds, written big-endian.
#ifndef QUORVELLA_HASHES_LUFFA_H
#define QUORVELLA_HASHES_LUFFA_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct LuffaSmallContext {
    unsigned char buf[32];  // partial block
    size_t nFill;           // bytes in buf, 0 to 31 between calls
    uint32_t v[3][8];       // lanes V0 to V2, word 0 first
};

struct Luffa384Context {
    unsigned char buf[32];
    size_t nFill;
    uint32_t v[4][8];
};

struct Luffa512Context {
    unsigned char buf[32];
    size_t nFill;
    uint32_t v[5][8];
};

// The members (hashes/hashmembers.h): Luffa224Init, Luffa224Update,
// Luffa224Finish, Luffa224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Luffa, 224, LuffaSmallContext);
HASH_MEMBERS(Luffa, 256, LuffaSmallContext);
HASH_MEMBERS(Luffa, 384, Luffa384Context);
HASH_MEMBERS(Luffa, 512, Luffa512Context);

// The three-lane core. The finish writes nOutWords 32-bit words (7 or 8) and
// leaves the context for the member to set up again.
void LuffaSmallUpdate(LuffaSmallContext& ctx, const void* data, size_t nLen);
void LuffaSmallFinish(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords);

#endif  // QUORVELLA_HASHES_LUFFA_H
