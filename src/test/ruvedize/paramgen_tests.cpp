/*
 * Checks how the whole parameter set is derived from a modulus and a security level: sizes,
 * primality, group structure, byte form and refusal of bad input. Most tests read the set that
 * FixtureParams derives once per process; those that alter parameters work on copies. Correctness
 * is tested from several sides: by arithmetic on the results, by the openssl command, by a second
 * derivation in JavaScript, and by a fixed digest that shows when the result changes.
 */
#include "ruvedize/paramgen.h"

#include "crypto/hash.h"
#include "ruvedize/params.h"
#include "ruvedize/seededprime.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"
#include "test/ruvedize/fixtures.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

CBigNum Power2(unsigned int n) { return CBigNum(1) << n; }

// The hashed form of a record as bytes.
template <typename T>
std::vector<unsigned char> HashedForm(const T& record)
{
    CDataStream ss = NetworkStream();
    ss << record;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

std::vector<unsigned char> NumberForm(const CBigNum& bn) { return HashedForm(bn); }

void ExpectRuvedizeError(const std::function<void()>& f, const std::string& strText)
{
    ExpectThrowText<RuvedizeException>(f, strText);
}

// A number of exactly nBits bits (odd, like a modulus).
CBigNum NumberOfBits(unsigned int nBits) { return Power2(nBits - 1) + 1; }

// Requires that q divides p - 1, that both are prime, and that g and h are distinct elements of
// order q modulo p.
void ExpectGroupInvariants(const ZcIntegerGroupParams& group)
{
    const CBigNum& p = group.modulus;
    const CBigNum& q = group.groupOrder;
    // A derived group's own flag stays false; only the parameter set and its accumulator part are
    // marked. The flag is part of the hashed form, so setting it would change the digest of the
    // set.
    EXPECT_FALSE(group.initialised);
    EXPECT_EQ((p - 1) % q, 0);
    EXPECT_TRUE(p.isPrime(0));
    EXPECT_TRUE(q.isPrime(0));
    for (const CBigNum* pg : {&group.g, &group.h}) {
        EXPECT_GT(*pg, 1);
        EXPECT_LT(*pg, p);
        EXPECT_EQ(pg->pow_mod(q, p), 1);  // q is prime, so the order is q
        // Follows from an order of q for the large q used here, since such a q does not divide
        // 100; it catches an element of small order directly.
        EXPECT_NE(pg->pow_mod(100, p), 1);
    }
    EXPECT_NE(group.g, group.h);
}

}  // namespace

TEST(RuvedizeParams, DefaultRecordsAreZero)
{
    ZcIntegerGroupParams group;
    // One flag byte and four numbers, where a zero number is written as a length of 0 with no
    // bytes after it.
    EXPECT_EQ(HashedForm(group), std::vector<unsigned char>(5, 0));

    ZcParams params;
    EXPECT_FALSE(params.initialised);
    EXPECT_FALSE(params.accumulatorParams.initialised);
    EXPECT_EQ(params.accumulatorParams.slackBitsA, 0u);
    EXPECT_EQ(params.proofRounds, 0u);
    EXPECT_EQ(params.accumulatorParams.modulus, 0);
}

TEST(RuvedizeParams, DerivedSetAtLevel80)
{
    const ZcParams& params = FixtureParams();
    const ZcAccumulatorParams& acc = params.accumulatorParams;
    EXPECT_TRUE(params.initialised);
    EXPECT_TRUE(acc.initialised);
    EXPECT_EQ(params.proofRounds, 80u);
    EXPECT_EQ(params.securityBits, 80u);
    EXPECT_EQ(acc.slackBitsA, 160u);
    EXPECT_EQ(acc.slackBitsB, 128u);
    EXPECT_EQ(acc.modulus, FixtureModulus());
    EXPECT_EQ(acc.base, 961);

    ExpectGroupInvariants(params.coinGroup);
    ExpectGroupInvariants(params.serialGroup);
    ExpectGroupInvariants(acc.internalGroup);
    EXPECT_EQ(params.coinGroup.modulus.bitSize(), 1024);
    EXPECT_EQ(params.coinGroup.groupOrder.bitSize(), 256);
    EXPECT_EQ(acc.internalGroup.modulus.bitSize(), 556);
    EXPECT_EQ(acc.internalGroup.groupOrder.bitSize(), 257);

    // The serial group's order is the coin modulus Q, and its modulus is
    // 2i·Q + 1 for the smallest i that gives a prime.
    const CBigNum& Q = params.coinGroup.modulus;
    EXPECT_EQ(params.serialGroup.groupOrder, Q);
    // The division drops a remainder, so the next line multiplies back to show that the modulus
    // really is a multiple of 2Q plus 1. The loop then shows that each smaller multiple gives a
    // composite.
    CBigNum bnMultiple = (params.serialGroup.modulus - 1) / (Q * 2);
    EXPECT_EQ(bnMultiple * Q * 2 + 1, params.serialGroup.modulus);
    for (CBigNum i = 1; i < bnMultiple; i += 1)
        EXPECT_FALSE((Q * i * 2 + 1).isPrime(0)) << i.ToString();

    EXPECT_EQ(acc.maxCoinValue, Q);
    // 1024 is the bit length of the coin modulus, which makes this bound 2^515.
    EXPECT_EQ(acc.minCoinValue, Power2(1024 / 2 + 3));

    const CBigNum& N = acc.modulus;
    EXPECT_GT(acc.qrnGroup.g, 1);
    EXPECT_LT(acc.qrnGroup.g, N);
    EXPECT_GT(acc.qrnGroup.h, 1);
    EXPECT_LT(acc.qrnGroup.h, N);
    EXPECT_NE(acc.qrnGroup.g, acc.qrnGroup.h);
    // These two stay zero: the modulus is kept in acc.modulus, and the order of the quadratic
    // residues cannot be computed without the factors of N.
    EXPECT_EQ(acc.qrnGroup.modulus, 0);
    EXPECT_EQ(acc.qrnGroup.groupOrder, 0);
}

// The primes, checked by the openssl command line.
TEST(RuvedizeParams, PrimesPassAnIndependentTest)
{
    const ZcParams& params = FixtureParams();
    for (const ZcIntegerGroupParams* pgroup :
         {&params.coinGroup, &params.serialGroup, &params.accumulatorParams.internalGroup}) {
        // The coin modulus is tested twice, as it is also the serial group's order.
        for (const CBigNum* pbn : {&pgroup->modulus, &pgroup->groupOrder}) {
            std::string strOut;
            // The exit status only shows that the command ran, since it is expected to be 0 for a
            // composite too. The verdict is in the text, and "is not prime" does not contain " is
            // prime".
            ASSERT_EQ(xcheck::Run("openssl prime -hex " + pbn->ToString(16), strOut), 0);
            EXPECT_NE(strOut.find(" is prime"), std::string::npos) << strOut;
        }
    }
    // The command does say no.
    std::string strOut;
    ASSERT_EQ(xcheck::Run("openssl prime -hex " + (params.coinGroup.modulus + 2).ToString(16), strOut), 0);
    EXPECT_NE(strOut.find(" is not prime"), std::string::npos) << strOut;
}

// A second derivation, in JavaScript on BigInt: the seeded primes, and the
// coin, internal and QR_N groups with the serial group's generators.
TEST(RuvedizeParams, AgreesWithAnIndependentDerivation)
{
    XCHECK_REQUIRE_NODE();
    struct Case {
        uint32_t nBits;
        uint64_t nSeed;
    };
    const Case cases[] = {{2, 0}, {32, 1}, {33, 2193}, {100, 5}, {257, 7}, {513, 9}};
    // The two lists run in parallel: request i is answered by expected line i, so every request
    // needs exactly one expected line, added in the same order.
    std::vector<std::string> vRequests, vExpected;
    for (const Case& c : cases) {
        uint256 seed(c.nSeed), outSeed;
        uint32_t nCounter;
        CBigNum p = ZcSeededPrime(c.nBits, seed, outSeed, nCounter);
        vRequests.push_back("prime " + std::to_string(c.nBits) + " " + BytesToHex(seed));
        // The seed and the counter that the search ends with are compared too, so reaching the
        // same prime by a different path still fails.
        vExpected.push_back(p.ToString(16) + " " + BytesToHex(outSeed) + " " +
                            std::to_string(nCounter));
    }
    const ZcParams& params = FixtureParams();
    const ZcAccumulatorParams& acc = params.accumulatorParams;
    // The serial modulus is handed to the script as input, so only the generators of that group
    // are derived a second time; its modulus is covered by the search for the smallest multiple in
    // DerivedSetAtLevel80.
    vRequests.push_back("params " + FixtureModulus().ToString(16) + " 1 80 " +
                        params.serialGroup.modulus.ToString(16));
    std::string strParams;
    // The answer is compared as one string, so the order of these twelve numbers has to match the
    // order in which the script prints them.
    for (const CBigNum* pbn :
         {&params.coinGroup.modulus, &params.coinGroup.groupOrder, &params.coinGroup.g,
          &params.coinGroup.h, &acc.internalGroup.modulus, &acc.internalGroup.groupOrder,
          &acc.internalGroup.g, &acc.internalGroup.h, &acc.qrnGroup.g, &acc.qrnGroup.h,
          &params.serialGroup.g, &params.serialGroup.h})
        strParams += (strParams.empty() ? "" : " ") + pbn->ToString(16);
    vExpected.push_back(strParams);

    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("ruvedize.mjs", vRequests, vAnswers));
    // Guards the indexing below; extra answers are tolerated.
    ASSERT_GE(vAnswers.size(), vExpected.size());
    for (size_t i = 0; i < vExpected.size(); i++)
        EXPECT_EQ(vAnswers[i], vExpected[i]) << vRequests[i];
}

// Our own regression digest of the fixture's parameter set: no published
// values exist for this derivation.
TEST(RuvedizeParams, DerivationIsDeterministic)
{
    // Derives everything afresh instead of using the cached fixture, so randomness or leftover
    // state in the derivation would show as a difference.
    ZcParams again(FixtureModulus(), 80);
    EXPECT_EQ(HashedForm(again), HashedForm(FixtureParams()));
    // The digest covers the byte form as well as the numbers, so a change of field order or number
    // encoding breaks it just as a change in the derivation does.
    EXPECT_EQ(SerializeHash(FixtureParams()).ToHex(),
              "b96e812d555db38f79896ea4c43884011a1fc8fd099a8cb851983464b049f694");

    // The serial group depends on the coin modulus alone.
    ZcIntegerGroupParams serial = ZcGroupFromOrder(FixtureParams().coinGroup.modulus);
    EXPECT_EQ(HashedForm(serial), HashedForm(FixtureParams().serialGroup));
}

TEST(RuvedizeParams, HashedForm)
{
    const ZcParams& params = FixtureParams();
    const ZcAccumulatorParams& acc = params.accumulatorParams;

    std::vector<unsigned char> vAcc = HashedForm(acc);
    // The expected bytes are put together field by field, in stream order, starting with the flag
    // of the derived accumulator part. This fixes the layout on which hashes of the parameters
    // depend.
    std::vector<unsigned char> vExpected = {1};
    for (const CBigNum* pbn : {&acc.modulus, &acc.base}) {
        std::vector<unsigned char> v = NumberForm(*pbn);
        vExpected.insert(vExpected.end(), v.begin(), v.end());
    }
    std::vector<unsigned char> vInternal = HashedForm(acc.internalGroup);
    vExpected.insert(vExpected.end(), vInternal.begin(), vInternal.end());
    // qrnGroup: flag 00, g, h, then two zero-length numbers.
    vExpected.push_back(0);
    for (const CBigNum* pbn : {&acc.qrnGroup.g, &acc.qrnGroup.h}) {
        std::vector<unsigned char> v = NumberForm(*pbn);
        vExpected.insert(vExpected.end(), v.begin(), v.end());
    }
    vExpected.insert(vExpected.end(), {0, 0});
    for (const CBigNum* pbn : {&acc.minCoinValue, &acc.maxCoinValue}) {
        std::vector<unsigned char> v = NumberForm(*pbn);
        vExpected.insert(vExpected.end(), v.begin(), v.end());
    }
    // The slack sizes 160 and 128, each in four bytes, least significant first.
    vExpected.insert(vExpected.end(), {160, 0, 0, 0, 128, 0, 0, 0});
    EXPECT_EQ(vAcc, vExpected);

    std::vector<unsigned char> vParams = HashedForm(params);
    // Has to hold before the indexing below: a flag, the accumulator part and the last eight bytes
    // must all fit.
    ASSERT_GT(vParams.size(), 1 + vAcc.size() + 8);
    EXPECT_EQ(vParams[0], 1);
    EXPECT_TRUE(std::equal(vAcc.begin(), vAcc.end(), vParams.begin() + 1));
    EXPECT_EQ(vParams[1 + vAcc.size()], 0);  // the coin group's flag
    // The record ends with proofRounds and securityBits, both 80 here.
    EXPECT_EQ(std::vector<unsigned char>(vParams.end() - 8, vParams.end()),
              std::vector<unsigned char>({80, 0, 0, 0, 80, 0, 0, 0}));
}

TEST(RuvedizeParams, CopiesAreIndependent)
{
    std::vector<unsigned char> vSource = HashedForm(FixtureParams());
    {
        ZcParams copy = FixtureParams();
        EXPECT_EQ(HashedForm(copy), vSource);
        // The fixture is shared by the whole process, so a copy that shared storage with it would
        // spoil the other tests. The copy is also destroyed before the second comparison, which
        // would expose storage released twice or too early.
        copy.coinGroup.g += 1;
    }
    EXPECT_EQ(HashedForm(FixtureParams()), vSource);
}

TEST(RuvedizeParams, GroupSizes)
{
    struct Case {
        uint32_t nLevel, pBits, qBits;
    };
    // The sizes change in steps: level 80 has a row of its own, 81 to 112 share one and 113 to 128
    // the next. The cases sit on both sides of each step.
    const Case cases[] = {{80, 1024, 256},  {81, 2048, 256},  {112, 2048, 256},
                          {113, 3072, 320}, {128, 3072, 320}};
    for (const Case& c : cases) {
        // Starting from 1 shows that the call writes both outputs. For the refused level below,
        // they must have been set to 0.
        uint32_t pBits = 1, qBits = 1;
        ZcGroupSizes(3072, c.nLevel, pBits, qBits);
        EXPECT_EQ(pBits, c.pBits) << c.nLevel;
        EXPECT_EQ(qBits, c.qBits) << c.nLevel;
    }
    uint32_t pBits = 1, qBits = 1;
    ExpectRuvedizeError([&] { ZcGroupSizes(3072, 79, pBits, qBits); },
                        "Security level must be at least 80 bits.");
    EXPECT_EQ(pBits, 0u);
    EXPECT_EQ(qBits, 0u);
    ExpectRuvedizeError([&] { ZcGroupSizes(3072, 129, pBits, qBits); },
                        "Security level not supported.");
    ExpectRuvedizeError([&] { ZcGroupSizes(3071, 113, pBits, qBits); },
                        "Modulus size is too small for this security level.");
    // The smallest modulus length accepted at level 80; an exception here would fail the test, and
    // one bit less is refused.
    ZcGroupSizes(1024, 80, pBits, qBits);
    ExpectRuvedizeError([&] { ZcGroupSizes(1023, 80, pBits, qBits); },
                        "Modulus size is too small for this security level.");
}

// The checks before any group is made, at the boundaries of modulus length
// and level; a failed derivation leaves both flags false.
TEST(RuvedizeParams, DerivationRefusesUnsuitableInput)
{
    struct Case {
        unsigned int nModulusBits;
        uint32_t nLevel;
        const char* pszError;
    };
    // The rows also fix the order of the checks: 1023 bits at level 79 reports the level, not the
    // size. The derivation is stricter than ZcGroupSizes, which accepts 1024 at level 80, while a
    // modulus of 1025 bits is refused here.
    const Case cases[] = {
        {1022, 80, "Modulus must be at least 1023 bits"},
        {1023, 79, "Security level must be at least 80 bits."},
        {1023, 80, "Modulus size is too small for this security level."},
        {1025, 80, "Modulus size is too small for this security level."},
        {2048, 79, "Security level must be at least 80 bits."},
        {2048, 129, "Security level not supported."},
        {2049, 81, "Modulus size is too small for this security level."},
    };
    for (const Case& c : cases) {
        ExpectRuvedizeError([&] { ZcParams params(NumberOfBits(c.nModulusBits), c.nLevel); },
                            c.pszError);
        // Starts from a finished set with both flags true, so finding them false afterwards shows
        // that the failed derivation cleared them.
        ZcParams params = FixtureParams();
        ExpectRuvedizeError([&] { ZcDeriveParams(params, NumberOfBits(c.nModulusBits), "1", c.nLevel); },
                            c.pszError);
        EXPECT_FALSE(params.initialised);
        EXPECT_FALSE(params.accumulatorParams.initialised);
    }
}

TEST(RuvedizeParams, GeneratorIndex)
{
    const ZcIntegerGroupParams& group = FixtureParams().accumulatorParams.internalGroup;
    uint256 seed(1), pSeed(2), qSeed(3);
    // 255 is the largest index accepted and 256 the first refused. The result must lie in the
    // subgroup of the given order even though the seeds are simply 1, 2 and 3.
    CBigNum g = ZcFindGenerator(seed, pSeed, qSeed, group.modulus, group.groupOrder, 255);
    EXPECT_EQ(g.pow_mod(group.groupOrder, group.modulus), 1);
    EXPECT_GT(g, 1);
    ExpectRuvedizeError(
        [&] { ZcFindGenerator(seed, pSeed, qSeed, group.modulus, group.groupOrder, 256); },
        "Invalid index for group generation");
}

TEST(RuvedizeParams, DerivedGroupOfOtherLengths)
{
    // Lengths that the parameter set does not use, to show that the derivation follows its
    // arguments rather than fixed sizes.
    ZcIntegerGroupParams group = ZcDeriveGroup(uint256(7), 512, 160);
    ExpectGroupInvariants(group);
    EXPECT_EQ(group.modulus.bitSize(), 512);
    EXPECT_EQ(group.groupOrder.bitSize(), 160);
}

TEST(RuvedizeParams, RandomElementIsInTheGroup)
{
    const ZcIntegerGroupParams& group = FixtureParams().coinGroup;
    CBigNum a = group.RandomElement();
    CBigNum b = group.RandomElement();
    EXPECT_NE(a, b);
    // A power of 1 at the group order shows that the element lies in the subgroup, not merely
    // below the modulus.
    EXPECT_EQ(a.pow_mod(group.groupOrder, group.modulus), 1);
}
