/*
 * Checks CBigNum against fixed tables: its compact, byte vector, decimal and serialized forms, its
 * conversions to machine integers, its arithmetic, its prime and random functions, and the texts
 * of its exceptions. Most tests build a value, convert or combine it, and compare with a literal;
 * where a form can be read back, the way back is checked too. The expected results also fix
 * behaviour at the edges, such as clamping, the sign of remainders and negative zero, so a change
 * there shows up as a failing row.
 */
#include "crypto/bignum.h"

#include "support/serialize.h"
#include "support/uint256.h"
#include "support/util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// 2^n.
CBigNum Power2(unsigned int n) { return CBigNum(1) << n; }

// From decimal text, through the arithmetic under test only at its simplest.
CBigNum Dec(const std::string& str)
{
    // Takes one digit at a time, multiplying by ten and adding, and applies the sign last: "-12"
    // goes 0, 1, 12, then -12. Empty text gives 0. Characters are not checked, so callers must
    // pass digits only after the optional minus.
    CBigNum bn;
    bool fNegative = !str.empty() && str[0] == '-';
    for (size_t i = fNegative ? 1 : 0; i < str.size(); i++)
        bn = bn * CBigNum(10) + CBigNum(str[i] - '0');
    return fNegative ? -bn : bn;
}

std::string Hex(const std::vector<unsigned char>& vch) { return BytesToHex(vch); }

void ExpectThrowText(const std::function<void()>& f, const std::string& strText)
{
    // A return without an exception is reported as a failure, as is a bignum_error with another
    // text. An exception of a different type is not caught here and leaves the helper.
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << strText;
    } catch (const bignum_error& e) {
        EXPECT_EQ(std::string(e.what()), strText);
    }
}

}  // namespace

TEST(BigNum, CompactForm)
{
    struct Case {
        uint32_t nCompact;
        CBigNum bn;
        uint32_t nBack;  // the compact form of the value read
    };
    // The top byte is the size in bytes, bit 0x00800000 the sign, and the low 23 bits are the
    // leading digits. For 0x05009234 the size is 5, so 0x9234 moves up by 5 - 3 = 2 bytes to
    // 0x92340000. Sizes below 3 drop low bytes instead: 0x02123456 keeps 0x1234 and is written
    // back as 0x02123400.
    const Case cases[] = {
        {0x1d00ffff, CBigNum(0xffff) << (8 * 26), 0x1d00ffff},
        {0x01123456, CBigNum(0x12), 0x01120000},
        {0x02123456, CBigNum(0x1234), 0x02123400},
        {0x03123456, CBigNum(0x123456), 0x03123456},
        {0x04123456, CBigNum(0x12345600), 0x04123456},
        {0x04923456, -CBigNum(0x12345600), 0x04923456},  // the sign bit
        {0x05009234, CBigNum(0x92340000u), 0x05009234},
        {0x01803456, CBigNum(0), 0},  // a negative zero is zero
        {0x00123456, CBigNum(0), 0},
        {0, CBigNum(0), 0},
        {0x20123456, CBigNum(0x123456) << (8 * 29), 0x20123456},
        // No overflow test: the size byte may claim up to 255 bytes.
        {0xff123456, CBigNum(0x123456) << (8 * 252), 0xff123456},
        {0xff923456, -(CBigNum(0x123456) << (8 * 252)), 0xff923456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCompact);
        CBigNum bn;
        bn.FromCompact(c.nCompact);
        EXPECT_EQ(bn, c.bn);
        EXPECT_EQ(bn.ToCompact(), c.nBack);
    }

    struct Out {
        CBigNum bn;
        uint32_t nCompact;
    };
    // Only the three leading bytes are kept: 0x123456789 has the five bytes 01 23 45 67 89 and
    // becomes 0x05012345. The last row has 256 - 20 = 236 one bits, which fill 30 bytes (0x1e)
    // with 0x0f on top.
    const Out outs[] = {
        {CBigNum(0x12345), 0x03012345},
        {CBigNum(0x80), 0x02008000},  // the extension byte costs a size byte
        {CBigNum(-0x80), 0x02808000},
        {CBigNum(-1), 0x01810000},
        {CBigNum(0), 0},
        {CBigNum(int64_t(0x123456789)), 0x05012345},
        {-CBigNum(int64_t(0x123456789)), 0x05812345},
        {CBigNum(~uint256() >> 20), 0x1e0fffff},
    };
    for (const Out& o : outs) {
        SCOPED_TRACE(o.bn.ToString());
        EXPECT_EQ(o.bn.ToCompact(), o.nCompact);
    }
    // Back from the compact form only the top three MPI bytes remain.
    CBigNum bn;
    EXPECT_EQ(bn.FromCompact(CBigNum(int64_t(0x123456789)).ToCompact()), CBigNum(int64_t(0x123450000)));
    // 0x80ffffff has its top bit set, so a zero byte goes in front and uses up one of the three
    // kept bytes: 00 80 ff remain, and only two bytes of the value survive.
    EXPECT_EQ(bn.FromCompact(CBigNum(int64_t(0x80ffffff)).ToCompact()), CBigNum(int64_t(0x80ff0000)));
}

TEST(BigNum, ByteVectorForm)
{
    struct Case {
        CBigNum bn;
        const char* pszHex;
    };
    // Bytes run from least to most significant, and the top bit of the last byte is the sign. 128
    // needs a further 00 because a lone 80 would read as negative zero. For -0x1234 the bytes 34
    // 12 become 34 92, as the sign fits into the free top bit. Zero is the empty vector.
    const Case cases[] = {
        {CBigNum(0), ""},        {CBigNum(1), "01"},       {CBigNum(-1), "81"},
        {CBigNum(127), "7f"},    {CBigNum(128), "8000"},   {CBigNum(-128), "8080"},
        {CBigNum(255), "ff00"},  {CBigNum(256), "0001"},   {CBigNum(-0x1234), "3492"},
        {CBigNum(int64_t(INT64_MIN)), "000000000000008080"},
        {CBigNum(uint64_t(UINT64_MAX)), "ffffffffffffffff00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHex);
        EXPECT_EQ(Hex(c.bn.ToBytes()), c.pszHex);
        EXPECT_EQ(CBigNum(HexToBytes(c.pszHex)), c.bn);
    }
    // Reading accepts forms that writing never makes.
    EXPECT_EQ(CBigNum(HexToBytes("ff")), CBigNum(-127));
    EXPECT_EQ(CBigNum(HexToBytes("80")), CBigNum(0));
    EXPECT_EQ(CBigNum(HexToBytes("0100")), CBigNum(1));
    EXPECT_EQ(CBigNum(HexToBytes("010080")), CBigNum(-1));
    EXPECT_TRUE(CBigNum(HexToBytes("80")).ToBytes().empty());
}

TEST(BigNum, MpiBuiltValuesAndConversionsOut)
{
    // The magnitude of INT64_MIN is 2^63, one more than int64_t can hold, so a plain negation in
    // that type would overflow. INT_MIN has the same edge when int is the working type.
    EXPECT_EQ(CBigNum(int64_t(INT64_MIN)).ToString(), "-9223372036854775808");
    EXPECT_EQ(CBigNum(int64_t(INT64_MAX)).ToString(), "9223372036854775807");
    EXPECT_EQ(CBigNum(uint64_t(UINT64_MAX)).ToString(), "18446744073709551615");
    EXPECT_EQ(CBigNum(uint32_t(0xffffffff)).ToString(), "4294967295");
    EXPECT_EQ(CBigNum(INT_MIN).ToString(), "-2147483648");

    // The top bit of this value is set but a uint256 has no sign, so the result must stay
    // positive. That takes a 33rd byte of zero in the byte form.
    uint256 n("8000000000000000000000000000000000000000000000000000000000000001");
    CBigNum bn(n);
    EXPECT_GT(bn, CBigNum(0));
    EXPECT_EQ(bn, Power2(255) + 1);
    EXPECT_EQ(bn.ToUint256(), n);
    EXPECT_EQ(bn.ToBytes().size(), 33u);
    EXPECT_EQ(CBigNum(uint256()), CBigNum(0));

    struct IntCase {
        CBigNum bn;
        int n;
    };
    // Values outside the range of int are clamped to the nearer limit, not cut to their low bits.
    // The powers 40 and 70 lie on either side of 64 bits, so the clamp must also hold for a number
    // wider than one 64-bit word.
    const IntCase ints[] = {
        {CBigNum(0), 0},
        {CBigNum(-5), -5},
        {CBigNum(INT_MAX), INT_MAX},
        {CBigNum(-INT_MAX), -INT_MAX},
        {Power2(31), INT_MAX},
        {-Power2(31), INT_MIN},
        {Power2(40), INT_MAX},
        {-Power2(40), INT_MIN},
        {Power2(70), INT_MAX},
        {-Power2(70), INT_MIN},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.bn.ToString());
        EXPECT_EQ(c.bn.ToInt(), c.n);
    }

    // The low bits of the magnitude, without the sign.
    EXPECT_EQ(CBigNum(-5).ToUint64(), 5u);
    EXPECT_EQ(CBigNum(-5).ToUint256(), uint256(5));
    EXPECT_EQ((Power2(64) + 3).ToUint64(), 3u);
    EXPECT_EQ((Power2(256) + 7).ToUint256(), uint256(7));
    EXPECT_EQ((Power2(63) + 1).ToUint64(), 0x8000000000000001ULL);
}

TEST(BigNum, ArithmeticTable)
{
    struct Case {
        const char* pszName;
        CBigNum bnResult;
        const char* pszExpect;
    };
    // Division cuts toward zero while the remainder is never negative here, so the two do not
    // recombine for negative input: -7 / 2 is -3 and -7 % 2 is 1, but -3 * 2 + 1 is -5. A right
    // shift of -5 is expected to give 0. A negative exponent uses the inverse of the base: 3 has
    // the inverse 5 mod 7, and 5 * 5 = 25 leaves 4.
    const Case cases[] = {
        {"-7 / 2", CBigNum(-7) / CBigNum(2), "-3"},
        {"7 / -2", CBigNum(7) / CBigNum(-2), "-3"},
        {"-7 % 2", CBigNum(-7) % CBigNum(2), "1"},
        {"7 % -2", CBigNum(7) % CBigNum(-2), "1"},
        {"-8 % 4", CBigNum(-8) % CBigNum(4), "0"},
        {"-5 >> 1", CBigNum(-5) >> 1, "0"},
        {"8 >> 3", CBigNum(8) >> 3, "1"},
        {"7 >> 3", CBigNum(7) >> 3, "0"},
        {"0 >> 0", CBigNum(0) >> 0, "0"},
        {"2^100 >> 99", Power2(100) >> 99, "2"},
        {"3 << 70", CBigNum(3) << 70, "3541774862152233910272"},
        {"2^64 - 1", Power2(64) - CBigNum(1), "18446744073709551615"},
        {"-(-3)", -CBigNum(-3), "3"},
        {"-0", -CBigNum(0), "0"},
        {"2^64 * -2^64", Power2(64) * -Power2(64), "-340282366920938463463374607431768211456"},
        {"gcd(12, 18)", CBigNum(12).gcd(CBigNum(18)), "6"},
        {"2 pow 10", CBigNum(2).pow(10), "1024"},
        {"10 pow 0", CBigNum(10).pow(CBigNum(0)), "1"},
        {"3 inverse mod 7", CBigNum(3).inverse(CBigNum(7)), "5"},
        {"5 * 6 mod 7", CBigNum(5).mul_mod(CBigNum(6), CBigNum(7)), "2"},
        {"4 ^ 13 mod 497", CBigNum(4).pow_mod(CBigNum(13), CBigNum(497)), "445"},
        {"3 ^ -1 mod 7", CBigNum(3).pow_mod(CBigNum(-1), CBigNum(7)), "5"},
        {"3 ^ -2 mod 7", CBigNum(3).pow_mod(CBigNum(-2), CBigNum(7)), "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The first check goes through ToString, the second through Dec and operator==, so an
        // error in just one of these conversions cannot hide.
        EXPECT_EQ(c.bnResult.ToString(), c.pszExpect);
        EXPECT_EQ(c.bnResult, Dec(c.pszExpect));
    }

    // The value runs 10, 15, -5, 15, so the multiplication also has to turn the sign.
    CBigNum bn = 10;
    bn += CBigNum(5);
    bn -= CBigNum(20);
    bn *= CBigNum(-3);
    EXPECT_EQ(bn, CBigNum(15));
    bn <<= 4;
    EXPECT_EQ(bn, CBigNum(240));
    bn >>= 2;
    EXPECT_EQ(bn, CBigNum(60));

    // A copy is a value of its own.
    CBigNum bnCopy = bn;
    bnCopy += CBigNum(1);
    EXPECT_EQ(bn, CBigNum(60));
    bnCopy = bn;
    EXPECT_EQ(bnCopy, bn);

    EXPECT_LT(CBigNum(-1), CBigNum(0));
    EXPECT_LE(CBigNum(-1), CBigNum(-1));
    EXPECT_GT(Power2(64), CBigNum(uint64_t(UINT64_MAX)));
    EXPECT_GE(CBigNum(0), -Power2(64));
    EXPECT_NE(CBigNum(1), CBigNum(-1));
    // 2^100 has its single one bit at position 100 counted from 0, which makes 101 bits.
    EXPECT_EQ(Power2(100).bitSize(), 101);
}

TEST(BigNum, TextInABase)
{
    EXPECT_EQ(CBigNum(-255).ToString(10), "-255");
    EXPECT_EQ(CBigNum(0).ToString(10), "0");
    EXPECT_EQ(CBigNum(255).ToString(16), "ff");
    EXPECT_EQ(CBigNum(-255).ToString(16), "-ff");
    EXPECT_EQ(CBigNum(5).ToString(2), "101");
    EXPECT_EQ(Power2(128).ToString(), "340282366920938463463374607431768211456");
    // 16 is the largest base that works and 2 the smallest; the first value beyond each end must
    // throw.
    ExpectThrowText([] { CBigNum(5).ToString(17); }, "CBigNum::ToString() : base out of range");
    ExpectThrowText([] { CBigNum(5).ToString(1); }, "CBigNum::ToString() : base out of range");
}

TEST(BigNum, PrimesAndRandomValues)
{
    // With and without trial division: small primes of the division table,
    // composites with and without small factors.
    const CBigNum bnMersenne = Power2(127) - CBigNum(1);
    // 2^127 + 1 is divisible by 3, as 2 is -1 mod 3 and the exponent is odd. 561 = 3 * 11 * 17 is
    // a Carmichael number, which a plain Fermat test passes for every base coprime to it. The
    // square of the Mersenne prime has no small factor, so trial division alone cannot reject it.
    const struct {
        CBigNum bn;
        bool fPrime;
    } primes[] = {
        {bnMersenne, true},         {Power2(127) + CBigNum(1), false},
        {CBigNum(7919), true},      {CBigNum(7917), false},
        {CBigNum(2), true},         {CBigNum(3), true},
        {CBigNum(1), false},        {CBigNum(0), false},
        {CBigNum(561), false},      {bnMersenne * CBigNum(3), false},
        {bnMersenne * bnMersenne, false}, {Power2(89) - CBigNum(1), true},
    };
    for (const auto& c : primes) {
        EXPECT_EQ(c.bn.isPrime(20), c.fPrime) << c.bn.ToString();
        EXPECT_EQ(c.bn.isPrime(20, true), c.fPrime) << c.bn.ToString();
    }

    CBigNum p = CBigNum::generatePrime(64);
    EXPECT_EQ(p.bitSize(), 64);
    EXPECT_TRUE(p.isPrime(0));
    CBigNum q = CBigNum::generatePrime(64, true);
    EXPECT_TRUE(q.isPrime(0));
    // With true as the second argument the result must be a safe prime: (q - 1) / 2 is prime as
    // well.
    EXPECT_TRUE(((q - CBigNum(1)) / CBigNum(2)).isPrime(0));

    CBigNum range = Power2(200);
    for (int i = 0; i < 20; i++) {
        CBigNum bn = CBigNum::RandomBelow(range);
        EXPECT_GE(bn, CBigNum(0));
        EXPECT_LT(bn, range);
        // With a range of 3 a result equal to the range would soon turn up if the upper bound were
        // included; with 2^200 it practically never would.
        EXPECT_LT(CBigNum::RandomBelow(CBigNum(3)), CBigNum(3));
    }
    // Two draws below 2^200 agree with a chance of 1 in 2^200, so this does not fail by accident.
    EXPECT_NE(CBigNum::RandomBelow(range), CBigNum::RandomBelow(range));
}

TEST(BigNum, LibraryFailuresThrowTheirTexts)
{
    // The texts are compared character by character, odd spacing and the "*=" included, so
    // rewording a message in the class means changing it here too.
    ExpectThrowText([] { CBigNum(1) / CBigNum(0); }, "CBigNum::operator/ : BN_div failed");
    ExpectThrowText([] { CBigNum(1) % CBigNum(0); }, "CBigNum::operator% : BN_div failed");
    ExpectThrowText([] { CBigNum(2).inverse(CBigNum(4)); }, "CBigNum::inverse*= :BN_mod_inverse");
    // A base that shares a factor with the modulus has no inverse.
    ExpectThrowText([] { CBigNum(2).pow_mod(CBigNum(-1), CBigNum(4)); },
                    "CBigNum::inverse*= :BN_mod_inverse");
    ExpectThrowText([] { CBigNum(2).pow_mod(CBigNum(3), CBigNum(0)); },
                    "CBigNum::pow_mod : BN_mod_exp failed");
    ExpectThrowText([] { CBigNum(2).mul_mod(CBigNum(3), CBigNum(0)); },
                    "CBigNum::mul_mod : BN_mod_mul failed");
    ExpectThrowText([] { CBigNum::RandomBelow(CBigNum(0)); },
                    "CBigNum:rand element : BN_rand_range failed");
    // No one-bit number is prime, so the library cannot meet this request.
    ExpectThrowText([] { CBigNum::generatePrime(1); },
                    "CBigNum::generatePrime*= :BN_generate_prime_ex");
}

TEST(BigNum, SerializedAsByteVector)
{
    struct Case {
        CBigNum bn;
        std::string strHex;
    };
    // The byte vector form follows its length. 2^255 takes 31 zero bytes, then 80, then 00 to keep
    // it positive: 33 bytes, hence the prefix 21.
    const Case cases[] = {
        {CBigNum(-1), "0181"},
        {CBigNum(0), "00"},
        {CBigNum(128), "028000"},
        {Power2(255), "21" + std::string(62, '0') + "8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strHex);
        CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
        ss << c.bn;
        EXPECT_EQ(BytesToHex(ss.str()), c.strHex);
        // Starts from a value that is in no row, so a read that stores nothing fails even for
        // zero.
        CBigNum bn(77);
        ss >> bn;
        EXPECT_EQ(bn, c.bn);
        // The read must consume exactly what was written, or values that follow in a stream would
        // be misread.
        EXPECT_TRUE(ss.empty());
    }
    std::vector<CBigNum> v = {CBigNum(1), CBigNum(-300), Power2(70)};
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << v;
    std::vector<CBigNum> vRead;
    ss >> vRead;
    EXPECT_EQ(vRead, v);
}
