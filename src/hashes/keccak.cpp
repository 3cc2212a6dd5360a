#include "hashes/keccak.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"
#include "hashes/vectorcode.h"

#include <atomic>
#include <cstring>
#include <utility>

// Lane vectors pass by value between inlined functions of this file only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Bit interleaving: a 64-bit lane is held as the word of its even bits (bit
// 2m in bit m) and the word of its odd bits. Unshuffle moves the even bits of
// a 32-bit word to its low half and the odd bits to its high half; Shuffle
// undoes it.
constexpr uint32_t Unshuffle(uint32_t x)
{
    uint32_t t = 0;
    t = (x ^ (x >> 1)) & 0x22222222u, x ^= t ^ (t << 1);
    t = (x ^ (x >> 2)) & 0x0C0C0C0Cu, x ^= t ^ (t << 2);
    t = (x ^ (x >> 4)) & 0x00F000F0u, x ^= t ^ (t << 4);
    t = (x ^ (x >> 8)) & 0x0000FF00u, x ^= t ^ (t << 8);
    return x;
}

constexpr uint32_t Shuffle(uint32_t x)
{
    uint32_t t = 0;
    t = (x ^ (x >> 8)) & 0x0000FF00u, x ^= t ^ (t << 8);
    t = (x ^ (x >> 4)) & 0x00F000F0u, x ^= t ^ (t << 4);
    t = (x ^ (x >> 2)) & 0x0C0C0C0Cu, x ^= t ^ (t << 2);
    t = (x ^ (x >> 1)) & 0x22222222u, x ^= t ^ (t << 1);
    return x;
}

constexpr uint32_t EvenBits(uint64_t nLane)
{
    return (Unshuffle(uint32_t(nLane)) & 0xFFFF) | Unshuffle(uint32_t(nLane >> 32)) << 16;
}

constexpr uint32_t OddBits(uint64_t nLane)
{
    return Unshuffle(uint32_t(nLane)) >> 16 | (Unshuffle(uint32_t(nLane >> 32)) & 0xFFFF0000u);
}

constexpr uint64_t Lane(uint32_t nEven, uint32_t nOdd)
{
    return uint64_t(Shuffle((nEven & 0xFFFF) | nOdd << 16)) |
           uint64_t(Shuffle(nEven >> 16 | (nOdd & 0xFFFF0000u))) << 32;
}

// The round constants of Keccak-f[1600], from the linear feedback shift
// register x^8 + x^6 + x^5 + x^4 + 1 of the Keccak reference: bit 2^j - 1 of
// constant i is rc(j + 7i).
constexpr bool RoundConstantBit(unsigned t)
{
    unsigned r = 1;
    for (unsigned i = 0; i < t % 255; ++i) {
        r <<= 1;
        if (r & 0x100)
            r ^= 0x171;
    }
    return r & 1;
}

constexpr uint64_t RoundConstant(unsigned i)
{
    uint64_t n = 0;
    for (unsigned j = 0; j < 7; ++j)
        if (RoundConstantBit(j + 7 * i))
            n |= uint64_t(1) << ((1u << j) - 1);
    return n;
}

static_assert(RoundConstant(0) == 0x1 && RoundConstant(1) == 0x8082 &&
                  RoundConstant(23) == 0x8000000080008008ULL,
              "Keccak round constants");

// Interleaved round constants: the odd-bit word, then the even-bit word.
struct CRoundConstants {
    uint32_t w[48];
};

constexpr CRoundConstants BuildRoundConstants()
{
    CRoundConstants rc{};
    for (unsigned i = 0; i < 24; ++i) {
        rc.w[2 * i] = OddBits(RoundConstant(i));
        rc.w[2 * i + 1] = EvenBits(RoundConstant(i));
    }
    return rc;
}

constexpr CRoundConstants keccakRoundConstants = BuildRoundConstants();

// Rotation offsets of rho by lane x + 5y.
constexpr unsigned keccakRho[25] = {
    0, 1, 62, 28, 27, 36, 44, 6, 55, 20, 3, 10, 43, 25, 39, 41, 45, 15, 21, 8, 18, 2, 61, 56, 14,
};

// The offsets follow their rule: lane (1, 0) first, then (x, y) := (y, 2x + 3y)
// with the offset (t + 1)(t + 2) / 2 at step t.
constexpr bool RhoFollowsRule()
{
    unsigned x = 1, y = 0;
    for (unsigned t = 0; t < 24; ++t) {
        if (keccakRho[x + 5 * y] != (t + 1) * (t + 2) / 2 % 64)
            return false;
        unsigned nextY = (2 * x + 3 * y) % 5;
        x = y;
        y = nextY;
    }
    return keccakRho[0] == 0;
}
static_assert(RhoFollowsRule(), "rho offsets");

// The lanes held complemented.
constexpr bool IsComplemented(unsigned i)
{
    return i == 1 || i == 2 || i == 8 || i == 12 || i == 17 || i == 20;
}

// Theta's column effect and rho for lane L, into the pair (e, o). A 64-bit
// rotation by 2k rotates both words by k; by 2k + 1 it swaps them, rotating
// the new even word by k + 1 and the new odd word by k.
template <unsigned L>
inline void ThetaRho(const uint32_t* a, const uint32_t* de, const uint32_t* dO, uint32_t& e, uint32_t& o)
{
    constexpr unsigned R = keccakRho[L];
    uint32_t ne = a[2 * L] ^ de[L % 5], no = a[2 * L + 1] ^ dO[L % 5];
    if constexpr (R % 2 == 0) {
        e = RotateLeft32(ne, R / 2);
        o = RotateLeft32(no, R / 2);
    } else {
        e = RotateLeft32(no, R / 2 + 1);
        o = RotateLeft32(ne, R / 2);
    }
}

// Pi brings lane (X + 3Y mod 5, X) to position X of plane Y.
template <unsigned Y, unsigned X>
constexpr unsigned piSource = (X + 3 * Y) % 5 + 5 * X;

// Chi on plane Y, for either core: the five words s of the plane (32-bit
// halves or whole 64-bit lanes) into out[S * (5Y + X)], S being the words per
// lane. Its inputs arrive with the complements that theta, rho and pi leave
// (planes 0 to 4: positions {0,2,3}, {0,2}, {0,2}, {1,3,4}, {0,3}); its
// outputs leave with the stored pattern (positions {1,2}, {3}, {2}, {2}, {0}).
// One NOT per plane.
template <unsigned Y, unsigned S, class W>
inline void Chi(const W* s, W* out)
{
    W* o = out + 5 * S * Y;
    if constexpr (Y == 0) {
        o[0] = s[0] ^ (s[1] | s[2]);
        o[S] = s[1] ^ (~s[2] | s[3]);
        o[2 * S] = s[2] ^ (s[3] & s[4]);
        o[3 * S] = s[3] ^ (s[4] | s[0]);
        o[4 * S] = s[4] ^ (s[0] & s[1]);
    } else if constexpr (Y == 1) {
        o[0] = s[0] ^ (s[1] | s[2]);
        o[S] = s[1] ^ (s[2] & s[3]);
        o[2 * S] = s[2] ^ (s[3] | ~s[4]);
        o[3 * S] = s[3] ^ (s[4] | s[0]);
        o[4 * S] = s[4] ^ (s[0] & s[1]);
    } else if constexpr (Y == 2) {
        W n3 = ~s[3];
        o[0] = s[0] ^ (s[1] | s[2]);
        o[S] = s[1] ^ (s[2] & s[3]);
        o[2 * S] = s[2] ^ (n3 & s[4]);
        o[3 * S] = n3 ^ (s[4] | s[0]);
        o[4 * S] = s[4] ^ (s[0] & s[1]);
    } else if constexpr (Y == 3) {
        W n3 = ~s[3];
        o[0] = s[0] ^ (s[1] & s[2]);
        o[S] = s[1] ^ (s[2] | s[3]);
        o[2 * S] = s[2] ^ (n3 | s[4]);
        o[3 * S] = n3 ^ (s[4] & s[0]);
        o[4 * S] = s[4] ^ (s[0] | s[1]);
    } else {
        W n1 = ~s[1];
        o[0] = s[0] ^ (n1 & s[2]);
        o[S] = n1 ^ (s[2] | s[3]);
        o[2 * S] = s[2] ^ (s[3] & s[4]);
        o[3 * S] = s[3] ^ (s[4] | s[0]);
        o[4 * S] = s[4] ^ (s[0] & s[1]);
    }
}

template <unsigned Y>
inline void RhoPiChi(const uint32_t* a, const uint32_t* de, const uint32_t* dO, uint32_t* b)
{
    uint32_t e[5], o[5];
    ThetaRho<piSource<Y, 0>>(a, de, dO, e[0], o[0]);
    ThetaRho<piSource<Y, 1>>(a, de, dO, e[1], o[1]);
    ThetaRho<piSource<Y, 2>>(a, de, dO, e[2], o[2]);
    ThetaRho<piSource<Y, 3>>(a, de, dO, e[3], o[3]);
    ThetaRho<piSource<Y, 4>>(a, de, dO, e[4], o[4]);
    Chi<Y, 2>(e, b);
    Chi<Y, 2>(o, b + 1);
}

// One round from a into b; rc points at the round's odd and even constant words.
inline void KeccakRound(const uint32_t* a, uint32_t* b, const uint32_t* rc)
{
    uint32_t ce[5], co[5], de[5], dO[5];
#pragma GCC unroll 5
    for (unsigned x = 0; x < 5; ++x) {
        ce[x] = a[2 * x] ^ a[2 * x + 10] ^ a[2 * x + 20] ^ a[2 * x + 30] ^ a[2 * x + 40];
        co[x] = a[2 * x + 1] ^ a[2 * x + 11] ^ a[2 * x + 21] ^ a[2 * x + 31] ^ a[2 * x + 41];
    }
#pragma GCC unroll 5
    for (unsigned x = 0; x < 5; ++x) {
        de[x] = ce[(x + 4) % 5] ^ RotateLeft32(co[(x + 1) % 5], 1);
        dO[x] = co[(x + 4) % 5] ^ ce[(x + 1) % 5];
    }
    RhoPiChi<0>(a, de, dO, b);
    RhoPiChi<1>(a, de, dO, b);
    RhoPiChi<2>(a, de, dO, b);
    RhoPiChi<3>(a, de, dO, b);
    RhoPiChi<4>(a, de, dO, b);
    b[0] ^= rc[1];
    b[1] ^= rc[0];
}

void KeccakPermute(uint32_t* state)
{
    uint32_t a[50], b[50];
    std::memcpy(a, state, sizeof(a));
    for (const uint32_t* rc = keccakRoundConstants.w; rc != keccakRoundConstants.w + 48; rc += 16) {
        KeccakRound(a, b, rc);
        KeccakRound(b, a, rc + 2);
        KeccakRound(a, b, rc + 4);
        KeccakRound(b, a, rc + 6);
        KeccakRound(a, b, rc + 8);
        KeccakRound(b, a, rc + 10);
        KeccakRound(a, b, rc + 12);
        KeccakRound(b, a, rc + 14);
    }
    std::memcpy(state, a, sizeof(a));
}

// The 64-bit-lane core: the same rounds on plain 64-bit lanes, with the same
// six lanes complemented. It converts the stored state once per call that
// absorbs a block and works on lanes until the call ends.

inline constexpr uint64_t DeltaSwap(uint64_t x, uint64_t nMask, unsigned nShift)
{
    uint64_t t = (x ^ (x >> nShift)) & nMask;
    return x ^ t ^ (t << nShift);
}

// The lane of a stored pair. Put side by side, the two words hold the lane's
// bits in the order of Unshuffle applied to each 32-bit half, once the middle
// 16-bit groups change places.
inline constexpr uint64_t LaneOfPair(uint32_t nEven, uint32_t nOdd)
{
    uint64_t x = uint64_t(nEven) | uint64_t(nOdd) << 32;
    x = DeltaSwap(x, 0x00000000FFFF0000ULL, 16);
    x = DeltaSwap(x, 0x0000FF000000FF00ULL, 8);
    x = DeltaSwap(x, 0x00F000F000F000F0ULL, 4);
    x = DeltaSwap(x, 0x0C0C0C0C0C0C0C0CULL, 2);
    return DeltaSwap(x, 0x2222222222222222ULL, 1);
}

// The stored pair of a lane: the even-bit word in the low half.
inline constexpr uint64_t PairOfLane(uint64_t x)
{
    x = DeltaSwap(x, 0x2222222222222222ULL, 1);
    x = DeltaSwap(x, 0x0C0C0C0C0C0C0C0CULL, 2);
    x = DeltaSwap(x, 0x00F000F000F000F0ULL, 4);
    x = DeltaSwap(x, 0x0000FF000000FF00ULL, 8);
    return DeltaSwap(x, 0x00000000FFFF0000ULL, 16);
}

static_assert(LaneOfPair(EvenBits(0x0123456789ABCDEFULL), OddBits(0x0123456789ABCDEFULL)) ==
                      0x0123456789ABCDEFULL &&
                  PairOfLane(0x0123456789ABCDEFULL) ==
                      (uint64_t(EvenBits(0x0123456789ABCDEFULL)) | uint64_t(OddBits(0x0123456789ABCDEFULL)) << 32),
              "lane conversions");

// The loops run over 24 lanes, a count the compiler vectorizes without a
// remainder, and lane 24 apart.
ALWAYS_INLINE void LoadLanes(const uint32_t* state, uint64_t* lanes)
{
    for (unsigned i = 0; i < 24; ++i)
        lanes[i] = LaneOfPair(state[2 * i], state[2 * i + 1]);
    lanes[24] = LaneOfPair(state[48], state[49]);
}

inline void StorePair(uint64_t nLane, uint32_t* pair)
{
    uint64_t nPair = PairOfLane(nLane);
    pair[0] = uint32_t(nPair);
    pair[1] = uint32_t(nPair >> 32);
}

void StoreLanes(const uint64_t* lanes, uint32_t* state)
{
    for (unsigned i = 0; i < 24; ++i)
        StorePair(lanes[i], state + 2 * i);
    StorePair(lanes[24], state + 48);
}

struct CRoundConstants64 {
    uint64_t n[24];
};

constexpr CRoundConstants64 BuildRoundConstants64()
{
    CRoundConstants64 rc{};
    for (unsigned i = 0; i < 24; ++i)
        rc.n[i] = RoundConstant(i);
    return rc;
}

constexpr CRoundConstants64 keccakRoundConstants64 = BuildRoundConstants64();

// The 64-bit-lane rounds are written once for a lane type W: a plain 64-bit
// word, or, in the AVX-512 code, a vector whose first element is the lane,
// for rotations and three-input logic on 32 registers. The loops over lanes
// are unrolled at compile time, so that the compiler keeps the lanes in
// registers rather than arrays in memory.
template <class F, size_t... I>
ALWAYS_INLINE void UnrollIndices(F&& f, std::index_sequence<I...>)
{
    (f(std::integral_constant<unsigned, I>{}), ...);
}

template <unsigned N, class F>
ALWAYS_INLINE void Unroll(F&& f)
{
    UnrollIndices(f, std::make_index_sequence<N>{});
}

template <unsigned R, class W>
ALWAYS_INLINE W RotateLane(W v)
{
    if constexpr (R == 0)
        return v;
    else
        return (v << R) | (v >> (64 - R));
}

template <class W>
struct CLanes {
    W lane[25];
};

template <class W>
ALWAYS_INLINE void KeccakRound64(const CLanes<W>& a, CLanes<W>& b, uint64_t nRoundConstant)
{
    W c[5], d[5];
    Unroll<5>([&](auto x) { c[x] = a.lane[x] ^ a.lane[x + 5] ^ a.lane[x + 10] ^ a.lane[x + 15] ^ a.lane[x + 20]; });
    Unroll<5>([&](auto x) { d[x] = c[(x + 4) % 5] ^ RotateLane<1>(c[(x + 1) % 5]); });
    Unroll<5>([&](auto y) {
        constexpr unsigned Y = decltype(y)::value;
        W e[5];
        Unroll<5>([&](auto x) {
            constexpr unsigned L = (decltype(x)::value + 3 * Y) % 5 + 5 * decltype(x)::value;
            e[x] = RotateLane<keccakRho[L]>(a.lane[L] ^ d[L % 5]);
        });
        Chi<Y, 1>(e, b.lane);
    });
    b.lane[0] ^= nRoundConstant;
}

typedef uint64_t CLaneVector __attribute__((vector_size(16)));

ALWAYS_INLINE uint64_t FirstElement(uint64_t v) { return v; }
ALWAYS_INLINE uint64_t FirstElement(CLaneVector v) { return v[0]; }

template <class W>
ALWAYS_INLINE void KeccakPermuteLanes(uint64_t* lanes)
{
    CLanes<W> a, t;
    Unroll<25>([&](auto i) { a.lane[i] = W{lanes[i]}; });
    for (const uint64_t* rc = keccakRoundConstants64.n; rc != keccakRoundConstants64.n + 24; rc += 2) {
        KeccakRound64(a, t, rc[0]);
        KeccakRound64(t, a, rc[1]);
    }
    Unroll<25>([&](auto i) { lanes[i] = FirstElement(a.lane[i]); });
}

// KeccakUpdate's block loop on lanes, over the blocks the feed gives out;
// leaves the state in lanes, not stored back.
template <class W>
ALWAYS_INLINE void AbsorbLanes(KeccakContext& ctx, CBlockFeed<>& feed, size_t nRate, uint64_t* lanes)
{
    LoadLanes(ctx.state, lanes);
    while (const unsigned char* block = feed.Next()) {
        for (size_t i = 0; i < nRate / 8; ++i)
            lanes[i] ^= DecodeLe64(block + 8 * i);
        KeccakPermuteLanes<W>(lanes);
    }
}

void AbsorbLanesPlain(KeccakContext& ctx, CBlockFeed<>& feed, size_t nRate, uint64_t* lanes)
{
    AbsorbLanes<uint64_t>(ctx, feed, nRate, lanes);
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
QUORVELLA_AVX512_CODE void AbsorbLanesAvx512(KeccakContext& ctx, CBlockFeed<>& feed, size_t nRate, uint64_t* lanes)
{
    AbsorbLanes<CLaneVector>(ctx, feed, nRate, lanes);
}
#endif

void AbsorbLanes64(KeccakContext& ctx, CBlockFeed<>& feed, size_t nRate, uint64_t* lanes)
{
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    if (ActiveVectorCode() == VECTOR_CODE_AVX512)
        return AbsorbLanesAvx512(ctx, feed, nRate, lanes);
#endif
    AbsorbLanesPlain(ctx, feed, nRate, lanes);
}

// Hosts with 64-bit registers: 64-bit pointers, or x86-64 with 32-bit ones.
#if UINTPTR_MAX > 0xFFFFFFFFu || defined(__x86_64__)
constexpr bool fLanes64ByDefault = true;
#else
constexpr bool fLanes64ByDefault = false;
#endif

// Both cores keep the same stored state, so a thread that reads a stale
// value still hashes correctly.
std::atomic<bool> fLanes64{fLanes64ByDefault};

// The stored initial state: the all-zero state with the six lanes complemented.
struct CInitialState {
    uint32_t w[50];
};

constexpr CInitialState BuildInitialState()
{
    CInitialState s{};
    for (unsigned i = 0; i < 25; ++i)
        s.w[2 * i] = s.w[2 * i + 1] = IsComplemented(i) ? 0xFFFFFFFFu : 0;
    return s;
}

constexpr CInitialState keccakInitialState = BuildInitialState();

void KeccakInit(KeccakContext& ctx, size_t nRate)
{
    std::memcpy(ctx.state, keccakInitialState.w, sizeof(ctx.state));
    ctx.nFill = 0;
    ctx.nRate = nRate;
}

// Pads with the multi-rate padding (a 1 bit after the message bits, zeros,
// a 1 bit in the last bit of the block), absorbs, writes the first nOutLen
// bytes of the state and sets the context up again.
template <size_t R, size_t nOutLen>
void KeccakFinish(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    unsigned char pad[R + 1];
    size_t nPad;
    // The message bits move to bits 0 to nBits - 1, the padding bit to bit nBits.
    unsigned char chFirst = static_cast<unsigned char>((256 + (chExtra & 255)) >> (8 - nBits));
    if (ctx.nFill < R - 1) {
        nPad = R - ctx.nFill;
        pad[0] = chFirst;
        std::memset(pad + 1, 0, nPad - 2);
        pad[nPad - 1] = 0x80;
    } else if (nBits == 7) {
        // The first padding bit fills the block; the last one needs another.
        nPad = R + 1;
        pad[0] = chFirst;
        std::memset(pad + 1, 0, R - 1);
        pad[R] = 0x80;
    } else {
        nPad = 1;
        pad[0] = chFirst | 0x80;
    }
    unsigned char out[(nOutLen + 7) / 8 * 8];
    if (KeccakLanes64Enabled()) {
        uint64_t lanes[25];
        CBlockFeed<> feed(ctx.buf, R, ctx.nFill, pad, nPad);
        AbsorbLanes64(ctx, feed, R, lanes);
        for (unsigned i = 0; i < sizeof(out) / 8; ++i)
            EncodeLe64(out + 8 * i, IsComplemented(i) ? ~lanes[i] : lanes[i]);
    } else {
        KeccakUpdate(ctx, pad, nPad, R);
        for (unsigned i = 0; i < sizeof(out) / 8; ++i) {
            uint64_t nLane = Lane(ctx.state[2 * i], ctx.state[2 * i + 1]);
            EncodeLe64(out + 8 * i, IsComplemented(i) ? ~nLane : nLane);
        }
    }
    std::memcpy(digest, out, nOutLen);
    KeccakInit(ctx, R);
}

}  // namespace

bool KeccakLanes64Enabled() { return fLanes64.load(std::memory_order_relaxed); }
void EnableKeccakLanes64(bool fEnable) { fLanes64.store(fEnable, std::memory_order_relaxed); }

void KeccakUpdate(KeccakContext& ctx, const void* data, size_t nLen, size_t nRate)
{
    CBlockFeed<> feed(ctx.buf, nRate, ctx.nFill, data, nLen);
    if (feed.BufferShort()) {
        ctx.nFill = feed.Fill();
        return;
    }
    if (KeccakLanes64Enabled()) {
        uint64_t lanes[25];
        AbsorbLanes64(ctx, feed, nRate, lanes);
        StoreLanes(lanes, ctx.state);
    } else {
        while (const unsigned char* block = feed.Next()) {
            for (size_t i = 0; i < nRate / 8; ++i) {
                uint64_t nLane = DecodeLe64(block + 8 * i);
                ctx.state[2 * i] ^= EvenBits(nLane);
                ctx.state[2 * i + 1] ^= OddBits(nLane);
            }
            KeccakPermute(ctx.state);
        }
    }
    ctx.nFill = feed.Fill();
}

void Keccak224FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    KeccakFinish<144, 28>(ctx, chExtra, nBits, digest);
}

void Keccak256FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    KeccakFinish<136, 32>(ctx, chExtra, nBits, digest);
}

void Keccak384FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    KeccakFinish<104, 48>(ctx, chExtra, nBits, digest);
}

void Keccak512FinishCore(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    KeccakFinish<72, 64>(ctx, chExtra, nBits, digest);
}

namespace {

// An output size: its rate and finish core, which sets the context up again.
template <size_t nRate, void (*finish)(KeccakContext&, unsigned, unsigned, void*)>
struct CKeccakSize {
    static void Init(KeccakContext& ctx) { KeccakInit(ctx, nRate); }
    static void Update(KeccakContext& ctx, const void* data, size_t nLen) { KeccakUpdate(ctx, data, nLen, nRate); }
    static void FinishBits(KeccakContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
    {
        finish(ctx, chExtra, nBits, digest);
    }
};

}  // namespace

HASH_MEMBERS_ON(Keccak, 224, KeccakContext, CKeccakSize<144, Keccak224FinishCore>)
HASH_MEMBERS_ON(Keccak, 256, KeccakContext, CKeccakSize<136, Keccak256FinishCore>)
HASH_MEMBERS_ON(Keccak, 384, KeccakContext, CKeccakSize<104, Keccak384FinishCore>)
HASH_MEMBERS_ON(Keccak, 512, KeccakContext, CKeccakSize<72, Keccak512FinishCore>)
