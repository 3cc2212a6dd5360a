// The members of the block hash modules, written once.
//
// Every module has, for each output size Bits of 224, 256, 384 and 512, four
// members over a context record:
//
//     void Prefix<Bits>Init(Context& ctx);
//     void Prefix<Bits>Update(Context& ctx, const void* data, size_t nLen);
//     void Prefix<Bits>Finish(Context& ctx, void* digest);  // Bits / 8 bytes
//     void Prefix<Bits>FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest);
//
// Init sets the context up; Update absorbs nLen bytes of any alignment (the
// pointer may be null when nLen is 0); FinishBits appends the top nBits (0 to
// 7) bits of chExtra, pads, writes the digest to a buffer of any alignment and
// sets the context up again for the same size; Finish is FinishBits with no
// extra bits. None of them allocates, fails or keeps state outside the
// context.
//
// A module's header declares the members of a size with HASH_MEMBERS, and
// its source defines them with HASH_MEMBERS_ON on a size policy: a type whose
// static functions Init(ctx), Update(ctx, data, nLen) and
// FinishBits(ctx, chExtra, nBits, digest) run the module's cores for that
// size.
#ifndef QUORVELLA_HASHES_HASHMEMBERS_H
#define QUORVELLA_HASHES_HASHMEMBERS_H

#include <cstddef>

#define HASH_MEMBERS(Prefix, Bits, Context)                                  \
    void Prefix##Bits##Init(Context& ctx);                                   \
    void Prefix##Bits##Update(Context& ctx, const void* data, size_t nLen);  \
    void Prefix##Bits##Finish(Context& ctx, void* digest);                   \
    void Prefix##Bits##FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)

// The size policy is the last argument, commas and all.
#define HASH_MEMBERS_ON(Prefix, Bits, Context, ...)                                              \
    void Prefix##Bits##Init(Context& ctx) { __VA_ARGS__::Init(ctx); }                            \
    void Prefix##Bits##Update(Context& ctx, const void* data, size_t nLen)                       \
    {                                                                                            \
        __VA_ARGS__::Update(ctx, data, nLen);                                                    \
    }                                                                                            \
    void Prefix##Bits##Finish(Context& ctx, void* digest) { __VA_ARGS__::FinishBits(ctx, 0, 0, digest); } \
    void Prefix##Bits##FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)  \
    {                                                                                            \
        __VA_ARGS__::FinishBits(ctx, chExtra, nBits, digest);                                    \
    }

// The size policy of a module whose finish core leaves the set-up to the
// member: Init runs setUp(ctx, iv), Update runs update, and FinishBits runs
// finish with nOut (the digest length in the core's units) and then Init.
template <class Context, const auto& iv, size_t nOut, auto setUp, auto update, auto finish>
struct CSetUpAfterFinish {
    static void Init(Context& ctx) { setUp(ctx, iv); }
    static void Update(Context& ctx, const void* data, size_t nLen) { update(ctx, data, nLen); }
    static void FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
    {
        finish(ctx, chExtra, nBits, digest, nOut);
        Init(ctx);
    }
};

#endif  // QUORVELLA_HASHES_HASHMEMBERS_H
