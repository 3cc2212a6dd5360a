/*
 * Hashes messages with Blue Midnight Wish at four output sizes, from one set of templates
 * instantiated for 64-bit and 32-bit words. Init loads a starting chaining value, Update runs each
 * full block through Compress, and Finish pads the rest, compresses it and then compresses the
 * resulting chaining value once more to get the digest words. The context carries the chaining
 * value, the partial block and the bit count from call to call, so Init has to come before the
 * first Update. The exported functions at the end bind the templates to the two contexts and their
 * constants.
 */
#include "hashes/bmw.h"

#include "hashes/blockfeed.h"
#include "hashes/hashcommon.h"

#include <cstring>
#include <type_traits>

namespace {

// The unnamed second parameter only selects the overload: a template passes Word() to get the load
// of its own width.
inline uint64_t LoadWord(const unsigned char* p, uint64_t) { return DecodeLe64(p); }
inline uint32_t LoadWord(const unsigned char* p, uint32_t) { return DecodeLe32(p); }
inline void StoreWord(unsigned char* p, uint64_t v) { EncodeLe64(p, v); }
inline void StoreWord(unsigned char* p, uint32_t v) { EncodeLe32(p, v); }
inline uint64_t Rotl(uint64_t v, unsigned n) { return RotateLeft64(v, n); }
inline uint32_t Rotl(uint32_t v, unsigned n) { return RotateLeft32(v, n); }

// What tells the two cores apart besides the word width: the shifts and
// rotations of s0 to s3, the rotations r1 to r7 of the second expansion and
// the step of the constants K(j) = j * nK.
template <class Word>
struct BmwParams;

template <>
struct BmwParams<uint64_t> {
    // Row i belongs to s_i: right shift, left shift, then two left rotations.
    static constexpr unsigned s[4][4] = {{1, 3, 4, 37}, {1, 2, 13, 43}, {2, 1, 19, 53}, {2, 2, 28, 59}};
    // Entry 0 is a filler, so that r[1] to r[7] carry the numbers of r1 to r7.
    static constexpr unsigned r[8] = {0, 5, 11, 27, 32, 37, 43, 53};
    // The expansion multiplies this by 16 to 31; 16 * nK is 0x5555555555555550, and even 31 * nK
    // does not overflow the word.
    static constexpr uint64_t nK = 0x0555555555555555;
};

template <>
struct BmwParams<uint32_t> {
    static constexpr unsigned s[4][4] = {{1, 3, 4, 19}, {1, 2, 8, 23}, {2, 1, 12, 25}, {2, 2, 15, 29}};
    static constexpr unsigned r[8] = {0, 3, 7, 13, 16, 19, 23, 27};
    static constexpr uint32_t nK = 0x05555555;
};

// Cases 0 to 3 read the table; 4 and 5 are the same for both widths and have no rotations. For
// example, S<uint32_t, 0>(1) is 0 ^ 8 ^ 0x10 ^ 0x80000 = 0x80018.
template <class Word, int i>
inline Word S(Word x)
{
    using P = BmwParams<Word>;
    if (i == 4)
        return (x >> 1) ^ x;
    if (i == 5)
        return (x >> 2) ^ x;
    return (x >> P::s[i][0]) ^ (x << P::s[i][1]) ^ Rotl(x, P::s[i][2]) ^ Rotl(x, P::s[i][3]);
}

// The published initial values and the constant chaining values of the
// last compression, by their rule: the words count up in bytes.
template <class Word>
struct CBmwWords {
    Word w[16];
};

template <class Word>
constexpr CBmwWords<Word> CountUp(Word nFirst, Word nStep)
{
    // The braces zero the array first; before C++20 a constexpr function may not hold an
    // uninitialized variable.
    CBmwWords<Word> t{};
    for (int i = 0; i < 16; ++i)
        t.w[i] = Word(nFirst + Word(i) * nStep);
    return t;
}

// Written most significant byte first, the words of kIv384 run through the bytes 00 to 7F and
// those of kIv512 through 80 to FF. No byte carries into its neighbour: the last word here is
// 0xF8F9FAFBFCFDFEFF.
constexpr CBmwWords<uint64_t> kIv512 = CountUp<uint64_t>(0x8081828384858687, 0x0808080808080808);
constexpr CBmwWords<uint64_t> kIv384 = CountUp<uint64_t>(0x0001020304050607, 0x0808080808080808);
// The last hex digit counts from 0 to F, so the sixteen words end at 0xAAAAAAAAAAAAAAAF.
constexpr CBmwWords<uint64_t> kFinalBig = CountUp<uint64_t>(0xAAAAAAAAAAAAAAA0, 1);
constexpr CBmwWords<uint32_t> kIv256 = CountUp<uint32_t>(0x40414243, 0x04040404);
constexpr CBmwWords<uint32_t> kIv224 = CountUp<uint32_t>(0x00010203, 0x04040404);
constexpr CBmwWords<uint32_t> kFinalSmall = CountUp<uint32_t>(0xAAAAAAA0, 1);

template <class Word>
inline void Compress(const unsigned char* block, const Word* h, Word* hOut)
{
    using P = BmwParams<Word>;
    Word m[16], x[16], q[32];
    for (int i = 0; i < 16; ++i) {
        m[i] = LoadWord(block + i * sizeof(Word), Word());
        x[i] = m[i] ^ h[i];
    }

    // f0: a bijection of the message XOR the chaining value.
    q[0] = S<Word, 0>(x[5] - x[7] + x[10] + x[13] + x[14]) + h[1];
    // The pattern down the sixteen lines: q[i] uses S number i % 5 and adds h[i + 1], with q[15]
    // wrapping round to h[0]. The sums and differences wrap modulo the word size, as unsigned
    // arithmetic does.
    q[1] = S<Word, 1>(x[6] - x[8] + x[11] + x[14] - x[15]) + h[2];
    q[2] = S<Word, 2>(x[0] + x[7] + x[9] - x[12] + x[15]) + h[3];
    q[3] = S<Word, 3>(x[0] - x[1] + x[8] - x[10] + x[13]) + h[4];
    q[4] = S<Word, 4>(x[1] + x[2] + x[9] - x[11] - x[14]) + h[5];
    q[5] = S<Word, 0>(x[3] - x[2] + x[10] - x[12] + x[15]) + h[6];
    q[6] = S<Word, 1>(x[4] - x[0] - x[3] - x[11] + x[13]) + h[7];
    q[7] = S<Word, 2>(x[1] - x[4] - x[5] - x[12] - x[14]) + h[8];
    q[8] = S<Word, 3>(x[2] - x[5] - x[6] + x[13] - x[15]) + h[9];
    q[9] = S<Word, 4>(x[0] - x[3] + x[6] - x[7] + x[14]) + h[10];
    q[10] = S<Word, 0>(x[8] - x[1] - x[4] - x[7] + x[15]) + h[11];
    q[11] = S<Word, 1>(x[8] - x[0] - x[2] - x[5] + x[9]) + h[12];
    q[12] = S<Word, 2>(x[1] + x[3] - x[6] - x[9] + x[10]) + h[13];
    q[13] = S<Word, 3>(x[2] + x[4] + x[7] + x[10] + x[11]) + h[14];
    q[14] = S<Word, 4>(x[3] - x[5] + x[8] - x[11] - x[12]) + h[15];
    q[15] = S<Word, 0>(x[12] - x[4] - x[6] - x[9] + x[13]) + h[0];

    // f1: sixteen more words, two by the first expansion, fourteen by the second.
#define BMW_ADD_ELEMENT(j)                                                                   \
    ((Rotl(m[(j) % 16], (j) % 16 + 1) + Rotl(m[((j) + 3) % 16], ((j) + 3) % 16 + 1) -      \
      Rotl(m[((j) + 10) % 16], ((j) + 10) % 16 + 1) + Word(((j) + 16) * P::nK)) ^          \
     h[((j) + 7) % 16])
// The sixteen words before q[j] pass through S1, S2, S3, S0 in turn, oldest first. The added
// element gets j - 16: for j = 16 it takes m[0], m[3] and m[10], rotated by 1, 4 and 11 (each
// word's index plus one), the constant 16 * nK, and h[7].
#define BMW_EXPAND1(j)                                                                        \
    q[j] = S<Word, 1>(q[(j) - 16]) + S<Word, 2>(q[(j) - 15]) + S<Word, 3>(q[(j) - 14]) +     \
           S<Word, 0>(q[(j) - 13]) + S<Word, 1>(q[(j) - 12]) + S<Word, 2>(q[(j) - 11]) +     \
           S<Word, 3>(q[(j) - 10]) + S<Word, 0>(q[(j) - 9]) + S<Word, 1>(q[(j) - 8]) +       \
           S<Word, 2>(q[(j) - 7]) + S<Word, 3>(q[(j) - 6]) + S<Word, 0>(q[(j) - 5]) +        \
           S<Word, 1>(q[(j) - 4]) + S<Word, 2>(q[(j) - 3]) + S<Word, 3>(q[(j) - 2]) +        \
           S<Word, 0>(q[(j) - 1]) + BMW_ADD_ELEMENT((j) - 16)
// Cheaper mixing of the same sixteen words: of the oldest fourteen, every second one goes in
// unchanged and the others are rotated by r1 to r7; only the newest two pass through S4 and S5.
#define BMW_EXPAND2(j)                                                                        \
    q[j] = q[(j) - 16] + Rotl(q[(j) - 15], P::r[1]) + q[(j) - 14] + Rotl(q[(j) - 13], P::r[2]) + \
           q[(j) - 12] + Rotl(q[(j) - 11], P::r[3]) + q[(j) - 10] + Rotl(q[(j) - 9], P::r[4]) + \
           q[(j) - 8] + Rotl(q[(j) - 7], P::r[5]) + q[(j) - 6] + Rotl(q[(j) - 5], P::r[6]) +   \
           q[(j) - 4] + Rotl(q[(j) - 3], P::r[7]) + S<Word, 4>(q[(j) - 2]) +                 \
           S<Word, 5>(q[(j) - 1]) + BMW_ADD_ELEMENT((j) - 16)
    // These must run in ascending order, since each word reads the sixteen before it, down to the
    // one just made.
    BMW_EXPAND1(16);
    BMW_EXPAND1(17);
    BMW_EXPAND2(18);
    BMW_EXPAND2(19);
    BMW_EXPAND2(20);
    BMW_EXPAND2(21);
    BMW_EXPAND2(22);
    BMW_EXPAND2(23);
    BMW_EXPAND2(24);
    BMW_EXPAND2(25);
    BMW_EXPAND2(26);
    BMW_EXPAND2(27);
    BMW_EXPAND2(28);
    BMW_EXPAND2(29);
    BMW_EXPAND2(30);
    BMW_EXPAND2(31);
#undef BMW_EXPAND2
#undef BMW_EXPAND1
#undef BMW_ADD_ELEMENT

    // f2: fold the 32 words and the message into the new chaining value.
    Word xl = q[16] ^ q[17] ^ q[18] ^ q[19] ^ q[20] ^ q[21] ^ q[22] ^ q[23];
    // xl covers q[16] to q[23] only, while xh covers all sixteen expanded words.
    Word xh = xl ^ q[24] ^ q[25] ^ q[26] ^ q[27] ^ q[28] ^ q[29] ^ q[30] ^ q[31];
    hOut[0] = ((xh << 5) ^ (q[16] >> 5) ^ m[0]) + (xl ^ q[24] ^ q[0]);
    hOut[1] = ((xh >> 7) ^ (q[17] << 8) ^ m[1]) + (xl ^ q[25] ^ q[1]);
    hOut[2] = ((xh >> 5) ^ (q[18] << 5) ^ m[2]) + (xl ^ q[26] ^ q[2]);
    hOut[3] = ((xh >> 1) ^ (q[19] << 5) ^ m[3]) + (xl ^ q[27] ^ q[3]);
    hOut[4] = ((xh >> 3) ^ q[20] ^ m[4]) + (xl ^ q[28] ^ q[4]);
    hOut[5] = ((xh << 6) ^ (q[21] >> 6) ^ m[5]) + (xl ^ q[29] ^ q[5]);
    hOut[6] = ((xh >> 4) ^ (q[22] << 6) ^ m[6]) + (xl ^ q[30] ^ q[6]);
    hOut[7] = ((xh >> 11) ^ (q[23] << 2) ^ m[7]) + (xl ^ q[31] ^ q[7]);
    // The upper half reads the finished lower half, hOut[8 + i] taking hOut[(i + 4) % 8] rotated
    // by 9 + i, so hOut[0] to hOut[7] have to be written first. The digest is cut from this half.
    hOut[8] = Rotl(hOut[4], 9) + (xh ^ q[24] ^ m[8]) + ((xl << 8) ^ q[23] ^ q[8]);
    hOut[9] = Rotl(hOut[5], 10) + (xh ^ q[25] ^ m[9]) + ((xl >> 6) ^ q[16] ^ q[9]);
    hOut[10] = Rotl(hOut[6], 11) + (xh ^ q[26] ^ m[10]) + ((xl << 6) ^ q[17] ^ q[10]);
    hOut[11] = Rotl(hOut[7], 12) + (xh ^ q[27] ^ m[11]) + ((xl << 4) ^ q[18] ^ q[11]);
    hOut[12] = Rotl(hOut[0], 13) + (xh ^ q[28] ^ m[12]) + ((xl >> 3) ^ q[19] ^ q[12]);
    hOut[13] = Rotl(hOut[1], 14) + (xh ^ q[29] ^ m[13]) + ((xl >> 4) ^ q[20] ^ q[13]);
    hOut[14] = Rotl(hOut[2], 15) + (xh ^ q[30] ^ m[14]) + ((xl >> 7) ^ q[21] ^ q[14]);
    hOut[15] = Rotl(hOut[3], 16) + (xh ^ q[31] ^ m[15]) + ((xl >> 2) ^ q[22] ^ q[15]);
}

template <class Context, class Word>
void Init(Context& ctx, const CBmwWords<Word>& iv)
{
    // Copies all sixteen words, so Word must be the word type of ctx.h. The buffer needs no
    // clearing, because with nFill at 0 none of its old bytes are read.
    std::memcpy(ctx.h, iv.w, sizeof ctx.h);
    ctx.nFill = 0;
    ctx.nBitCount = 0;
}

// Full blocks go from one chaining array to the other, so that no block
// costs a copy; the context's array holds the result when the call returns.
template <class Context>
void Update(Context& ctx, const void* data, size_t nLen)
{
    using Word = typename std::remove_reference<decltype(ctx.h[0])>::type;
    // Widened before the shift, so that a 32-bit size_t loses no high bits. The count wraps modulo
    // 2^64.
    ctx.nBitCount += uint64_t(nLen) << 3;
    CBlockFeed<> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
    if (feed.BufferShort()) {
        ctx.nFill = feed.Fill();
        return;
    }
    // From here at least one block is due. The two pointers swap after each one, so h is always
    // the newest value: after one block it is local, after two it is ctx.h again.
    Word local[16];
    Word* h = ctx.h;
    Word* other = local;
    while (const unsigned char* block = feed.Next()) {
        Compress(block, h, other);
        Word* t = h;
        h = other;
        other = t;
    }
    ctx.nFill = feed.Fill();
    // True after an odd number of blocks, when the result lies in the local array and would be
    // lost on return.
    if (h != ctx.h)
        std::memcpy(ctx.h, h, sizeof ctx.h);
}

// Does not touch ctx.h, nFill or nBitCount but overwrites the buffer, so the context needs Init
// before it takes another message.
template <class Context, class Word>
void Finish(Context& ctx, unsigned chExtra, unsigned nBits, void* digest, size_t nOutWords,
            const Word* finalConst)
{
    constexpr size_t nBlock = sizeof(Context::buf);
    Word h1[16], d[16], f[16];
    const Word* h = ctx.h;
    size_t p = ctx.nFill;
    // Always fits, as nFill is at most nBlock - 1 between calls.
    ctx.buf[p++] = FirstPadByte(chExtra, nBits);
    // The last eight bytes are reserved for the length. In the big core, 119 buffered bytes make p
    // = 120 and one block is enough; with 120, p is 121 and the padding spills into a second
    // block.
    if (p > nBlock - 8) {
        std::memset(ctx.buf + p, 0, nBlock - p);
        Compress(ctx.buf, h, h1);
        // The block with the length must chain on from the one just compressed.
        h = h1;
        p = 0;
    }
    std::memset(ctx.buf + p, 0, nBlock - 8 - p);
    // Update counted whole bytes only, so the nBits bits of the final partial byte are added here.
    // The field is 64 bits wide in both cores.
    EncodeLe64(ctx.buf + nBlock - 8, ctx.nBitCount + nBits);
    Compress(ctx.buf, h, d);
    // The message's chaining value now becomes a message block itself; sixteen words fill the
    // buffer exactly, with no padding.
    for (int i = 0; i < 16; ++i)
        StoreWord(ctx.buf + i * sizeof(Word), d[i]);
    Compress(ctx.buf, finalConst, f);
    unsigned char* out = static_cast<unsigned char*>(digest);
    // Takes the tail of f: seven words for BMW-224 are f[9] to f[15], six for BMW-384 are f[10] to
    // f[15].
    for (size_t i = 0; i < nOutWords; ++i)
        StoreWord(out + i * sizeof(Word), f[16 - nOutWords + i]);
}

}  // namespace

void BmwBigCompress(const unsigned char block[128], const uint64_t hIn[16], uint64_t hOut[16])
{
    Compress(block, hIn, hOut);
}

void BmwBigUpdate(BmwBigContext& ctx, const void* data, size_t nLen) { Update(ctx, data, nLen); }

void BmwBigFinish(BmwBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                  size_t nOutWords)
{
    Finish(ctx, chExtra, nBits, digest, nOutWords, kFinalBig.w);
}

void BmwSmallCompress(const unsigned char block[64], const uint32_t hIn[16], uint32_t hOut[16])
{
    Compress(block, hIn, hOut);
}

void BmwSmallUpdate(BmwSmallContext& ctx, const void* data, size_t nLen) { Update(ctx, data, nLen); }

void BmwSmallFinish(BmwSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords)
{
    Finish(ctx, chExtra, nBits, digest, nOutWords, kFinalSmall.w);
}

// Each size on the core of its context, with its initial value and the words
// of its digest.
template <const auto& iv, size_t nOutWords>
using CBmwSmall = CSetUpAfterFinish<BmwSmallContext, iv, nOutWords, Init<BmwSmallContext, uint32_t>, BmwSmallUpdate,
                                    BmwSmallFinish>;
// The initial value is a reference parameter, which needs an object with static storage, as the
// constants above are.
template <const auto& iv, size_t nOutWords>
using CBmwBig =
    CSetUpAfterFinish<BmwBigContext, iv, nOutWords, Init<BmwBigContext, uint64_t>, BmwBigUpdate, BmwBigFinish>;

// The last argument counts words of the core's width: 7 * 32 = 224 and 8 * 32 = 256 bits, then 6 *
// 64 = 384 and 8 * 64 = 512.
HASH_MEMBERS_ON(Bmw, 224, BmwSmallContext, CBmwSmall<kIv224, 7>)
HASH_MEMBERS_ON(Bmw, 256, BmwSmallContext, CBmwSmall<kIv256, 8>)
HASH_MEMBERS_ON(Bmw, 384, BmwBigContext, CBmwBig<kIv384, 6>)
HASH_MEMBERS_ON(Bmw, 512, BmwBigContext, CBmwBig<kIv512, 8>)
