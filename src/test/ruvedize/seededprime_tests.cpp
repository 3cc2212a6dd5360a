#include "ruvedize/seededprime.h"

#include "crypto/hash.h"
#include "ruvedize/params.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CBigNum Power2(unsigned int n) { return CBigNum(1) << n; }

uint256 AllOnes()
{
    uint256 n;
    for (unsigned char& c : n)
        c = 0xff;
    return n;
}

}  // namespace

TEST(RuvedizeSeeds, SeedPlusCarriesAndWraps)
{
    EXPECT_EQ(ZcSeedPlus(uint256(0xffffffffu), 1), uint256(0x100000000ull));
    EXPECT_EQ(ZcSeedPlus(uint256(5), 0), uint256(5));
    EXPECT_EQ(ZcSeedPlus(AllOnes(), 1), uint256(0));
    EXPECT_EQ(ZcSeedPlus(AllOnes(), 3), uint256(2));
}

TEST(RuvedizeSeeds, RehashIsDoubleSha256OfTheBytes)
{
    uint256 x(0x0123456789abcdefull);
    EXPECT_EQ(ZcRehash(x), DoubleSha256(x.begin(), x.end()));
    EXPECT_NE(ZcRehash(x), ZcRehash(uint256(0)));
}

// The byte layouts of the two seed hashes.
TEST(RuvedizeSeeds, SeedHashInputs)
{
    const std::vector<unsigned char> vSeparator = {2, '|', '|'};
    std::vector<unsigned char> v = {1, 0x05};  // N = 5: length 1, then 05
    v.insert(v.end(), vSeparator.begin(), vSeparator.end());
    v.insert(v.end(), {80, 0, 0, 0});
    v.insert(v.end(), vSeparator.begin(), vSeparator.end());
    v.push_back(0);  // empty aux
    v.insert(v.end(), vSeparator.begin(), vSeparator.end());
    v.push_back(0);  // empty label
    EXPECT_EQ(ZcLabelSeed(CBigNum(5), "", 80, ""), DoubleSha256(v.begin(), v.end()));
    EXPECT_NE(ZcLabelSeed(CBigNum(5), "a", 80, ""), ZcLabelSeed(CBigNum(5), "", 80, "a"));

    uint256 seed(1), pSeed(2), qSeed(3);
    std::vector<unsigned char> w;
    for (const uint256* p : {&seed, &pSeed, &qSeed}) {
        w.insert(w.end(), p->begin(), p->end());
        w.insert(w.end(), vSeparator.begin(), vSeparator.end());
    }
    w.insert(w.end(), {4, 'g', 'g', 'e', 'n'});
    w.insert(w.end(), vSeparator.begin(), vSeparator.end());
    w.insert(w.end(), {2, 0, 0, 0});
    w.insert(w.end(), vSeparator.begin(), vSeparator.end());
    w.insert(w.end(), {0x10, 0x27, 0, 0});
    EXPECT_EQ(ZcGeneratorSeed(seed, pSeed, qSeed, "ggen", 2, 10000), DoubleSha256(w.begin(), w.end()));
}

TEST(RuvedizeSeeds, SeededIntegerLengthAndHashes)
{
    const uint256 seed(42);
    struct Case {
        uint32_t nBits, nHashes;
    };
    for (const Case& c : {Case{2, 1}, Case{255, 1}, Case{256, 1}, Case{257, 2}, Case{512, 2},
                          Case{513, 3}, Case{1024, 4}, Case{2047, 8}}) {
        uint32_t nIterations = 0;
        CBigNum r = ZcSeededInteger(c.nBits, seed, nIterations);
        EXPECT_EQ(nIterations, c.nHashes) << c.nBits;
        EXPECT_EQ(r.bitSize(), static_cast<int>(c.nBits));
    }

    // 256 bits: the top bit set on the low 255 bits of the one hash.
    uint32_t nIterations;
    CBigNum bnHash(ZcRehash(seed));
    EXPECT_EQ(ZcSeededInteger(256, seed, nIterations), Power2(255) + bnHash % Power2(255));
    // 512 bits: the second hash, of seed + 1, is the upper half.
    CBigNum bnHigh(ZcRehash(uint256(43)));
    EXPECT_EQ(ZcSeededInteger(512, seed, nIterations),
              Power2(511) + ((bnHigh << 256) + bnHash) % Power2(511));
}

TEST(RuvedizeSeeds, SeededPrimeIsPrimeOfItsLength)
{
    for (uint32_t nBits : {2u, 3u, 16u, 32u, 33u, 34u, 64u, 65u, 100u, 256u}) {
        for (uint64_t n = 0; n < 3; n++) {
            uint256 outSeed;
            uint32_t nCounter;
            CBigNum p = ZcSeededPrime(nBits, uint256(n), outSeed, nCounter);
            EXPECT_EQ(p.bitSize(), static_cast<int>(nBits)) << nBits;
            EXPECT_TRUE(p.isPrime(0)) << p.ToString();
            EXPECT_GT(nCounter, 0u);
        }
    }
}

TEST(RuvedizeSeeds, SeededPrimeIsDeterministic)
{
    uint256 seed = ZcRehash(uint256(9));
    uint256 out1, out2;
    uint32_t nCounter1, nCounter2;
    CBigNum p1 = ZcSeededPrime(300, seed, out1, nCounter1);
    CBigNum p2 = ZcSeededPrime(300, seed, out2, nCounter2);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(out1, out2);
    EXPECT_EQ(nCounter1, nCounter2);
    EXPECT_NE(out1, seed);
    EXPECT_NE(ZcSeededPrime(300, ZcSeedPlus(seed, 1), out2, nCounter2), p1);
}

// 33 bits recurse on a prime c0 of 18 bits from the same seed, and the
// result is 2·t·c0 + 1.
TEST(RuvedizeSeeds, SeededPrimeRecursion)
{
    const uint256 seed(77);
    uint256 outSeed;
    uint32_t nCounter;
    CBigNum c0 = ZcSeededPrime(18, seed, outSeed, nCounter);
    uint32_t nCounterBase = nCounter;
    CBigNum c = ZcSeededPrime(33, seed, outSeed, nCounter);
    EXPECT_EQ((c - 1) % (c0 * 2), 0);
    EXPECT_GT(nCounter, nCounterBase);

    // The base case restarts the counter; 32 bits take it.
    CBigNum p = ZcSeededPrime(32, seed, outSeed, nCounter);
    EXPECT_LE(nCounter, 4u * 32);
    EXPECT_TRUE(p.isPrime(0));
}

// From seed 2193 the 33-bit search runs past the top of its range, where the
// largest candidate is composite. The search goes on from the bottom of the
// range and still ends with a 33-bit prime.
TEST(RuvedizeSeeds, SeededPrimeWrapsAtTheTopOfItsRange)
{
    uint256 outSeed;
    uint32_t nCounter;
    CBigNum p = ZcSeededPrime(33, uint256(2193), outSeed, nCounter);
    EXPECT_TRUE(p.isPrime(0));
    EXPECT_EQ(p.bitSize(), 33);
    EXPECT_EQ(p, CBigNum(uint64_t(4302272047ull)));
}

TEST(RuvedizeSeeds, SeededPrimeTooShort)
{
    uint256 outSeed;
    uint32_t nCounter;
    for (uint32_t nBits : {0u, 1u})
        ExpectThrowText<RuvedizeException>(
            [&] { ZcSeededPrime(nBits, uint256(1), outSeed, nCounter); }, "Prime length is too short");
}

TEST(RuvedizeSeeds, SmallPrimeTest)
{
    EXPECT_TRUE(ZcSmallPrimeTest(2));
    EXPECT_TRUE(ZcSmallPrimeTest(4294967291u));  // the largest 32-bit prime
    EXPECT_FALSE(ZcSmallPrimeTest(1));
    EXPECT_FALSE(ZcSmallPrimeTest(561));  // a Carmichael number
    EXPECT_FALSE(ZcSmallPrimeTest(4294967295u));
}
