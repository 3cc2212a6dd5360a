/*
 * Checks 256-bit numbers, and briefly 160-bit digests, through their bytes, hex text, ordering and
 * arithmetic. Storage begins with the least significant byte, while number text begins with the
 * most significant digit, so begin()[0] holds the last two digits of ToHex(). BytesToHex prints
 * bytes in storage order, and the tests use it to make that layout visible.
 */
#include "support/uint256.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint256 FromHex(const char* psz)
{
    uint256 n;
    n.AssignHex(psz);
    return n;
}

// Unlike ToHex, this shows the low end of the number first: 0xabc gives "bc0a00".
std::string Byte0To2(const uint256& n)
{
    return BytesToHex(n.begin(), n.begin() + 3);
}

}  // namespace

TEST(Uint256, AssignHexTable)
{
    struct Case {
        const char* pszText;
        const char* pszFirstBytes;  // bytes 0, 1, 2 in storage order
    };
    // White space and then one 0x or 0X may lead; digits run up to the first other character, and
    // no digits give zero. Pairs form from the right, so "abc" puts bc in byte 0 and the lone a in
    // byte 1. "00x12" stops at the x, since a prefix counts only at the start. The "\xa0" literal
    // is split because a hex escape would swallow the 12.
    const Case cases[] = {
        {"", "000000"},
        {"   \t\n", "000000"},
        {"0x", "000000"},
        {"zz", "000000"},
        {"  0XFF", "ff0000"},
        {"ff", "ff0000"},
        {"0xff", "ff0000"},
        {"abc", "bc0a00"},
        {"ABC", "bc0a00"},
        {"12g34", "120000"},
        {"00x12", "000000"},
        {"\v\f\r0x0102", "020100"},
        {"\xa0" "12", "000000"},  // no byte above 0x7f is white space
    };
    for (const Case& c : cases)
        EXPECT_EQ(Byte0To2(FromHex(c.pszText)), c.pszFirstBytes) << "text: '" << c.pszText << "'";
}

TEST(Uint256, AssignHexKeepsLastDigitsAndFillsFromByteZero)
{
    // 66 digits: the leading "ab" is surplus.
    std::string str = "ab" + std::string(62, '0') + "0102";
    // Counted from the end, the last 64 digits are 60 zeros and 0102; whatever precedes them is
    // dropped.
    uint256 n = FromHex(str.c_str());
    EXPECT_EQ(n.ToHex(), std::string(60, '0') + "0102");
    EXPECT_EQ(n.begin()[0], 0x02);
    EXPECT_EQ(n.begin()[1], 0x01);

    // Odd count at full width: the first digit lands in byte 31's low half.
    std::string strOdd = "7" + std::string(61, '0') + "1";  // 63 digits
    uint256 m = FromHex(strOdd.c_str());
    EXPECT_EQ(m.begin()[31], 0x07);
    EXPECT_EQ(m.begin()[0], 0x01);
}

TEST(Uint256, HexRoundTripAndSerializedByteOrder)
{
    uint256 one(1);
    EXPECT_EQ(one.ToHex(), std::string(63, '0') + "1");
    EXPECT_EQ(FromHex(one.ToHex().c_str()), one);
    // The same number reads 01 first here, because the bytes are taken in storage order.
    EXPECT_EQ(BytesToHex(one.begin(), one.end()), "01" + std::string(62, '0'));

    const char* pszId = "000000000019d6689c085ae165831e934ff763ae46a2a6c172b3f1b60a8ce26f";
    uint256 id(pszId);
    EXPECT_EQ(id.ToHex(), pszId);
    EXPECT_EQ(id.begin()[0], 0x6f);
    EXPECT_EQ(id.begin()[31], 0x00);
    EXPECT_EQ(uint256(std::string("0x") + pszId), id);

    uint256 n(0x0123456789abcdefULL);
    EXPECT_EQ(n.ToHex(), std::string(48, '0') + "0123456789abcdef");
}

TEST(Uint256, OrderAndEquality)
{
    uint256 a(5), b(6);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(b > a);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(a > a);
    // The most significant word decides, whatever the lower words hold.
    uint256 hi = FromHex(("1" + std::string(63, '0')).c_str());
    // 56 digits fill 224 bits, so the top 32 bits are zero even though every lower bit is set.
    uint256 lo = FromHex(std::string(56, 'f').c_str());
    EXPECT_TRUE(lo < hi);
    EXPECT_TRUE(hi > lo);
    // Word 1 against word 0.
    EXPECT_TRUE(uint256(0xFFFFFFFFULL) < uint256(0x100000000ULL));

    EXPECT_TRUE(a == 5);
    EXPECT_TRUE(a != 6);
    EXPECT_TRUE(uint256() == 0);
    // 2^64 has 64 zero low bits, so comparing just those with an integer would wrongly find it
    // equal to 0.
    uint256 two64 = FromHex("10000000000000000");
    for (uint64_t n : {uint64_t(0), uint64_t(1), ~uint64_t(0)})
        EXPECT_TRUE(two64 != n);
    EXPECT_NE(two64, uint256(0));

    Digest160 d1, d2;
    d2.begin()[19] = 1;   // most significant byte
    // A comparison starting at byte 0 would put d1 above d2; the order must be decided from byte
    // 19 down.
    d1.begin()[0] = 0xff;
    EXPECT_TRUE(d1 < d2);
    EXPECT_FALSE(d2 < d1);
    EXPECT_EQ(d1.ToHex(), std::string(38, '0') + "ff");
}

TEST(Uint256, Arithmetic)
{
    // The borrow runs through every word and wraps to 2^256 - 1.
    uint256 allOnes = uint256(0) - uint256(1);
    EXPECT_EQ(allOnes.ToHex(), std::string(64, 'f'));
    EXPECT_EQ(allOnes, ~uint256(0));
    EXPECT_EQ(uint256(0x100000000ULL) - uint256(1), uint256(0xFFFFFFFFULL));
    EXPECT_EQ(uint256(1000) - uint256(1), uint256(999));
    // Sums carry across every word and wrap at 2^256.
    EXPECT_EQ(uint256(0xFFFFFFFFULL) + uint256(1), uint256(0x100000000ULL));
    // 2^256 - 1 + 2 is 2^256 + 1, which wraps to 1.
    EXPECT_EQ(allOnes + uint256(2), uint256(1));
    EXPECT_EQ((FromHex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff") + uint256(1)).ToHex(),
              "8" + std::string(63, '0'));
    EXPECT_EQ(allOnes.GetLow64(), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(FromHex("123456789abcdef0fedcba9876543210").GetLow64(), 0xfedcba9876543210ULL);

    EXPECT_EQ(uint256(0xF0F0) ^ uint256(0x0FF0), uint256(0xFF00));

    // Bit 255 and a few low bits are set, so a shift shows both what arrives from the top and what
    // falls off the bottom.
    uint256 x = FromHex("8000000000000000000000000000000000000000000000000000000000000123");
    uint256 y = x;
    y >>= 0;
    EXPECT_EQ(y, x);
    y >>= 255;
    EXPECT_EQ(y, uint256(1));
    y = x;
    // Counts of 256 and more must clear the number, not be reduced to a smaller shift.
    y >>= 256;
    EXPECT_EQ(y, uint256(0));
    y = x;
    y >>= 1000;
    EXPECT_EQ(y, uint256(0));
    EXPECT_EQ((x >> 4).ToHex(), "0800000000000000000000000000000000000000000000000000000000000012");
    // 36 bits are nine hex digits: the leading 8 moves down nine places and the 123 is shifted out
    // entirely.
    EXPECT_EQ((x >> 36).ToHex(), "0000000008000000000000000000000000000000000000000000000000000000");

    uint256 limit = ~uint256(0) >> 20;
    EXPECT_EQ(limit.ToHex(), "00000" + std::string(59, 'f'));
}

TEST(Uint256, BytesToHex)
{
    // The leading zero byte must still print as two digits, and an empty range gives empty text.
    const unsigned char bytes[] = {0x00, 0xab, 0x7f};
    EXPECT_EQ(BytesToHex(bytes, bytes + 3), "00ab7f");
    EXPECT_EQ(BytesToHex(bytes, bytes), "");
    std::vector<unsigned char> v(bytes, bytes + 3);
    EXPECT_EQ(BytesToHex(v), "00ab7f");
    EXPECT_EQ(BytesToHex(std::vector<unsigned char>()), "");
}
