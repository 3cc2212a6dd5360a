#include "hashes/echo.h"

#include "hashes/aes.h"
#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>

#ifdef HASHES_HAVE_AESNI
#include <immintrin.h>
#endif

namespace {

// Doubling in GF(2^8) of the four bytes of x at once.
inline uint32_t Double4(uint32_t x)
{
    return ((x & 0x7F7F7F7Fu) << 1) ^ (((x >> 7) & 0x01010101u) * 0x1B);
}

// The compression on the table code: nChain 128-bit chaining words (8 or 4)
// and 16 - nChain message words make up the state of sixteen AES states.
template <unsigned nChain, unsigned nRounds>
void CompressPortable(uint32_t* v, const uint32_t* count, const unsigned char* block)
{
    constexpr unsigned nMsg = 16 - nChain;
    uint32_t w[16][4], s[16][4];
    std::memcpy(w, v, 16 * nChain);
    for (unsigned i = 0; i < nMsg; ++i)
        for (unsigned j = 0; j < 4; ++j)
            w[nChain + i][j] = DecodeLe32(block + 16 * i + 4 * j);

    uint64_t k0 = count[0] | uint64_t(count[1]) << 32, k1 = count[2] | uint64_t(count[3]) << 32;
    for (unsigned nRound = 0; nRound < nRounds; ++nRound) {
        // BIG.SubWords: two AES rounds per word, keyed by the counter, then
        // by the salt (zero).
        for (unsigned n = 0; n < 16; ++n) {
            uint32_t y[4];
            AesRound(w[n][0], w[n][1], w[n][2], w[n][3], y[0], y[1], y[2], y[3]);
            y[0] ^= uint32_t(k0), y[1] ^= uint32_t(k0 >> 32), y[2] ^= uint32_t(k1), y[3] ^= uint32_t(k1 >> 32);
            AesRound(y[0], y[1], y[2], y[3], s[n][0], s[n][1], s[n][2], s[n][3]);
            if (++k0 == 0)
                ++k1;
        }
        // BIG.ShiftRows (word 4c + r takes word 4((c + r) mod 4) + r) and
        // BIG.MixColumns, byte by byte across the four words of a column.
        for (unsigned c = 0; c < 4; ++c) {
            const uint32_t* a = s[4 * c];
            const uint32_t* b = s[4 * ((c + 1) % 4) + 1];
            const uint32_t* d = s[4 * ((c + 2) % 4) + 2];
            const uint32_t* e = s[4 * ((c + 3) % 4) + 3];
            for (unsigned j = 0; j < 4; ++j) {
                uint32_t t = a[j] ^ b[j] ^ d[j] ^ e[j];
                w[4 * c][j] = a[j] ^ t ^ Double4(a[j] ^ b[j]);
                w[4 * c + 1][j] = b[j] ^ t ^ Double4(b[j] ^ d[j]);
                w[4 * c + 2][j] = d[j] ^ t ^ Double4(d[j] ^ e[j]);
                w[4 * c + 3][j] = e[j] ^ t ^ Double4(e[j] ^ a[j]);
            }
        }
    }

    // BIG.Final: every chaining word takes the message words and the state
    // words of its position modulo nChain.
    for (unsigned i = 0; i < nChain; ++i)
        for (unsigned j = 0; j < 4; ++j) {
            uint32_t x = v[4 * i + j];
            for (unsigned m = i; m < nMsg; m += nChain)
                x ^= DecodeLe32(block + 16 * m + 4 * j);
            for (unsigned m = i; m < 16; m += nChain)
                x ^= w[m][j];
            v[4 * i + j] = x;
        }
}

#ifdef HASHES_HAVE_AESNI
// Doubling in GF(2^8) of the sixteen bytes of x.
HASHES_AESNI_TARGET inline __m128i Double16(__m128i x)
{
    __m128i nHigh = _mm_cmpgt_epi8(_mm_setzero_si128(), x);
    return _mm_xor_si128(_mm_add_epi8(x, x), _mm_and_si128(nHigh, _mm_set1_epi8(0x1B)));
}

// The same compression on the AES instructions: aesenc is one AES round
// followed by the XOR of its key.
template <unsigned nChain, unsigned nRounds>
HASHES_AESNI_TARGET void CompressAesNi(uint32_t* v, const uint32_t* count, const unsigned char* block)
{
    constexpr unsigned nMsg = 16 - nChain;
    __m128i w[16], m[nMsg];
    for (unsigned i = 0; i < nChain; ++i)
        w[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * i));
    for (unsigned i = 0; i < nMsg; ++i)
        w[nChain + i] = m[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));

    const __m128i zero = _mm_setzero_si128(), one = _mm_set_epi64x(0, 1);
    uint64_t k0 = count[0] | uint64_t(count[1]) << 32, k1 = count[2] | uint64_t(count[3]) << 32;
    for (unsigned nRound = 0; nRound < nRounds; ++nRound) {
        __m128i s[16];
        __m128i key = _mm_set_epi64x(int64_t(k1), int64_t(k0));
        if (k0 <= ~uint64_t(0) - 16) {
            // No carry into the upper half within this round.
#pragma GCC unroll 16
            for (unsigned n = 0; n < 16; ++n) {
                s[n] = _mm_aesenc_si128(_mm_aesenc_si128(w[n], key), zero);
                key = _mm_add_epi64(key, one);
            }
            k0 += 16;
        } else {
            for (unsigned n = 0; n < 16; ++n) {
                s[n] = _mm_aesenc_si128(_mm_aesenc_si128(w[n], _mm_set_epi64x(int64_t(k1), int64_t(k0))), zero);
                if (++k0 == 0)
                    ++k1;
            }
        }
#pragma GCC unroll 4
        for (unsigned c = 0; c < 4; ++c) {
            __m128i a = s[4 * c], b = s[4 * ((c + 1) % 4) + 1];
            __m128i d = s[4 * ((c + 2) % 4) + 2], e = s[4 * ((c + 3) % 4) + 3];
            __m128i t = _mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(d, e));
            w[4 * c] = _mm_xor_si128(_mm_xor_si128(a, t), Double16(_mm_xor_si128(a, b)));
            w[4 * c + 1] = _mm_xor_si128(_mm_xor_si128(b, t), Double16(_mm_xor_si128(b, d)));
            w[4 * c + 2] = _mm_xor_si128(_mm_xor_si128(d, t), Double16(_mm_xor_si128(d, e)));
            w[4 * c + 3] = _mm_xor_si128(_mm_xor_si128(e, t), Double16(_mm_xor_si128(e, a)));
        }
    }

    for (unsigned i = 0; i < nChain; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * i));
        for (unsigned j = i; j < nMsg; j += nChain)
            x = _mm_xor_si128(x, m[j]);
        for (unsigned j = i; j < 16; j += nChain)
            x = _mm_xor_si128(x, w[j]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + 4 * i), x);
    }
}
#endif

#ifdef HASHES_HAVE_VAES
// The wide AES code: row r of the sixteen words (word 4c + r of every
// column c) in one 512-bit register, column c in its 128-bit lane c. The
// AES rounds then run on a whole row at once, BIG.ShiftRows turns the lanes
// of rows 1 to 3, and BIG.MixColumns is the same byte arithmetic on rows.

// The 128-bit lanes that the indices name, lanes 0 to 3 of x then of y.
template <int l0, int l1, int l2, int l3>
HASHES_VAES_TARGET inline __m512i PickLanes(__m512i x, __m512i y)
{
    return _mm512_permutex2var_epi64(
        x, _mm512_setr_epi64(2 * l0, 2 * l0 + 1, 2 * l1, 2 * l1 + 1, 2 * l2, 2 * l2 + 1, 2 * l3, 2 * l3 + 1), y);
}

// Words 4c to 4c + 3 in z[c] to rows in r[], and back: a transpose of 4 x 4
// 128-bit lanes, its own inverse.
HASHES_VAES_TARGET inline void TransposeLanes(const __m512i (&z)[4], __m512i (&r)[4])
{
    __m512i t0 = PickLanes<0, 1, 4, 5>(z[0], z[1]), t1 = PickLanes<2, 3, 6, 7>(z[0], z[1]);
    __m512i t2 = PickLanes<0, 1, 4, 5>(z[2], z[3]), t3 = PickLanes<2, 3, 6, 7>(z[2], z[3]);
    r[0] = PickLanes<0, 2, 4, 6>(t0, t2);
    r[1] = PickLanes<1, 3, 5, 7>(t0, t2);
    r[2] = PickLanes<0, 2, 4, 6>(t1, t3);
    r[3] = PickLanes<1, 3, 5, 7>(t1, t3);
}

// x ^ y ^ z.
HASHES_VAES_TARGET inline __m512i Xor3(__m512i x, __m512i y, __m512i z)
{
    return _mm512_ternarylogic_epi64(x, y, z, 0x96);
}

// Lane c of the result is lane c + n (mod 4) of x.
template <int n>
HASHES_VAES_TARGET inline __m512i TurnLanes(__m512i x)
{
    return PickLanes<n % 4, (n + 1) % 4, (n + 2) % 4, (n + 3) % 4>(x, x);
}

template <unsigned nChain, unsigned nRounds>
HASHES_VAES_TARGET void CompressVaes(uint32_t* v, const uint32_t* count, const unsigned char* block)
{
    constexpr unsigned nChainLanes = nChain / 4;  // 128-bit words in a group of four
    __m512i z[4], w[4];
    for (unsigned c = 0; c < 4; ++c)
        z[c] = c < nChainLanes ? _mm512_loadu_si512(v + 16 * c) : _mm512_loadu_si512(block + 64 * (c - nChainLanes));
    TransposeLanes(z, w);
    __m512i w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];

    const __m512i zero = _mm512_setzero_si512(), two = _mm512_set1_epi8(2);
    // Word 4c + r is keyed by the counter plus 4c + r.
    const __m512i offset0 = _mm512_set_epi64(0, 12, 0, 8, 0, 4, 0, 0), one = _mm512_set_epi64(0, 1, 0, 1, 0, 1, 0, 1);
    uint64_t k0 = count[0] | uint64_t(count[1]) << 32, k1 = count[2] | uint64_t(count[3]) << 32;
    for (unsigned nRound = 0; nRound < nRounds; ++nRound) {
        __m512i key0, key1, key2, key3;
        if (k0 <= ~uint64_t(0) - 16) {
            // No carry into the upper half within this round.
            key0 = _mm512_add_epi64(_mm512_set_epi64(int64_t(k1), int64_t(k0), int64_t(k1), int64_t(k0), int64_t(k1),
                                                     int64_t(k0), int64_t(k1), int64_t(k0)),
                                    offset0);
            key1 = _mm512_add_epi64(key0, one);
            key2 = _mm512_add_epi64(key1, one);
            key3 = _mm512_add_epi64(key2, one);
        } else {
            alignas(64) uint64_t keys[4][8];
            for (unsigned n = 0; n < 16; ++n) {
                keys[n % 4][2 * (n / 4)] = k0 + n;
                keys[n % 4][2 * (n / 4) + 1] = k1 + (k0 + n < k0 ? 1 : 0);
            }
            key0 = _mm512_load_si512(keys[0]);
            key1 = _mm512_load_si512(keys[1]);
            key2 = _mm512_load_si512(keys[2]);
            key3 = _mm512_load_si512(keys[3]);
        }
        k1 += k0 + 16 < k0 ? 1 : 0;
        k0 += 16;

        const __m512i a = _mm512_aesenc_epi128(_mm512_aesenc_epi128(w0, key0), zero);
        const __m512i b = TurnLanes<1>(_mm512_aesenc_epi128(_mm512_aesenc_epi128(w1, key1), zero));
        const __m512i d = TurnLanes<2>(_mm512_aesenc_epi128(_mm512_aesenc_epi128(w2, key2), zero));
        const __m512i e = TurnLanes<3>(_mm512_aesenc_epi128(_mm512_aesenc_epi128(w3, key3), zero));
        const __m512i t = Xor3(a, b, _mm512_xor_si512(d, e));
        w0 = Xor3(a, t, _mm512_gf2p8mul_epi8(_mm512_xor_si512(a, b), two));
        w1 = Xor3(b, t, _mm512_gf2p8mul_epi8(_mm512_xor_si512(b, d), two));
        w2 = Xor3(d, t, _mm512_gf2p8mul_epi8(_mm512_xor_si512(d, e), two));
        w3 = Xor3(e, t, _mm512_gf2p8mul_epi8(_mm512_xor_si512(e, a), two));
    }

    // BIG.Final on groups of four words: group c of the chain takes the
    // message groups and the state groups of its position modulo nChainLanes.
    w[0] = w0;
    w[1] = w1;
    w[2] = w2;
    w[3] = w3;
    __m512i out[4];
    TransposeLanes(w, out);
    for (unsigned c = 0; c < nChainLanes; ++c) {
        __m512i x = z[c];
        for (unsigned j = nChainLanes + c; j < 4; j += nChainLanes)
            x = _mm512_xor_si512(x, z[j]);
        for (unsigned j = c; j < 4; j += nChainLanes)
            x = _mm512_xor_si512(x, out[j]);
        _mm512_storeu_si512(v + 16 * c, x);
    }
}
#endif

template <unsigned nChain, unsigned nRounds>
void CompressChain(uint32_t* v, const uint32_t* count, const unsigned char* block)
{
#ifdef HASHES_HAVE_VAES
    if (VaesEnabled())
        return CompressVaes<nChain, nRounds>(v, count, block);
#endif
#ifdef HASHES_HAVE_AESNI
    if (AesNiEnabled())
        return CompressAesNi<nChain, nRounds>(v, count, block);
#endif
    CompressPortable<nChain, nRounds>(v, count, block);
}

template <class Context>
constexpr size_t Block = sizeof(Context::buf);

inline void Compress(EchoSmallContext& ctx, const unsigned char* block) { CompressChain<4, 8>(ctx.v, ctx.count, block); }
inline void Compress(EchoBigContext& ctx, const unsigned char* block) { CompressChain<8, 10>(ctx.v, ctx.count, block); }

// Every chaining word := the digest size in bits as a 128-bit little-endian number.
template <class Context>
void EchoInit(Context& ctx, unsigned nDigestBits)
{
    std::memset(ctx.v, 0, sizeof(ctx.v));
    for (size_t i = 0; i < sizeof(ctx.v) / 4; i += 4)
        ctx.v[i] = nDigestBits;
    std::memset(ctx.count, 0, sizeof(ctx.count));
    ctx.nFill = 0;
}

// Adds n bits to the 128-bit counter.
inline void AddBits(uint32_t* count, uint32_t n)
{
    count[0] += n;
    if (count[0] < n && ++count[1] == 0 && ++count[2] == 0)
        ++count[3];
}

template <class Context>
void EchoUpdate(Context& ctx, const void* data, size_t nLen)
{
    constexpr size_t nBlock = Block<Context>;
    CBlockFeed<> feed(ctx.buf, nBlock, ctx.nFill, data, nLen);
    while (const unsigned char* block = feed.Next()) {
        AddBits(ctx.count, 8 * nBlock);
        Compress(ctx, block);
    }
    ctx.nFill = feed.Fill();
}

// Pads with a 1 bit and zeros, then the digest size in 16 bits and the
// message length in 128 bits; a block that holds no message bit is
// compressed with a zero counter, though its length field holds the length.
template <class Context>
void EchoFinish(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    constexpr size_t nBlock = Block<Context>;
    constexpr size_t nTrailerPos = nBlock - 18;
    const size_t nFill = ctx.nFill;
    const uint32_t nLastBits = uint32_t(8 * nFill + nBits);

    AddBits(ctx.count, nLastBits);
    uint32_t total[4];
    std::memcpy(total, ctx.count, sizeof(total));
    if (nLastBits == 0)
        std::memset(ctx.count, 0, sizeof(ctx.count));

    ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
    std::memset(ctx.buf + nFill + 1, 0, nBlock - nFill - 1);
    if (nFill + 1 > nTrailerPos) {
        Compress(ctx, ctx.buf);
        std::memset(ctx.count, 0, sizeof(ctx.count));
        std::memset(ctx.buf, 0, nBlock);
    }
    ctx.buf[nTrailerPos] = static_cast<unsigned char>(32 * nOutWords);
    ctx.buf[nTrailerPos + 1] = static_cast<unsigned char>(32 * nOutWords >> 8);
    for (unsigned i = 0; i < 4; ++i)
        EncodeLe32(ctx.buf + nTrailerPos + 2 + 4 * i, total[i]);
    Compress(ctx, ctx.buf);

    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t i = 0; i < nOutWords; ++i)
        EncodeLe32(out + 4 * i, ctx.v[i]);
    EchoInit(ctx, unsigned(32 * nOutWords));
}

}  // namespace

void EchoBigInit(EchoBigContext& ctx, unsigned nDigestBits) { EchoInit(ctx, nDigestBits); }

void EchoSmallCompress(EchoSmallContext& ctx) { Compress(ctx, ctx.buf); }
void EchoBigCompress(EchoBigContext& ctx) { Compress(ctx, ctx.buf); }

void EchoSmallUpdate(EchoSmallContext& ctx, const void* data, size_t nLen) { EchoUpdate(ctx, data, nLen); }
void EchoBigUpdate(EchoBigContext& ctx, const void* data, size_t nLen) { EchoUpdate(ctx, data, nLen); }

void EchoSmallFinish(EchoSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    EchoFinish(ctx, chExtra, nBits, digest, nOutWords);
}

void EchoBigFinish(EchoBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    EchoFinish(ctx, chExtra, nBits, digest, nOutWords);
}

namespace {

// An output size: the 32-bit words of its digest; the finish core sets the
// context up again.
template <class Context, size_t nOutWords>
struct CEchoSize {
    static void Init(Context& ctx) { EchoInit(ctx, unsigned(32 * nOutWords)); }
    static void Update(Context& ctx, const void* data, size_t nLen) { EchoUpdate(ctx, data, nLen); }
    static void FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
    {
        EchoFinish(ctx, chExtra, nBits, digest, nOutWords);
    }
};

}  // namespace

HASH_MEMBERS_ON(Echo, 224, EchoSmallContext, CEchoSize<EchoSmallContext, 7>)
HASH_MEMBERS_ON(Echo, 256, EchoSmallContext, CEchoSize<EchoSmallContext, 8>)
HASH_MEMBERS_ON(Echo, 384, EchoBigContext, CEchoSize<EchoBigContext, 12>)
HASH_MEMBERS_ON(Echo, 512, EchoBigContext, CEchoSize<EchoBigContext, 16>)
