// Luffa version 2.0 in its four output sizes.
//
// The chaining value is w lanes of eight 32-bit words: three lanes for
// Luffa-224 and Luffa-256 (one shared core), four for Luffa-384, five for
// Luffa-512. Message blocks are 32 bytes read as big-endian words; there is
// no length counter, the padding alone ends the message, and the digest comes
// from one or two blank rounds, written big-endian.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_LUFFA_H
#define QUORVELLA_HASHES_LUFFA_H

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

void Luffa224Init(LuffaSmallContext& ctx);
void Luffa224Update(LuffaSmallContext& ctx, const void* data, size_t nLen);
void Luffa224Finish(LuffaSmallContext& ctx, void* digest);  // 28 bytes
void Luffa224FinishBits(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Luffa256Init(LuffaSmallContext& ctx);
void Luffa256Update(LuffaSmallContext& ctx, const void* data, size_t nLen);
void Luffa256Finish(LuffaSmallContext& ctx, void* digest);  // 32 bytes
void Luffa256FinishBits(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Luffa384Init(Luffa384Context& ctx);
void Luffa384Update(Luffa384Context& ctx, const void* data, size_t nLen);
void Luffa384Finish(Luffa384Context& ctx, void* digest);  // 48 bytes
void Luffa384FinishBits(Luffa384Context& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Luffa512Init(Luffa512Context& ctx);
void Luffa512Update(Luffa512Context& ctx, const void* data, size_t nLen);
void Luffa512Finish(Luffa512Context& ctx, void* digest);  // 64 bytes
void Luffa512FinishBits(Luffa512Context& ctx, unsigned chExtra, unsigned nBits, void* digest);

// The three-lane core. The finish writes nOutWords 32-bit words (7 or 8) and
// leaves the context for the member to set up again.
void LuffaSmallUpdate(LuffaSmallContext& ctx, const void* data, size_t nLen);
void LuffaSmallFinish(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords);

#endif  // QUORVELLA_HASHES_LUFFA_H
