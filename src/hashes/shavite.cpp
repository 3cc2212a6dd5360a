#include "hashes/shavite.h"

#include "hashes/aes.h"
#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>

#ifdef HASHES_HAVE_AESNI
#include <immintrin.h>
#endif

namespace {

const uint32_t shavite224Iv[8] = {
    0x6774F31C, 0x990AE210, 0xC87D4274, 0xC9546371, 0x62B2AEA8, 0x4B5801D8, 0x1B702860, 0x842F3017,
};
const uint32_t shavite256Iv[8] = {
    0x49BB3E47, 0x2674860D, 0xA8B392AC, 0x021AC4E6, 0x409283CF, 0x620E5D86, 0x6D929DCB, 0x96CC2A8B,
};
const uint32_t shavite384Iv[16] = {
    0x83DF1545, 0xF9AAEC13, 0xF4803CB0, 0x11FE1F47, 0xDA6CD269, 0x4F53FCD7, 0x950529A2, 0x97908147,
    0xB0A4D7AF, 0x2B9132BF, 0x226E607D, 0x3C0F8D7C, 0x487B3F0F, 0x04363E22, 0x0155C99C, 0xEC2E20D3,
};
const uint32_t shavite512Iv[16] = {
    0x72FCCDD8, 0x79CA4727, 0x128A077B, 0x40D55AEC, 0xD1901A06, 0x430AE307, 0xB29F5CD1, 0xDF07FBFC,
    0x8E45D73D, 0x681AB538, 0xBDE86578, 0xDD577E47, 0xE275EADE, 0x502D9FCD, 0xB9357178, 0x022A4B9A,
};

// x := AESr(x ^ k) for each of the nKeys 128-bit round keys in turn.
inline void KeyedRounds(uint32_t* x, const uint32_t* k, unsigned nKeys)
{
    uint32_t y[4];
    for (unsigned i = 0; i < nKeys; ++i, k += 4) {
        AesRound(x[0] ^ k[0], x[1] ^ k[1], x[2] ^ k[2], x[3] ^ k[3], y[0], y[1], y[2], y[3]);
        x[0] = y[0], x[1] = y[1], x[2] = y[2], x[3] = y[3];
    }
}

// dst ^= F4(src; k[0..15]).
inline void AddF4(uint32_t* dst, const uint32_t* src, const uint32_t* k)
{
    uint32_t x[4] = {src[0], src[1], src[2], src[3]};
    KeyedRounds(x, k, 4);
    dst[0] ^= x[0], dst[1] ^= x[1], dst[2] ^= x[2], dst[3] ^= x[3];
}

// One non-linear step of the key schedule on the group of four words at w:
// w[m] := AESr(w[1], w[2], w[3], w[0])[m] ^ prev[m].
inline void NonLinearGroup(uint32_t* w, const uint32_t* prev)
{
    uint32_t t[4];
    AesRound(w[1], w[2], w[3], w[0], t[0], t[1], t[2], t[3]);
    w[0] = t[0] ^ prev[0], w[1] = t[1] ^ prev[1], w[2] = t[2] ^ prev[2], w[3] = t[3] ^ prev[3];
}

// The 128-byte-block compression on the table code. The key schedule keeps
// only its latest 32 words: rk holds run j, rk[k - 32] to rk[k - 1], while
// round j uses it.
void CompressBigPortable(uint32_t* h, const uint32_t* c, const unsigned char* block)
{
    uint32_t rk[32], p[16];
    for (unsigned i = 0; i < 32; ++i)
        rk[i] = DecodeLe32(block + 4 * i);
    std::memcpy(p, h, sizeof(p));
    uint32_t* P[4] = {p, p + 4, p + 8, p + 12};

    for (unsigned nRound = 0; nRound < 14; ++nRound) {
        if (nRound % 2 == 1) {
            // Non-linear run: each group of four from the one before it.
            for (unsigned g = 0; g < 8; ++g) {
                NonLinearGroup(rk + 4 * g, g == 0 ? rk + 28 : rk + 4 * g - 4);
                unsigned k = 32 * nRound + 4 * g;
                uint32_t* w = rk + 4 * g;
                if (k == 32)
                    w[0] ^= c[0], w[1] ^= c[1], w[2] ^= c[2], w[3] ^= ~c[3];
                else if (k == 164)
                    w[0] ^= c[3], w[1] ^= c[2], w[2] ^= c[1], w[3] ^= ~c[0];
                else if (k == 316)
                    w[0] ^= c[2], w[1] ^= c[3], w[2] ^= c[0], w[3] ^= ~c[1];
                else if (k == 440)
                    w[0] ^= c[1], w[1] ^= c[0], w[2] ^= c[3], w[3] ^= ~c[2];
            }
        } else if (nRound != 0) {
            // Linear run: rk[k] := rk[k - 32] ^ rk[k - 7]; the first seven
            // words read the previous run, the rest this one.
            for (unsigned i = 0; i < 32; ++i)
                rk[i] ^= rk[(i + 25) % 32];
        }
        // With the branches renamed after each round, round i updates the
        // branches 4 - i and 6 - i (mod 4) from the ones after them.
        uint32_t* a = P[(4 - nRound % 4) % 4];
        uint32_t* b = P[(5 - nRound % 4) % 4];
        uint32_t* cc = P[(6 - nRound % 4) % 4];
        uint32_t* d = P[(7 - nRound % 4) % 4];
        AddF4(a, b, rk);
        AddF4(cc, d, rk + 16);
    }
    // After 14 rounds the names A, B, C, D stand on branches 2, 3, 0, 1.
    for (unsigned i = 0; i < 4; ++i) {
        h[i] ^= p[8 + i];
        h[4 + i] ^= p[12 + i];
        h[8 + i] ^= p[i];
        h[12 + i] ^= p[4 + i];
    }
}

#ifdef HASHES_HAVE_AESNI
// The same compression on the AES instructions. aesenc is one AES round
// followed by the XOR of its key, so F4(x; K0..K3) is x ^ K0 run through
// aesenc with K1, K2, K3 and zero.
HASHES_AESNI_TARGET inline __m128i F4(__m128i x, const __m128i* k)
{
    x = _mm_aesenc_si128(_mm_xor_si128(x, k[0]), k[1]);
    x = _mm_aesenc_si128(x, k[2]);
    x = _mm_aesenc_si128(x, k[3]);
    return _mm_aesenc_si128(x, _mm_setzero_si128());
}

HASHES_AESNI_TARGET void CompressBigAesNi(uint32_t* h, const uint32_t* c, const unsigned char* block)
{
    // The counter words of the four mixing points, the last one complemented.
    const __m128i cnt32 = _mm_set_epi32(int(~c[3]), int(c[2]), int(c[1]), int(c[0]));
    const __m128i cnt164 = _mm_set_epi32(int(~c[0]), int(c[1]), int(c[2]), int(c[3]));
    const __m128i cnt316 = _mm_set_epi32(int(~c[1]), int(c[0]), int(c[3]), int(c[2]));
    const __m128i cnt440 = _mm_set_epi32(int(~c[2]), int(c[3]), int(c[0]), int(c[1]));

    __m128i rk[8], p[4];
    for (unsigned i = 0; i < 8; ++i)
        rk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    for (unsigned i = 0; i < 4; ++i)
        p[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4 * i));

#pragma GCC unroll 14
    for (unsigned nRound = 0; nRound < 14; ++nRound) {
        if (nRound % 2 == 1) {
            // Group g := AESr(its words rotated by one) ^ the group before it.
#pragma GCC unroll 8
            for (unsigned g = 0; g < 8; ++g) {
                rk[g] = _mm_aesenc_si128(_mm_shuffle_epi32(rk[g], 0x39), rk[(g + 7) % 8]);
                unsigned k = 32 * nRound + 4 * g;
                if (k == 32)
                    rk[g] = _mm_xor_si128(rk[g], cnt32);
                else if (k == 164)
                    rk[g] = _mm_xor_si128(rk[g], cnt164);
                else if (k == 316)
                    rk[g] = _mm_xor_si128(rk[g], cnt316);
                else if (k == 440)
                    rk[g] = _mm_xor_si128(rk[g], cnt440);
            }
        } else if (nRound != 0) {
            // Words k - 7 to k - 4 are words 1 to 3 of group g - 2 and word 0 of group g - 1.
#pragma GCC unroll 8
            for (unsigned g = 0; g < 8; ++g)
                rk[g] = _mm_xor_si128(rk[g], _mm_alignr_epi8(rk[(g + 7) % 8], rk[(g + 6) % 8], 4));
        }
        __m128i& a = p[(4 - nRound % 4) % 4];
        const __m128i& b = p[(5 - nRound % 4) % 4];
        __m128i& cc = p[(6 - nRound % 4) % 4];
        const __m128i& d = p[(7 - nRound % 4) % 4];
        a = _mm_xor_si128(a, F4(b, rk));
        cc = _mm_xor_si128(cc, F4(d, rk + 4));
    }
    const __m128i out[4] = {p[2], p[3], p[0], p[1]};
    for (unsigned i = 0; i < 4; ++i) {
        __m128i* q = reinterpret_cast<__m128i*>(h + 4 * i);
        _mm_storeu_si128(q, _mm_xor_si128(_mm_loadu_si128(q), out[i]));
    }
}
#endif

}  // namespace

void Shavite512Compress(ShaviteBigContext& ctx, const unsigned char* block)
{
#ifdef HASHES_HAVE_AESNI
    if (AesNiEnabled())
        return CompressBigAesNi(ctx.h, ctx.count, block);
#endif
    CompressBigPortable(ctx.h, ctx.count, block);
}

void Shavite256Compress(ShaviteSmallContext& ctx, const unsigned char* block)
{
    const uint32_t c0 = ctx.count[0], c1 = ctx.count[1];
    uint32_t rk[144];
    for (unsigned i = 0; i < 16; ++i)
        rk[i] = DecodeLe32(block + 4 * i);
    for (unsigned k = 16; k < 144; k += 4) {
        uint32_t* w = rk + k;
        if (k / 16 % 2 == 1) {
            std::memcpy(w, w - 16, 16);
            NonLinearGroup(w, w - 4);
            if (k == 16)
                w[0] ^= c0, w[1] ^= ~c1;
            else if (k == 56)
                w[1] ^= c1, w[2] ^= ~c0;
            else if (k == 84)
                w[2] ^= c1, w[3] ^= ~c0;
            else if (k == 124)
                w[0] ^= c0, w[3] ^= ~c1;
        } else {
            for (unsigned m = 0; m < 4; ++m)
                w[m] = (w - 16)[m] ^ (w - 3)[m];
        }
    }

    uint32_t l[4], r[4];
    std::memcpy(l, ctx.h, sizeof(l));
    std::memcpy(r, ctx.h + 4, sizeof(r));
    for (unsigned nRound = 0; nRound < 12; ++nRound) {
        uint32_t x[4] = {r[0], r[1], r[2], r[3]};
        KeyedRounds(x, rk + 12 * nRound, 3);
        for (unsigned i = 0; i < 4; ++i) {
            uint32_t t = l[i] ^ x[i];
            l[i] = r[i];
            r[i] = t;
        }
    }
    for (unsigned i = 0; i < 4; ++i) {
        ctx.h[i] ^= l[i];
        ctx.h[4 + i] ^= r[i];
    }
}

namespace {

template <class Context>
constexpr size_t Block = sizeof(Context::buf);

inline void Compress(ShaviteSmallContext& ctx, const unsigned char* block) { Shavite256Compress(ctx, block); }
inline void Compress(ShaviteBigContext& ctx, const unsigned char* block) { Shavite512Compress(ctx, block); }

template <class Context>
void ShaviteInit(Context& ctx, const uint32_t* iv)
{
    std::memcpy(ctx.h, iv, sizeof(ctx.h));
    std::memset(ctx.count, 0, sizeof(ctx.count));
    ctx.nFill = 0;
}

// Adds n bits to the counter, carrying through its words.
template <class Context>
inline void AddBits(Context& ctx, uint32_t n)
{
    ctx.count[0] += n;
    if (ctx.count[0] < n)
        for (size_t i = 1; i < sizeof(ctx.count) / 4 && ++ctx.count[i] == 0; ++i) {
        }
}

template <class Context>
void ShaviteUpdate(Context& ctx, const void* data, size_t nLen)
{
    constexpr size_t nBlock = Block<Context>;
    CBlockFeed<> feed(ctx.buf, nBlock, ctx.nFill, data, nLen);
    while (const unsigned char* block = feed.Next()) {
        AddBits(ctx, 8 * nBlock);
        Compress(ctx, block);
    }
    ctx.nFill = feed.Fill();
}

// Pads with a 1 bit and zeros, then the message length in bits and the
// digest size in bits; a last block that holds no message bit is compressed
// with a zero counter, though its length field holds the full length.
template <class Context>
void ShaviteFinish(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    constexpr size_t nBlock = Block<Context>;
    constexpr size_t nCountWords = sizeof(ctx.count) / 4;
    constexpr size_t nTrailer = 4 * nCountWords + 2;
    constexpr size_t nTrailerPos = nBlock - nTrailer;
    const size_t nFill = ctx.nFill;

    // c0 is a multiple of the block size in bits here, so nothing carries.
    ctx.count[0] += uint32_t(8 * nFill + nBits);
    uint32_t total[nCountWords];
    std::memcpy(total, ctx.count, sizeof(total));

    if (nFill == 0 && nBits == 0) {
        ctx.buf[0] = 0x80;
        std::memset(ctx.buf + 1, 0, nTrailerPos - 1);
        std::memset(ctx.count, 0, sizeof(ctx.count));
    } else if (nFill < nTrailerPos) {
        ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
        std::memset(ctx.buf + nFill + 1, 0, nTrailerPos - nFill - 1);
    } else {
        ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
        std::memset(ctx.buf + nFill + 1, 0, nBlock - nFill - 1);
        Compress(ctx, ctx.buf);
        std::memset(ctx.buf, 0, nTrailerPos);
        std::memset(ctx.count, 0, sizeof(ctx.count));
    }
    for (size_t i = 0; i < nCountWords; ++i)
        EncodeLe32(ctx.buf + nTrailerPos + 4 * i, total[i]);
    ctx.buf[nBlock - 2] = static_cast<unsigned char>(32 * nOutWords);
    ctx.buf[nBlock - 1] = static_cast<unsigned char>(32 * nOutWords >> 8);
    Compress(ctx, ctx.buf);

    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t i = 0; i < nOutWords; ++i)
        EncodeLe32(out + 4 * i, ctx.h[i]);
}

}  // namespace

void ShaviteSmallUpdate(ShaviteSmallContext& ctx, const void* data, size_t nLen) { ShaviteUpdate(ctx, data, nLen); }
void ShaviteBigUpdate(ShaviteBigContext& ctx, const void* data, size_t nLen) { ShaviteUpdate(ctx, data, nLen); }

void ShaviteSmallFinish(ShaviteSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    ShaviteFinish(ctx, chExtra, nBits, digest, nOutWords);
}

void ShaviteBigFinish(ShaviteBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    ShaviteFinish(ctx, chExtra, nBits, digest, nOutWords);
}

// Each size on the core of its context, with its initial value and the 32-bit
// words of its digest.
template <const auto& iv, size_t nOutWords>
using CShaviteSmall = CSetUpAfterFinish<ShaviteSmallContext, iv, nOutWords, ShaviteInit<ShaviteSmallContext>,
                                        ShaviteSmallUpdate, ShaviteSmallFinish>;
template <const auto& iv, size_t nOutWords>
using CShaviteBig = CSetUpAfterFinish<ShaviteBigContext, iv, nOutWords, ShaviteInit<ShaviteBigContext>,
                                      ShaviteBigUpdate, ShaviteBigFinish>;

HASH_MEMBERS_ON(Shavite, 224, ShaviteSmallContext, CShaviteSmall<shavite224Iv, 7>)
HASH_MEMBERS_ON(Shavite, 256, ShaviteSmallContext, CShaviteSmall<shavite256Iv, 8>)
HASH_MEMBERS_ON(Shavite, 384, ShaviteBigContext, CShaviteBig<shavite384Iv, 12>)
HASH_MEMBERS_ON(Shavite, 512, ShaviteBigContext, CShaviteBig<shavite512Iv, 16>)
