#include "hashes/groestl.h"

#include "hashes/aes.h"
#include "hashes/hashcommon.h"

#include <cstring>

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

// One round of P (fQ false) or Q (fQ true) on N columns (16 for the 1024-bit
// permutations, 8 for the 512-bit ones): AddRoundConstant, then SubBytes,
// ShiftBytes and MixBytes by the tables, from a into b.
// ShiftBytes moves row k of column j + shift[k] into column j.
constexpr unsigned groestlShiftP8[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr unsigned groestlShiftQ8[8] = {1, 3, 5, 7, 0, 2, 4, 6};
constexpr unsigned groestlShiftP16[8] = {0, 1, 2, 3, 4, 5, 6, 11};
constexpr unsigned groestlShiftQ16[8] = {1, 3, 5, 11, 0, 2, 4, 6};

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

// h := P(h ^ m) ^ Q(m) ^ h.
template <unsigned N>
void GroestlCompress(uint64_t* h, const unsigned char* block)
{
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
    constexpr size_t nBlock = sizeof(ctx.buf);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t nFill = ctx.nFill;
    if (nLen < nBlock - nFill) {
        if (nLen != 0)
            std::memcpy(ctx.buf + nFill, p, nLen);
        ctx.nFill = nFill + nLen;
        return;
    }
    uint64_t h[N];
    std::memcpy(h, ctx.state, sizeof(h));
    while (nLen > 0) {
        size_t n = nBlock - nFill < nLen ? nBlock - nFill : nLen;
        std::memcpy(ctx.buf + nFill, p, n);
        p += n;
        nLen -= n;
        nFill += n;
        if (nFill == nBlock) {
            GroestlCompress<N>(h, ctx.buf);
            ++ctx.nBlocks;
            nFill = 0;
        }
    }
    std::memcpy(ctx.state, h, sizeof(h));
    ctx.nFill = nFill;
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
    GroestlPermute<N, false>(x);
    unsigned char out[8 * N];
    for (unsigned j = 0; j < N; ++j)
        EncodeLe64(out + 8 * j, x[j] ^ ctx.state[j]);
    std::memcpy(digest, out + 8 * N - nOutLen, nOutLen);
    GroestlInit(ctx, unsigned(8 * nOutLen));
}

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

void Groestl224Init(GroestlSmallContext& ctx) { GroestlInit(ctx, 224); }
void Groestl224Update(GroestlSmallContext& ctx, const void* data, size_t nLen) { GroestlSmallUpdate(ctx, data, nLen); }
void Groestl224Finish(GroestlSmallContext& ctx, void* digest) { GroestlSmallFinish(ctx, 0, 0, digest, 28); }
void Groestl224FinishBits(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    GroestlSmallFinish(ctx, chExtra, nBits, digest, 28);
}

void Groestl256Init(GroestlSmallContext& ctx) { GroestlInit(ctx, 256); }
void Groestl256Update(GroestlSmallContext& ctx, const void* data, size_t nLen) { GroestlSmallUpdate(ctx, data, nLen); }
void Groestl256Finish(GroestlSmallContext& ctx, void* digest) { GroestlSmallFinish(ctx, 0, 0, digest, 32); }
void Groestl256FinishBits(GroestlSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    GroestlSmallFinish(ctx, chExtra, nBits, digest, 32);
}

void Groestl384Init(GroestlBigContext& ctx) { GroestlInit(ctx, 384); }
void Groestl384Update(GroestlBigContext& ctx, const void* data, size_t nLen) { GroestlBigUpdate(ctx, data, nLen); }
void Groestl384Finish(GroestlBigContext& ctx, void* digest) { GroestlBigFinish(ctx, 0, 0, digest, 48); }
void Groestl384FinishBits(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    GroestlBigFinish(ctx, chExtra, nBits, digest, 48);
}

void Groestl512Init(GroestlBigContext& ctx) { GroestlInit(ctx, 512); }
void Groestl512Update(GroestlBigContext& ctx, const void* data, size_t nLen) { GroestlBigUpdate(ctx, data, nLen); }
void Groestl512Finish(GroestlBigContext& ctx, void* digest) { GroestlBigFinish(ctx, 0, 0, digest, 64); }
void Groestl512FinishBits(GroestlBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest)
{
    GroestlBigFinish(ctx, chExtra, nBits, digest, 64);
}
