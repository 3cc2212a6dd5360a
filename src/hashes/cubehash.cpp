#include "hashes/cubehash.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"
#include "hashes/vectorcode.h"

#include <cstring>

// The wide state passes by value between inlined functions of this file only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The states that 160 rounds make from x[0] = h/8, x[1] = 32, x[2] = 16 and
// zeros, for the output sizes h = 512, 384, 256 and 224.
constexpr uint32_t kIv512[32] = {
    0x2AEA2A61, 0x50F494D4, 0x2D538B8B, 0x4167D83E, 0x3FEE2313, 0xC701CF8C, 0xCC39968E, 0x50AC5695,
    0x4D42C787, 0xA647A8B3, 0x97CF0BEF, 0x825B4537, 0xEEF864D2, 0xF22090C4, 0xD0E5CD33, 0xA23911AE,
    0xFCD398D9, 0x148FE485, 0x1B017BEF, 0xB6444532, 0x6A536159, 0x2FF5781C, 0x91FA7934, 0x0DBADEA9,
    0xD65C8A2B, 0xA5A70E75, 0xB1C62456, 0xBC796576, 0x1921C8F7, 0xE7989AF1, 0x7795D246, 0xD43E3B44,
};
constexpr uint32_t kIv384[32] = {
    0xE623087E, 0x04C00C87, 0x5EF46453, 0x69524B13, 0x1A05C7A9, 0x3528DF88, 0x6BDD01B5, 0x5057B792,
    0x6AA7A922, 0x649C7EEE, 0xF426309F, 0xCB629052, 0xFC8E20ED, 0xB3482BAB, 0xF89E5E7E, 0xD83D4DE4,
    0x44BFC10D, 0x5FC1E63D, 0x2104E6CB, 0x17958F7F, 0xDBEAEF70, 0xB4B97E1E, 0x32C195F6, 0x6184A8E4,
    0x796C2543, 0x23DE176D, 0xD33BBAEC, 0x0C12E5D2, 0x4EB95A7B, 0x2D18BA01, 0x04EE475F, 0x1FC5F22E,
};
constexpr uint32_t kIv256[32] = {
    0xEA2BD4B4, 0xCCD6F29F, 0x63117E71, 0x35481EAE, 0x22512D5B, 0xE5D94E63, 0x7E624131, 0xF4CC12BE,
    0xC2D0B696, 0x42AF2070, 0xD0720C35, 0x3361DA8C, 0x28CCECA4, 0x8EF8AD83, 0x4680AC00, 0x40E5FBAB,
    0xD89041C3, 0x6107FBD5, 0x6C859D41, 0xF0B26679, 0x09392549, 0x5FA25603, 0x65C892FD, 0x93CB6285,
    0x2AF2B5AE, 0x9E4B4E60, 0x774ABFDD, 0x85254725, 0x15815AEB, 0x4AB6AAD6, 0x9CDAF8AF, 0xD6032C0A,
};
constexpr uint32_t kIv224[32] = {
    0xB0FC8217, 0x1BEE1A90, 0x829E1A22, 0x6362C342, 0x24D91C30, 0x03A7AA24, 0xA63721C8, 0x85B0E2EF,
    0xF35D13F3, 0x41DA807D, 0x21A70CA6, 0x1F4E9774, 0xB3E1C932, 0xEB0A79A8, 0xCDDAAA66, 0xE2F6ECAA,
    0x0A713362, 0xAA3080E0, 0xD8F23A32, 0xCEF15E28, 0xDB086314, 0x7F709DF7, 0xACD228A4, 0x704D6ECE,
    0xAA3EC95F, 0xE387C214, 0x3A6445FF, 0x9CAB81C3, 0xC73D4B98, 0xD277AEBE, 0xFD20151C, 0x00CB573E,
};

// Four state words in one vector; the compiler maps it onto the host's SIMD
// registers, or onto plain words where there are none.
typedef uint32_t CLanes __attribute__((vector_size(16)));

ALWAYS_INLINE CLanes Rotl(CLanes v, int n) { return (v << n) | (v >> (32 - n)); }
ALWAYS_INLINE CLanes SwapPairs(CLanes v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2); }
ALWAYS_INLINE CLanes SwapHalves(CLanes v) { return __builtin_shufflevector(v, v, 2, 3, 0, 1); }

// The state as a0..a3 = x[0..15] and b0..b3 = x[16..31], four words each.
struct CState {
    CLanes a0, a1, a2, a3, b0, b1, b2, b3;
};

ALWAYS_INLINE void Load(CState& s, const uint32_t x[32])
{
    std::memcpy(&s.a0, x, 16);
    std::memcpy(&s.a1, x + 4, 16);
    std::memcpy(&s.a2, x + 8, 16);
    std::memcpy(&s.a3, x + 12, 16);
    std::memcpy(&s.b0, x + 16, 16);
    std::memcpy(&s.b1, x + 20, 16);
    std::memcpy(&s.b2, x + 24, 16);
    std::memcpy(&s.b3, x + 28, 16);
}

ALWAYS_INLINE void Store(const CState& s, uint32_t x[32])
{
    std::memcpy(x, &s.a0, 16);
    std::memcpy(x + 4, &s.a1, 16);
    std::memcpy(x + 8, &s.a2, 16);
    std::memcpy(x + 12, &s.a3, 16);
    std::memcpy(x + 16, &s.b0, 16);
    std::memcpy(x + 20, &s.b1, 16);
    std::memcpy(x + 24, &s.b2, 16);
    std::memcpy(x + 28, &s.b3, 16);
}

// Sixteen rounds. A word's index bits 3 and 2 pick its vector and bits 1
// and 0 its lane. The swaps of x[0..15] (bits 3 and 2) move no words: they
// change which vector stands for which index (S below), so the chain of
// steps each round waits for, which runs through x[0..15], holds no
// shuffle. The swaps of x[16..31] (bits 1 and 0) shuffle lanes, on values
// that are ready a step before they are needed.
template <int S>
ALWAYS_INLINE void Round(CLanes a[4], CLanes b[4])
{
    // a[k ^ S] holds the words of x[0..15] with bits 3 and 2 equal to k.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        b[k] += a[k ^ S];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        a[k] = Rotl(a[k], 7);
    // The swap of bit 3 turns S into S ^ 2.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        a[k ^ S ^ 2] ^= b[k];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        b[k] = SwapHalves(b[k]) + a[k ^ S ^ 2];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        a[k] = Rotl(a[k], 11);
    // The swap of bit 2 turns it into S ^ 3.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        a[k ^ S ^ 3] ^= b[k];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        b[k] = SwapPairs(b[k]);
}

ALWAYS_INLINE void Rounds16(CState& s)
{
    CLanes a[4] = {s.a0, s.a1, s.a2, s.a3}, b[4] = {s.b0, s.b1, s.b2, s.b3};
    for (int r = 0; r < 8; ++r) {
        Round<0>(a, b);
        Round<3>(a, b);
    }
    s.a0 = a[0];
    s.a1 = a[1];
    s.a2 = a[2];
    s.a3 = a[3];
    s.b0 = b[0];
    s.b1 = b[1];
    s.b2 = b[2];
    s.b3 = b[3];
}

// XORs the block into x[0..7] and runs sixteen rounds.
ALWAYS_INLINE void Absorb(CState& s, const unsigned char block[32])
{
    uint32_t m[8];
    for (int i = 0; i < 8; ++i)
        m[i] = DecodeLe32(block + 4 * i);
    CLanes m0, m1;
    std::memcpy(&m0, m, 16);
    std::memcpy(&m1, m + 4, 16);
    s.a0 ^= m0;
    s.a1 ^= m1;
    Rounds16(s);
}

ALWAYS_INLINE void FlipLastWord(CState& s)
{
    const CLanes flag = {0, 0, 0, 1};  // x[31]
    s.b3 ^= flag;
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
// The wide code: the state in four vectors of eight words, which AVX2 holds
// in four registers, a0 and a1 for x[0..15], b0 and b1 for x[16..31]. At
// the start of every pair of rounds, word i of a half, with index bits b3
// b2 b1 b0, stands in vector b3 of the half, element 4 * b0 + 2 * b2 + b1.
// Swaps move no words of x[0..15]: the swap of bit 3 changes which vector
// stands for which words, the swap of bit 2 flips bit 1 of the element
// order. x[16..31] is shuffled to that order wherever the halves meet; its
// values are ready a step or two early, so the chain of steps each round
// waits for, which runs through x[0..15], holds no shuffle but one of a
// value of x[16..31] just computed.
typedef uint32_t CLanes8 __attribute__((vector_size(32)));

struct CWideState {
    CLanes8 a0, a1, b0, b1;
};

ALWAYS_INLINE CLanes8 Rotl(CLanes8 v, int n) { return (v << n) | (v >> (32 - n)); }

// Element e of the result is element e ^ F of v.
template <int F>
ALWAYS_INLINE CLanes8 Flip(CLanes8 v)
{
    return __builtin_shufflevector(v, v, 0 ^ F, 1 ^ F, 2 ^ F, 3 ^ F, 4 ^ F, 5 ^ F, 6 ^ F, 7 ^ F);
}

// Eight words of a half in the order above, and back.
ALWAYS_INLINE CLanes8 Spread(CLanes8 v) { return __builtin_shufflevector(v, v, 0, 2, 4, 6, 1, 3, 5, 7); }
ALWAYS_INLINE CLanes8 Gather(CLanes8 v) { return __builtin_shufflevector(v, v, 0, 4, 1, 5, 2, 6, 3, 7); }

ALWAYS_INLINE void Load(CWideState& s, const uint32_t x[32])
{
    CLanes8 v[4];
    std::memcpy(v, x, sizeof v);
    s.a0 = Spread(v[0]);
    s.a1 = Spread(v[1]);
    s.b0 = Spread(v[2]);
    s.b1 = Spread(v[3]);
}

ALWAYS_INLINE void Store(const CWideState& s, uint32_t x[32])
{
    CLanes8 v[4] = {Gather(s.a0), Gather(s.a1), Gather(s.b0), Gather(s.b1)};
    std::memcpy(x, v, sizeof v);
}

// One round; a[k ^ S] holds the words of x[0..15] with bit 3 equal to k.
template <int S>
ALWAYS_INLINE void Round(CLanes8 a[2], CLanes8 b[2])
{
    b[0] += a[S];
    b[1] += a[S ^ 1];
    a[0] = Rotl(a[0], 7);
    a[1] = Rotl(a[1], 7);
    // The swap of bit 3 turns S into S ^ 1.
    a[S ^ 1] ^= b[0];
    a[S] ^= b[1];
    // The swap of bit 1 flips bit 0 of the order of x[16..31].
    b[0] = Flip<1>(b[0]) + a[S ^ 1];
    b[1] = Flip<1>(b[1]) + a[S];
    a[0] = Rotl(a[0], 11);
    a[1] = Rotl(a[1], 11);
    // The swap of bit 2 flips bit 1 of the order of x[0..15]: every round
    // of a pair has a different order there, and x[16..31] follows it.
    a[S ^ 1] ^= Flip<2>(b[0]);
    a[S] ^= Flip<2>(b[1]);
    // The swap of bit 0 flips bit 2 of the order of x[16..31], and it takes
    // the new order of x[0..15].
    b[0] = Flip<6>(b[0]);
    b[1] = Flip<6>(b[1]);
}

ALWAYS_INLINE void Rounds16(CWideState& s)
{
    CLanes8 a[2] = {s.a0, s.a1}, b[2] = {s.b0, s.b1};
    for (int r = 0; r < 8; ++r) {
        Round<0>(a, b);
        Round<1>(a, b);
    }
    s.a0 = a[0];
    s.a1 = a[1];
    s.b0 = b[0];
    s.b1 = b[1];
}

// XORs the block into x[0..7], the words of a0, and runs sixteen rounds.
ALWAYS_INLINE void Absorb(CWideState& s, const unsigned char block[32])
{
    uint32_t m[8];
    for (int i = 0; i < 8; ++i)
        m[i] = DecodeLe32(block + 4 * i);
    CLanes8 v;
    std::memcpy(&v, m, 32);
    s.a0 ^= Spread(v);
    Rounds16(s);
}

ALWAYS_INLINE void FlipLastWord(CWideState& s)
{
    const CLanes8 flag = {0, 0, 0, 0, 0, 0, 0, 1};  // x[31]: element 7 of b1
    s.b1 ^= flag;
}
#endif

// The update's block loop and the finish, on the state held as State.
template <class State>
ALWAYS_INLINE void AbsorbBlocks(CubeHashContext& ctx, CBlockFeed<>& feed)
{
    State s;
    Load(s, ctx.x);
    while (const unsigned char* block = feed.Next())
        Absorb(s, block);
    Store(s, ctx.x);
}

template <class State>
ALWAYS_INLINE void AbsorbLast(CubeHashContext& ctx, unsigned chExtra, unsigned nBits)
{
    size_t nFill = ctx.nFill;
    ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
    std::memset(ctx.buf + nFill + 1, 0, sizeof ctx.buf - nFill - 1);
    State s;
    Load(s, ctx.x);
    Absorb(s, ctx.buf);
    FlipLastWord(s);
    for (int i = 0; i < 10; ++i)
        Rounds16(s);
    Store(s, ctx.x);
}

#ifdef QUORVELLA_HAVE_VECTOR_CODE
QUORVELLA_AVX2_CODE void AbsorbBlocksAvx2(CubeHashContext& ctx, CBlockFeed<>& feed)
{
    AbsorbBlocks<CWideState>(ctx, feed);
}

QUORVELLA_AVX2_CODE void AbsorbLastAvx2(CubeHashContext& ctx, unsigned chExtra, unsigned nBits)
{
    AbsorbLast<CWideState>(ctx, chExtra, nBits);
}

QUORVELLA_AVX512_CODE void AbsorbBlocksAvx512(CubeHashContext& ctx, CBlockFeed<>& feed)
{
    AbsorbBlocks<CWideState>(ctx, feed);
}

QUORVELLA_AVX512_CODE void AbsorbLastAvx512(CubeHashContext& ctx, unsigned chExtra, unsigned nBits)
{
    AbsorbLast<CWideState>(ctx, chExtra, nBits);
}
#endif

void Init(CubeHashContext& ctx, const uint32_t iv[32])
{
    std::memcpy(ctx.x, iv, sizeof ctx.x);
    ctx.nFill = 0;
}

}  // namespace

void CubeHashUpdate(CubeHashContext& ctx, const void* data, size_t nLen)
{
    CBlockFeed<> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
    if (!feed.BufferShort()) {
        switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
        case VECTOR_CODE_AVX512:
            AbsorbBlocksAvx512(ctx, feed);
            break;
        case VECTOR_CODE_AVX2:
            AbsorbBlocksAvx2(ctx, feed);
            break;
#endif
        default:
            AbsorbBlocks<CState>(ctx, feed);
        }
    }
    ctx.nFill = feed.Fill();
}

void CubeHashFinish(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords)
{
    switch (ActiveVectorCode()) {
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    case VECTOR_CODE_AVX512:
        AbsorbLastAvx512(ctx, chExtra, nBits);
        break;
    case VECTOR_CODE_AVX2:
        AbsorbLastAvx2(ctx, chExtra, nBits);
        break;
#endif
    default:
        AbsorbLast<CState>(ctx, chExtra, nBits);
    }
    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t i = 0; i < nOutWords; ++i)
        EncodeLe32(out + 4 * i, ctx.x[i]);
}

// Each size with its initial state and the 32-bit words of its digest.
template <const auto& iv, size_t nOutWords>
using CCubeHashSize = CSetUpAfterFinish<CubeHashContext, iv, nOutWords, Init, CubeHashUpdate, CubeHashFinish>;

HASH_MEMBERS_ON(CubeHash, 224, CubeHashContext, CCubeHashSize<kIv224, 7>)
HASH_MEMBERS_ON(CubeHash, 256, CubeHashContext, CCubeHashSize<kIv256, 8>)
HASH_MEMBERS_ON(CubeHash, 384, CubeHashContext, CCubeHashSize<kIv384, 12>)
HASH_MEMBERS_ON(CubeHash, 512, CubeHashContext, CCubeHashSize<kIv512, 16>)
