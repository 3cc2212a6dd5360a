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
// The wide code, on the rows of the AES-NI code several at a time: the
// compression runs P and Q side by side in four 512-bit registers, register
// k holding row k of P, row k of Q, row k + 4 of P and row k + 4 of Q in its
// four 128-bit lanes; the output transformation, P alone, holds rows k and
// k + 4 in the halves of 256-bit register k. Either way a row four places on
// is the other half of the same register. The products by 2 and 4 are one
// GFNI instruction each. Rows are named one by one rather than kept in
// arrays, which the compiler would hold in memory.

HASHES_VAES_TARGET inline __m256i Times(__m256i x, char c) { return _mm256_gf2p8mul_epi8(x, _mm256_set1_epi8(c)); }
HASHES_VAES_TARGET inline __m512i Times(__m512i x, char c) { return _mm512_gf2p8mul_epi8(x, _mm512_set1_epi8(c)); }
HASHES_VAES_TARGET inline __m256i SwapHalves(__m256i v) { return _mm256_permute2x128_si256(v, v, 1); }
HASHES_VAES_TARGET inline __m512i SwapHalves(__m512i v)
{
    return __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
}

// a ^ b ^ c as one instruction, written as itself: the compiler would
// otherwise rebuild the sums below as chains of two-input XORs.
template <class V>
HASHES_VAES_TARGET inline V Xor3(V a, V b, V c)
{
    asm("vpternlogq $0x96, %2, %1, %0" : "+v"(a) : "v"(b), "v"(c));
    return a;
}

// MixBytes on registers 0 to 3, whose other halves hold rows 4 to 7, adding
// the next round's constants c0 to c3 (its AddRoundConstant). Row i becomes
// the sum over d of c[d] times row i + d, with c = (2, 2, 3, 4, 5, 3, 5, 7):
// register k becomes u_k ^ swap(w_k), where u_k sums the terms of the rows
// the registers hold in their own halves and w_k those of the rows in their
// other halves, both from the products of each register by 1 (a), 2 (b) and
// 4 (d), in two levels of three-term sums; one swap per register, last.
template <class V>
HASHES_VAES_TARGET inline void MixBytesHalves(V& a0, V& a1, V& a2, V& a3, V c0, V c1, V c2, V c3)
{
    V b0 = Times(a0, 2), b1 = Times(a1, 2), b2 = Times(a2, 2), b3 = Times(a3, 2);
    V d0 = Times(a0, 4), d1 = Times(a1, 4), d2 = Times(a2, 4), d3 = Times(a3, 4);
    V u0 = Xor3(b0, b1, c0) ^ Xor3(a2, b2, d3);
    V w0 = Xor3(Xor3(a0, d0, a1), Xor3(b1, a2, d2), Xor3(a3, b3, d3));
    V u1 = Xor3(Xor3(a0, b0, d0), Xor3(b1, b2, c1), a3 ^ b3);
    V w1 = Xor3(Xor3(d0, a1, d1), Xor3(a2, b2, a3), d3);
    V u2 = Xor3(Xor3(a0, d0, a1), Xor3(b1, d1, b2), b3 ^ c2);
    V w2 = Xor3(Xor3(a0, b0, d1), Xor3(a2, d2, a3), b3);
    V u3 = Xor3(Xor3(a0, b0, a1), Xor3(d1, a2, b2), Xor3(d2, b3, c3));
    V w3 = Xor3(b0, a1, b1) ^ Xor3(d2, a3, d3);
    a0 = u0 ^ SwapHalves(w0), a1 = u1 ^ SwapHalves(w1), a2 = u2 ^ SwapHalves(w2), a3 = u3 ^ SwapHalves(w3);
}

// For each of four registers of W bytes: its pshufb mask, and its round
// constants for each round, then zeros for the last round's MixBytes.
template <unsigned W>
struct CWideLayout {
    alignas(64) uint8_t mask[4][W];
    alignas(64) uint8_t constants[15][4][W];
};

// Lane h of register k holds row row(k, h) of Q where isQ(h), else of P.
template <unsigned W>
constexpr CWideLayout<W> BuildWideLayout(unsigned (*row)(unsigned k, unsigned h), bool (*isQ)(unsigned h))
{
    CWideLayout<W> layout{};
    for (unsigned k = 0; k < 4; ++k)
        for (unsigned b = 0; b < W; ++b) {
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

constexpr CWideLayout<64> groestlLayoutPQ = BuildWideLayout<64>([](unsigned k, unsigned h) { return k + 4 * (h / 2); },
                                                                [](unsigned h) { return h % 2 == 1; });
constexpr CWideLayout<32> groestlLayoutP =
    BuildWideLayout<32>([](unsigned k, unsigned h) { return k + 4 * h; }, [](unsigned) { return false; });

// ShiftBytes and SubBytes on register k: of the output transformation in
// 256-bit registers, of the compression in 512-bit ones; and the round
// constants of round r for registers 0 to 3.
HASHES_VAES_TARGET inline __m256i SubShift(__m256i x, unsigned k)
{
    x = _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(groestlLayoutP.mask[k])));
    return _mm256_aesenclast_epi128(x, _mm256_setzero_si256());
}

HASHES_VAES_TARGET inline __m512i SubShift(__m512i x, unsigned k)
{
    x = _mm512_shuffle_epi8(x, _mm512_load_si512(groestlLayoutPQ.mask[k]));
    return _mm512_aesenclast_epi128(x, _mm512_setzero_si512());
}

HASHES_VAES_TARGET inline void LoadConstants(unsigned r, __m256i& c0, __m256i& c1, __m256i& c2, __m256i& c3)
{
    const auto* c = reinterpret_cast<const __m256i*>(groestlLayoutP.constants[r]);
    c0 = _mm256_load_si256(c), c1 = _mm256_load_si256(c + 1), c2 = _mm256_load_si256(c + 2), c3 = _mm256_load_si256(c + 3);
}

HASHES_VAES_TARGET inline void LoadConstants(unsigned r, __m512i& c0, __m512i& c1, __m512i& c2, __m512i& c3)
{
    const auto* c = groestlLayoutPQ.constants[r];
    c0 = _mm512_load_si512(c[0]), c1 = _mm512_load_si512(c[1]), c2 = _mm512_load_si512(c[2]), c3 = _mm512_load_si512(c[3]);
}

// The rounds on registers 0 to 3; each round's MixBytes adds the constants
// of the next.
template <class V>
HASHES_VAES_TARGET inline void PermuteHalves(V (&x)[4])
{
    V c0, c1, c2, c3;
    LoadConstants(0, c0, c1, c2, c3);
    V x0 = x[0] ^ c0, x1 = x[1] ^ c1, x2 = x[2] ^ c2, x3 = x[3] ^ c3;
    for (unsigned r = 0; r < 14; ++r) {
        x0 = SubShift(x0, 0), x1 = SubShift(x1, 1), x2 = SubShift(x2, 2), x3 = SubShift(x3, 3);
        LoadConstants(r + 1, c0, c1, c2, c3);
        MixBytesHalves(x0, x1, x2, x3, c0, c1, c2, c3);
    }
    x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
}

// The four 128-bit lanes of a register, from the first.
HASHES_VAES_TARGET inline __m512i Lanes(__m128i l0, __m128i l1, __m128i l2, __m128i l3)
{
    return __builtin_shufflevector(_mm256_setr_m128i(l0, l1), _mm256_setr_m128i(l2, l3), 0, 1, 2, 3, 4, 5, 6, 7);
}

// h := P(h ^ m) ^ Q(m) ^ h.
HASHES_VAES_TARGET void CompressBigVaes(uint64_t* h, const unsigned char* block)
{
    __m128i hr[8], m[8];
    ColumnsToRows(h, hr);
    ColumnsToRows(block, m);
    __m512i x[4];
    for (unsigned k = 0; k < 4; ++k)
        x[k] = Lanes(hr[k] ^ m[k], m[k], hr[k + 4] ^ m[k + 4], m[k + 4]);
    PermuteHalves(x);
    for (unsigned k = 0; k < 4; ++k) {
        __m256i lo = __builtin_shufflevector(x[k], x[k], 0, 1, 2, 3), hi = __builtin_shufflevector(x[k], x[k], 4, 5, 6, 7);
        hr[k] ^= _mm256_castsi256_si128(lo) ^ _mm256_extracti128_si256(lo, 1);
        hr[k + 4] ^= _mm256_castsi256_si128(hi) ^ _mm256_extracti128_si256(hi, 1);
    }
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
    PermuteHalves(p);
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
