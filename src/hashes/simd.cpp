// SIMD-224, -256 (small core) and SIMD-384, -512 (big core).
//
// The transform and the steps work on whole rows of words at once, written
// with the compiler's generic vector types; on hosts without vector units the
// compiler splits them into plain words.
#include "hashes/simd.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"
#include "hashes/vectorcode.h"

#include <cstring>
#include <utility>

#ifdef QUORVELLA_HAVE_VECTOR_CODE
#include <immintrin.h>
#endif

const uint32_t SIMD224_IV[16] = {
    0x33586e9f, 0x12fff033, 0xb2d9f64d, 0x6f8fea53, 0xde943106, 0x2742e439, 0x4fbab5ac, 0x62b9ff96,
    0x22e7b0af, 0xc862b3a8, 0x33e00cdc, 0x236b86a6, 0xf64ae77c, 0xfa373b76, 0x7dc1ee5b, 0x7fb29ce8,
};

const uint32_t SIMD256_IV[16] = {
    0x4d567983, 0x07190ba9, 0x8474577b, 0x39d726e9, 0xaaf3d925, 0x3ee20b03, 0xafd5e751, 0xc96006d3,
    0xc2c2ba14, 0x49b3bcb4, 0xf67caf46, 0x668626c9, 0xe2eaa8d2, 0x1ff47833, 0xd0c661a5, 0x55693de1,
};

const uint32_t SIMD384_IV[32] = {
    0x8a36eebc, 0x94a3bd90, 0xd1537b83, 0xb25b070b, 0xf463f1b5, 0xb6f81e20, 0x0055c339, 0xb4d144d1,
    0x7360ca61, 0x18361a03, 0x17dcb4b9, 0x3414c45a, 0xa699a9d2, 0xe39e9664, 0x468bfe77, 0x51d062f8,
    0xb9e3bfe8, 0x63bece2a, 0x8fe506b9, 0xf8cc4ac2, 0x7ae11542, 0xb1aadda1, 0x64b06794, 0x28d2f462,
    0xe64071ec, 0x1deb91a8, 0x8ac8db23, 0x3f782ab5, 0x039b5cb8, 0x71ddd962, 0xfade2cea, 0x1416df71,
};

const uint32_t SIMD512_IV[32] = {
    0x0ba16b95, 0x72f999ad, 0x9fecc2ae, 0xba3264fc, 0x5e894929, 0x8e9f30e5, 0x2f1daa37, 0xf0f2c558,
    0xac506643, 0xa90635a5, 0xe25b878b, 0xaab7878f, 0x88817f7a, 0x0a02892b, 0x559a7550, 0x598f657e,
    0x7eef60a1, 0x6b70e3e8, 0x9c1714d1, 0xb958e2a8, 0xab02675e, 0xed1c014f, 0xcd8d65bb, 0xfdb7a257,
    0x09254899, 0xd699c7bc, 0x9019b6dc, 0x2b9022e4, 0x8fa14956, 0x21bf9bd3, 0xb94d0943, 0x6ffddc22,
};

// The helpers below pass rows by value between inlined functions of this file
// only, so the calling convention of wide vectors never meets other code.
#pragma GCC diagnostic ignored "-Wpsabi"

#define UNROLL_16 _Pragma("GCC unroll 16")

namespace {

typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef int16_t I16x16 __attribute__((vector_size(32)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
// Two rows side by side, for the AVX-512 code.
typedef int32_t I32x16 __attribute__((vector_size(64)));

// ---- The transform ----
//
// Both cores evaluate a polynomial with the block bytes as coefficients at
// the N powers of a root of order N modulo 257 (N = 256 with root 41 on the
// big core, N = 128 with root 139 = 41^2 on the small one). With the byte
// index j = j1 + 8 j2 and the output index k = (N/8) k1 + k2, a row vector
// holds eight values of consecutive j1 (later of k2): first come the
// transforms over j2, then the twiddles root^(j1 k2), then, after a
// transposition, the 8-point transforms over j1. The outputs come out split
// by parity: row E[m] holds y[16m], y[16m+2], ..., y[16m+14] and row O[m]
// holds y[16m+1], y[16m+3], ..., y[16m+15].
//
// Values stay below 2^18 in magnitude by folding every product with
// 2^8 = -1 (mod 257); only the end brings them to the centred residue.

constexpr int PowMod257(int a, int e)
{
    int r = 1;
    for (int i = 0; i < e; i++)
        r = r * a % 257;
    return r;
}

// The terms that every block adds: X^(N-1), and X^(N-3) with the final flag.
constexpr int AddedTerm(int n, int k, bool fFinal)
{
    int root = n == 256 ? 41 : 139;
    return (PowMod257(root, (n - 1) * k % n) + (fFinal ? PowMod257(root, (n - 3) * k % n) : 0)) % 257;
}

struct CTables {
    int32_t bigTwiddle[32][8];       // 41^(j1 k2)
    int32_t bigTwist[16];            // 41^(8 j2)
    int32_t bigAdded[2][32][8];      // added terms in row order E[0], O[0], E[1], ...
    int32_t smallTwiddle[16][8];     // 139^(j1 k2)
    int32_t smallTwist[8];           // 139^(8 j2)
    int32_t smallAdded[2][16][8];
    int32_t root16[8];               // powers of 41^16, of order 16
    int32_t root8[4];                // powers of 41^32, of order 8

    constexpr CTables() : bigTwiddle(), bigTwist(), bigAdded(), smallTwiddle(), smallTwist(), smallAdded(),
                          root16(), root8()
    {
        for (int k2 = 0; k2 < 32; k2++)
            for (int j1 = 0; j1 < 8; j1++)
                bigTwiddle[k2][j1] = PowMod257(41, j1 * k2);
        for (int k2 = 0; k2 < 16; k2++)
            for (int j1 = 0; j1 < 8; j1++)
                smallTwiddle[k2][j1] = PowMod257(139, j1 * k2);
        for (int j2 = 0; j2 < 16; j2++)
            bigTwist[j2] = PowMod257(41, 8 * j2);
        for (int j2 = 0; j2 < 8; j2++)
            smallTwist[j2] = PowMod257(139, 8 * j2);
        for (int f = 0; f < 2; f++) {
            for (int m = 0; m < 16; m++)
                for (int l = 0; l < 8; l++) {
                    bigAdded[f][2 * m][l] = AddedTerm(256, 16 * m + 2 * l, f);
                    bigAdded[f][2 * m + 1][l] = AddedTerm(256, 16 * m + 2 * l + 1, f);
                }
            for (int m = 0; m < 8; m++)
                for (int l = 0; l < 8; l++) {
                    smallAdded[f][2 * m][l] = AddedTerm(128, 16 * m + 2 * l, f);
                    smallAdded[f][2 * m + 1][l] = AddedTerm(128, 16 * m + 2 * l + 1, f);
                }
        }
        for (int k = 0; k < 8; k++)
            root16[k] = PowMod257(41, 16 * k);
        for (int k = 0; k < 4; k++)
            root8[k] = PowMod257(41, 32 * k);
    }
};

constexpr CTables tables;

template <class V = I32x8>
ALWAYS_INLINE V LoadRow(const int32_t* p)
{
    V v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// Eight bytes widened to a row.
ALWAYS_INLINE I32x8 LoadBytes(const unsigned char* p)
{
    return I32x8{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
}

template <class V>
ALWAYS_INLINE V Fold(V x)
{
    return (x & 255) - (x >> 8);
}

template <class V, class C>
ALWAYS_INLINE V MulMod(V x, C c)
{
    return Fold(x * c);
}

// The centred residue, -128 to 128, of every value.
template <class V>
ALWAYS_INLINE V Centre(V x)
{
    x = (x & 0xffff) + (x >> 16);
    x = Fold(x);
    x = Fold(x);
    return x - ((x > 128) & 257);
}

constexpr int BitReverse(int i, int n)
{
    int r = 0;
    for (int bit = 1; bit < n; bit <<= 1)
        r = (r << 1) | ((i & bit) ? 1 : 0);
    return r;
}

// One butterfly of the level that joins transforms of len / 2 rows into
// transforms of len rows: butterfly b of N / 2, with the twiddle taken from
// the powers of the root of order N.
template <int N, int len, int b, class V>
ALWAYS_INLINE void Butterfly(V (&t)[N], const int32_t* roots)
{
    constexpr int half = len / 2, k = b % half, i = (b / half) * len + k;
    V u = t[i];
    V v = k == 0 ? t[i + half] : MulMod(t[i + half], roots[k * (N / len)]);
    t[i] = u + v;
    t[i + half] = u - v;
}

template <int N, int len, class V, int... b>
ALWAYS_INLINE void Level(V (&t)[N], const int32_t* roots, std::integer_sequence<int, b...>)
{
    (Butterfly<N, len, b>(t, roots), ...);
    if constexpr (2 * len <= N)
        Level<N, 2 * len>(t, roots, std::integer_sequence<int, b...>());
}

template <int N, class V, int... i>
ALWAYS_INLINE void Transform(V (&a)[N], const int32_t* roots, std::integer_sequence<int, i...>)
{
    V t[N] = {a[BitReverse(i, N)]...};
    Level<N, 2>(t, roots, std::make_integer_sequence<int, N / 2>());
    ((a[i] = t[i]), ...);
}

// In-place transform of N rows with the given powers of a root of order N:
// row k becomes the sum over j of row j times root^(j k).
template <int N, class V>
ALWAYS_INLINE void Transform(V (&a)[N], const int32_t* roots)
{
    Transform<N>(a, roots, std::make_integer_sequence<int, N>());
}

// Elements of two rows: i < 8 from x, i >= 8 from y; on rows side by side,
// the same within each half.
template <int i0, int i1, int i2, int i3, int i4, int i5, int i6, int i7>
ALWAYS_INLINE I32x8 Shuffle(I32x8 x, I32x8 y)
{
    return __builtin_shufflevector(x, y, i0, i1, i2, i3, i4, i5, i6, i7);
}

constexpr int WideIndex(int i, int nHalf) { return i < 8 ? 8 * nHalf + i : 8 + 8 * nHalf + i; }

template <int i0, int i1, int i2, int i3, int i4, int i5, int i6, int i7>
ALWAYS_INLINE I32x16 Shuffle(I32x16 x, I32x16 y)
{
    return __builtin_shufflevector(x, y, WideIndex(i0, 0), WideIndex(i1, 0), WideIndex(i2, 0), WideIndex(i3, 0),
                                   WideIndex(i4, 0), WideIndex(i5, 0), WideIndex(i6, 0), WideIndex(i7, 0),
                                   WideIndex(i0, 1), WideIndex(i1, 1), WideIndex(i2, 1), WideIndex(i3, 1),
                                   WideIndex(i4, 1), WideIndex(i5, 1), WideIndex(i6, 1), WideIndex(i7, 1));
}

template <class V>
ALWAYS_INLINE void Transpose(V (&t)[8])
{
    V a[8], b[8];
    UNROLL_16
    for (int i = 0; i < 8; i += 2) {
        a[i] = Shuffle<0, 8, 1, 9, 4, 12, 5, 13>(t[i], t[i + 1]);
        a[i + 1] = Shuffle<2, 10, 3, 11, 6, 14, 7, 15>(t[i], t[i + 1]);
    }
    UNROLL_16
    for (int i = 0; i < 8; i += 4) {
        b[i] = Shuffle<0, 1, 8, 9, 4, 5, 12, 13>(a[i], a[i + 2]);
        b[i + 1] = Shuffle<2, 3, 10, 11, 6, 7, 14, 15>(a[i], a[i + 2]);
        b[i + 2] = Shuffle<0, 1, 8, 9, 4, 5, 12, 13>(a[i + 1], a[i + 3]);
        b[i + 3] = Shuffle<2, 3, 10, 11, 6, 7, 14, 15>(a[i + 1], a[i + 3]);
    }
    UNROLL_16
    for (int i = 0; i < 4; i++) {
        t[i] = Shuffle<0, 1, 2, 3, 8, 9, 10, 11>(b[i], b[i + 4]);
        t[i + 4] = Shuffle<4, 5, 6, 7, 12, 13, 14, 15>(b[i], b[i + 4]);
    }
}

// The twiddles, the transposition and the 8-point transforms of one group of
// eight rows c[q], row q holding output index k2 = k2First + 2q; writes the
// row of y[(N/8) k1 + k2First + 2q], q = 0 to 7, into out[k1 * nStride] for
// k1 = 0 to 7. Row q of the twiddles starts at twiddle + q * nTwiddleStride.
template <class V>
ALWAYS_INLINE void FinishGroup(V (&c)[8], const int32_t* twiddle, int nTwiddleStride, V* out, int nStride)
{
    UNROLL_16
    for (int q = 0; q < 8; q++)
        c[q] = MulMod(c[q], LoadRow<V>(twiddle + q * nTwiddleStride));
    Transpose(c);
    Transform<8>(c, tables.root8);
    UNROLL_16
    for (int k1 = 0; k1 < 8; k1++)
        out[k1 * nStride] = c[k1];
}

// The 256 values of a 128-byte block whose bytes from 8 nRows on are zero:
// rows[2m] = E[m], rows[2m + 1] = O[m]. The compiler drops the work on the
// zero rows, which the chain's blocks and every length block have.
template <int nRows>
ALWAYS_INLINE void BigExpand(const unsigned char* x, bool fFinal, I32x8 (&rows)[32])
{
    // The even k2 = 2m come from the transform of the rows (a[m]), the odd
    // k2 = 2m + 1 from that of the rows twisted by 41^(8 j2); k2 = 0, 2, ...,
    // 14 give E[2 k1], 1, 3, ..., 15 give O[2 k1], 16, ..., 30 give
    // E[2 k1 + 1] and 17, ..., 31 give O[2 k1 + 1]. One half at a time keeps
    // the rows in registers.
    for (int nOdd = 0; nOdd < 2; nOdd++) {
        I32x8 a[16];
        UNROLL_16
        for (int j2 = 0; j2 < 16; j2++) {
            a[j2] = j2 < nRows ? LoadBytes(x + 8 * j2) : I32x8{};
            if (nOdd)
                a[j2] = MulMod(a[j2], tables.bigTwist[j2]);
        }
        Transform<16>(a, tables.root16);
        I32x8 c[8];
        memcpy(c, a, sizeof(c));
        FinishGroup(c, tables.bigTwiddle[nOdd], 16, rows + nOdd, 4);
        memcpy(c, a + 8, sizeof(c));
        FinishGroup(c, tables.bigTwiddle[16 + nOdd], 16, rows + 2 + nOdd, 4);
    }
    UNROLL_16
    for (int i = 0; i < 32; i++)
        rows[i] = Centre(rows[i] + LoadRow(tables.bigAdded[fFinal][i]));
}

// The rows of BigExpand with both of its halves side by side: the low half
// of each wide row does the work of nOdd = 0, the high half that of nOdd = 1,
// so wide row p holds rows 2p and 2p + 1 of the result.
struct CWideTables {
    int32_t twist[16][16];         // 1 in the low half, 41^(8 j2) in the high one
    int32_t twiddle[2][8][16];     // group g, row q: 41^(j1 k2) for k2 = 16 g + 2 q and 16 g + 2 q + 1
    int32_t added[2][16][16];      // the added terms of rows 2p and 2p + 1

    constexpr CWideTables() : twist(), twiddle(), added()
    {
        for (int j2 = 0; j2 < 16; j2++)
            for (int l = 0; l < 8; l++) {
                twist[j2][l] = 1;
                twist[j2][8 + l] = tables.bigTwist[j2];
            }
        for (int g = 0; g < 2; g++)
            for (int q = 0; q < 8; q++)
                for (int l = 0; l < 8; l++)
                    for (int nOdd = 0; nOdd < 2; nOdd++)
                        twiddle[g][q][8 * nOdd + l] = tables.bigTwiddle[16 * g + 2 * q + nOdd][l];
        for (int f = 0; f < 2; f++)
            for (int p = 0; p < 16; p++)
                for (int l = 0; l < 8; l++)
                    for (int nOdd = 0; nOdd < 2; nOdd++)
                        added[f][p][8 * nOdd + l] = tables.bigAdded[f][2 * p + nOdd][l];
    }
};

constexpr CWideTables wideTables;

template <int nRows>
ALWAYS_INLINE void BigExpandWide(const unsigned char* x, bool fFinal, I32x8 (&rows)[32])
{
    I32x16 a[16];
    UNROLL_16
    for (int j2 = 0; j2 < 16; j2++) {
        if (j2 < nRows) {
            const unsigned char* p = x + 8 * j2;
            // The bytes fold to themselves where the twist is 1.
            a[j2] = MulMod(I32x16{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[0], p[1], p[2], p[3], p[4],
                                  p[5], p[6], p[7]},
                           LoadRow<I32x16>(wideTables.twist[j2]));
        } else {
            a[j2] = I32x16{};
        }
    }
    Transform<16>(a, tables.root16);
    I32x16 wide[16], c[8];
    memcpy(c, a, sizeof(c));
    FinishGroup(c, wideTables.twiddle[0][0], 16, wide, 2);
    memcpy(c, a + 8, sizeof(c));
    FinishGroup(c, wideTables.twiddle[1][0], 16, wide + 1, 2);
    UNROLL_16
    for (int p = 0; p < 16; p++) {
        I32x16 v = Centre(wide[p] + LoadRow<I32x16>(wideTables.added[fFinal][p]));
        rows[2 * p] = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
        rows[2 * p + 1] = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
    }
}

// The 128 values of a 64-byte block: rows[2m] = E[m], rows[2m + 1] = O[m].
ALWAYS_INLINE void SmallExpand(const unsigned char* x, bool fFinal, I32x8 (&rows)[16])
{
    I32x8 a[8], b[8];
    UNROLL_16
    for (int j2 = 0; j2 < 8; j2++) {
        a[j2] = LoadBytes(x + 8 * j2);
        b[j2] = MulMod(a[j2], tables.smallTwist[j2]);
    }
    Transform<8>(a, tables.root8);
    Transform<8>(b, tables.root8);
    FinishGroup(a, tables.smallTwiddle[0], 16, rows + 0, 2);
    FinishGroup(b, tables.smallTwiddle[1], 16, rows + 1, 2);
    UNROLL_16
    for (int i = 0; i < 16; i++)
        rows[i] = Centre(rows[i] + LoadRow(tables.smallAdded[fFinal][i]));
}

// Two rows of values as one row of words, times the factor: low halves from
// lo, high halves from hi. Each half is a product modulo 2^16, so the halves
// are multiplied as 16-bit lanes.
ALWAYS_INLINE U32x8 Pack(I32x8 lo, I32x8 hi, int16_t nFactor)
{
    U32x8 halves = U32x8(lo & 0xffff) | (U32x8(hi) << 16);
    return U32x8(I16x16(halves) * nFactor);
}

// ---- The steps ----

constexpr int ROTATIONS[4][4] = {{3, 23, 17, 27}, {28, 19, 22, 7}, {29, 9, 15, 5}, {4, 13, 10, 25}};
constexpr int BIG_PERMUTATIONS[7] = {1, 6, 2, 3, 5, 7, 4};
constexpr int SMALL_PERMUTATIONS[3] = {1, 2, 3};
// The message words of step t are those of Z[WORD_ORDER[t]].
constexpr int WORD_ORDER[32] = {4,  6,  0,  2,  7,  5,  3,  1,  15, 11, 12, 8,  9,  13, 10, 14,
                                17, 18, 23, 20, 22, 21, 16, 19, 30, 24, 25, 31, 27, 29, 28, 26};

template <int n, class V>
ALWAYS_INLINE V Rotate(V x)
{
    return (x << n) | (x >> (32 - n));
}

template <int c>
ALWAYS_INLINE U32x8 PermuteLanes(U32x8 x)
{
    return __builtin_shufflevector(x, x, 0 ^ c, 1 ^ c, 2 ^ c, 3 ^ c, 4 ^ c, 5 ^ c, 6 ^ c, 7 ^ c);
}

template <int c>
ALWAYS_INLINE U32x4 PermuteLanes(U32x4 x)
{
    return __builtin_shufflevector(x, x, 0 ^ c, 1 ^ c, 2 ^ c, 3 ^ c);
}

template <class V>
struct CRegisters {
    V a, b, c, d;
};

// Step t of 36: steps 0 to 31 in four rounds of eight, then the four steps
// that take the incoming chaining value as their words. Majority steps are
// those of the second half of each round.
template <int t>
constexpr bool fMajorityStep = t < 32 && t % 8 >= 4;

// Step t with f, the IF or majority function of a, b and c, computed. The
// arguments pass by reference, as the AVX-512 code calls this too.
template <int t, bool fBig, class V>
ALWAYS_INLINE void Advance(CRegisters<V>& r, const V& dw, const V& f)
{
    constexpr int nRound = t < 32 ? t / 8 : 3;
    constexpr int j = t < 32 ? t % 8 : t - 32;
    constexpr int nRot = ROTATIONS[nRound][j % 4];
    constexpr int nRot2 = ROTATIONS[nRound][(j + 1) % 4];
    constexpr int c = fBig ? BIG_PERMUTATIONS[t % 7] : SMALL_PERMUTATIONS[t % 3];
    V rotated = Rotate<nRot>(r.a);
    V next = Rotate<nRot2>(dw + f) + PermuteLanes<c>(rotated);
    r.d = r.c;
    r.c = r.b;
    r.b = rotated;
    r.a = next;
}

template <int t, bool fBig, class V>
ALWAYS_INLINE void Step(CRegisters<V>& r, const V& w)
{
    V f = fMajorityStep<t> ? (r.a & r.b) | (r.a & r.c) | (r.b & r.c) : (r.a & r.b) | (~r.a & r.c);
    Advance<t, fBig>(r, r.d + w, f);
}

// The words of step t: the message words, then the incoming chaining value.
template <size_t t, class V>
ALWAYS_INLINE const V& StepWords(const V (&z)[32], const V (&h)[4])
{
    if constexpr (t < 32)
        return z[WORD_ORDER[t]];
    else
        return h[t - 32];
}

template <bool fBig, class V, size_t... t>
ALWAYS_INLINE void Steps(CRegisters<V>& r, const V (&z)[32], const V (&h)[4], std::index_sequence<t...>)
{
    (Step<t, fBig>(r, StepWords<t>(z, h)), ...);
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
// The steps on AVX-512, whose three-input logic (vpternlogd) takes either
// function in one operation; the compiler makes two of the majority.
template <int t, bool fBig>
QUORVELLA_AVX512_CODE ALWAYS_INLINE void StepTernary(CRegisters<U32x8>& r, const U32x8& w)
{
    __m256i a = (__m256i)r.a, b = (__m256i)r.b, c = (__m256i)r.c;
    U32x8 f = (U32x8)(fMajorityStep<t> ? _mm256_ternarylogic_epi32(a, b, c, 0xe8)
                                       : _mm256_ternarylogic_epi32(a, b, c, 0xca));
    // d + w, ready early, is added to f in one step: the empty asm keeps the
    // compiler from adding w to f and then d, two steps on the chain that
    // each step waits for.
    U32x8 dw = r.d + w;
    asm("" : "+v"(dw));
    Advance<t, fBig>(r, dw, f);
}

// Called from the generic compression, so not forced inline.
template <bool fBig, size_t... t>
QUORVELLA_AVX512_CODE inline void StepsTernary(CRegisters<U32x8>& r, const U32x8 (&z)[32], const U32x8 (&h)[4],
                                               std::index_sequence<t...>)
{
    (StepTernary<t, fBig>(r, StepWords<t>(z, h)), ...);
}
#endif

template <class V>
ALWAYS_INLINE V LoadWords(const void* p)
{
    V v;
    memcpy(&v, p, sizeof(v));
    return v;
}

template <class V>
ALWAYS_INLINE V LoadLe(const unsigned char* p)
{
    V v;
    UNROLL_16
    for (size_t i = 0; i < sizeof(V) / 4; i++)
        v[i] = DecodeLe32(p + 4 * i);
    return v;
}

template <class V>
ALWAYS_INLINE void StoreWords(uint32_t* p, V v)
{
    memcpy(p, &v, sizeof(v));
}

// fWide runs the expansion on rows side by side and the steps in three-input
// logic, for the AVX-512 code.
template <bool fWide = false>
ALWAYS_INLINE void BigCompress(SimdBigContext& ctx, const unsigned char* block, bool fFinal)
{
    // Whether bytes 8 to 63 and bytes 64 to 127 hold anything.
    uint64_t nMiddle = 0, nUpper = 0;
    for (int i = 8; i < 64; i += 8)
        nMiddle |= DecodeLe64(block + i);
    for (int i = 64; i < 128; i += 8)
        nUpper |= DecodeLe64(block + i);
    I32x8 rows[32];
    if constexpr (fWide) {
        if (nUpper != 0)
            BigExpandWide<16>(block, fFinal, rows);
        else if (nMiddle != 0)
            BigExpandWide<8>(block, fFinal, rows);
        else
            BigExpandWide<1>(block, fFinal, rows);
    } else {
        if (nUpper != 0)
            BigExpand<16>(block, fFinal, rows);
        else if (nMiddle != 0)
            BigExpand<8>(block, fFinal, rows);
        else
            BigExpand<1>(block, fFinal, rows);
    }
    U32x8 z[32];
    UNROLL_16
    for (int m = 0; m < 16; m++)
        z[m] = Pack(rows[2 * m], rows[2 * m + 1], 185);
    UNROLL_16
    for (int m = 0; m < 8; m++) {
        z[16 + m] = Pack(rows[2 * m], rows[2 * m + 16], 233);
        z[24 + m] = Pack(rows[2 * m + 1], rows[2 * m + 17], 233);
    }
    U32x8 h[4];
    UNROLL_16
    for (int i = 0; i < 4; i++)
        h[i] = LoadWords<U32x8>(ctx.h + 8 * i);
    CRegisters<U32x8> r{h[0] ^ LoadLe<U32x8>(block), h[1] ^ LoadLe<U32x8>(block + 32),
                        h[2] ^ LoadLe<U32x8>(block + 64), h[3] ^ LoadLe<U32x8>(block + 96)};
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    if constexpr (fWide) {
        StepsTernary<true>(r, z, h, std::make_index_sequence<36>());
    } else
#endif
    {
        Steps<true>(r, z, h, std::make_index_sequence<36>());
    }
    StoreWords(ctx.h, r.a);
    StoreWords(ctx.h + 8, r.b);
    StoreWords(ctx.h + 16, r.c);
    StoreWords(ctx.h + 24, r.d);
}

ALWAYS_INLINE void SmallCompress(SimdSmallContext& ctx, const unsigned char* block, bool fFinal)
{
    I32x8 rows[16];
    SmallExpand(block, fFinal, rows);
    // Each packed row holds the words of two consecutive Z.
    U32x4 z[32];
    auto split = [&](int nIndex, U32x8 v) {
        z[nIndex] = __builtin_shufflevector(v, v, 0, 1, 2, 3);
        z[nIndex + 1] = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    };
    UNROLL_16
    for (int m = 0; m < 8; m++)
        split(2 * m, Pack(rows[2 * m], rows[2 * m + 1], 185));
    UNROLL_16
    for (int q = 0; q < 4; q++) {
        split(16 + 2 * q, Pack(rows[2 * q], rows[2 * q + 8], 233));
        split(24 + 2 * q, Pack(rows[2 * q + 1], rows[2 * q + 9], 233));
    }
    U32x4 h[4];
    UNROLL_16
    for (int i = 0; i < 4; i++)
        h[i] = LoadWords<U32x4>(ctx.h + 4 * i);
    CRegisters<U32x4> r{h[0] ^ LoadLe<U32x4>(block), h[1] ^ LoadLe<U32x4>(block + 16),
                        h[2] ^ LoadLe<U32x4>(block + 32), h[3] ^ LoadLe<U32x4>(block + 48)};
    Steps<false>(r, z, h, std::make_index_sequence<36>());
    StoreWords(ctx.h, r.a);
    StoreWords(ctx.h + 4, r.b);
    StoreWords(ctx.h + 8, r.c);
    StoreWords(ctx.h + 12, r.d);
}

void BigCompressPlain(SimdBigContext& ctx, const unsigned char* block, bool fFinal)
{
    BigCompress(ctx, block, fFinal);
}
void SmallCompressPlain(SimdSmallContext& ctx, const unsigned char* block, bool fFinal)
{
    SmallCompress(ctx, block, fFinal);
}
#ifdef QUORVELLA_HAVE_VECTOR_CODE
QUORVELLA_AVX2_CODE void BigCompressAvx2(SimdBigContext& ctx, const unsigned char* block, bool fFinal)
{
    BigCompress(ctx, block, fFinal);
}
QUORVELLA_AVX2_CODE void SmallCompressAvx2(SimdSmallContext& ctx, const unsigned char* block, bool fFinal)
{
    SmallCompress(ctx, block, fFinal);
}
QUORVELLA_AVX512_CODE void BigCompressAvx512(SimdBigContext& ctx, const unsigned char* block, bool fFinal)
{
    BigCompress<true>(ctx, block, fFinal);
}
QUORVELLA_AVX512_CODE void SmallCompressAvx512(SimdSmallContext& ctx, const unsigned char* block, bool fFinal)
{
    SmallCompress(ctx, block, fFinal);
}
#endif

// The compression on the block at the processor's vector code level.
void Compress(SimdBigContext& ctx, const unsigned char* block, bool fFinal)
{
    switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    case VECTOR_CODE_AVX512:
        return BigCompressAvx512(ctx, block, fFinal);
    case VECTOR_CODE_AVX2:
        return BigCompressAvx2(ctx, block, fFinal);
#endif
    default:
        return BigCompressPlain(ctx, block, fFinal);
    }
}

void Compress(SimdSmallContext& ctx, const unsigned char* block, bool fFinal)
{
    switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    case VECTOR_CODE_AVX512:
        return SmallCompressAvx512(ctx, block, fFinal);
    case VECTOR_CODE_AVX2:
        return SmallCompressAvx2(ctx, block, fFinal);
#endif
    default:
        return SmallCompressPlain(ctx, block, fFinal);
    }
}

template <class Context>
void Absorb(Context& ctx, const void* data, size_t nLen)
{
    CBlockFeed<> feed(ctx.buf, sizeof(ctx.buf), ctx.nFill, data, nLen);
    while (const unsigned char* block = feed.Next()) {
        Compress(ctx, block, false);
        ctx.nBlocks++;
    }
    ctx.nFill = feed.Fill();
}

// The partial block padded with zero bits, if there is one, then the length
// block with the final flag; the digest is the first nOutWords words.
template <class Context>
void Close(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    size_t nFill = ctx.nFill;
    if (nFill > 0 || nBits > 0) {
        memset(ctx.buf + nFill, 0, sizeof(ctx.buf) - nFill);
        ctx.buf[nFill] = static_cast<unsigned char>(chExtra & (0xff00u >> nBits));
        Compress(ctx, ctx.buf, false);
    }
    uint64_t nBitLen = ctx.nBlocks * (8 * sizeof(ctx.buf)) + 8 * nFill + nBits;
    memset(ctx.buf, 0, sizeof(ctx.buf));
    EncodeLe64(ctx.buf, nBitLen);
    Compress(ctx, ctx.buf, true);
    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t i = 0; i < nOutWords; i++)
        EncodeLe32(out + 4 * i, ctx.h[i]);
}

template <class Context, size_t nWords>
void SetUp(Context& ctx, const uint32_t (&iv)[nWords])
{
    static_assert(sizeof(ctx.h) == sizeof(iv), "initial value of the core's width");
    memcpy(ctx.h, iv, sizeof(ctx.h));
    ctx.nFill = 0;
    ctx.nBlocks = 0;
}

}  // namespace

void SimdSmallCompress(SimdSmallContext& ctx, bool fFinal) { Compress(ctx, ctx.buf, fFinal); }
void SimdBigCompress(SimdBigContext& ctx, bool fFinal) { Compress(ctx, ctx.buf, fFinal); }

void SimdSmallUpdate(SimdSmallContext& ctx, const void* data, size_t nLen) { Absorb(ctx, data, nLen); }
void SimdBigUpdate(SimdBigContext& ctx, const void* data, size_t nLen) { Absorb(ctx, data, nLen); }

void SimdSmallFinish(SimdSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    Close(ctx, chExtra, nBits, digest, nOutWords);
}

void SimdBigFinish(SimdBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    Close(ctx, chExtra, nBits, digest, nOutWords);
}

// Each size on the core of its context, with its initial value and the 32-bit
// words of its digest.
template <const auto& iv, size_t nOutWords>
using CSimdSmall = CSetUpAfterFinish<SimdSmallContext, iv, nOutWords, SetUp<SimdSmallContext, 16>, SimdSmallUpdate,
                                     SimdSmallFinish>;
template <const auto& iv, size_t nOutWords>
using CSimdBig =
    CSetUpAfterFinish<SimdBigContext, iv, nOutWords, SetUp<SimdBigContext, 32>, SimdBigUpdate, SimdBigFinish>;

HASH_MEMBERS_ON(Simd, 224, SimdSmallContext, CSimdSmall<SIMD224_IV, 7>)
HASH_MEMBERS_ON(Simd, 256, SimdSmallContext, CSimdSmall<SIMD256_IV, 8>)
HASH_MEMBERS_ON(Simd, 384, SimdBigContext, CSimdBig<SIMD384_IV, 12>)
HASH_MEMBERS_ON(Simd, 512, SimdBigContext, CSimdBig<SIMD512_IV, 16>)
