#include "hashes/aes.h"

#include "hashes/hashcommon.h"

#include <gtest/gtest.h>

#include <set>

// The first round of the FIPS-197 worked example (Appendix B): the state at the
// start of round 1, after SubBytes, ShiftRows and MixColumns, and after the round
// key is added.
TEST(Aes, RoundMatchesTheFips197Example)
{
    const unsigned char in[16] = {0x19, 0x3d, 0xe3, 0xbe, 0xa0, 0xf4, 0xe2, 0x2b,
                                  0x9a, 0xc6, 0x8d, 0x2a, 0xe9, 0xf8, 0x48, 0x08};
    const unsigned char subBytes[16] = {0xd4, 0x27, 0x11, 0xae, 0xe0, 0xbf, 0x98, 0xf1,
                                        0xb8, 0xb4, 0x5d, 0xe5, 0x1e, 0x41, 0x52, 0x30};
    const unsigned char mixColumns[16] = {0x04, 0x66, 0x81, 0xe5, 0xe0, 0xcb, 0x19, 0x9a,
                                          0x48, 0xf8, 0xd3, 0x7a, 0x28, 0x06, 0x26, 0x4c};
    const unsigned char roundKey[16] = {0xa0, 0xfa, 0xfe, 0x17, 0x88, 0x54, 0x2c, 0xb1,
                                        0x23, 0xa3, 0x39, 0x39, 0x2a, 0x6c, 0x76, 0x05};
    const unsigned char next[16] = {0xa4, 0x9c, 0x7f, 0xf2, 0x68, 0x9f, 0x35, 0x2b,
                                    0x6b, 0x5b, 0xea, 0x43, 0x02, 0x6a, 0x50, 0x49};

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(aesTables.sbox[in[i]], subBytes[i]) << "byte " << i;

    uint32_t y[4];
    AesRound(DecodeLe32(in), DecodeLe32(in + 4), DecodeLe32(in + 8), DecodeLe32(in + 12), y[0], y[1], y[2], y[3]);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(y[c], DecodeLe32(mixColumns + 4 * c)) << "column " << c;
        EXPECT_EQ(y[c] ^ DecodeLe32(roundKey + 4 * c), DecodeLe32(next + 4 * c)) << "column " << c;
    }
}

TEST(Aes, SboxIsThePublishedOne)
{
    // A permutation with neither fixed nor opposite fixed points; FIPS-197's
    // examples: S(0x00) = 0x63, S(0x53) = 0xED (the inverse of 0x53 is 0xCA),
    // and {57} * {83} = {c1}.
    std::set<int> values;
    for (int x = 0; x < 256; ++x) {
        values.insert(aesTables.sbox[x]);
        EXPECT_NE(aesTables.sbox[x], x);
        EXPECT_NE(aesTables.sbox[x], x ^ 0xFF);
    }
    EXPECT_EQ(values.size(), 256u);
    EXPECT_EQ(aesTables.sbox[0x00], 0x63);
    EXPECT_EQ(aesTables.sbox[0x53], 0xED);
    EXPECT_EQ(AesMultiply(0x53, 0xCA), 0x01);
    EXPECT_EQ(AesMultiply(0x57, 0x83), 0xC1);
}

TEST(Aes, PathSwitchKeepsThePortableCodeWhereAesNiIsMissing)
{
    EnableAesNi(false);
    EXPECT_FALSE(AesNiEnabled());
    EnableAesNi(true);
    EXPECT_EQ(AesNiEnabled(), AesNiSupported());
}
