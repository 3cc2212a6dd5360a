/*
 * Checks Skein-512 at four output sizes in two ways: against known digests, and against
 * CSkeinReference, a second implementation written for plainness. The reference is built in
 * layers: Hash chains three Ubi calls through the chaining value g, and Ubi runs Threefish once
 * for each 64-byte block with g as the key. InitialValue is the first of those three calls and is
 * also compared alone with what the init functions store. SKEIN_MEMBERS lets the comparison tests
 * loop over the sizes, while the known-answer tests name the functions directly.
 */
#include "hashes/skein.h"

#include "hashes/hashcommon.h"
#include "test/hashes/shortmsgkat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Published known-answer tests of Skein-512 (version 1.3) with outputs of
// 512, 384, 256 and 224 bits.
const std::vector<CKatEntry> SKEIN512_KATS = {
    {0, "bc5b4c50925519c290cc634277ae3d6257212395cba733bbad37a4af0fa06af41fca7903d06564fea7a2d3730dbdb80c1f85562dfcc070334ea4d1d9e72cba7a"},
    {1, "26d8382ebdc39072293ddcdda6568b4add2449a05424a12dfbf11595228e9fbf7c542f25ec0f7348b19ad23ef5e97d45e5cff7bb9969be332923f33be53a6d09"},
    {2, "258f3ceebd9c01271d75abe73e90085390f54cd318b4d5fa71e8813a541dd96e9de5a119d053a913296929e263267a3710b3675ab99c42a3f67d96fbe6ca8451"},
    {3, "72dda5ab6840dbd44cb2cc8220c2e0fb5c435878e00ebbdacf2a5ad2784860becb731c821d19e28133320aca0cc9e41aa9dbf1469f6388c4f74a900ea38a9f5c"},
    {31, "8744c1a732aac29af53f55b887dcb340fadef26cf853c2cef6ac20e6f278e3deb5af9c78e6c0b59e2d791cabeb1dfb321104135e0f9f749e6786be4f4b19ad9f"},
    {32, "386223818a80ad962e3d79edaeb76a7faa6ffa2f464abf247335dd75c763d6c1213c0a695cb4dfa3b3e9d284cb4b9a2fc2a1113b3b6a072200614bc10886d44a"},
    {33, "7f18283782aed5776f2e28edf83d067db193260340fcfb08ba2eef5c8147823f07c00ebafbb8447967392b17e2b4d6249fb6e454d45bfcb615a80cb503f269c6"},
    {63, "ab7a725bd93ab805d89d81eb6766e46e1a0045e654b82b389e6b481eaa7d26fe39a471ccf99b6e87eb8e2a9c0d7cadad4b2cb401ffe5bd85de8d0235e8b5bdfd"},
    {64, "2df35398690d99075bc67bde85d7cdf512df9f05fff16cfd1aef3f7e641961e60daf81fd8f9a625fe9149866fdc69f73c58aae9f758ab5ea3011c67649e3f0b0"},
    {65, "342b05f8a6ba4899e48153c11a90d3635aca67a5852e706ecf2eb425d41372a7e62ba8efea5a6d5c1a338b060c3299a134d1d9139e3d96f4566a6cf15582de22"},
    {80, "06ef93e8d37636f73d67f4230160914ed05cd0cdbade77bd69b32e02c6a419fc220f6e71e1b269a76a1f7f4c4e3cb49c0e4c3ca3466c58c25e2930c71dd1bf0c"},
    {111, "059858c913729529293d386929071854485c703bf352a0fca529779e1207cb505a8265868347322c303a08940202d386aa6e88753697d7476ef3a7a638db71d9"},
    {112, "c742b9b057466c8a36da533ac0b518d9c650a9ff6e58e9698fac412d8f30037361dea5e178f0bc789778804b1976d8f8dc1a65b68212ec5a6f6edb1a5de88951"},
    {127, "40c3e38bcd69664a45c84a848c676cd489bc420abb6140dbcd14aeb82f3a52664fd025f26b4dfb52c99b2d88f734df113b3ed32884e272c0c68a2c18e2005e56"},
    {128, "832fa35e6ad63ab4c1ac025496b38891ab95986a7ae6dedede9a528d3f0ecc93a8c5aa04863487c827a057abeacafe3ce411bd49fffea012f90c086a7e55825e"},
    {129, "591a7fbaf0b560a42c7525552afdeae41b380fd9701105976bd5701234f6ec7d1f800b35744995ccdc79aef4004c8704a4b3eccd700fb68c40e4d40633a2bfcd"},
    {200, "74f8af73f27d644bb937ebc0f58b8884a5f8c5c8be34d26cf7d0ebbfe724663e121b36b64fd42b61132d424b185e4093e91e517ee7bd1e106d8f9e74b8057564"},
    {255, "1704129d4cabead74c1ab7ac89d773dc50a88ee71937c25fc3dfa5f4fdf791695040755f15894e6a56380f713c23aa5acac8da8cba4f356ff18ae72aa5e78902"},
};

// 96 hex digits a row, for the 48 bytes passed as the digest size.
const std::vector<CKatEntry> SKEIN384_KATS = {
    {0, "dd5aaf4589dc227bd1eb7bc68771f5baeaa3586ef6c7680167a023ec8ce26980f06c4082c488b4ac9ef313f8cbe70808"},
    {1, "00d5a235be7bc36a9fd68227a593f106ee831f3f7558c96da5b71ae7d0db3084e43d6c57d9f202e8c69cc2c0d4333b20"},
    {3, "772d0130af7122ec74ccc8d3525c9ded5eb947e7986d404289a188903dae603bcd602463c9e5b5b36dc35bc2efa63269"},
    {32, "a6b34fda062d8fb9c9dd4d088eacb612f38c67e932f4c6a9c7ba5d3285bfb5696e448821922b14da012128e4d0d07038"},
    {63, "8683823d6c629a73af3dfa73e0355260691ccefc35f135cd320dd3d6a44d0f25e5b614ebe22f3d5e5a29827dd438efda"},
    {64, "1e9c6a6b67535e471198511f01d3873b37588d140accc3a06041cf0fa6896ef88fbae115c225e13d07e49e8b521d8326"},
    {65, "682de91050385c47497c05d0aebc9a6611d21ee9fde7bf7393de821662d6f41da566715827d73133bbaf5dd10e7bb8ab"},
    {80, "d6f3cff75165e880ff89d66532c976857edd33cce338cc38c4a792c9ab769305ede34f9aa2ed90bc80b8ce693d674746"},
    {128, "9031196e98f4eba461944e5cbdff97fa210919dfde60e4bdb8c62dfecadeeedaa284f78276c1ca7d31ed87eacd798e90"},
    {255, "64d4446f97cdcdde342befddac0b19baa1d03fb28cd774685c49cd98af388b5df779f81b8249a00668a8e0fba42876c5"},
};

// 64 hex digits a row. The output length goes into the configuration block, so these digests are
// not the first 32 bytes of the 512-bit ones, as the rows for length 0 show.
const std::vector<CKatEntry> SKEIN256_KATS = {
    {0, "39ccc4554a8b31853b9de7a1fe638a24cce6b35a55f2431009e18780335d2621"},
    {1, "a018268ed814e0ad0f2d0304e8fe3f4118fcefc07454d07123cc2c3e40e06a4f"},
    {3, "ae5520f519d56cb15f15be222b46548bf967397f353d40b109732f066f6396dc"},
    {32, "9ec82726e31bad61a93c9a34ea6634e6e0a2023b04a47eb929a92b1f692a5ab7"},
    {63, "8c7ab8b3e4410566e586b851bc660cbd0814a9adf847d51fc03e74e413f33147"},
    {64, "08375c3267e2196834e65d2abf25ea2a33e74abcca281e4a4d816bd7c8b5adbd"},
    {65, "3ccdcbb0c34ce4241173cb0e85ffa50955a8d597381aac3e11f362cb23eaef7b"},
    {80, "792e3a09971fa8fd06977085de010586b925e20726b845d500f8a885f26c318c"},
    {128, "646f10ba11e7b11292e7f60551316c36625382f200959f3569de356f64ddea55"},
    {255, "89d35349d86b5fabbcff385931532888f7dab44b35e4522b196dbcc34ff5f912"},
};

// 56 hex digits a row, for 28 bytes.
const std::vector<CKatEntry> SKEIN224_KATS = {
    {0, "1541ae9fc3ebe24eb758ccb1fd60c2c31a9ebfe65b220086e7819e25"},
    {1, "23f031a6a4378039b66a5a178bad217eaec094b7fcba663a47ddcf33"},
    {3, "f320534dd6ab164dbf32194e8df50638be81b3442911e116cd004959"},
    {32, "2a30ab062d6017b6837652c64a7d33d01bf8b1f2d6d67567d8e52403"},
    {63, "23f31697ac576e97fe5a65eefea633dffe7270b370c6501cf30f708d"},
    {64, "62757f1f3ae853a0a588e5b12ff98b77be7a33a6771a5d2460c11bd3"},
    {65, "262c5045797c6e74c0c2771171862db0bb64881925bc6972eb370ab8"},
    {80, "e1d0554dd5206d68812fe15a55f567d6043ee6f0eca6d85465816fce"},
    {128, "599977a2776a5f79cdc72ac42d00cdb0eccbd2f90a475c46a53876db"},
    {255, "43ff1a91fd6aa39ffd919289e5ffabd13f13816dd5403bbd094f4158"},
};

// Skein-512 in the plainest form of its description: Threefish-512 as 72
// rounds of MIX and word permutation with a subkey every four rounds, and
// UBI over the 64-byte blocks of one typed input, the simple hash being the
// configuration, message and output UBIs in turn.
class CSkeinReference
{
public:
    // Rotation distances, with a row for the round number modulo 8 and a column for each of the
    // four word pairs.
    static const unsigned R[8][4];
    // Entry i names the old word that moves to position i, not the place where word i goes.
    static const int PERMUTATION[8];

    // Encrypts x in place and leaves key untouched. Ubi relies on this, since it passes g as the
    // key and overwrites it only after the call.
    static void Threefish(const uint64_t key[8], uint64_t t0, uint64_t t1, uint64_t x[8])
    {
        // Both schedules get one extra word: t[2] is the XOR of the two tweak words, and k[8] is
        // the XOR of a fixed constant with all eight key words. The subkeys then cycle through
        // nine key words and three tweak words.
        uint64_t k[9], t[3] = {t0, t1, t0 ^ t1};
        k[8] = 0x1BD11BDAA9FC1A22;
        for (int i = 0; i < 8; i++) {
            k[i] = key[i];
            k[8] ^= key[i];
        }
        // The loop goes to 72 inclusive so that a subkey is also added after the last round. That
        // makes 19 additions, at d = 0, 4, ..., 72, around 72 rounds.
        for (int d = 0; d <= 72; d++) {
            if (d % 4 == 0) {
                int s = d / 4;
                // The key words shift by one place with each subkey and wrap at nine: for s = 8,
                // x[0] gets k[8] and x[1] gets k[0].
                for (int i = 0; i < 8; i++)
                    x[i] += k[(s + i) % 9];
                x[5] += t[s % 3];
                x[6] += t[(s + 1) % 3];
                // Subkeys 0, 9 and 18 use the same key and tweak words, because 9 is a multiple of
                // both cycle lengths. Adding s keeps them apart.
                x[7] += s;
            }
            // Leaves after the final subkey, before a 73rd round could start.
            if (d == 72)
                break;
            for (int j = 0; j < 4; j++) {
                // The order matters: the even word takes the sum first, then the odd word's old
                // value is rotated and XORed with that new sum. In round 0, pair 0 rotates x[1] by
                // 46.
                x[2 * j] += x[2 * j + 1];
                x[2 * j + 1] = RotateLeft64(x[2 * j + 1], R[d % 8][j]) ^ x[2 * j];
            }
            // The permutation needs a second array. Done in place, x[0] would be overwritten by
            // x[2] before position 6 had read the old x[0].
            uint64_t y[8];
            for (int i = 0; i < 8; i++)
                y[i] = x[PERMUTATION[i]];
            std::memcpy(x, y, sizeof y);
        }
    }

    // The chaining value g after UBI of the bytes with the given type.
    static void Ubi(uint64_t g[8], const std::vector<unsigned char>& input, uint64_t nType, bool fBitPad = false)
    {
        // Rounds up to whole blocks, with at least one: 0 bytes give 1 block, 64 give 1 and 65
        // give 2. An empty message is thus still processed, as one block of zeros.
        size_t nBlocks = std::max<size_t>(1, (input.size() + 63) / 64);
        for (size_t b = 0; b < nBlocks; b++) {
            unsigned char block[64] = {};
            // The last block may be short: 200 bytes make 4 blocks, the last with n = 8, and the
            // rest of it stays zero.
            size_t n = std::min<size_t>(64, input.size() - 64 * b);
            // Skips the copy for an empty input, where &input[0] would name an element that
            // doesn't exist.
            if (n)
                std::memcpy(block, &input[64 * b], n);
            uint64_t m[8], x[8];
            // Two copies are kept because Threefish overwrites x, while m is still needed for the
            // XOR that forms the next chaining value.
            for (int i = 0; i < 8; i++)
                m[i] = x[i] = DecodeLe64(block + 8 * i);
            // The type fills bits 56 to 61 of the upper tweak word, bit 62 marks the first block,
            // bit 63 the last, and bit 55 a message ending in a partial byte. A one-block message
            // of type 48 has both marks, so its top byte is 0x30 | 0x40 | 0x80 = 0xF0.
            uint64_t t1 = nType << 56;
            if (b == 0)
                t1 |= uint64_t(1) << 62;
            if (b == nBlocks - 1)
                t1 |= uint64_t(1) << 63 | uint64_t(fBitPad) << 55;
            // The lower tweak word counts the input bytes up to and including this block, without
            // the zero fill: 64, 128, 192 and 200 for a 200-byte input.
            Threefish(g, 64 * b + n, t1, x);
            for (int i = 0; i < 8; i++)
                g[i] = x[i] ^ m[i];
        }
    }

    // The configuration UBI of the simple hash: schema "SHA3", version 1,
    // the output length in bits, no tree.
    static void InitialValue(uint64_t nOutBits, uint64_t g[8])
    {
        std::vector<unsigned char> config(32, 0);
        config[0] = 'S';
        config[1] = 'H';
        config[2] = 'A';
        config[3] = '3';
        config[4] = 1;
        // The output length is stored little-endian in bytes 8 to 15, which gives each output size
        // its own starting value.
        EncodeLe64(&config[8], nOutBits);
        // The chain must start from zero here, as the caller's g is uninitialised.
        std::fill(g, g + 8, 0);
        Ubi(g, config, 4);
    }

    // Takes msg by value because the partial last byte is appended to it. With nBits 0 nothing is
    // appended and the BitPad flag stays clear.
    static std::vector<unsigned char> Hash(uint64_t nOutBits, std::vector<unsigned char> msg, unsigned chExtra,
                                           unsigned nBits)
    {
        uint64_t g[8];
        InitialValue(nOutBits, g);
        if (nBits)
            msg.push_back(FirstPadByte(chExtra, nBits));
        Ubi(g, msg, 48, nBits != 0);
        // The output step hashes an eight-byte counter of zero. One such block yields 64 bytes,
        // enough for the longest digest used here.
        Ubi(g, std::vector<unsigned char>(8, 0), 63);
        std::vector<unsigned char> out(64);
        for (int i = 0; i < 8; i++)
            EncodeLe64(&out[8 * i], g[i]);
        // Shorter digests are the leading bytes of the output block, for example 28 of 64 for 224
        // bits.
        out.resize(nOutBits / 8);
        return out;
    }
};

const unsigned CSkeinReference::R[8][4] = {{46, 36, 19, 37}, {33, 27, 14, 42}, {17, 49, 36, 39}, {44, 9, 54, 56},
                                           {39, 30, 34, 24}, {13, 50, 10, 17}, {25, 29, 39, 43}, {8, 35, 56, 22}};
const int CSkeinReference::PERMUTATION[8] = {2, 1, 4, 7, 6, 5, 0, 3};

// One output size with its functions, for the loops below. nOutBits sets both the reference's
// configuration and the number of digest bytes compared, so it must belong to the functions beside
// it.
struct CSkeinMember {
    uint64_t nOutBits;
    void (*init)(SkeinContext&);
    void (*update)(SkeinContext&, const void*, size_t);
    void (*finishBits)(SkeinContext&, unsigned, unsigned, void*);
};

const CSkeinMember SKEIN_MEMBERS[] = {
    {224, Skein224Init, Skein224Update, Skein224FinishBits},
    {256, Skein256Init, Skein256Update, Skein256FinishBits},
    {384, Skein384Init, Skein384Update, Skein384FinishBits},
    {512, Skein512Init, Skein512Update, Skein512FinishBits},
};

}  // namespace

// Uses the byte-wise finish functions; the bit-wise ones are covered by the comparison with the
// reference.
TEST(SkeinTests, KnownAnswers512)
{
    CheckShortMsgKats<SkeinContext>(Skein512Init, Skein512Update, Skein512Finish, 64, SKEIN512_KATS);
}

TEST(SkeinTests, KnownAnswersOtherSizes)
{
    CheckShortMsgKats<SkeinContext>(Skein384Init, Skein384Update, Skein384Finish, 48, SKEIN384_KATS);
    CheckShortMsgKats<SkeinContext>(Skein256Init, Skein256Update, Skein256Finish, 32, SKEIN256_KATS);
    CheckShortMsgKats<SkeinContext>(Skein224Init, Skein224Update, Skein224Finish, 28, SKEIN224_KATS);
}

TEST(SkeinTests, InitialValuesAreTheConfigurationUbi)
{
    for (const CSkeinMember& member : SKEIN_MEMBERS) {
        uint64_t g[8];
        CSkeinReference::InitialValue(member.nOutBits, g);
        // The context is left uninitialised, so the values compared come from init alone.
        // Comparing them before any update leaves the starting value unchanged by message data.
        SkeinContext ctx;
        member.init(ctx);
        EXPECT_EQ(std::vector<uint64_t>(g, g + 8), std::vector<uint64_t>(ctx.h, ctx.h + 8)) << member.nOutBits;
    }
}

// Every length from 0 to 200 bytes with 0 to 7 extra bits (BitPad set when
// there are some), in every output size.
TEST(SkeinTests, AgreesWithThePlainDescription)
{
    // Since 53 is odd, i * 53 + 17 modulo 256 doesn't repeat within 200 bytes, so a skipped,
    // doubled or swapped byte changes the input.
    std::vector<unsigned char> data(200);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<unsigned char>(i * 53 + 17);
    for (const CSkeinMember& member : SKEIN_MEMBERS) {
        // Lengths up to 200 cross the block edges at 64, 128 and 192. With 8 bit counts and 4
        // output sizes this makes 6432 cases.
        for (size_t nLen = 0; nLen <= data.size(); nLen++) {
            std::vector<unsigned char> msg(data.begin(), data.begin() + nLen);
            for (unsigned nBits = 0; nBits < 8; nBits++) {
                // Both sides get the same byte and count, so they must agree on which of its bits
                // belong to the message.
                const unsigned chExtra = 0x6C;
                // Large enough for the 512-bit digest; for smaller sizes the comparison stops
                // after nOutBits / 8 bytes.
                unsigned char digest[64];
                SkeinContext ctx;
                member.init(ctx);
                member.update(ctx, msg.data(), nLen);
                member.finishBits(ctx, chExtra, nBits, digest);
                EXPECT_EQ(std::vector<unsigned char>(digest, digest + member.nOutBits / 8),
                          CSkeinReference::Hash(member.nOutBits, msg, chExtra, nBits))
                    << member.nOutBits << " bits out, " << nLen << " bytes and " << nBits << " bits in";
            }
        }
    }
}
