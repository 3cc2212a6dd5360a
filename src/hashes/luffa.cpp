// Luffa-224, -256 (three lanes), -384 (four) and -512 (five).
#include <hashes/luffa.h>

#include <hashes/hashcommon.h>

#include <cstring>

namespace {

// The initial value: a member with w lanes takes lanes 0 to w-1.
const uint32_t LUFFA_IV[5][8] = {
    {0x6d251e69, 0x44b051e0, 0x4eaa6fb4, 0xdbf78465, 0x6e292011, 0x90152df4, 0xee058139, 0xdef610bb},
    {0xc3b44b95, 0xd9d2f256, 0x70eee9a0, 0xde099fa3, 0x5d9b0557, 0x8fc944b3, 0xcf1ccf0e, 0x746cd581},
    {0xf7efc89d, 0x5dba5781, 0x04016ce5, 0xad659c05, 0x0306194f, 0x666d1836, 0x24aa230a, 0x8b264ae7},
    {0x858075d5, 0x36d79cce, 0xe571f7d7, 0x204b1f67, 0x35870c6a, 0x57e9e923, 0x14bcb808, 0x7cde72ce},
    {0x6c68e9be, 0x5ec41e22, 0xc825b7c7, 0xaffb4363, 0xf5df3999, 0x0fc688f1, 0xb07224cc, 0x03e86cea},
};

// The step constants of Q0 to Q4: for each step the words added to word 0
// and to word 4 of the lane.
const uint32_t LUFFA_STEP_CONSTANTS[5][8][2] = {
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

// Multiplication of a lane by x, modulo x^8 + x^4 + x^3 + x + 1.
inline void Times2(uint32_t (&a)[8])
{
    uint32_t t = a[7];
    a[7] = a[6];
    a[6] = a[5];
    a[5] = a[4];
    a[4] = a[3] ^ t;
    a[3] = a[2] ^ t;
    a[2] = a[1];
    a[1] = a[0] ^ t;
    a[0] = t;
}

inline void XorLane(uint32_t (&a)[8], const uint32_t (&b)[8])
{
    for (int k = 0; k < 8; k++)
        a[k] ^= b[k];
}

// The 4-bit S-box on 32 bit positions at once, a0 the least significant bit.
inline void SubCrumb(uint32_t& a0, uint32_t& a1, uint32_t& a2, uint32_t& a3)
{
    uint32_t t = a0;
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

inline void MixWord(uint32_t& u, uint32_t& v)
{
    v ^= u;
    u = RotateLeft32(u, 2) ^ v;
    v = RotateLeft32(v, 14) ^ u;
    u = RotateLeft32(u, 10) ^ v;
    v = RotateLeft32(v, 1);
}

// The sub-permutation Qj on one lane.
inline void Permute(uint32_t (&x)[8], int j)
{
    for (int k = 4; k < 8; k++)
        x[k] = RotateLeft32(x[k], j);
    for (int r = 0; r < 8; r++) {
        SubCrumb(x[0], x[1], x[2], x[3]);
        SubCrumb(x[5], x[6], x[7], x[4]);
        MixWord(x[0], x[4]);
        MixWord(x[1], x[5]);
        MixWord(x[2], x[6]);
        MixWord(x[3], x[7]);
        x[0] ^= LUFFA_STEP_CONSTANTS[j][r][0];
        x[4] ^= LUFFA_STEP_CONSTANTS[j][r][1];
    }
}

// The round function: message injection, then each lane through its Qj.
template <int W>
void Round(uint32_t (&v)[W][8], const unsigned char* block)
{
    uint32_t t[8];
    memcpy(t, v[0], sizeof(t));
    for (int j = 1; j < W; j++)
        XorLane(t, v[j]);
    Times2(t);
    for (int j = 0; j < W; j++)
        XorLane(v[j], t);
    if constexpr (W == 4) {
        uint32_t b[8];
        memcpy(b, v[0], sizeof(b));
        Times2(b);
        XorLane(b, v[3]);
        Times2(v[3]);
        XorLane(v[3], v[2]);
        Times2(v[2]);
        XorLane(v[2], v[1]);
        Times2(v[1]);
        XorLane(v[1], v[0]);
        memcpy(v[0], b, sizeof(b));
    } else if constexpr (W == 5) {
        uint32_t b[8];
        memcpy(b, v[0], sizeof(b));
        Times2(b);
        XorLane(b, v[1]);
        Times2(v[1]);
        XorLane(v[1], v[2]);
        Times2(v[2]);
        XorLane(v[2], v[3]);
        Times2(v[3]);
        XorLane(v[3], v[4]);
        Times2(v[4]);
        XorLane(v[4], v[0]);
        memcpy(v[0], b, sizeof(b));
        Times2(v[0]);
        XorLane(v[0], v[4]);
        Times2(v[4]);
        XorLane(v[4], v[3]);
        Times2(v[3]);
        XorLane(v[3], v[2]);
        Times2(v[2]);
        XorLane(v[2], v[1]);
        Times2(v[1]);
        XorLane(v[1], b);
    }
    uint32_t m[8];
    for (int k = 0; k < 8; k++)
        m[k] = DecodeBe32(block + 4 * k);
    XorLane(v[0], m);
    for (int j = 1; j < W; j++) {
        Times2(m);
        XorLane(v[j], m);
    }
    for (int j = 0; j < W; j++)
        Permute(v[j], j);
}

template <int W, class Context>
void SetUp(Context& ctx)
{
    memcpy(ctx.v, LUFFA_IV, sizeof(ctx.v));
    ctx.nFill = 0;
}

template <int W, class Context>
void Absorb(Context& ctx, const void* data, size_t nLen)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t nFill = ctx.nFill;
    if (nLen < sizeof(ctx.buf) - nFill) {
        memcpy(ctx.buf + nFill, p, nLen);
        ctx.nFill = nFill + nLen;
        return;
    }
    uint32_t v[W][8];
    memcpy(v, ctx.v, sizeof(v));
    while (nLen > 0) {
        size_t n = sizeof(ctx.buf) - nFill;
        if (n > nLen)
            n = nLen;
        if (n == sizeof(ctx.buf)) {
            Round<W>(v, p);  // a whole block straight from the input
        } else {
            memcpy(ctx.buf + nFill, p, n);
            nFill += n;
            if (nFill < sizeof(ctx.buf))
                break;
            Round<W>(v, ctx.buf);
        }
        p += n;
        nLen -= n;
        nFill = 0;
    }
    memcpy(ctx.v, v, sizeof(v));
    ctx.nFill = nFill;
}

// Pads and processes the last block, then runs the blank rounds and writes
// nOutWords words: eight per blank round, the XOR of all lanes.
template <int W, class Context>
void Close(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords)
{
    uint32_t v[W][8];
    memcpy(v, ctx.v, sizeof(v));
    size_t nFill = ctx.nFill;
    ctx.buf[nFill] = FirstPadByte(chExtra, nBits);
    memset(ctx.buf + nFill + 1, 0, sizeof(ctx.buf) - nFill - 1);
    Round<W>(v, ctx.buf);
    memset(ctx.buf, 0, sizeof(ctx.buf));
    unsigned char* out = static_cast<unsigned char*>(digest);
    for (size_t nDone = 0; nDone < nOutWords;) {
        Round<W>(v, ctx.buf);
        for (int k = 0; k < 8 && nDone < nOutWords; k++, nDone++) {
            uint32_t z = v[0][k];
            for (int j = 1; j < W; j++)
                z ^= v[j][k];
            EncodeBe32(out + 4 * nDone, z);
        }
    }
}

}  // namespace

void LuffaSmallUpdate(LuffaSmallContext& ctx, const void* data, size_t nLen) { Absorb<3>(ctx, data, nLen); }

void LuffaSmallFinish(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords)
{
    Close<3>(ctx, chExtra, nBits, digest, nOutWords);
}

void Luffa224Init(LuffaSmallContext& ctx) { SetUp<3>(ctx); }
void Luffa224Update(LuffaSmallContext& ctx, const void* data, size_t nLen) { LuffaSmallUpdate(ctx, data, nLen); }
void Luffa224Finish(LuffaSmallContext& ctx, void* digest) { Luffa224FinishBits(ctx, 0, 0, digest); }
void Luffa224FinishBits(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    LuffaSmallFinish(ctx, chExtra, nBits, digest, 7);
    Luffa224Init(ctx);
}

void Luffa256Init(LuffaSmallContext& ctx) { SetUp<3>(ctx); }
void Luffa256Update(LuffaSmallContext& ctx, const void* data, size_t nLen) { LuffaSmallUpdate(ctx, data, nLen); }
void Luffa256Finish(LuffaSmallContext& ctx, void* digest) { Luffa256FinishBits(ctx, 0, 0, digest); }
void Luffa256FinishBits(LuffaSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    LuffaSmallFinish(ctx, chExtra, nBits, digest, 8);
    Luffa256Init(ctx);
}

void Luffa384Init(Luffa384Context& ctx) { SetUp<4>(ctx); }
void Luffa384Update(Luffa384Context& ctx, const void* data, size_t nLen) { Absorb<4>(ctx, data, nLen); }
void Luffa384Finish(Luffa384Context& ctx, void* digest) { Luffa384FinishBits(ctx, 0, 0, digest); }
void Luffa384FinishBits(Luffa384Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    Close<4>(ctx, chExtra, nBits, digest, 12);
    Luffa384Init(ctx);
}

void Luffa512Init(Luffa512Context& ctx) { SetUp<5>(ctx); }
void Luffa512Update(Luffa512Context& ctx, const void* data, size_t nLen) { Absorb<5>(ctx, data, nLen); }
void Luffa512Finish(Luffa512Context& ctx, void* digest) { Luffa512FinishBits(ctx, 0, 0, digest); }
void Luffa512FinishBits(Luffa512Context& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    Close<5>(ctx, chExtra, nBits, digest, 16);
    Luffa512Init(ctx);
}
