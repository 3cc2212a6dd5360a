// Luffa-224, -256 (three lanes), -384 (four) and -512 (five).
#include "hashes/luffa.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"
#include "hashes/vectorcode.h"

#include <cstring>

#ifdef QUORVELLA_HAVE_VECTOR_CODE
#include <immintrin.h>
#endif

// Rows of lanes pass by value between inlined functions of this file only.
#pragma GCC diagnostic ignored "-Wpsabi"

#define UNROLL_8 _Pragma("GCC unroll 8")

namespace {

// The initial value: a member with w lanes takes lanes 0 to w-1.
constexpr uint32_t LUFFA_IV[5][8] = {
    {0x6d251e69, 0x44b051e0, 0x4eaa6fb4, 0xdbf78465, 0x6e292011, 0x90152df4, 0xee058139, 0xdef610bb},
    {0xc3b44b95, 0xd9d2f256, 0x70eee9a0, 0xde099fa3, 0x5d9b0557, 0x8fc944b3, 0xcf1ccf0e, 0x746cd581},
    {0xf7efc89d, 0x5dba5781, 0x04016ce5, 0xad659c05, 0x0306194f, 0x666d1836, 0x24aa230a, 0x8b264ae7},
    {0x858075d5, 0x36d79cce, 0xe571f7d7, 0x204b1f67, 0x35870c6a, 0x57e9e923, 0x14bcb808, 0x7cde72ce},
    {0x6c68e9be, 0x5ec41e22, 0xc825b7c7, 0xaffb4363, 0xf5df3999, 0x0fc688f1, 0xb07224cc, 0x03e86cea},
};

// The step constants of Q0 to Q4: for each step the words added to word 0
// and to word 4 of the lane.
constexpr uint32_t LUFFA_STEP_CONSTANTS[5][8][2] = {
    {{0x303994a6, 0xe0337818}, {0xc0e65299, 0x441ba90d}, {0x6cc33a12, 0x7f34d442}, {0xdc56983e, 0x9389217f},
     {0x1e00108f, 0xe5a8bce6}, {0x7800423d, 0x5274baf4}, {0x8f5b7882, 0x26889ba7}, {0x96e1db12, 0x9a226e9d}},
    {{0xb6de10ed, 0x01685f3d}, {0x70f47aae, 0x05a17cf4}, {0x0707a3d4, 0xbd09caca}, {0x1c1e8f51, 0xf4272b28},
     {0x707a3d45, 0x144ae5cc}, {0xaeb28562, 0xfaa7ae2b}, {0xbaca1589, 0x2e48f1c1}, {0x40a46f3e, 0xb923c704}},
    {{0xfc20d9d2, 0xe25e72c1}, {0x34552e25, 0xe623bb72}, {0x7ad8818f, 0x5c58a4a4}, {0x8438764a, 0x1e38e2e7},
     {0xbb6de032, 0x78e38b9d}, {0xedb780c8, 0x27586719}, {0xd9847356, 0x36eda57f}, {0xa2c78434, 0x703aace7}},
    {{0xb213afa5, 0xe028c9bf}, {0xc84ebe95, 0x44756f91}, {0x4e608a22, 0x7e8fce32}, {0x56d858fe, 0x956548be},
     {0x343b138f, 0xfe191be2}, {0xd0ec4e3d, 0x3cb226e5}, {0x2ceb4882, 0x5944a28e}, {0xb3ad2208, 0xa1c4c355}},
    {{0xf0d2e9e3, 0x5090d577}, {0xac11d7fa, 0x2d1925ab}, {0x1bcb66f2, 0xb46496ac}, {0x6f2d9bc9, 0xd1925ab0},
     {0x78602649, 0x29131ab6}, {0x8edae952, 0x0fc053c3}, {0x3b6ba548, 0x3f014f0c}, {0xedae9520, 0xfc053c31}},
};

// The lanes are processed side by side: row k holds word k of every lane,
// lane j in vector element j (elements past the last lane are scratch and
// never reach a real lane).
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));

template <int W>
struct CLaneRow {
    typedef U32x4 type;
};
template <>
struct CLaneRow<5> {
    typedef U32x8 type;
};

// The step constants as rows: element j of row[r][0] is the word-0 constant
// of Qj at step r, of row[r][1] the word-4 one.
struct CStepRows {
    alignas(32) uint32_t row[8][2][8];
    constexpr CStepRows() : row()
    {
        for (int r = 0; r < 8; r++)
            for (int j = 0; j < 5; j++)
                for (int i = 0; i < 2; i++)
                    row[r][i][j] = LUFFA_STEP_CONSTANTS[j][r][i];
    }
};
constexpr CStepRows stepRows;

// The same for the AVX-512 steps, which add the word-4 constant turned right
// by one bit before the last turn of word 4 (row[r][1]) and so the word-0
// constant XOR that to word 0 (row[r][0]).
struct CFoldedStepRows {
    alignas(32) uint32_t row[8][2][8];
    constexpr CFoldedStepRows() : row()
    {
        for (int r = 0; r < 8; r++)
            for (int j = 0; j < 5; j++) {
                uint32_t c4 = LUFFA_STEP_CONSTANTS[j][r][1];
                row[r][1][j] = c4 >> 1 | c4 << 31;
                row[r][0][j] = LUFFA_STEP_CONSTANTS[j][r][0] ^ row[r][1][j];
            }
    }
};
constexpr CFoldedStepRows foldedStepRows;

// Multiplication by x modulo x^8 + x^4 + x^3 + x + 1 of every lane.
template <class V>
ALWAYS_INLINE void Times2(V (&x)[8])
{
    V t = x[7];
    x[7] = x[6];
    x[6] = x[5];
    x[5] = x[4];
    x[4] = x[3] ^ t;
    x[3] = x[2] ^ t;
    x[2] = x[1];
    x[1] = x[0] ^ t;
    x[0] = t;
}

// The 4-bit S-box on every bit position at once, a0 the least significant bit.
template <class V>
ALWAYS_INLINE void SubCrumb(V& a0, V& a1, V& a2, V& a3)
{
    V t = a0;
    a0 |= a1;
    a2 ^= a3;
    a1 = ~a1;
    a0 ^= a3;
    a3 &= t;
    a1 ^= a3;
    a3 ^= a2;
    a2 &= a0;
    a0 = ~a0;
    a2 ^= a1;
    a1 |= a3;
    t ^= a1;
    a3 ^= a2;
    a2 &= a1;
    a1 ^= a0;
    a0 = t;
}

template <int n, class V>
ALWAYS_INLINE V Rotate(V x)
{
    return (x << n) | (x >> (32 - n));
}

template <class V>
ALWAYS_INLINE void MixWord(V& u, V& v)
{
    v ^= u;
    u = Rotate<2>(u) ^ v;
    v = Rotate<14>(v) ^ u;
    u = Rotate<10>(u) ^ v;
    v = Rotate<1>(v);
}

template <class V>
ALWAYS_INLINE V LoadRow(const uint32_t* p)
{
    V v;
    memcpy(&v, p, sizeof(v));
    return v;
}

template <class V>
ALWAYS_INLINE V Broadcast(uint32_t w)
{
    V v{};
    for (size_t i = 0; i < sizeof(V) / 4; i++)
        v[i] = w;
    return v;
}

// Lane j of the result is lane (j + n) mod W of x.
template <int W, int n, class V>
ALWAYS_INLINE V TurnLanes(V x)
{
    constexpr int m = (n % W + W) % W;
    if constexpr (W == 5)
        return __builtin_shufflevector(x, x, m % 5, (1 + m) % 5, (2 + m) % 5, (3 + m) % 5, (4 + m) % 5, 5, 6, 7);
    else if constexpr (W == 4)
        return __builtin_shufflevector(x, x, m % 4, (1 + m) % 4, (2 + m) % 4, (3 + m) % 4);
    else
        return __builtin_shufflevector(x, x, m % 3, (1 + m) % 3, (2 + m) % 3, 3);
}

// Every lane of the result holds the XOR of all W lanes of x.
template <int W, class V>
ALWAYS_INLINE V XorOfLanes(V x)
{
    if constexpr (W == 5) {
        V s = x ^ TurnLanes<W, 1>(x);
        s ^= TurnLanes<W, 2>(s);
        return s ^ TurnLanes<W, 4>(x);
    } else if constexpr (W == 4) {
        V s = x ^ TurnLanes<W, 1>(x);
        return s ^ TurnLanes<W, 2>(s);
    } else {
        return x ^ TurnLanes<W, 1>(x) ^ TurnLanes<W, 2>(x);
    }
}

// x becomes 2x XOR x with its lanes turned by n.
template <int W, int n, class V>
ALWAYS_INLINE void MixRing(V (&x)[8])
{
    V turned[8];
    UNROLL_8
    for (int k = 0; k < 8; k++)
        turned[k] = TurnLanes<W, n>(x[k]);
    Times2(x);
    UNROLL_8
    for (int k = 0; k < 8; k++)
        x[k] ^= turned[k];
}

// Lanes 0 to i-1 from a, the others from b.
template <int i, class V>
ALWAYS_INLINE V Blend(V a, V b)
{
    if constexpr (sizeof(V) == 32)
        return __builtin_shufflevector(a, b, 0 < i ? 0 : 8, 1 < i ? 1 : 9, 2 < i ? 2 : 10, 3 < i ? 3 : 11,
                                       4 < i ? 4 : 12, 5 < i ? 5 : 13, 6 < i ? 6 : 14, 7 < i ? 7 : 15);
    else
        return __builtin_shufflevector(a, b, 0 < i ? 0 : 4, 1 < i ? 1 : 5, 2 < i ? 2 : 6, 3 < i ? 3 : 7);
}

// Step r of the sub-permutations on rows of lanes nFirstLane on (or on the
// words of lane nFirstLane alone, when V is a word).
template <class V>
ALWAYS_INLINE void Step(V (&x)[8], int r, int nFirstLane)
{
    SubCrumb(x[0], x[1], x[2], x[3]);
    SubCrumb(x[5], x[6], x[7], x[4]);
    MixWord(x[0], x[4]);
    MixWord(x[1], x[5]);
    MixWord(x[2], x[6]);
    MixWord(x[3], x[7]);
    x[0] ^= LoadRow<V>(stepRows.row[r][0] + nFirstLane);
    x[4] ^= LoadRow<V>(stepRows.row[r][1] + nFirstLane);
}

// The message block as rows: lane j holds the words multiplied by x^j.
template <int W, class V>
ALWAYS_INLINE void MessageRows(V (&mj)[8], const unsigned char* block)
{
    V m[8];
    UNROLL_8
    for (int k = 0; k < 8; k++)
        m[k] = Broadcast<V>(DecodeBe32(block + 4 * k));
    UNROLL_8
    for (int k = 0; k < 8; k++)
        mj[k] = m[k];
    Times2(m);
    UNROLL_8
    for (int k = 0; k < 8; k++)
        mj[k] = Blend<1>(mj[k], m[k]);
    Times2(m);
    UNROLL_8
    for (int k = 0; k < 8; k++)
        mj[k] = Blend<2>(mj[k], m[k]);
    if constexpr (W >= 4) {
        Times2(m);
        UNROLL_8
        for (int k = 0; k < 8; k++)
            mj[k] = Blend<3>(mj[k], m[k]);
    }
    if constexpr (W == 5) {
        Times2(m);
        UNROLL_8
        for (int k = 0; k < 8; k++)
            mj[k] = Blend<4>(mj[k], m[k]);
    }
}

// The tweak: words 4 to 7 of lane j turn left by j bits.
template <int W, class V>
ALWAYS_INLINE void Tweak(V (&x)[8])
{
    V nTurn, nBack;
    for (int j = 0; j < int(sizeof(V) / 4); j++) {
        nTurn[j] = j < W ? j : 0;
        nBack[j] = (32 - nTurn[j]) & 31;
    }
    UNROLL_8
    for (int k = 4; k < 8; k++)
        x[k] = (x[k] << nTurn) | (x[k] >> nBack);
}

// The message injection and the tweak of the round function.
template <int W, class V>
ALWAYS_INLINE void Inject(V (&x)[8], const unsigned char* block)
{
    V t[8];
    UNROLL_8
    for (int k = 0; k < 8; k++)
        t[k] = XorOfLanes<W>(x[k]);
    Times2(t);
    UNROLL_8
    for (int k = 0; k < 8; k++)
        x[k] ^= t[k];
    if constexpr (W == 4) {
        MixRing<W, -1>(x);
    } else if constexpr (W == 5) {
        MixRing<W, 1>(x);
        MixRing<W, -1>(x);
    }
    V mj[8];
    MessageRows<W>(mj, block);
    UNROLL_8
    for (int k = 0; k < 8; k++)
        x[k] ^= mj[k];
    Tweak<W>(x);
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
// The steps on AVX-512, whose three-input logic (vpternlogd: bit 4x + 2y + z
// of imm is the result for input bits x, y and z) takes the S-box in two
// levels instead of five, and the step constants into the mix.
template <int imm, class V>
QUORVELLA_AVX512_CODE ALWAYS_INLINE V Ternary(V x, V y, V z)
{
    if constexpr (sizeof(V) == 32)
        return (V)_mm256_ternarylogic_epi32((__m256i)x, (__m256i)y, (__m256i)z, imm);
    else
        return (V)_mm_ternarylogic_epi32((__m128i)x, (__m128i)y, (__m128i)z, imm);
}

template <class V>
QUORVELLA_AVX512_CODE ALWAYS_INLINE void SubCrumbTernary(V& a0, V& a1, V& a2, V& a3)
{
    V g0 = Ternary<0xa1>(a0, a1, a3), g1 = Ternary<0x36>(a0, a2, a3), g2 = Ternary<0x6c>(a0, a1, a3);
    V g3 = Ternary<0xc7>(a0, a1, a3), g4 = Ternary<0x56>(a0, a1, a3);
    V b0 = Ternary<0x8b>(a0, g2, g1), b1 = Ternary<0x59>(a2, g2, g0);
    V b2 = Ternary<0xa6>(a2, g4, g3), b3 = Ternary<0x2d>(a1, g4, g1);
    a0 = b0;
    a1 = b1;
    a2 = b2;
    a3 = b3;
}

// Rotate for the code here, which passes vectors by value only among
// functions of its own instruction set.
template <int n, class V>
QUORVELLA_AVX512_CODE ALWAYS_INLINE V RotateWide(V x)
{
    return (x << n) | (x >> (32 - n));
}

// MixWord, then the step constants of row r added: the first to u, the
// second, turned left by one bit, to v.
template <class V>
QUORVELLA_AVX512_CODE ALWAYS_INLINE void MixWordAdding(V& u, V& v, int r)
{
    V k0, k1;
    memcpy(&k0, foldedStepRows.row[r][0], sizeof(V));
    memcpy(&k1, foldedStepRows.row[r][1], sizeof(V));
    v ^= u;
    u = RotateWide<2>(u) ^ v;
    v = Ternary<0x96>(RotateWide<14>(v), u, k1);
    u = Ternary<0x96>(RotateWide<10>(u), v, k0);
    v = RotateWide<1>(v);
}

// out = base ^ 2v, row by row, v multiplied as in Times2.
QUORVELLA_AVX512_CODE ALWAYS_INLINE void AddTimes2(U32x8 (&out)[8], const U32x8 (&base)[8], const U32x8 (&v)[8])
{
    out[0] = base[0] ^ v[7];
    out[1] = Ternary<0x96>(base[1], v[0], v[7]);
    out[2] = base[2] ^ v[1];
    out[3] = Ternary<0x96>(base[3], v[2], v[7]);
    out[4] = Ternary<0x96>(base[4], v[3], v[7]);
    out[5] = base[5] ^ v[4];
    out[6] = base[6] ^ v[5];
    out[7] = base[7] ^ v[6];
}

// The message injection of the five lanes in one linear map: with S the XOR
// of all lanes, the mixing gives lane j 5 x_j + 2 (x_j+1 + x_j-1) + 10 S,
// which is 15 x_j + 8 (x_j+1 + x_j-1) + 10 (x_j+2 + x_j-2), computed as
// x + 2 (x + Q + 2 (x + 2 S)) with Q = x_j+2 + x_j-2 (indices mod 5,
// products as in Times2), which takes half the dependent steps of the
// rings one after the other.
QUORVELLA_AVX512_CODE ALWAYS_INLINE void InjectFive(U32x8 (&x)[8], const unsigned char* block)
{
    U32x8 sum[8], xq[8], xm[8], mj[8];
    MessageRows<5>(mj, block);
    UNROLL_8
    for (int k = 0; k < 8; k++) {
        U32x8 p1 = __builtin_shufflevector(x[k], x[k], 1, 2, 3, 4, 0, 5, 6, 7);
        U32x8 m1 = __builtin_shufflevector(x[k], x[k], 4, 0, 1, 2, 3, 5, 6, 7);
        U32x8 p2 = __builtin_shufflevector(x[k], x[k], 2, 3, 4, 0, 1, 5, 6, 7);
        U32x8 m2 = __builtin_shufflevector(x[k], x[k], 3, 4, 0, 1, 2, 5, 6, 7);
        sum[k] = Ternary<0x96>(Ternary<0x96>(x[k], p1, m1), p2, m2);
        xq[k] = Ternary<0x96>(x[k], p2, m2);
        xm[k] = x[k] ^ mj[k];
    }
    U32x8 a[8], b[8];
    AddTimes2(a, x, sum);
    AddTimes2(b, xq, a);
    AddTimes2(x, xm, b);
    Tweak<5>(x);
}

// The eight steps on rows of lanes.
template <class V>
QUORVELLA_AVX512_CODE ALWAYS_INLINE void PermuteTernary(V (&x)[8])
{
    UNROLL_8
    for (int r = 0; r < 8; r++) {
        SubCrumbTernary(x[0], x[1], x[2], x[3]);
        SubCrumbTernary(x[5], x[6], x[7], x[4]);
        MixWordAdding(x[0], x[4], r);
        MixWord(x[1], x[5]);
        MixWord(x[2], x[6]);
        MixWord(x[3], x[7]);
    }
}

// The round on AVX-512. Called from the generic round, so not forced inline.
template <int W, class V>
QUORVELLA_AVX512_CODE inline void RoundTernary(V (&x)[8], const unsigned char* block)
{
    if constexpr (W == 5)
        InjectFive(x, block);
    else
        Inject<W>(x, block);
    PermuteTernary(x);
}
#endif

// How the steps run: as rows of four lanes and a lone lane of plain words,
// which suits 128-bit vector units; as rows of all lanes; or as rows of all
// lanes with the AVX-512 logic above.
enum LuffaSteps { STEPS_HALVES, STEPS_ROWS, STEPS_TERNARY };

// The round function: message injection, then each lane through its Qj.
template <int W, LuffaSteps steps, class V>
ALWAYS_INLINE void Round(V (&x)[8], const unsigned char* block)
{
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    if constexpr (steps == STEPS_TERNARY) {
        RoundTernary<W>(x, block);
        return;
    }
#endif
    Inject<W>(x, block);
    if constexpr (steps == STEPS_HALVES && W == 5) {
        U32x4 lo[8];
        uint32_t last[8];
        UNROLL_8
        for (int k = 0; k < 8; k++) {
            lo[k] = __builtin_shufflevector(x[k], x[k], 0, 1, 2, 3);
            last[k] = x[k][4];
        }
        UNROLL_8
        for (int r = 0; r < 8; r++) {
            Step(lo, r, 0);
            Step(last, r, 4);
        }
        UNROLL_8
        for (int k = 0; k < 8; k++)
            x[k] = __builtin_shufflevector(lo[k], U32x4{last[k]}, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
        UNROLL_8
        for (int r = 0; r < 8; r++)
            Step(x, r, 0);
    }
}

template <int W, class V>
ALWAYS_INLINE void LoadLanes(V (&x)[8], const uint32_t (&v)[W][8])
{
    for (int k = 0; k < 8; k++) {
        x[k] = V{};
        for (int j = 0; j < W; j++)
            x[k][j] = v[j][k];
    }
}

template <int W, class V>
ALWAYS_INLINE void StoreLanes(uint32_t (&v)[W][8], const V (&x)[8])
{
    for (int k = 0; k < 8; k++)
        for (int j = 0; j < W; j++)
            v[j][k] = x[k][j];
}

// The first lanes of the initial value, as many as the context holds.
template <class Context>
void SetUp(Context& ctx)
{
    memcpy(ctx.v, LUFFA_IV, sizeof(ctx.v));
    ctx.nFill = 0;
}

// Runs the blocks the feed gives out through the rounds.
template <int W, LuffaSteps steps, class Context>
ALWAYS_INLINE void Absorb(Context& ctx, CBlockFeed<>& feed)
{
    typename CLaneRow<W>::type x[8];
    LoadLanes<W>(x, ctx.v);
    while (const unsigned char* block = feed.Next())
        Round<W, steps>(x, block);
    StoreLanes<W>(ctx.v, x);
}

// Pads and processes the last block, then runs the blank rounds and writes
// nOutWords words: eight per blank round, the XOR of all lanes.
template <int W, LuffaSteps steps, class Context>
ALWAYS_INLINE void Close(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    typename CLaneRow<W>::type x[8];
    LoadLanes<W>(x, ctx.v);
    size_t nFill = ctx.nFill;
    ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
    memset(ctx.buf + nFill + 1, 0, sizeof(ctx.buf) - nFill - 1);
    // The padded block, then the blank rounds on the cleared buffer.
    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t nDone = 0, nRound = 0; nDone < nOutWords; nRound++) {
        Round<W, steps>(x, ctx.buf);
        if (nRound == 0) {
            memset(ctx.buf, 0, sizeof(ctx.buf));
            continue;
        }
        for (int k = 0; k < 8 && nDone < nOutWords; k++, nDone++)
            EncodeBe32(out + 4 * nDone, XorOfLanes<W>(x[k])[0]);
    }
}

// The cores for each lane count, on each level of vector code.
template <int W, class Context>
void UpdatePlain(Context& ctx, CBlockFeed<>& feed)
{
    Absorb<W, STEPS_HALVES>(ctx, feed);
}

template <int W, class Context>
void FinishPlain(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    Close<W, STEPS_HALVES>(ctx, chExtra, nBits, digest, nOutWords);
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
template <int W, class Context>
QUORVELLA_AVX2_CODE void UpdateAvx2(Context& ctx, CBlockFeed<>& feed)
{
    Absorb<W, STEPS_ROWS>(ctx, feed);
}

template <int W, class Context>
QUORVELLA_AVX2_CODE void FinishAvx2(Context& ctx, unsigned chExtra, unsigned nBits, void* digest,
                                    size_t nOutWords)
{
    Close<W, STEPS_ROWS>(ctx, chExtra, nBits, digest, nOutWords);
}

template <int W, class Context>
QUORVELLA_AVX512_CODE void UpdateAvx512(Context& ctx, CBlockFeed<>& feed)
{
    Absorb<W, STEPS_TERNARY>(ctx, feed);
}

template <int W, class Context>
QUORVELLA_AVX512_CODE void FinishAvx512(Context& ctx, unsigned chExtra, unsigned nBits, void* digest,
                                        size_t nOutWords)
{
    Close<W, STEPS_TERNARY>(ctx, chExtra, nBits, digest, nOutWords);
}
#endif

template <int W, class Context>
void Dispatch(Context& ctx, const void* data, size_t nLen)
{
    CBlockFeed<> feed(ctx.buf, sizeof(ctx.buf), ctx.nFill, data, nLen);
    if (!feed.BufferShort()) {
        switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
        case VECTOR_CODE_AVX512:
            UpdateAvx512<W>(ctx, feed);
            break;
        case VECTOR_CODE_AVX2:
            UpdateAvx2<W>(ctx, feed);
            break;
#endif
        default:
            UpdatePlain<W>(ctx, feed);
        }
    }
    ctx.nFill = feed.Fill();
}

template <int W, class Context>
void Dispatch(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    case VECTOR_CODE_AVX512:
        return FinishAvx512<W>(ctx, chExtra, nBits, digest, nOutWords);
    case VECTOR_CODE_AVX2:
        return FinishAvx2<W>(ctx, chExtra, nBits, digest, nOutWords);
#endif
    default:
        return FinishPlain<W>(ctx, chExtra, nBits, digest, nOutWords);
    }
}

}  // namespace

void LuffaSmallUpdate(LuffaSmallContext& ctx, const void* data, size_t nLen) { Dispatch<3>(ctx, data, nLen); }

void LuffaSmallFinish(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords)
{
    Dispatch<3>(ctx, chExtra, nBits, digest, nOutWords);
}

namespace {

// An output size: its lanes and the 32-bit words of its digest.
template <class Context, int W, size_t nOutWords>
struct CLuffaSize {
    static void Init(Context& ctx) { SetUp(ctx); }
    static void Update(Context& ctx, const void* data, size_t nLen) { Dispatch<W>(ctx, data, nLen); }
    static void FinishBits(Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
    {
        Dispatch<W>(ctx, chExtra, nBits, digest, nOutWords);
        SetUp(ctx);
    }
};

}  // namespace

HASH_MEMBERS_ON(Luffa, 224, LuffaSmallContext, CLuffaSize<LuffaSmallContext, 3, 7>)
HASH_MEMBERS_ON(Luffa, 256, LuffaSmallContext, CLuffaSize<LuffaSmallContext, 3, 8>)
HASH_MEMBERS_ON(Luffa, 384, Luffa384Context, CLuffaSize<Luffa384Context, 4, 12>)
HASH_MEMBERS_ON(Luffa, 512, Luffa512Context, CLuffaSize<Luffa512Context, 5, 16>)
