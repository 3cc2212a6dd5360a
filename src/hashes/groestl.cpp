#include "hashes/groestl.h"

#include "hashes/aes.h"
#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>

#ifdef HASHES_HAVE_AESNI
#include <immintrin.h>
#endif

namespace {

// tables[k][x]: the column that SubBytes and MixBytes make of byte x standing
// in row k of an otherwise zero column. Byte i of it is B[i][k] * S(x) with
// the circulant MixBytes matrix B[i][k] = c[(k - i) mod 8].
struct CGroestlTables {
    uint64_t t[8][256];
};

constexpr CGroestlTables BuildGroestlTables()
{
    constexpr uint8_t c[8] = {0x02, 0x02, 0x03, 0x04, 0x05, 0x03, 0x05, 0x07};
    CGroestlTables tables{};
    for (unsigned x = 0; x < 256; ++x) {
        uint8_t s = aesTables.sbox[x];
        for (unsigned k = 0; k < 8; ++k) {
            uint64_t w = 0;
            for (unsigned i = 0; i < 8; ++i)
                w |= uint64_t(AesMultiply(c[(k + 8 - i) % 8], s)) << (8 * i);
            tables.t[k][x] = w;
        }
    }
    return tables;
}

constexpr CGroestlTables groestlTables = BuildGroestlTables();

// ShiftBytes moves row k of column j + shift[k] into column j.
constexpr unsigned groestlShiftP8[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr unsigned groestlShiftQ8[8] = {1, 3, 5, 7, 0, 2, 4, 6};
constexpr unsigned groestlShiftP16[8] = {0, 1, 2, 3, 4, 5, 6, 11};
constexpr unsigned groestlShiftQ16[8] = {1, 3, 5, 11, 0, 2, 4, 6};

// One round of P (fQ false) or Q (fQ true) on N columns (16 for the 1024-bit
// permutations, 8 for the 512-bit ones): AddRoundConstant, then SubBytes,
// ShiftBytes and MixBytes by the tables, from a into b.
template <unsigned N, bool fQ>
inline void GroestlRound(const uint64_t* a, uint64_t* b, unsigned r)
{
    constexpr const unsigned* sigma =
        N == 16 ? (fQ ? groestlShiftQ16 : groestlShiftP16) : (fQ ? groestlShiftQ8 : groestlShiftP8);
    const uint64_t (*T)[256] = groestlTables.t;

    uint64_t x[N];
#pragma GCC unroll 16
    for (unsigned j = 0; j < N; ++j) {
        uint64_t nConst = (j << 4) ^ r;
        x[j] = a[j] ^ (fQ ? ~(nConst << 56) : nConst);
    }
#pragma GCC unroll 16
    for (unsigned j = 0; j < N; ++j) {
        b[j] = T[0][x[(j + sigma[0]) % N] & 0xFF] ^
               T[1][(x[(j + sigma[1]) % N] >> 8) & 0xFF] ^
               T[2][(x[(j + sigma[2]) % N] >> 16) & 0xFF] ^
               T[3][(x[(j + sigma[3]) % N] >> 24) & 0xFF] ^
               T[4][(x[(j + sigma[4]) % N] >> 32) & 0xFF] ^
               T[5][(x[(j + sigma[5]) % N] >> 40) & 0xFF] ^
               T[6][(x[(j + sigma[6]) % N] >> 48) & 0xFF] ^
               T[7][x[(j + sigma[7]) % N] >> 56];
    }
}

// P or Q in place: 14 rounds on 16 columns, 10 rounds on 8.
template <unsigned N, bool fQ>
void GroestlPermute(uint64_t* s)
{
    constexpr unsigned nRounds = N == 16 ? 14 : 10;
    uint64_t t[N];
    for (unsigned r = 0; r < nRounds; r += 2) {
        GroestlRound<N, fQ>(s, t, r);
        GroestlRound<N, fQ>(t, s, r + 1);
    }
}

#ifdef HASHES_HAVE_AESNI
// The 1024-bit permutations on the AES instructions, with the state held as
// its eight rows of sixteen bytes, one register each.

// pshufb masks per row of P and Q: ShiftBytes' rotation, combined with the
// inverse of the ShiftRows that aesenclast applies before its SubBytes
// (ShiftRows moves byte 4((c + r) mod 4) + r to byte 4c + r).
struct CRowMasks {
    uint8_t m[2][8][16];
};

constexpr CRowMasks BuildRowMasks()
{
    CRowMasks masks{};
    for (unsigned q = 0; q < 2; ++q)
        for (unsigned i = 0; i < 8; ++i) {
            unsigned nShift = q ? groestlShiftQ16[i] : groestlShiftP16[i];
            for (unsigned k = 0; k < 16; ++k) {
                unsigned r = k % 4, c = k / 4;
                unsigned nAfterShiftRows = 4 * ((c + 4 - r) % 4) + r;
                masks.m[q][i][k] = static_cast<uint8_t>((nAfterShiftRows + nShift) % 16);
            }
        }
    return masks;
}

constexpr CRowMasks groestlRowMasks = BuildRowMasks();

HASHES_AESNI_TARGET inline __m128i Double16(__m128i x)
{
    __m128i nHigh = _mm_cmpgt_epi8(_mm_setzero_si128(), x);
    return _mm_xor_si128(_mm_add_epi8(x, x), _mm_and_si128(nHigh, _mm_set1_epi8(0x1B)));
}

// Transposes the 8 x 8 matrix of 16-bit elements in v.
HASHES_AESNI_TARGET inline void Transpose16(__m128i* v)
{
    __m128i t[8], u[8];
#pragma GCC unroll 4
    for (unsigned i = 0; i < 4; ++i) {
        t[2 * i] = _mm_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
    }
#pragma GCC unroll 2
    for (unsigned i = 0; i < 2; ++i) {
        u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
#pragma GCC unroll 4
    for (unsigned i = 0; i < 4; ++i) {
        v[2 * i] = _mm_unpacklo_epi64(u[i], u[i + 4]);
        v[2 * i + 1] = _mm_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// The 128 state bytes (column after column) to rows, and back. The byte
// pairs of each row in two adjacent columns become 16-bit elements first.
HASHES_AESNI_TARGET inline void ColumnsToRows(const void* src, __m128i* rows)
{
    const __m128i pairs = _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k)
        rows[k] = _mm_shuffle_epi8(_mm_loadu_si128(static_cast<const __m128i*>(src) + k), pairs);
    Transpose16(rows);
}

HASHES_AESNI_TARGET inline void RowsToColumns(const __m128i* rows, void* dst)
{
    const __m128i unpairs = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    __m128i v[8];
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k)
        v[k] = rows[k];
    Transpose16(v);
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k)
        _mm_storeu_si128(static_cast<__m128i*>(dst) + k, _mm_shuffle_epi8(v[k], unpairs));
}

// MixBytes on rows: out_i = sum over d of c[d] * a_(i+d), with c = (2, 2, 3,
// 4, 5, 3, 5, 7), split by the bits of c: out_i = X_i ^ 2(Y_i ^ 2 Z_i).
HASHES_AESNI_TARGET inline void MixBytes(const __m128i* a, __m128i* out)
{
    __m128i t[8], u[8];
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
        t[i] = _mm_xor_si128(a[i], a[(i + 1) % 8]);
        u[i] = _mm_xor_si128(a[i], a[(i + 2) % 8]);
    }
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
        // X: d in {2, 4, 5, 6, 7}; Y: d in {0, 1, 2, 5, 7}; Z: d in {3, 4, 6, 7}.
        __m128i x = _mm_xor_si128(a[(i + 2) % 8], _mm_xor_si128(t[(i + 4) % 8], t[(i + 6) % 8]));
        __m128i y = _mm_xor_si128(a[(i + 1) % 8], _mm_xor_si128(u[i], u[(i + 5) % 8]));
        __m128i z = _mm_xor_si128(t[(i + 3) % 8], t[(i + 6) % 8]);
        out[i] = _mm_xor_si128(x, Double16(_mm_xor_si128(y, Double16(z))));
    }
}

// P (fQ false) or Q (fQ true) of 14 rounds on the rows in x.
template <bool fQ>
HASHES_AESNI_TARGET void PermuteAesNi(__m128i* x)
{
    const __m128i* masks = reinterpret_cast<const __m128i*>(groestlRowMasks.m[fQ]);
    const __m128i columns = _mm_setr_epi8(0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, char(0x80), char(0x90),
                                          char(0xA0), char(0xB0), char(0xC0), char(0xD0), char(0xE0), char(0xF0));
    const __m128i ones = _mm_set1_epi8(char(0xFF)), zero = _mm_setzero_si128();
    for (unsigned r = 0; r < 14; ++r) {
        // AddRoundConstant: (j << 4) ^ r into row 0 of P, or the complement of
        // it into row 7 of Q, whose other rows are complemented.
        __m128i c = _mm_xor_si128(columns, _mm_set1_epi8(char(r)));
        __m128i y[8];
#pragma GCC unroll 8
        for (unsigned i = 0; i < 8; ++i) {
            __m128i v = x[i];
            if (!fQ && i == 0)
                v = _mm_xor_si128(v, c);
            if (fQ)
                v = _mm_xor_si128(v, i == 7 ? _mm_xor_si128(c, ones) : ones);
            y[i] = _mm_aesenclast_si128(_mm_shuffle_epi8(v, _mm_loadu_si128(masks + i)), zero);
        }
        MixBytes(y, x);
    }
}

#ifdef HASHES_HAVE_VAES
// The wide code, on the rows of the AES-NI code two at a time in 256-bit
// registers: the compression runs P and Q side by side, row i of P in the
// low half of register i and row i of Q in the high half; the output
// transformation, P alone, holds rows k and k + 4 in register k, so that a
// row four places on is the other half of the same register, which MixBytes
// swaps once per round. The products by 2 and 4 are one GFNI instruction
// each. Rows are named one by one rather than kept in arrays, which the
// compiler would hold in memory.

HASHES_VAES_TARGET inline __m256i Times(__m256i x, char c) { return _mm256_gf2p8mul_epi8(x, _mm256_set1_epi8(c)); }
HASHES_VAES_TARGET inline __m256i SwapHalves(__m256i v) { return _mm256_permute2x128_si256(v, v, 1); }

// Row i of MixBytes as above, out_i = X_i ^ 2 Y_i ^ 4 Z_i, from a_(i+2),
// t_j = a_j ^ a_(j+1) and s_j = t_j ^ t_(j+3): X_i = a_(i+2) ^ t_(i+4) ^
// t_(i+6), Y_i = a_(i+2) ^ t_(i+6) ^ s_(i+5) and Z_i = s_(i+3).
HASHES_VAES_TARGET inline __m256i MixRow(__m256i a2, __m256i t4, __m256i t6, __m256i s3, __m256i s5)
{
    __m256i v = a2 ^ t6;
    return v ^ t4 ^ Times(v ^ s5, 2) ^ Times(s3, 4);
}

HASHES_VAES_TARGET inline void MixBytesWide(__m256i& a0, __m256i& a1, __m256i& a2, __m256i& a3, __m256i& a4,
                                            __m256i& a5, __m256i& a6, __m256i& a7)
{
    __m256i t0 = a0 ^ a1, t1 = a1 ^ a2, t2 = a2 ^ a3, t3 = a3 ^ a4, t4 = a4 ^ a5, t5 = a5 ^ a6, t6 = a6 ^ a7,
            t7 = a7 ^ a0;
    __m256i s0 = t0 ^ t3, s1 = t1 ^ t4, s2 = t2 ^ t5, s3 = t3 ^ t6, s4 = t4 ^ t7, s5 = t5 ^ t0, s6 = t6 ^ t1,
            s7 = t7 ^ t2;
    __m256i o0 = MixRow(a2, t4, t6, s3, s5), o1 = MixRow(a3, t5, t7, s4, s6), o2 = MixRow(a4, t6, t0, s5, s7),
            o3 = MixRow(a5, t7, t1, s6, s0), o4 = MixRow(a6, t0, t2, s7, s1), o5 = MixRow(a7, t1, t3, s0, s2),
            o6 = MixRow(a0, t2, t4, s1, s3), o7 = MixRow(a1, t3, t5, s2, s4);
    a0 = o0, a1 = o1, a2 = o2, a3 = o3, a4 = o4, a5 = o5, a6 = o6, a7 = o7;
}

HASHES_VAES_TARGET inline void MixBytesHalves(__m256i& a0, __m256i& a1, __m256i& a2, __m256i& a3)
{
    __m256i a4 = SwapHalves(a0), a5 = SwapHalves(a1), a6 = SwapHalves(a2), a7 = SwapHalves(a3);
    __m256i t0 = a0 ^ a1, t1 = a1 ^ a2, t2 = a2 ^ a3, t3 = a3 ^ a4, t4 = a4 ^ a5, t5 = a5 ^ a6, t6 = a6 ^ a7,
            t7 = a7 ^ a0;
    __m256i s0 = t0 ^ t3, s3 = t3 ^ t6, s4 = t4 ^ t7, s5 = t5 ^ t0, s6 = t6 ^ t1, s7 = t7 ^ t2;
    __m256i o0 = MixRow(a2, t4, t6, s3, s5), o1 = MixRow(a3, t5, t7, s4, s6), o2 = MixRow(a4, t6, t0, s5, s7),
            o3 = MixRow(a5, t7, t1, s6, s0);
    a0 = o0, a1 = o1, a2 = o2, a3 = o3;
}

// For each register of a layout: its pshufb mask, and its round constants
// for each round.
template <unsigned R>
struct CWideLayout {
    alignas(32) uint8_t mask[R][32];
    alignas(32) uint8_t constants[14][R][32];
};

// Half h of register k holds row row(k, h) of Q where isQ(h), else of P.
template <unsigned R>
constexpr CWideLayout<R> BuildWideLayout(unsigned (*row)(unsigned k, unsigned h), bool (*isQ)(unsigned h))
{
    CWideLayout<R> layout{};
    for (unsigned k = 0; k < R; ++k)
        for (unsigned b = 0; b < 32; ++b) {
            unsigned i = row(k, b / 16), j = b % 16;
            bool fQ = isQ(b / 16);
            layout.mask[k][b] = groestlRowMasks.m[fQ][i][j];
            // AddRoundConstant: (j << 4) ^ r into row 0 of P, or the
            // complement of it into row 7 of Q, whose other rows are complemented.
            for (unsigned r = 0; r < 14; ++r) {
                unsigned c = (fQ ? i == 7 : i == 0) ? (j << 4) ^ r : 0;
                layout.constants[r][k][b] = static_cast<uint8_t>(fQ ? ~c : c);
            }
        }
    return layout;
}

constexpr CWideLayout<8> groestlLayoutPQ =
    BuildWideLayout<8>([](unsigned k, unsigned) { return k; }, [](unsigned h) { return h == 1; });
constexpr CWideLayout<4> groestlLayoutP =
    BuildWideLayout<4>([](unsigned k, unsigned h) { return k + 4 * h; }, [](unsigned) { return false; });

// AddRoundConstant, ShiftBytes and SubBytes of round r on register k.
template <unsigned R>
HASHES_VAES_TARGET inline __m256i SubShift(__m256i x, const CWideLayout<R>& layout, unsigned r, unsigned k)
{
    x ^= _mm256_load_si256(reinterpret_cast<const __m256i*>(layout.constants[r][k]));
    x = _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(layout.mask[k])));
    return _mm256_aesenclast_epi128(x, _mm256_setzero_si256());
}

// h := P(h ^ m) ^ Q(m) ^ h.
HASHES_VAES_TARGET void CompressBigVaes(uint64_t* h, const unsigned char* block)
{
    __m128i hr[8], m[8];
    ColumnsToRows(h, hr);
    ColumnsToRows(block, m);
    __m256i x[8];
    for (unsigned i = 0; i < 8; ++i)
        x[i] = _mm256_setr_m128i(hr[i] ^ m[i], m[i]);
    __m256i x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
    const CWideLayout<8>& layout = groestlLayoutPQ;
    for (unsigned r = 0; r < 14; ++r) {
        x0 = SubShift(x0, layout, r, 0), x1 = SubShift(x1, layout, r, 1), x2 = SubShift(x2, layout, r, 2);
        x3 = SubShift(x3, layout, r, 3), x4 = SubShift(x4, layout, r, 4), x5 = SubShift(x5, layout, r, 5);
        x6 = SubShift(x6, layout, r, 6), x7 = SubShift(x7, layout, r, 7);
        MixBytesWide(x0, x1, x2, x3, x4, x5, x6, x7);
    }
    x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3, x[4] = x4, x[5] = x5, x[6] = x6, x[7] = x7;
    for (unsigned i = 0; i < 8; ++i)
        hr[i] ^= _mm256_castsi256_si128(x[i]) ^ _mm256_extracti128_si256(x[i], 1);
    RowsToColumns(hr, h);
}

// x := P(x) ^ x.
HASHES_VAES_TARGET void OutputBigVaes(uint64_t* x)
{
    __m128i xr[8];
    ColumnsToRows(x, xr);
    __m256i p[4];
    for (unsigned k = 0; k < 4; ++k)
        p[k] = _mm256_setr_m128i(xr[k], xr[k + 4]);
    __m256i p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
    const CWideLayout<4>& layout = groestlLayoutP;
    for (unsigned r = 0; r < 14; ++r) {
        p0 = SubShift(p0, layout, r, 0), p1 = SubShift(p1, layout, r, 1);
        p2 = SubShift(p2, layout, r, 2), p3 = SubShift(p3, layout, r, 3);
        MixBytesHalves(p0, p1, p2, p3);
    }
    p[0] = p0, p[1] = p1, p[2] = p2, p[3] = p3;
    for (unsigned k = 0; k < 4; ++k) {
        xr[k] ^= _mm256_castsi256_si128(p[k]);
        xr[k + 4] ^= _mm256_extracti128_si256(p[k], 1);
    }
    RowsToColumns(xr, x);
}
#endif

// h := P(h ^ m) ^ Q(m) ^ h.
HASHES_AESNI_TARGET void CompressBigAesNi(uint64_t* h, const unsigned char* block)
{
    __m128i hr[8], p[8], q[8];
    ColumnsToRows(h, hr);
    ColumnsToRows(block, q);
    for (unsigned i = 0; i < 8; ++i)
        p[i] = _mm_xor_si128(hr[i], q[i]);
    PermuteAesNi<false>(p);
    PermuteAesNi<true>(q);
    for (unsigned i = 0; i < 8; ++i)
        hr[i] = _mm_xor_si128(hr[i], _mm_xor_si128(p[i], q[i]));
    RowsToColumns(hr, h);
}

// x := P(x) ^ x.
HASHES_AESNI_TARGET void OutputBigAesNi(uint64_t* x)
{
    __m128i xr[8], p[8];
    ColumnsToRows(x, xr);
    for (unsigned i = 0; i < 8; ++i)
        p[i] = xr[i];
    PermuteAesNi<false>(p);
    for (unsigned i = 0; i < 8; ++i)
        xr[i] = _mm_xor_si128(xr[i], p[i]);
    RowsToColumns(xr, x);
}
#endif

// h := P(h ^ m) ^ Q(m) ^ h.
template <unsigned N>
void GroestlCompress(uint64_t* h, const unsigned char* block)
{
#ifdef HASHES_HAVE_AESNI
    if (N == 16 && VaesEnabled())
        return CompressBigVaes(h, block);
    if (N == 16 && AesNiEnabled())
        return CompressBigAesNi(h, block);
#endif
    uint64_t p[N], q[N];
    for (unsigned j = 0; j < N; ++j) {
        q[j] = DecodeLe64(block + 8 * j);
        p[j] = h[j] ^ q[j];
    }
    GroestlPermute<N, false>(p);
    GroestlPermute<N, true>(q);
    for (unsigned j = 0; j < N; ++j)
        h[j] ^= p[j] ^ q[j];
}

// x := P(x) ^ x, the output transformation.
template <unsigned N>
void GroestlOutput(uint64_t* x)
{
#ifdef HASHES_HAVE_AESNI
    if (N == 16 && VaesEnabled())
        return OutputBigVaes(x);
    if (N == 16 && AesNiEnabled())
        return OutputBigAesNi(x);
#endif
    uint64_t p[N];
    std::memcpy(p, x, sizeof(p));
    GroestlPermute<N, false>(p);
    for (unsigned j = 0; j < N; ++j)
        x[j] ^= p[j];
}

template <class Context>
constexpr unsigned Columns = sizeof(Context::state) / 8;

template <class Context>
void GroestlInit(Context& ctx, unsigned nDigestBits)
{
    constexpr unsigned N = Columns<Context>;
    // The output size as a 64-bit big-endian number in the last 8 bytes.
    unsigned char last[8];
    EncodeBe64(last, nDigestBits);
    std::memset(ctx.state, 0, sizeof(ctx.state));
    ctx.state[N - 1] = DecodeLe64(last);
    ctx.nFill = 0;
    ctx.nBlocks = 0;
}

template <class Context>
void GroestlUpdate(Context& ctx, const void* data, size_t nLen)
{
    constexpr unsigned N = Columns<Context>;
    CBlockFeed<> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
    if (feed.BufferShort()) {
        ctx.nFill = feed.Fill();
        return;
    }
    uint64_t h[N];
    std::memcpy(h, ctx.state, sizeof(h));
    while (const unsigned char* block = feed.Next()) {
        GroestlCompress<N>(h, block);
        ++ctx.nBlocks;
    }
    std::memcpy(ctx.state, h, sizeof(h));
    ctx.nFill = feed.Fill();
}

// Pads with a 1 bit, zeros and the number of blocks of the padded message
// (64-bit big-endian), runs the output transformation P(x) ^ x and keeps the
// last nOutLen bytes.
template <class Context>
void GroestlFinish(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen)
{
    constexpr unsigned N = Columns<Context>;
    constexpr size_t nBlock = sizeof(ctx.buf);
    unsigned char pad[2 * nBlock];
    size_t nPad;
    uint64_t nCount;
    if (ctx.nFill < nBlock - 8) {
        nPad = nBlock - ctx.nFill;
        nCount = ctx.nBlocks + 1;
    } else {
        nPad = 2 * nBlock - ctx.nFill;
        nCount = ctx.nBlocks + 2;
    }
    pad[0] = FirstPadByte(chExtra, nBits);
    std::memset(pad + 1, 0, nPad - 9);
    EncodeBe64(pad + nPad - 8, nCount);
    GroestlUpdate(ctx, pad, nPad);

    uint64_t x[N];
    std::memcpy(x, ctx.state, sizeof(x));
    GroestlOutput<N>(x);
    unsigned char out[8 * N];
    for (unsigned j = 0; j < N; ++j)
        EncodeLe64(out + 8 * j, x[j]);
    std::memcpy(digest, out + 8 * N - nOutLen, nOutLen);
    GroestlInit(ctx, unsigned(8 * nOutLen));
}

// An output size: its digest bits; the finish core sets the context up again.
template <class Context, unsigned nDigestBits>
struct CGroestlSize {
    static void Init(Context& ctx) { GroestlInit(ctx, nDigestBits); }
    static void Update(Context& ctx, const void* data, size_t nLen) { GroestlUpdate(ctx, data, nLen); }
    static void FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
    {
        GroestlFinish(ctx, chExtra, nBits, digest, nDigestBits / 8);
    }
};

}  // namespace

void GroestlSmallUpdate(GroestlSmallContext& ctx, const void* data, size_t nLen) { GroestlUpdate(ctx, data, nLen); }
void GroestlBigUpdate(GroestlBigContext& ctx, const void* data, size_t nLen) { GroestlUpdate(ctx, data, nLen); }

void GroestlSmallFinish(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen)
{
    GroestlFinish(ctx, chExtra, nBits, digest, nOutLen);
}

void GroestlBigFinish(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutLen)
{
    GroestlFinish(ctx, chExtra, nBits, digest, nOutLen);
}

HASH_MEMBERS_ON(Groestl, 224, GroestlSmallContext, CGroestlSize<GroestlSmallContext, 224>)
HASH_MEMBERS_ON(Groestl, 256, GroestlSmallContext, CGroestlSize<GroestlSmallContext, 256>)
HASH_MEMBERS_ON(Groestl, 384, GroestlBigContext, CGroestlSize<GroestlBigContext, 384>)
HASH_MEMBERS_ON(Groestl, 512, GroestlBigContext, CGroestlSize<GroestlBigContext, 512>)
