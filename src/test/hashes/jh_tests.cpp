#include "hashes/jh.h"

#include "hashes/aes.h"
#include "hashes/vectorcode.h"

#include "test/hashes/shortmsgkat.h"
#include "test/hashes/vectorpaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Published known-answer tests of JH (the 42-round final version).
const std::vector<CKatEntry> JH512_KATS = {
    {0, "90ecf2f76f9d2c8017d979ad5ab96b87d58fc8fc4b83060f3f900774faa2c8fabe69c5f4ff1ec2b61d6b316941cedee117fb04b1f4c5bc1b919ae841c50eec4f"},
    {1, "277c93806945992a7f10102f28471af2783fe32003b3f63320810e74f1bc233bf8669ab4b922db9ef13fcdcd4d31193b731eedde98fc87c129c04a4a1071f66f"},
    {2, "5d80be996ba553a0c68fd539ff3859ced2d1fa627afadde83464a9f67cab6d66a32749b5228482a5f4a11332d62974547cb8ff90eba9ddf03272f873457563f0"},
    {3, "fd745541f728856a4fe34d53ec2b17a03c9b83c321ea69e708c354198821aafd98ef2062b566308374763a55aa0291f99a42d9cdbe36952ff58d00a689c2e6a9"},
    {31, "f69d13907bb6453a5582457e4919de099b75e561de956230a34c5905f535232128e5044eee3537fe0945b871be842c91ddf47322d28dd0866426b8e26cf8df77"},
    {32, "f33d0a4f425b0919e2c7e67a2484cbd8d9adc7a025acffa8dd3b8494b132d24821505eb305259a727e314a085f256d513952d2cfdb68209549d6c27380241e0a"},
    {33, "ca02d765ecce6f0959e397cd1402d2646f35013ecc4cc8ca4c77e889e2e443a3a0e14a7588ed35b093775d910e2b82e8c576a1ffea60106e132083669479a449"},
    {63, "197514abfb2c85c94566b72beeb9b95f6a4fb2d19306579f1e64241c4751b3df09a04dc77d7cb19d38baba36d23d73438a7c92bcbace65fad3586f9b7621205a"},
    {64, "d1dbacb16c6a88bea992cd34f92d1375f05215037cf989e155d324d6d1e4204320cf18c1ad6bf11019cdd112bac3c7cb73e41a94254b8c5af3db8245318ffc70"},
    {65, "726a9b558ee790de5f0f9b7f6a06c163c1f2352f2a5a61e4316e5a17174be886d9b0d0e194cc05eca1708e4e1f42749ac279ccf42d97a86b917141357bce8db3"},
    {80, "f61a8b9d8e7bc97f08bef2ea34acd5f9d849620cd11cfdc29b56efbf8d1b55e12bb0be2b3a63f38c68694766a174f0366ebcb00031612186ba7f33bd427aee4b"},
    {111, "9c7288ed5156d330df00b7189f0fd32ca6e2203abe1877d6cbe13b0c1b2dff593a7cad6bf0af0b1ff6eab035d611e0edfac74fec014b6a7f68a4fffc6aeb7c72"},
    {112, "97873a28cdf97bd5438463b82ea80412728db35c53322bcf42b597d0775fe0c48c1a9703b2b5c2f9fdd096b5167efef5f221b9e04b4f7c49defa5b0fce9cc79d"},
    {127, "72c91078e9237b996f7ddc0936a4e69ba28c37fff2d11061601cf04915ff5dec31e530a3aefa09141fc9061b3baf2fb2ee7a841d5350b16dbe63ed50897fa2f7"},
    {128, "9ec6669f30f482a65d93fe7811923b6bdf3a1bde032502e0b1a064c9d893c03507576fc4fbc745d458c1402ba76f7d4c4539c4dfed7c058596fa270416865162"},
    {129, "f07daf4903af6f58306ae9bd480ab4cf1abdd6ae9f3be176fc6e52367b142b3f7546f2bff486404c5fc303014cf93ef4681541b22f3cb809d1eecb0ff09e72e8"},
    {200, "598b79981ec49e93c1bfa7af343d3c5b18c798200e4f774ddfca64dfd17c0dff5038710d51fc1777f89541a454f967688cbab1eaf498993821493022025420f4"},
    {255, "f9eaf9be02ed767289802372d67ab3b19ea9422cad9efa1a420e4b011c123ba906ee1d4852e12914752d648c432ef34a2bb3960574fefc56f96ca76d9f619218"},
};

const std::vector<CKatEntry> JH384_KATS = {
    {0, "2fe5f71b1b3290d3c017fb3c1a4d02a5cbeb03a0476481e25082434a881994b0ff99e078d2c16b105ad069b569315328"},
    {1, "ccfa3732089cb4d49af04daa865cb2376bfa264e527b5eb8486cd09b3fb9a8019140a1ca9df7539efbb3a3118d8e0584"},
    {3, "05d72081179c4f5e839c88cc991ed7e8625bcc5f1a61a23588e57ea7656dc372fadfacb0626e0d48fd819de3ee96c3ea"},
    {32, "26154ccddbee820e9f14d6bfab069b6ab4c9acab8bc76c482080836b88968bdb2787bf64e40577f6968228d3edb38da8"},
    {63, "93125f2f4036ac69f2bdd5be4b87c299fc535ae6422d61fed98b618eeeecd0f002a6a307e2b110de59eb2bfeb26e74f0"},
    {64, "b605535f1860879c2e7356c762967bc67d6f80a68a85194daf0057e3adf3baffd3b07ca1bf3bd6c4b76f3cafc901ce6b"},
    {65, "bcbab04b2a71f872e7719311172da75b86cd2ebb5aafe19aa51b43f6c20ab2e7d1e1dccb67e3ccb88788e1ad75a00479"},
    {80, "7de48fd21166d5506a3da1425b574c3258b73a9a9bf3bdda87041c208ec77d770e1047f5f4916639b6e928b9050206ca"},
    {128, "fef557b18a29160fd3bc78cc0cc66c5613b0f2d463c231bc23a03bdb15674197a293104d7a86544f8216d8066b84d8b5"},
    {255, "e8690e13312e80c837853fd947886c1490557eed59359301f9917b74a1898fe421c87b2b912701196962d1bab8a026c5"},
};

const std::vector<CKatEntry> JH256_KATS = {
    {0, "46e64619c18bb0a92a5e87185a47eef83ca747b8fcc8e1412921357e326df434"},
    {1, "7b1191f13a2667830142541bfc5918543d2a434c7692e70c3e5e9bbdddb7f581"},
    {3, "54418f1e9b472e53e2fcc3bb10d1bd13f63b3c416589401389e51896fd6766ad"},
    {32, "bde228032195db23df94fabd1a8f3f11062f58781ffb716daa89323380d1d4a8"},
    {63, "98f236f14420fa4d6d7187d429f446b28a82c359e7d0ff59d0efc983bb224ad9"},
    {64, "9d35c0cc1880a36ebb6cb33b732c0c2adb4a418b4bf0df9173b539263653e90b"},
    {65, "334f80e3a32b128528267a1541821dda9ea69199ce506f6e88dcbf35ebb80f4e"},
    {80, "72b273d738749a57c29b8c2614e07f1c0cd68eb02256679e4958a23dd326f0f5"},
    {128, "43b7d01d93213874b2ac0792bed8c137e865ba5fa87b20a3151a984f4af267a6"},
    {255, "d02b055958e12ef6f499f400144d2b8fb8b4e8975be487a2fb3b135646783974"},
};

const std::vector<CKatEntry> JH224_KATS = {
    {0, "2c99df889b019309051c60fecc2bd285a774940e43175b76b2626630"},
    {1, "f79c791ac9b9d80ec934312d6b26748481198e3ca78ebb01b2c9ca51"},
    {3, "385d05cface35fdb84dc180d766330afdce0f8f0c751f8f245192057"},
    {32, "e2a15fe28c3bc8fb296e197d2fb7b8be8ba2a37a105aea6adede816b"},
    {63, "2cb2a73729a62f69d9af8252189c1dce8c02286314db64ac6111e3d7"},
    {64, "982a5d2aa039f9c7d5cff3cc8a34c3a0b205892e7c5b09ed68f2cc84"},
    {65, "b6261dd52e1bc8869aa8658a310a888840cc9433b46b3e959002b672"},
    {80, "4d158543202ecc114486fd260afc7a4f89c67d85364deb884e6c782c"},
    {128, "5e3c00c2c0e126a2e6327aa30db4c3f66052c74cf10cac9c380f5d56"},
    {255, "c494c05c8c41893f58784c88a4243dd7b94de9a96ea14a0e6ae35f05"},
};

// JH in its first, unsliced description: the state grouped into 256 4-bit
// elements, each round an S-box per element chosen by one constant bit, the
// linear layer on element pairs and the permutation P8; the constants come
// from their generator, the round function of the 256-bit E6 with zero
// constants, started from the fraction of the square root of 2.
class CJhReference
{
public:
    // Elements are numbered 0 to 255, bit 3 the first bit of an element.
    static const unsigned char S[2][16];
    unsigned char rc[64];  // the round constant as 64 4-bit elements

    static void Linear(unsigned char& a, unsigned char& b)
    {
        b ^= ((a << 1) ^ (a >> 3) ^ ((a >> 2) & 2)) & 15;
        a ^= ((b << 1) ^ (b >> 3) ^ ((b >> 2) & 2)) & 15;
    }

    // The position to which P_d moves element j of 2^d.
    static int Permute(int j, int nElems)
    {
        if ((j & 3) >= 2)
            j ^= 1;  // pi
        int k = (j & 1) ? (j >> 1) + nElems / 2 : j >> 1;  // P'
        return k >= nElems / 2 ? k ^ 1 : k;  // phi
    }

    void StartConstants()
    {
        static const char* pszC0 = "6a09e667f3bcc908b2fb1366ea957d3e3adec17512775099da2f590b0667322a";
        for (int i = 0; i < 64; i++) {
            char c = pszC0[i];
            rc[i] = static_cast<unsigned char>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
    }

    void NextConstant()
    {
        unsigned char t[64];
        for (int i = 0; i < 64; i++)
            t[i] = S[0][rc[i]];
        for (int i = 0; i < 64; i += 2)
            Linear(t[i], t[i + 1]);
        for (int i = 0; i < 64; i++)
            rc[Permute(i, 64)] = t[i];
    }

    int ConstantBit(int j) const { return (rc[j >> 2] >> (3 - (j & 3))) & 1; }

    static int Bit(const unsigned char* p, int i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; }

    void E8(unsigned char h[128])
    {
        unsigned char a[256], t[256];
        for (int i = 0; i < 256; i++) {
            int e = Bit(h, i) << 3 | Bit(h, i + 256) << 2 | Bit(h, i + 512) << 1 | Bit(h, i + 768);
            a[i < 128 ? 2 * i : 2 * (i - 128) + 1] = static_cast<unsigned char>(e);
        }
        StartConstants();
        for (int r = 0; r < 42; r++) {
            for (int i = 0; i < 256; i++)
                t[i] = S[ConstantBit(i)][a[i]];
            for (int i = 0; i < 256; i += 2)
                Linear(t[i], t[i + 1]);
            for (int i = 0; i < 256; i++)
                a[Permute(i, 256)] = t[i];
            NextConstant();
        }
        memset(h, 0, 128);
        for (int i = 0; i < 256; i++) {
            int e = a[i < 128 ? 2 * i : 2 * (i - 128) + 1];
            for (int q = 0; q < 4; q++)
                h[(i + 256 * q) >> 3] |= static_cast<unsigned char>(((e >> (3 - q)) & 1) << (7 - (i & 7)));
        }
    }

    void Compress(unsigned char h[128], const unsigned char* block)
    {
        for (int i = 0; i < 64; i++)
            h[i] ^= block[i];
        E8(h);
        for (int i = 0; i < 64; i++)
            h[64 + i] ^= block[i];
    }

    // H(0) of an output size: the zero block compressed into H(-1).
    void InitialValue(int nBits, unsigned char h[128])
    {
        unsigned char zero[64] = {};
        memset(h, 0, 128);
        h[0] = static_cast<unsigned char>(nBits >> 8);
        h[1] = static_cast<unsigned char>(nBits);
        Compress(h, zero);
    }
};

const unsigned char CJhReference::S[2][16] = {{9, 0, 4, 11, 13, 12, 3, 15, 1, 10, 2, 6, 7, 5, 8, 14},
                                              {3, 12, 6, 13, 5, 7, 1, 9, 15, 2, 0, 4, 11, 10, 14, 8}};

// Runs f on each vector code level and, on AVX-512, both with the GFNI
// permutations and without them (they follow the wide AES code's switch).
template <class F>
void ForEachJhPath(F f)
{
    ForEachVectorPath([&] {
        f();
        if (ActiveVectorCode() == VECTOR_CODE_AVX512 && VaesSupported()) {
            SCOPED_TRACE("without GFNI");
            EnableAesNi(false);
            f();
            EnableAesNi(true);
        }
    });
}

}  // namespace

TEST(JhTests, KnownAnswers512)
{
    ForEachJhPath([] { CheckShortMsgKats<JhContext>(Jh512Init, Jh512Update, Jh512Finish, 64, JH512_KATS); });
}

TEST(JhTests, KnownAnswersOtherSizes)
{
    ForEachJhPath([] {
        CheckShortMsgKats<JhContext>(Jh384Init, Jh384Update, Jh384Finish, 48, JH384_KATS);
        CheckShortMsgKats<JhContext>(Jh256Init, Jh256Update, Jh256Finish, 32, JH256_KATS);
        CheckShortMsgKats<JhContext>(Jh224Init, Jh224Update, Jh224Finish, 28, JH224_KATS);
    });
}

// The reference and the module agree, on every code path, on messages of
// lengths from 0 to 200 bytes, with and without extra bits, padded as the
// first description pads a message of l bits: a 1 bit, zero bits up to 128 bits short of a block end
// (one whole padding block when l fills its last block), the 128-bit length.
TEST(JhTests, AgreesWithTheUnslicedDescription)
{
    CJhReference ref;
    unsigned char iv[128];
    ref.InitialValue(512, iv);
    std::vector<unsigned char> msg(200);
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = static_cast<unsigned char>(i * 37 + 11);
    const unsigned chExtra = 0xB6;
    ForEachJhPath([&] {
        for (size_t nLen = 0; nLen <= msg.size(); nLen += 13) {
            for (unsigned nBits : {0u, 3u, 7u}) {
                SCOPED_TRACE(std::to_string(nLen) + " bytes and " + std::to_string(nBits) + " bits");
                unsigned char h[128];
                memcpy(h, iv, 128);
                size_t i = 0;
                for (; i + 64 <= nLen; i += 64)
                    ref.Compress(h, &msg[i]);
                unsigned char pad[128] = {};
                size_t p = nLen - i;
                memcpy(pad, &msg[i], p);
                if (nBits > 0)
                    pad[p] = static_cast<unsigned char>(chExtra & (0xFF << (8 - nBits)));
                size_t nOneBit = 8 * p + nBits;
                pad[nOneBit / 8] |= static_cast<unsigned char>(0x80 >> (nOneBit % 8));
                size_t nPad = nOneBit == 0 ? 64 : 128;
                uint64_t nBitLen = 8 * uint64_t(nLen) + nBits;
                for (int k = 0; k < 8; k++)
                    pad[nPad - 1 - k] = static_cast<unsigned char>(nBitLen >> (8 * k));
                ref.Compress(h, pad);
                if (nPad == 128)
                    ref.Compress(h, pad + 64);

                JhContext ctx;
                unsigned char digest[64];
                Jh512Init(ctx);
                Jh512Update(ctx, msg.data(), nLen);
                Jh512FinishBits(ctx, chExtra, nBits, digest);
                EXPECT_EQ(0, memcmp(digest, h + 64, 64));
            }
        }
    });
}

// The tables hold what the design defines by rule: H(0) is the compression of
// a zero block into H(-1), and the round constants are the generator's values
// arranged for the bit-sliced rounds, whose permutations leave the elements
// at other bit positions from round to round.
TEST(JhTests, TablesFollowTheirRules)
{
    CJhReference ref;
    const struct {
        int nBits;
        const unsigned char* iv;
    } sizes[] = {{224, JH224_IV}, {256, JH256_IV}, {384, JH384_IV}, {512, JH512_IV}};
    for (const auto& size : sizes) {
        unsigned char iv[128];
        ref.InitialValue(size.nBits, iv);
        EXPECT_EQ(0, memcmp(iv, size.iv, 128)) << size.nBits;
    }

    // Where each element of the unsliced state sits in the sliced one: its
    // half (even or odd 128-bit words) and its bit position in that half,
    // counted from the top bit of the half's first byte.
    int half[256], pos[256];
    for (int i = 0; i < 128; i++) {
        half[2 * i] = 0;
        half[2 * i + 1] = 1;
        pos[2 * i] = pos[2 * i + 1] = i;
    }
    ref.StartConstants();
    for (int r = 0; r < 42; r++) {
        SCOPED_TRACE(r);
        unsigned char rc[32] = {};
        for (int j = 0; j < 256; j++) {
            ASSERT_EQ(half[j], j & 1);
            ASSERT_EQ(pos[j], pos[j ^ 1]);
            if (ref.ConstantBit(j)) {
                int b = 128 * half[j] + pos[j];
                rc[b >> 3] |= static_cast<unsigned char>(0x80 >> (b & 7));
            }
        }
        EXPECT_EQ(0, memcmp(rc, JH_ROUND_CONSTANTS[r], 32));
        // The sliced round swaps groups of 2^(r mod 7) bits in the odd half.
        int nextHalf[256], nextPos[256];
        for (int j = 0; j < 256; j++) {
            int k = CJhReference::Permute(j, 256);
            nextHalf[k] = half[j];
            nextPos[k] = half[j] ? pos[j] ^ (1 << (r % 7)) : pos[j];
        }
        memcpy(half, nextHalf, sizeof(half));
        memcpy(pos, nextPos, sizeof(pos));
        ref.NextConstant();
    }
    for (int j = 0; j < 256; j++)
        EXPECT_EQ(pos[j], j >> 1) << "after 42 rounds every element is back in place";
}
