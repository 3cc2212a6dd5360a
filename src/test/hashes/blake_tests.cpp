/*
 * Tests the four BLAKE digest sizes in three independent ways: against fixed known answers,
 * against a slow implementation written straight from the description, and against a JavaScript
 * library run through Node. The slow implementation computes its constants from pi instead of
 * borrowing them, and the same digits check the tables of the tested code. It does take the
 * initial chaining values from a freshly initialized context, so an error in those can only be
 * caught by the known answers and the library. The small contexts work on 32-bit words and 64-byte
 * blocks, the big ones on 64-bit words and 128-byte blocks.
 */
#include "hashes/blake.h"

#include "hashes/hashcommon.h"
#include "test/hashes/shortmsgkat.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Published known-answer tests of BLAKE (the final-round version: 16 rounds
// for BLAKE-384 and BLAKE-512, 14 for BLAKE-224 and BLAKE-256).
const std::vector<CKatEntry> BLAKE512_KATS = {
    {0, "a8cfbbd73726062df0c6864dda65defe58ef0cc52a5625090fa17601e1eecd1b628e94f396ae402a00acc9eab77b4d4c2e852aaaa25a636d80af3fc7913ef5b8"},
    {1, "4f0ef594f20172d23504873f596984c64c1583c7b2abb8d8786aa2aeeae1c46c744b61893d661b0733b76d1fe19257dd68e0ef05422ca25d058dfe6c33d68709"},
    {2, "20afd72afbb66a5a0efd8b4a627cc2c82a5e4b6c63b0c9a78735c188d248c7588fb4ee566b3b6fdcc235a498f7263feb7ab1411582a7055e3ce7a8c976e61fcc"},
    {3, "b1211367fd8a886674f74d92716e7585f9b6e933edc5ee7f974facdccc481cfa42a0532375b94f2c0dd73d6189a815c2bafb5686d784be81fbb447b0f291272b"},
    {31, "03bfeee81a1da5a8ab71b6391b3f41ade891934877330f943ae487c960fb426c2f5d8cd2bfb48019bca84e9fb9199677cbd9fcff896472d15bf6fa3f7cdc163e"},
    {32, "b9330e5858b8c5ab4465ac8f1393a4eaf616d668581a8958c5fe8caebe6d37bb7862153b34ffa4059a6f2496b925cef8a7d556b49b46757bf061a77e5712faa8"},
    {33, "95143b7e851c8f95fd55f73ef0306f256d434e86d2acdce3c3f48ddc2f1b96c9dc1e84c60703737d11bf14283f84e751dddf2c99c69a74b82b1735dfc99e1482"},
    {63, "7baf21fd1b9c1aa50cafc611fe640f33004aacb5dfa1baff3ddeb8360ce574ff0ca8bbabd694af4d11cac1e04bda44b729fa007e57c2d63841c95e0ef6daa4d0"},
    {64, "ec1270cb5c96df2106a9c4f694ad6dc8d83a8ae1c375b613a447b95e2a09e76d1a32c73cae58ef8c6822ad7ba50aabba00f01de11ac3606fabb67fadbb5be530"},
    {65, "ea6bd3422c8e5108ee70085e5626ded927efa7439f430e0c5d0b2bf78863d5f3c60591c24f8dde3cc13100cfdf31d96a4b24f1a45e49138aa8b2e4bd50446ab7"},
    {80, "9262d860468ee8d565544a255b800111c55a95ae681bafc694d66bc244921bb8d1b280e845e5f87ebe9e06da246361a09742563c0978b97d0ec22799e66729f6"},
    {111, "0043e39f7d08a1eb38a80712d6e6ce244fb1834bbf19a3e60a7bf9067de49a18cb6bcefeb3885c099eaadc8e9c8f04dad0c2a0599c61194ded218354f255badd"},
    {112, "3909717a6f65c8e8cdc78dc446f53a44ea9d08993a83a51edeba291af3a0fa874ebcd758293a70f4b660bc3b7909004c73e8755dd72e12db2d60d102d9b2dd60"},
    {127, "0b2cd74713892965dcaa2a32b9ee1b86b505b1e7bf90382353767c938e15784d754f197fc47348c8db58fb526c3680ede4fdd5bec8bb850b019906d454f4515a"},
    {128, "708dbd20edbd4cb8d1127e8ed75d8b89f7507c15b3eadbc8a2a0a352d8801dfda778d9c0a96b04c517cc8565ba28b6260b788a5ea0c8cd7091d3cc75036b412e"},
    {129, "5312a940cc8f82a2e575d486273788cfa9bc5d940e41c373a75b47db2b9847f09bd71c8f65fa15ff168ed1bb4143b09a8c4f678c23384e47754387842b5358af"},
    {200, "52c9d570ccc1bffdb286a0aa89cc7ced7cc564f30179ead16b81212236c791ed2cf5249301285286668599007ce5e2180bd1e1cf956f19390de16324546acfec"},
    {255, "df5ce5623bdd1f0fbcd84aa754dc30041449e0e8d99780b00fac6fc8e02ed3ea37dc14a458427d5b6a1c126bfad782b73b6c98a80d688e4c566c86694498b131"},
};

// Message length in bytes, then the digest. Blocks here are 128 bytes, so 63 to 65 lie inside the
// first block, while 128 fills it and pushes all the padding into a second.
const std::vector<CKatEntry> BLAKE384_KATS = {
    {0, "c6cbd89c926ab525c242e6621f2f5fa73aa4afe3d9e24aed727faaadd6af38b620bdb623dd2b4788b1c8086984af8706"},
    {1, "a77e65c0c03ecb831dbcdd50a3c2bce300d55eac002a9c197095518d8514c0b578e3ecb7415291f99ede91d49197dd05"},
    {3, "d67cfa1b09c8c050094ea018bb5ecd3ce0c02835325467a8fa79701f0ad6bbd4a34947bbaa2fc5f9379985ccd6a1dc0e"},
    {32, "822aed872d9aa450e139295babf3c81e346327085dc88f04aa5b7aa207751df3392fc1c19f435a51e66cccf3dafa4c9e"},
    {63, "4938f0f3f7f64183afcf52138623b15a672d6f1db0c8b7b7c2b8c9dedbd741e3963d829696e8ad866ac7aa58b9196fec"},
    {64, "c6610ebb4fd0433a61ae16ecb61cb161c14d8e6317caedfbd10d07470ddc83e7ff0872aaf440998fcd88abc8ca69d353"},
    {65, "4ad239a060bed281126e941de11f3ac78d2db6d4df4d7c1b85db4fb53439efec7a91c155b5bd082fddeaf7765f298575"},
    {80, "d47e3baee87a5524a71982dedf68b265801dac1d53c28d71793ff0eb9d70d3ce48ceed911628be28c4ec7b351aead0b5"},
    {128, "71d25053787827490d86a4d70927c2fd9049b0d9a933df239b870919ca6b0979a9964aa9f934045d0bdb36d66d51a923"},
    {255, "9af9d76f8b730c82afb4ce184adb51ab4e39960f7c80f61a794239629f2421b10fa7e04036d567673e85db4ef5c65ee6"},
};

// With 64-byte blocks, a message of up to 55 bytes shares its block with the padding: 55 + 1 + 8 =
// 64. Lengths 63 and 64 both end in a block without message bits, whose counter is 0; 65 puts one
// message byte there, and the counter is 520.
const std::vector<CKatEntry> BLAKE256_KATS = {
    {0, "716f6e863f744b9ac22c97ec7b76ea5f5908bc5b2f67c61510bfc4751384ea7a"},
    {1, "e104256a2bc501f459d03fac96b9014f593e22d30f4de525fa680c3aa189eb4f"},
    {3, "bc334d1069099f10c601883ac6f3e7e9787c6aa53171f76a21923cc5ad3ab937"},
    {32, "bb603441f9cc752e780ebe371a02ec39bd810ffc7797dd49be728eb1fd50b384"},
    {63, "a17d2cdd3e3fd0aa2790ee8c3802606b46ae91b66db66684a56768fe52fb9760"},
    {64, "f76305a1bb52917ce0882111f20f57eb51ee545cf064ce331a61d35ef17272c3"},
    {65, "d184236acc1b11b65b13752dd97928519a8504391fd4c8389d3bec3583ece2ef"},
    {80, "917cf68371edab397f933efd7916f0fa18792cbbec331070259546c440de7daf"},
    {128, "e9916891100d60a4f6686701b0ec5bc5ad200a496a89658e18ad10505b898ee6"},
    {255, "29a2913d7b509828fc8dbd420dc76ecac0f007569d9df431294bf3d6cdd9ae9f"},
};

// Same block boundaries as BLAKE-256, but 28-byte digests.
const std::vector<CKatEntry> BLAKE224_KATS = {
    {0, "7dc5313b1c04512a174bd6503b89607aecbee0903d40a8a569c94eed"},
    {1, "5e21c1e375c7bc822046fad96910c95031bd4262ada71b4c91052fea"},
    {3, "4239b4afa926f2269b117059dc0310033c9c85acea1a031f97cd4e2a"},
    {32, "e03abd8d5fb7f2c2e7ea6f4ac1fdfb207fd6c43f4d98923d0e478d7f"},
    {63, "0549471fcdd5a11ee1617c6a82c67193f20f24898db956b7367ae358"},
    {64, "2c57f9f809acc4c7b2f2c76af7eeac9da6c0d19e44cfa95f585e91d0"},
    {65, "b9fc1906a0804675769550ba4942b4b4688e2ad29eb1ac6e4d926650"},
    {80, "3d73a3bad182d3092ae72871fe8dbe0802c73bd282a0fd1f7325e7d4"},
    {128, "d704873be44a7cc70caabca8babb62cde45f589bb457ad4a92eae6e1"},
    {255, "0fea9a7d9165d6d66031af59e57dae69e92dbf9601f7f752c1f771f6"},
};

// The fractional part of pi as nWords 32-bit words, most significant first,
// by Machin's formula pi = 16 atan(1/5) - 4 atan(1/239) on fixed-point
// numbers (word 0 the integer part, two guard words at the end).
std::vector<uint32_t> PiFractionWords(size_t nWords)
{
    typedef std::vector<uint32_t> Fixed;
    // One integer word and two guard words: 32 requested words are computed with 35. Truncation
    // errors gather at the low end, in the guard words that are dropped.
    const size_t nSize = nWords + 3;
    // Long division, one 32-bit digit at a time from the top. The remainder r stays below d, so r
    // << 32 | w is below d * 2^32 and the quotient fits in a word.
    auto divide = [](Fixed& x, uint32_t d) {
        uint64_t r = 0;
        for (uint32_t& w : x) {
            uint64_t cur = r << 32 | w;
            w = static_cast<uint32_t>(cur / d);
            r = cur % d;
        }
    };
    // Works upward from the least significant word; x and y must have the same length. A
    // subtraction that goes below zero wraps in 64 bits, so its top bit is the borrow: 0 - 1
    // leaves the word 0xFFFFFFFF and a borrow of 1.
    auto add = [](Fixed& x, const Fixed& y, bool fSubtract) {
        uint64_t carry = 0;
        for (size_t i = x.size(); i-- > 0;) {
            uint64_t s = fSubtract ? uint64_t(x[i]) - y[i] - carry : uint64_t(x[i]) + y[i] + carry;
            x[i] = static_cast<uint32_t>(s);
            carry = fSubtract ? s >> 63 : s >> 32;
        }
    };
    // nMult * atan(1/x) = nMult * (1/x - 1/(3 x^3) + 1/(5 x^5) - ...)
    auto arctanInverse = [&](uint32_t x, uint32_t nMult) {
        // Before pass k, power holds nMult / x^(2k+1), starting from nMult / x.
        Fixed power(nSize, 0), sum(nSize, 0);
        power[0] = nMult;
        divide(power, x);
        // Ends when truncation has brought power to zero. For x = 5 each pass divides by 25, which
        // clears 35 words after about 235 passes.
        for (uint32_t k = 0; std::any_of(power.begin(), power.end(), [](uint32_t w) { return w != 0; }); ++k) {
            // Divides a copy, because the next power must come from the undivided one. Odd k is
            // subtracted: for x = 5, k = 1 takes away 16 / (3 * 125).
            Fixed term = power;
            divide(term, 2 * k + 1);
            add(sum, term, k % 2 == 1);
            // x * x is computed in 32 bits; 239 * 239 = 57121 fits easily.
            divide(power, x * x);
        }
        return sum;
    };
    Fixed pi = arctanInverse(5, 16);
    // About 3.15833 - 0.01674 = 3.14159. The larger term must come first, as these numbers have no
    // sign.
    add(pi, arctanInverse(239, 4), true);
    EXPECT_EQ(pi[0], 3u);
    // Leaves out the integer word in front and the guard words behind; the first word returned is
    // 0x243F6A88.
    return Fixed(pi.begin() + 1, pi.begin() + 1 + nWords);
}

// Each row is a permutation of 0 to 15, giving the order in which one round takes the message
// words and constants.
const int SIGMA[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// BLAKE in the plain form of its description, with the constants of pi
// computed above: the message bits, a 1 bit, zeros, the final bit (1 for the
// 256- and 512-bit outputs), the length in bits; each block compressed under
// the count of message bits up to its end, or 0 when it holds none.
template <class Word>
std::vector<unsigned char> PlainBlake(const Word iv[8], size_t nOutWords, const std::vector<unsigned char>& msg,
                                      unsigned chExtra, unsigned nBits)
{
    // The word size alone selects the variant: block size, rotations and round count follow from
    // it, while the digest size comes from nOutWords.
    const bool fBig = sizeof(Word) == 8;
    const size_t nWordBytes = sizeof(Word), nBlock = 16 * nWordBytes;
    const unsigned rot[4] = {fBig ? 32u : 16u, fBig ? 25u : 12u, fBig ? 16u : 8u, fBig ? 11u : 7u};
    const int nRounds = fBig ? 16 : 14;
    // Computed once for each word type and then reused, since this function runs thousands of
    // times. The big variant needs all 32 words for its 16 constants, the small one only the first
    // 16.
    static const std::vector<uint32_t> pi = PiFractionWords(32);
    Word c[16];
    for (int i = 0; i < 16; i++)
        c[i] = fBig ? Word(uint64_t(pi[2 * i]) << 32 | pi[2 * i + 1]) : Word(pi[i]);
    // n must lie strictly between 0 and the word width, or one of the shifts would be undefined;
    // the values in rot all do.
    auto rotr = [](Word x, unsigned n) { return Word(x >> n | x << (8 * sizeof(Word) - n)); };

    const uint64_t nMsgBits = 8 * msg.size() + nBits;
    std::vector<unsigned char> padded(msg);
    // Holds the extra bits and the 1 bit after them, which always fit because nBits is at most 7.
    padded.push_back(FirstPadByte(chExtra, nBits));
    // The final bit follows the 1 bit; with 7 extra bits it needs a byte of its own.
    const size_t nMinSize = padded.size() + (nBits == 7 ? 1 : 0);
    // Stops where the length field will exactly complete a block. For the big variant 111 whole
    // bytes become 112 and need no zeros, while 112 become 113 and are filled up to 240, adding a
    // block. 111 bytes and 7 bits also go to 240, through nMinSize.
    while (padded.size() < nMinSize || (padded.size() + 2 * nWordBytes) % nBlock != 0)
        padded.push_back(0);
    // Must come before the length is appended, while back() is still the byte ahead of it. A
    // 55-byte message in the small variant has both marks in one byte, 0x80 | 1 = 0x81. The 384-
    // and 224-bit outputs have 6 and 7 words and leave the bit 0.
    if (nOutWords == 8)
        padded.back() |= 1;
    // The bit count has 64 bits, so the upper half of the big variant's 16-byte field is written
    // as zeros; shifting by 64 or more would be undefined. In the small variant the field is 8
    // bytes and the zero case never applies.
    for (size_t i = 0; i < 2 * nWordBytes; i++)  // the length field, big-endian
        padded.push_back(i < 2 * nWordBytes - 8 ? 0 : static_cast<unsigned char>(nMsgBits >> (8 * (2 * nWordBytes - 1 - i))));

    Word h[8];
    std::copy(iv, iv + 8, h);
    for (size_t b = 0; b < padded.size(); b += nBlock) {
        // For 130 bytes in 128-byte blocks the counts are 1024 and 1040. For exactly 128 bytes the
        // second block starts at bit 1024, which is not below the message length, so it gets 0 and
        // not 1024.
        uint64_t nCount = 8 * b < nMsgBits ? std::min<uint64_t>(nMsgBits, 8 * (b + nBlock)) : 0;
        Word t0 = Word(nCount), t1 = fBig ? 0 : Word(nCount >> 16 >> 16);
        Word m[16], v[16];
        for (int i = 0; i < 16; i++) {
            // Words are read big-endian, whatever the byte order of the machine.
            m[i] = 0;
            for (size_t k = 0; k < nWordBytes; k++)
                m[i] = Word(m[i] << 8 | padded[b + nWordBytes * i + k]);
        }
        // The chaining value fills the upper half of the state and the first eight constants the
        // lower; without a salt, v[8] to v[11] stay plain constants.
        for (int i = 0; i < 8; i++) {
            v[i] = h[i];
            v[i + 8] = c[i];
        }
        // Each half of the counter goes into two words. In the big variant t1 is 0, as the count
        // fits in t0.
        v[12] ^= t0;
        v[13] ^= t0;
        v[14] ^= t1;
        v[15] ^= t1;
        // The first four rows are the columns of the 4x4 state, the last four its diagonals. The
        // order matters: the diagonals work on what the columns produced.
        static const int G[8][4] = {{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15},
                                    {0, 5, 10, 15}, {1, 6, 11, 12}, {2, 7, 8, 13}, {3, 4, 9, 14}};
        for (int r = 0; r < nRounds; r++) {
            // There are ten rows for 14 or 16 rounds, so round 10 starts again at row 0.
            const int* s = SIGMA[r % 10];
            for (int i = 0; i < 8; i++) {
                // References, so each step changes the state in place and the next one sees it.
                Word &va = v[G[i][0]], &vb = v[G[i][1]], &vc = v[G[i][2]], &vd = v[G[i][3]];
                // Each message word is mixed with the constant of its partner's index, and the
                // second half swaps the two. In round 1 the first G uses m[14] ^ c[10] here and
                // m[10] ^ c[14] below.
                va = Word(va + vb + (m[s[2 * i]] ^ c[s[2 * i + 1]]));
                vd = rotr(vd ^ va, rot[0]);
                vc = Word(vc + vd);
                vb = rotr(vb ^ vc, rot[1]);
                va = Word(va + vb + (m[s[2 * i + 1]] ^ c[s[2 * i]]));
                vd = rotr(vd ^ va, rot[2]);
                vc = Word(vc + vd);
                vb = rotr(vb ^ vc, rot[3]);
            }
        }
        // Both halves of the state are folded into the old chaining value, which becomes the input
        // of the next block.
        for (int i = 0; i < 8; i++)
            h[i] ^= v[i] ^ v[i + 8];
    }
    std::vector<unsigned char> out;
    // Words go out big-endian, and the shorter digests simply leave off the last ones: 6 of 8 big
    // words make 48 bytes, 7 of 8 small words make 28.
    for (size_t i = 0; i < nOutWords; i++)
        for (size_t k = nWordBytes; k-- > 0;)
            out.push_back(static_cast<unsigned char>(h[i] >> (8 * k)));
    return out;
}

// Every length from 0 to 300 bytes with 0 to 7 extra bits, against the plain
// description; the counter and the switch to a second padding block depend
// on the bits as well as the bytes.
template <class Context, class Word>
void CheckAgainstPlainBlake(void (*init)(Context&), void (*update)(Context&, const void*, size_t),
                            void (*finishBits)(Context&, unsigned, unsigned, void*), size_t nOutWords)
{
    // Never updated; only its chaining value right after init is used, as the starting value of
    // the plain version.
    Context fresh;
    init(fresh);
    std::vector<unsigned char> data(300);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<unsigned char>(i * 89 + 1);
    // Includes the empty message, where msg.data() may be null, so update must accept a null
    // pointer with length 0.
    for (size_t nLen = 0; nLen <= data.size(); nLen++) {
        std::vector<unsigned char> msg(data.begin(), data.begin() + nLen);
        for (unsigned nBits = 0; nBits < 8; nBits++) {
            // The same byte for every nBits, so bits that are not part of the message are set too:
            // with nBits 0 none of the five 1 bits may affect the digest.
            const unsigned chExtra = 0x3E;
            unsigned char digest[64];
            Context ctx;
            init(ctx);
            update(ctx, msg.data(), nLen);
            finishBits(ctx, chExtra, nBits, digest);
            EXPECT_EQ(std::vector<unsigned char>(digest, digest + nOutWords * sizeof(Word)),
                      PlainBlake<Word>(fresh.h, nOutWords, msg, chExtra, nBits))
                << nLen << " bytes and " << nBits << " bits";
        }
    }
}

}  // namespace

TEST(BlakeTests, KnownAnswers512)
{
    CheckShortMsgKats<BlakeBigContext>(Blake512Init, Blake512Update, Blake512Finish, 64, BLAKE512_KATS);
}

TEST(BlakeTests, KnownAnswersOtherSizes)
{
    // The number is the digest size in bytes, and must agree with the functions beside it and with
    // the table.
    CheckShortMsgKats<BlakeBigContext>(Blake384Init, Blake384Update, Blake384Finish, 48, BLAKE384_KATS);
    CheckShortMsgKats<BlakeSmallContext>(Blake256Init, Blake256Update, Blake256Finish, 32, BLAKE256_KATS);
    CheckShortMsgKats<BlakeSmallContext>(Blake224Init, Blake224Update, Blake224Finish, 28, BLAKE224_KATS);
}

TEST(BlakeTests, ConstantsAreTheDigitsOfPi)
{
    std::vector<uint32_t> pi = PiFractionWords(32);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(BLAKE_SMALL_CONSTANTS[i], pi[i]) << i;
        // Both tables are cut from the same digits, so big constant i is small constants 2i and 2i
        // + 1 joined, as long as those exist: the first is 0x243F6A8885A308D3.
        EXPECT_EQ(BLAKE_BIG_CONSTANTS[i], uint64_t(pi[2 * i]) << 32 | pi[2 * i + 1]) << i;
    }
}

TEST(BlakeTests, AgreesWithThePlainDescription)
{
    // The last argument counts output words, not bytes; 8 also makes the plain version set the
    // final padding bit.
    CheckAgainstPlainBlake<BlakeBigContext, uint64_t>(Blake512Init, Blake512Update, Blake512FinishBits, 8);
    CheckAgainstPlainBlake<BlakeBigContext, uint64_t>(Blake384Init, Blake384Update, Blake384FinishBits, 6);
    CheckAgainstPlainBlake<BlakeSmallContext, uint32_t>(Blake256Init, Blake256Update, Blake256FinishBits, 8);
    CheckAgainstPlainBlake<BlakeSmallContext, uint32_t>(Blake224Init, Blake224Update, Blake224FinishBits, 7);
}

// Every message length from 0 to 520 bytes (past four big blocks, so every
// fill position of both cores and both padding paths), against @noble/hashes.
TEST(BlakeTests, AgreesWithNobleAtEveryLength)
{
    XCHECK_REQUIRE_NODE();
    std::vector<unsigned char> msg(520);
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = static_cast<unsigned char>(i * 131 + 7);
    std::vector<std::string> vRequests, vExpected;
    for (size_t nLen = 0; nLen <= msg.size(); nLen++) {
        // An empty message is sent as "-", so that a request still has something after the size.
        std::string strMsg = nLen ? BytesToHex(msg.begin(), msg.begin() + nLen) : "-";
        unsigned char digest[64];
        // Each context serves two digest sizes in turn, so the second Init must replace all that
        // the first hash left behind.
        BlakeSmallContext small;
        BlakeBigContext big;
        Blake224Init(small);
        Blake224Update(small, msg.data(), nLen);
        Blake224Finish(small, digest);
        // Requests and expected digests are pushed in step, four for each length in the order 224,
        // 256, 384, 512; the failure message below relies on it.
        vRequests.push_back("224 " + strMsg);
        vExpected.push_back(BytesToHex(digest, digest + 28));
        Blake256Init(small);
        Blake256Update(small, msg.data(), nLen);
        Blake256Finish(small, digest);
        vRequests.push_back("256 " + strMsg);
        vExpected.push_back(BytesToHex(digest, digest + 32));
        Blake384Init(big);
        Blake384Update(big, msg.data(), nLen);
        Blake384Finish(big, digest);
        vRequests.push_back("384 " + strMsg);
        vExpected.push_back(BytesToHex(digest, digest + 48));
        Blake512Init(big);
        Blake512Update(big, msg.data(), nLen);
        Blake512Finish(big, digest);
        vRequests.push_back("512 " + strMsg);
        vExpected.push_back(BytesToHex(digest, digest + 64));
    }
    std::vector<std::string> vAnswers;
    // All 2084 requests go to a single Node run. These two are ASSERTs because the loop below
    // indexes vAnswers by request.
    ASSERT_TRUE(xcheck::RunNode("blake.mjs", vRequests, vAnswers));
    ASSERT_EQ(vAnswers.size(), vRequests.size());
    // Request 1027 is length 1027 / 4 = 256 with remainder 3, so BLAKE-512.
    for (size_t i = 0; i < vRequests.size(); i++)
        EXPECT_EQ(vExpected[i], vAnswers[i]) << vRequests[i].substr(0, 3) << " bits, " << i / 4 << " bytes";
}
