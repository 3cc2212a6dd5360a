/*
 * Computes BLAKE digests of 224, 256, 384 and 512 bits from one set of templates, run on 32-bit
 * words for the two smaller sizes and 64-bit words for the two larger. Init loads the initial
 * value, Update compresses whole blocks and keeps the remainder in the context, and Finish pads by
 * calling Update again before writing the chaining words out big-endian. The context carries the
 * chaining value, the salt, a two-word bit counter and the buffer fill between calls, so the order
 * is Init, then Updates, then one Finish. Finish leaves the padding's counter and state behind, so
 * a new message needs Init first.
 */
#include "hashes/blake.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>
#include <type_traits>

const uint64_t BLAKE_BIG_CONSTANTS[16] = {
    0x243F6A8885A308D3, 0x13198A2E03707344, 0xA4093822299F31D0, 0x082EFA98EC4E6C89,
    0x452821E638D01377, 0xBE5466CF34E90C6C, 0xC0AC29B7C97C50DD, 0x3F84D5B5B5470917,
    0x9216D5D98979FB1B, 0xD1310BA698DFB5AC, 0x2FFD72DBD01ADFB7, 0xB8E1AFED6A267E96,
    0xBA7C9045F12C7F99, 0x24A19947B3916CF7, 0x0801F2E2858EFC16, 0x636920D871574E69,
};

// The first eight 64-bit constants cut into halves, high half first: 0x243F6A8885A308D3 gives
// entries 0 and 1. A change to one table must be matched in the other.
const uint32_t BLAKE_SMALL_CONSTANTS[16] = {
    0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89,
    0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917,
};

namespace {

// The message permutations; round r uses row r, rows 10 to 15 repeat rows 0 to 5.
constexpr uint8_t kSigma[16][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
};

// The initial values are those of SHA-512, SHA-384, SHA-256 and SHA-224.
constexpr uint64_t kIv512[8] = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179,
};
constexpr uint64_t kIv384[8] = {
    0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
    0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4,
};
// The high halves of the kIv512 words.
constexpr uint32_t kIv256[8] = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
};
// The low halves of the kIv384 words, not the high ones as in kIv256.
constexpr uint32_t kIv224[8] = {
    0xC1059ED8, 0x367CD507, 0x3070DD17, 0xF70E5939, 0xFFC00B31, 0x68581511, 0x64F98FA7, 0xBEFA4FA4,
};

// The unnamed second argument only selects the overload, since a return type cannot; Compress
// passes Word(). StoreWord chooses by the type of its value, so callers must pass an exact Word or
// the wrong number of bytes is written.
inline uint64_t LoadWord(const unsigned char* p, uint64_t) { return DecodeBe64(p); }
inline uint32_t LoadWord(const unsigned char* p, uint32_t) { return DecodeBe32(p); }
inline void StoreWord(unsigned char* p, uint64_t v) { EncodeBe64(p, v); }
inline void StoreWord(unsigned char* p, uint32_t v) { EncodeBe32(p, v); }
// Turns a right rotation into a left one: 11 becomes 53 here, and 7 becomes 25 in the 32-bit
// overload. The rotation counts in BlakeParams all lie strictly between 0 and the word width.
inline uint64_t RotateRight(uint64_t v, unsigned n) { return RotateLeft64(v, 64 - n); }
inline uint32_t RotateRight(uint32_t v, unsigned n) { return RotateLeft32(v, 32 - n); }

// What tells the two cores apart besides the word width.
template <class Word>
struct BlakeParams;

template <>
struct BlakeParams<uint64_t> {
    static constexpr const uint64_t* kConst = BLAKE_BIG_CONSTANTS;
    // Compress only tests whether this equals 16; any other value runs 14 rounds.
    static constexpr int nRounds = 16;
    static constexpr unsigned r0 = 32, r1 = 25, r2 = 16, r3 = 11;
};

template <>
struct BlakeParams<uint32_t> {
    static constexpr const uint32_t* kConst = BLAKE_SMALL_CONSTANTS;
    static constexpr int nRounds = 14;
    static constexpr unsigned r0 = 16, r1 = 12, r2 = 8, r3 = 7;
};

// G number i of round r; the permutation indices are constants, so the
// message words and constants it picks are fixed at compile time.
#define BLAKE_G(r, i, a, b, c, d)                                      \
    do {                                                               \
        a += b + (m[kSigma[r][2 * i]] ^ P::kConst[kSigma[r][2 * i + 1]]);   \
        d = RotateRight(d ^ a, P::r0);                                 \
        c += d;                                                        \
        b = RotateRight(b ^ c, P::r1);                                 \
        a += b + (m[kSigma[r][2 * i + 1]] ^ P::kConst[kSigma[r][2 * i]]);   \
        d = RotateRight(d ^ a, P::r2);                                 \
        c += d;                                                        \
        b = RotateRight(b ^ c, P::r3);                                 \
    } while (0)

// Four G calls on the columns of the 4x4 state, then four on its diagonals. Calls within a group
// touch disjoint words, but the diagonal group needs the finished columns. Each G uses its pair of
// indices twice, swapped: in round 1, G 0 adds m[14] ^ kConst[10], then m[10] ^ kConst[14]. Both
// macros rely on the names m, P and v0 to v15 in Compress.
#define BLAKE_ROUND(r)                          \
    do {                                        \
        BLAKE_G(r, 0, v0, v4, v8, v12);         \
        BLAKE_G(r, 1, v1, v5, v9, v13);         \
        BLAKE_G(r, 2, v2, v6, v10, v14);        \
        BLAKE_G(r, 3, v3, v7, v11, v15);        \
        BLAKE_G(r, 4, v0, v5, v10, v15);        \
        BLAKE_G(r, 5, v1, v6, v11, v12);        \
        BLAKE_G(r, 6, v2, v7, v8, v13);         \
        BLAKE_G(r, 7, v3, v4, v9, v14);         \
    } while (0)

// The compression function on one block under the counter (t1, t0).
template <class Word>
inline void Compress(Word h[8], const Word s[4], Word t0, Word t1, const unsigned char* block)
{
    using P = BlakeParams<Word>;
    // Sixteen words make a block, 64 or 128 bytes, and Compress reads exactly that much.
    Word m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = LoadWord(block + i * sizeof(Word), Word());
    Word v0 = h[0], v1 = h[1], v2 = h[2], v3 = h[3], v4 = h[4], v5 = h[5], v6 = h[6], v7 = h[7];
    Word v8 = s[0] ^ P::kConst[0], v9 = s[1] ^ P::kConst[1], v10 = s[2] ^ P::kConst[2], v11 = s[3] ^ P::kConst[3];
    // Each counter half enters two words, the low half v12 and v13, the high half v14 and v15.
    Word v12 = t0 ^ P::kConst[4], v13 = t0 ^ P::kConst[5], v14 = t1 ^ P::kConst[6], v15 = t1 ^ P::kConst[7];
    BLAKE_ROUND(0);
    BLAKE_ROUND(1);
    BLAKE_ROUND(2);
    BLAKE_ROUND(3);
    BLAKE_ROUND(4);
    BLAKE_ROUND(5);
    BLAKE_ROUND(6);
    BLAKE_ROUND(7);
    BLAKE_ROUND(8);
    BLAKE_ROUND(9);
    BLAKE_ROUND(10);
    BLAKE_ROUND(11);
    BLAKE_ROUND(12);
    BLAKE_ROUND(13);
    // A compile-time constant decides this, so the 32-bit core stops after round 13.
    if (P::nRounds == 16) {
        BLAKE_ROUND(14);
        BLAKE_ROUND(15);
    }
    // Folds both halves of the state and the salt into the old chaining value; the four salt words
    // are used twice, for h[0..3] and again for h[4..7].
    h[0] ^= s[0] ^ v0 ^ v8;
    h[1] ^= s[1] ^ v1 ^ v9;
    h[2] ^= s[2] ^ v2 ^ v10;
    h[3] ^= s[3] ^ v3 ^ v11;
    h[4] ^= s[0] ^ v4 ^ v12;
    h[5] ^= s[1] ^ v5 ^ v13;
    h[6] ^= s[2] ^ v6 ^ v14;
    h[7] ^= s[3] ^ v7 ^ v15;
}

#undef BLAKE_ROUND
#undef BLAKE_G

template <class Context, class Word>
void Init(Context& ctx, const Word iv[8])
{
    std::memcpy(ctx.h, iv, sizeof ctx.h);
    // With a zero salt the salt terms in Compress have no effect.
    std::memset(ctx.salt, 0, sizeof ctx.salt);
    ctx.nT0 = 0;
    ctx.nT1 = 0;
    // The buffer needs no clearing, as a fill of 0 marks its contents as unused.
    ctx.nFill = 0;
}

template <class Context>
void Update(Context& ctx, const void* data, size_t nLen)
{
    using Word = typename std::remove_reference<decltype(ctx.h[0])>::type;
    // Message bits in a block: 512 for the 32-bit core, 1024 for the 64-bit one.
    constexpr Word nStep = Word(8 * sizeof ctx.buf);
    CBlockFeed<> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
    // No block is complete yet, so the chaining value and counter stay as they are.
    if (feed.BufferShort()) {
        ctx.nFill = feed.Fill();
        return;
    }
    Word h[8];
    std::memcpy(h, ctx.h, sizeof h);
    Word t0 = ctx.nT0, t1 = ctx.nT1;
    while (const unsigned char* block = feed.Next()) {
        // The counter moves before compression because it includes the block's own bits: the first
        // 64-byte block runs under 512.
        t0 = Word(t0 + nStep);
        // A sum below the step means the low word wrapped, as when 0xFFFFFE00 + 512 gives 0.
        // Finish relies on this carry too.
        if (t0 < nStep)
            ++t1;
        Compress(h, ctx.salt, t0, t1, block);
    }
    std::memcpy(ctx.h, h, sizeof h);
    ctx.nT0 = t0;
    ctx.nT1 = t1;
    ctx.nFill = feed.Fill();
}

// The padding runs through Update, so the counter is first set back by one
// block step: the step then brings it to the value the padding block needs
// (the message length, or 0 for a block without message bits).
template <class Context>
void Finish(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    using Word = typename std::remove_reference<decltype(ctx.h[0])>::type;
    constexpr size_t nBlock = sizeof(Context::buf);
    constexpr size_t nLenPos = nBlock - 2 * sizeof(Word);  // the length field's offset
    constexpr Word nStep = Word(8 * nBlock);
    constexpr Word nAllOnes = Word(~Word(0));
    unsigned char pad[nBlock];
    size_t p = ctx.nFill;
    Word nBitsInBuf = Word(8 * p + nBits);
    // The length must be taken before the branches below rewrite the counter. The low sum cannot
    // carry, because nT0 is a multiple of the step and the buffered bits are fewer than one step.
    Word nLenHi = ctx.nT1, nLenLo = Word(ctx.nT0 + nBitsInBuf);
    pad[p] = FirstPadByte(chExtra, nBits);
    if (nBitsInBuf == 0) {
        // No message bits in the padding block: adding the step wraps both words, so it is
        // compressed under counter 0.
        ctx.nT0 = Word(nAllOnes - nStep + 1);
        ctx.nT1 = nAllOnes;
    } else if (ctx.nT0 == 0) {
        // The low word would go below zero, so one is borrowed from the high word and Update's
        // carry returns it. With 24 bits in the 32-bit core, nT0 becomes 0xFFFFFE18 and the step
        // brings it to 24.
        ctx.nT0 = Word(nAllOnes - nStep + 1 + nBitsInBuf);
        ctx.nT1 = Word(ctx.nT1 - 1);
    } else {
        ctx.nT0 = Word(ctx.nT0 - (nStep - nBitsInBuf));
    }
    // This last bit before the length is set for the 256- and 512-bit digests and clear for 224
    // and 384.
    const unsigned char chFinal = nOutWords == 8 ? 1 : 0;
    // Two bits must still fit before the length field, the first padding bit and the final one. In
    // the 32-bit core the field starts at bit 448, so up to 446 buffered bits fit in one block.
    if (nBitsInBuf <= 8 * nLenPos - 2) {
        std::memset(pad + p + 1, 0, nLenPos - p - 1);
        pad[nLenPos - 1] |= chFinal;
        StoreWord(pad + nLenPos, nLenHi);
        StoreWord(pad + nLenPos + sizeof(Word), nLenLo);
        // The message bytes already sit in ctx.buf, so only pad from p on is filled and passed; it
        // completes the block exactly.
        Update(ctx, pad + p, nBlock - p);
    } else {
        std::memset(pad + p + 1, 0, nBlock - p - 1);
        Update(ctx, pad + p, nBlock - p);
        // The second block holds only padding, so it too must run under counter 0, although the
        // length field still gives the full length.
        ctx.nT0 = Word(nAllOnes - nStep + 1);
        ctx.nT1 = nAllOnes;
        std::memset(pad, 0, nLenPos);
        pad[nLenPos - 1] = chFinal;
        StoreWord(pad + nLenPos, nLenHi);
        StoreWord(pad + nLenPos + sizeof(Word), nLenLo);
        Update(ctx, pad, nBlock);
    }
    unsigned char* out = static_cast<unsigned char*>(digest);
    // Shorter digests drop the trailing chaining words: 224 writes 7 of 8, 384 writes 6.
    for (size_t i = 0; i < nOutWords; ++i)
        StoreWord(out + i * sizeof(Word), ctx.h[i]);
}

}  // namespace

void BlakeBigInit(BlakeBigContext& ctx, const uint64_t iv[8]) { Init(ctx, iv); }
void BlakeBigUpdate(BlakeBigContext& ctx, const void* data, size_t nLen) { Update(ctx, data, nLen); }
void BlakeBigFinish(BlakeBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords)
{
    Finish(ctx, chExtra, nBits, digest, nOutWords);
}

void BlakeSmallInit(BlakeSmallContext& ctx, const uint32_t iv[8]) { Init(ctx, iv); }
void BlakeSmallUpdate(BlakeSmallContext& ctx, const void* data, size_t nLen) { Update(ctx, data, nLen); }
void BlakeSmallFinish(BlakeSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords)
{
    Finish(ctx, chExtra, nBits, digest, nOutWords);
}

// Each size on the core of its context, with its initial value and the words
// of its digest.
template <const auto& iv, size_t nOutWords>
using CBlakeSmall =
    CSetUpAfterFinish<BlakeSmallContext, iv, nOutWords, BlakeSmallInit, BlakeSmallUpdate, BlakeSmallFinish>;
template <const auto& iv, size_t nOutWords>
using CBlakeBig =
    CSetUpAfterFinish<BlakeBigContext, iv, nOutWords, BlakeBigInit, BlakeBigUpdate, BlakeBigFinish>;

// Digest bits equal word count times word width, for example 7 * 32 = 224 and 6 * 64 = 384; the
// initial value, word count and context on a line must agree.
HASH_MEMBERS_ON(Blake, 224, BlakeSmallContext, CBlakeSmall<kIv224, 7>)
HASH_MEMBERS_ON(Blake, 256, BlakeSmallContext, CBlakeSmall<kIv256, 8>)
HASH_MEMBERS_ON(Blake, 384, BlakeBigContext, CBlakeBig<kIv384, 6>)
HASH_MEMBERS_ON(Blake, 512, BlakeBigContext, CBlakeBig<kIv512, 8>)
