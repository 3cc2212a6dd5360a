#include "hashes/skein.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>

namespace {

// The chaining values after the configuration block of the simple hash with
// an output of 512, 384, 256 and 224 bits.
constexpr uint64_t kIv512[8] = {
    0x4903ADFF749C51CE, 0x0D95DE399746DF03, 0x8FD1934127C79BCE, 0x9A255629FF352CB1,
    0x5DB62599DF6CA7B0, 0xEABE394CA9D5C3F4, 0x991112C71A75B523, 0xAE18A40B660FCC33,
};
constexpr uint64_t kIv384[8] = {
    0xA3F6C6BF3A75EF5F, 0xB0FEF9CCFD84FAA4, 0x9D77DD663D770CFE, 0xD798CBF3B468FDDA,
    0x1BC4A6668A0E4465, 0x7ED7D434E5807407, 0x548FC1ACD4EC44D6, 0x266E17546AA18FF8,
};
constexpr uint64_t kIv256[8] = {
    0xCCD044A12FDB3E13, 0xE83590301A79A9EB, 0x55AEA0614F816E6F, 0x2A2767A4AE9B94DB,
    0xEC06025E74DD7683, 0xE7A436CDC4746251, 0xC36FBAF9393AD185, 0x3EEDBA1833EDFC13,
};
constexpr uint64_t kIv224[8] = {
    0xCCD0616248677224, 0xCBA65CF3A92339EF, 0x8CCD69D652FF4B64, 0x398AED7B3AB890B4,
    0x0F59D1B1457D2BD0, 0x6776FE6575D4EB3D, 0x99FBC70E997413E9, 0x9E2CFCCFE1C41EF7,
};

constexpr uint64_t kKeyParity = 0x1BD11BDAA9FC1A22;

// The tweak's flags and type, as the 9-bit value that starts at bit 55 of T1.
constexpr uint64_t kTweakMessage = 96;        // type 48
constexpr uint64_t kTweakFirst = 128;
constexpr uint64_t kTweakFinal = 256;
constexpr uint64_t kTweakBitPad = 1;
constexpr uint64_t kTweakOutput = 510;        // type 63, First and Final

// One UBI step: Threefish-512 of the block under the key h and the tweak
// (t0, t1), fed forward with the block, becomes the new h. The word
// permutation between rounds is folded into which words each round mixes;
// it comes back to the identity every four rounds, where a subkey is added.
void Ubi(uint64_t h[8], const unsigned char* block, uint64_t t0, uint64_t t1)
{
    const uint64_t m0 = DecodeLe64(block), m1 = DecodeLe64(block + 8);
    const uint64_t m2 = DecodeLe64(block + 16), m3 = DecodeLe64(block + 24);
    const uint64_t m4 = DecodeLe64(block + 32), m5 = DecodeLe64(block + 40);
    const uint64_t m6 = DecodeLe64(block + 48), m7 = DecodeLe64(block + 56);
    const uint64_t k[9] = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7],
                           kKeyParity ^ h[0] ^ h[1] ^ h[2] ^ h[3] ^ h[4] ^ h[5] ^ h[6] ^ h[7]};
    const uint64_t t[3] = {t0, t1, t0 ^ t1};
    uint64_t x0 = m0, x1 = m1, x2 = m2, x3 = m3, x4 = m4, x5 = m5, x6 = m6, x7 = m7;

#define SKEIN_MIX(a, b, r)              \
    x##a += x##b;                       \
    x##b = RotateLeft64(x##b, r) ^ x##a;
#define SKEIN_ROUNDS4(r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15) \
    SKEIN_MIX(0, 1, r0) SKEIN_MIX(2, 3, r1) SKEIN_MIX(4, 5, r2) SKEIN_MIX(6, 7, r3)        \
    SKEIN_MIX(2, 1, r4) SKEIN_MIX(4, 7, r5) SKEIN_MIX(6, 5, r6) SKEIN_MIX(0, 3, r7)        \
    SKEIN_MIX(4, 1, r8) SKEIN_MIX(6, 3, r9) SKEIN_MIX(0, 5, r10) SKEIN_MIX(2, 7, r11)      \
    SKEIN_MIX(6, 1, r12) SKEIN_MIX(0, 7, r13) SKEIN_MIX(2, 5, r14) SKEIN_MIX(4, 3, r15)
#define SKEIN_SUBKEY(s)                                 \
    x0 += k[(s) % 9];                                   \
    x1 += k[((s) + 1) % 9];                             \
    x2 += k[((s) + 2) % 9];                             \
    x3 += k[((s) + 3) % 9];                             \
    x4 += k[((s) + 4) % 9];                             \
    x5 += k[((s) + 5) % 9] + t[(s) % 3];                \
    x6 += k[((s) + 6) % 9] + t[((s) + 1) % 3];          \
    x7 += k[((s) + 7) % 9] + uint64_t(s);
#define SKEIN_ROUNDS8(s)                                                          \
    SKEIN_SUBKEY(s)                                                               \
    SKEIN_ROUNDS4(46, 36, 19, 37, 33, 27, 14, 42, 17, 49, 36, 39, 44, 9, 54, 56)  \
    SKEIN_SUBKEY((s) + 1)                                                         \
    SKEIN_ROUNDS4(39, 30, 34, 24, 13, 50, 10, 17, 25, 29, 39, 43, 8, 35, 56, 22)

    SKEIN_ROUNDS8(0)
    SKEIN_ROUNDS8(2)
    SKEIN_ROUNDS8(4)
    SKEIN_ROUNDS8(6)
    SKEIN_ROUNDS8(8)
    SKEIN_ROUNDS8(10)
    SKEIN_ROUNDS8(12)
    SKEIN_ROUNDS8(14)
    SKEIN_ROUNDS8(16)
    SKEIN_SUBKEY(18)

#undef SKEIN_ROUNDS8
#undef SKEIN_SUBKEY
#undef SKEIN_ROUNDS4
#undef SKEIN_MIX

    h[0] = x0 ^ m0;
    h[1] = x1 ^ m1;
    h[2] = x2 ^ m2;
    h[3] = x3 ^ m3;
    h[4] = x4 ^ m4;
    h[5] = x5 ^ m5;
    h[6] = x6 ^ m6;
    h[7] = x7 ^ m7;
}

// T1 of a block: the position's bits above 64 and the flags.
inline uint64_t TweakHigh(uint64_t nBlocks, uint64_t nFlags) { return (nBlocks >> 58) | nFlags << 55; }

}  // namespace

void SkeinBigInit(SkeinContext& ctx, const uint64_t iv[8])
{
    std::memcpy(ctx.h, iv, sizeof ctx.h);
    ctx.nBlocks = 0;
    ctx.nFill = 0;
}

// A full buffer is kept until more bytes arrive, so that the last block of
// the message is still there for the finish, which marks it as final.
void SkeinBigUpdate(SkeinContext& ctx, const void* data, size_t nLen)
{
    CBlockFeed<KEEP_LAST_BLOCK> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
    if (feed.BufferShort()) {
        ctx.nFill = feed.Fill();
        return;
    }
    uint64_t h[8];
    std::memcpy(h, ctx.h, sizeof h);
    uint64_t nBlocks = ctx.nBlocks;
    uint64_t nFirst = nBlocks == 0 ? kTweakFirst : 0;
    while (const unsigned char* block = feed.Next()) {
        ++nBlocks;
        Ubi(h, block, nBlocks << 6, TweakHigh(nBlocks, kTweakMessage + nFirst));
        nFirst = 0;
    }
    std::memcpy(ctx.h, h, sizeof h);
    ctx.nBlocks = nBlocks;
    ctx.nFill = feed.Fill();
}

void SkeinBigFinish(SkeinContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen)
{
    // Skein pads with zero bytes; only a partial last byte gets a 1 bit.
    if (nBits != 0) {
        unsigned char chLast = FirstPadByte(chExtra, nBits);
        SkeinBigUpdate(ctx, &chLast, 1);
    }
    std::memset(ctx.buf + ctx.nFill, 0, sizeof ctx.buf - ctx.nFill);
    uint64_t nFlags = kTweakMessage + kTweakFinal + (ctx.nBlocks == 0 ? kTweakFirst : 0) +
                      (nBits != 0 ? kTweakBitPad : 0);
    uint64_t h[8];
    std::memcpy(h, ctx.h, sizeof h);
    Ubi(h, ctx.buf, (ctx.nBlocks << 6) + ctx.nFill, TweakHigh(ctx.nBlocks, nFlags));

    // The output block: counter 0, then zeros.
    static const unsigned char kOutputBlock[64] = {0};
    Ubi(h, kOutputBlock, 8, TweakHigh(0, kTweakOutput));
    for (int i = 0; i < 8; ++i)
        EncodeLe64(ctx.buf + 8 * i, h[i]);
    std::memcpy(digest, ctx.buf, nOutLen);
}

// Each size with its initial value and the bytes of its digest.
template <const auto& iv, size_t nOutLen>
using CSkeinSize = CSetUpAfterFinish<SkeinContext, iv, nOutLen, SkeinBigInit, SkeinBigUpdate, SkeinBigFinish>;

HASH_MEMBERS_ON(Skein, 224, SkeinContext, CSkeinSize<kIv224, 28>)
HASH_MEMBERS_ON(Skein, 256, SkeinContext, CSkeinSize<kIv256, 32>)
HASH_MEMBERS_ON(Skein, 384, SkeinContext, CSkeinSize<kIv384, 48>)
HASH_MEMBERS_ON(Skein, 512, SkeinContext, CSkeinSize<kIv512, 64>)
