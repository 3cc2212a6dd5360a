/*
 * Turns an RSA modulus and a security level into a full parameter set by seeded searches that can
 * be repeated exactly. ZcDeriveParams picks the sizes, derives the coin group, builds the serial
 * group on the coin group's modulus, and then derives the internal group and two squares modulo N.
 * Each group search passes its seeds on, from the order to the modulus to the generators, so a
 * change in the order or number of seed steps changes the resulting parameters. Failures throw.
 */
#include "ruvedize/paramgen.h"

#include "ruvedize/seededprime.h"

namespace {

// The checks shared by every derived group, lengths aside.
bool IsValidGroup(const ZcIntegerGroupParams& group)
{
    const CBigNum& p = group.modulus;
    const CBigNum& q = group.groupOrder;
    // As q is prime, g^q = 1 leaves only order 1 or q; the power 100 tests rule out the trivial
    // element for both generators.
    return p.isPrime(0) && q.isPrime(0) && group.g.pow_mod(q, p) == 1 &&
           group.h.pow_mod(q, p) == 1 && group.g.pow_mod(100, p) != 1 &&
           group.h.pow_mod(100, p) != 1 && group.g != group.h && group.g != 1;
}

// g and h of the group from the three seeds of its search.
void FindGenerators(ZcIntegerGroupParams& group, const uint256& seed, const uint256& pSeed,
                    const uint256& qSeed)
{
    // Only the index, 1 or 2, separates the two hash inputs. The commitments bind only while
    // nobody knows the logarithm of h to base g.
    group.g = ZcFindGenerator(seed, pSeed, qSeed, group.modulus, group.groupOrder, 1);
    group.h = ZcFindGenerator(seed, pSeed, qSeed, group.modulus, group.groupOrder, 2);
}

// A generator of the quadratic residues modulo N from its label.
CBigNum QuadraticResidue(const CBigNum& N, uint32_t nBits, const std::string& aux,
                         uint32_t securityLevel, const std::string& label)
{
    uint32_t nIterations;
    // One bit less than N keeps x below N: for a 2048-bit N, x is under 2^2047 and N is not.
    CBigNum x = ZcSeededInteger(nBits - 1, ZcLabelSeed(N, aux, securityLevel, label), nIterations);
    return x.pow_mod(2, N);
}

}  // namespace

void ZcGroupSizes(uint32_t nMaxModulusBits, uint32_t securityLevel, uint32_t& pBits,
                  uint32_t& qBits)
{
    pBits = 0;
    qBits = 0;
    if (securityLevel < 80)
        throw RuvedizeException("Security level must be at least 80 bits.");
    if (securityLevel == 80) {
        pBits = 1024;
        qBits = 256;
    } else if (securityLevel <= 112) {
        pBits = 2048;
        qBits = 256;
    } else if (securityLevel <= 128) {
        pBits = 3072;
        qBits = 320;
    } else {
        throw RuvedizeException("Security level not supported.");
    }
    // ZcDeriveParams passes the length of N less 2. A 2048-bit N gives 2046, so level 80 fits with
    // its 1024 bits, while level 112 needs 2048 and throws.
    if (pBits > nMaxModulusBits)
        throw RuvedizeException("Modulus size is too small for this security level.");
}

void ZcPrimeGroupModulus(const uint256& seed, uint32_t pBits, uint32_t qBits, CBigNum& modulus,
                         CBigNum& groupOrder, uint256& pSeed, uint256& qSeed)
{
    uint32_t qCounter, pCounter, nIterations;
    groupOrder = ZcSeededPrime(qBits, seed, qSeed, qCounter);
    // p0 is just over half as long as the modulus, 513 bits for 1024, which the primality proof
    // below depends on.
    CBigNum p0 = ZcSeededPrime((pBits + 1) / 2 + 1, qSeed, pSeed, pCounter);
    const uint32_t nLastCounter = pCounter + 4 * pBits;

    CBigNum x = ZcSeededInteger(pBits, pSeed, nIterations);
    // Moves past the seeds just used: a 1024-bit integer takes four hashes, at pSeed + 0 to + 3,
    // and the next draw starts at pSeed + 5.
    pSeed = ZcSeedPlus(pSeed, nIterations + 1);

    const CBigNum bnStep = groupOrder * p0 * 2;
    const CBigNum bnTop = CBigNum(1) << pBits;
    // Rounding down can put the first candidate slightly below 2^(pBits - 1); ZcDeriveGroup
    // refuses a modulus that comes out short.
    CBigNum t = x / bnStep;
    for (; pCounter <= nLastCounter; pCounter++) {
        // Past 2^pBits the search goes on from the bottom of the range.
        if (t * bnStep + 1 > bnTop)
            t = (CBigNum(1) << (pBits - 1)) / bnStep;
        modulus = t * bnStep + 1;

        CBigNum a = ZcSeededInteger(pBits, pSeed, nIterations);
        pSeed = ZcSeedPlus(pSeed, nIterations + 1);
        // Brings the base into 2 .. modulus - 2, leaving out the trivial bases 1 and modulus - 1.
        a = a % (modulus - 3) + 2;

        CBigNum z = a.pow_mod(t * groupOrder * 2, modulus);
        // Pocklington's test: z is a^((p-1)/p0), so z^p0 = 1 together with the gcd of 1 makes each
        // prime factor of p equal 1 modulo p0. As p0 exceeds the square root of p, p is prime.
        if ((z - 1).gcd(modulus) == 1 && z.pow_mod(p0, modulus) == 1)
            return;
        // One more t adds 2·q·p0, so both q and p0 still divide modulus - 1.
        t += 1;
    }
    throw RuvedizeException("Unable to generate a prime modulus for the group");
}

CBigNum ZcFindGenerator(const uint256& seed, const uint256& pSeed, const uint256& qSeed,
                        const CBigNum& modulus, const CBigNum& groupOrder, uint32_t index)
{
    if (index > 255)
        throw RuvedizeException("Invalid index for group generation");
    // Raising to the cofactor e gives an element whose order divides groupOrder; a result of 0 or
    // 1 generates nothing, and the next count is tried.
    CBigNum e = (modulus - 1) / groupOrder;
    for (uint32_t count = 1; count < 10000; count++) {
        CBigNum W(ZcGeneratorSeed(seed, pSeed, qSeed, "ggen", index, count));
        CBigNum r = W.pow_mod(e, modulus);
        if (r > 1)
            return r;
    }
    throw RuvedizeException("Unable to find a generator, too many attempts");
}

ZcIntegerGroupParams ZcDeriveGroup(const uint256& seed, uint32_t pBits, uint32_t qBits)
{
    ZcIntegerGroupParams group;
    uint256 pSeed, qSeed;
    ZcPrimeGroupModulus(seed, pBits, qBits, group.modulus, group.groupOrder, pSeed, qSeed);
    FindGenerators(group, seed, pSeed, qSeed);
    if (group.modulus.bitSize() < static_cast<int>(pBits) ||
        group.groupOrder.bitSize() < static_cast<int>(qBits) || !IsValidGroup(group))
        throw RuvedizeException("Group parameters are not valid");
    return group;
}

ZcIntegerGroupParams ZcGroupFromOrder(const CBigNum& groupOrder)
{
    for (uint32_t i = 1; i < 10000; i++) {
        ZcIntegerGroupParams group;
        group.groupOrder = groupOrder;
        group.modulus = groupOrder * CBigNum(2 * i) + 1;
        if (!group.modulus.isPrime(256, true))
            continue;
        // The seeds depend on the order alone, at the fixed level 128.
        uint256 seed = ZcLabelSeed(groupOrder, "", 128, "");
        // No prime search has left seeds behind here, so two rehashes stand in for them.
        uint256 pSeed = ZcRehash(seed);
        uint256 qSeed = ZcRehash(pSeed);
        FindGenerators(group, seed, pSeed, qSeed);
        if (!IsValidGroup(group))
            throw RuvedizeException("Group parameters are not valid");
        return group;
    }
    throw RuvedizeException("Too many attempts to generate Schnorr group.");
}

ZcParams::ZcParams(const CBigNum& N, uint32_t securityLevel)
    : proofRounds(securityLevel), securityBits(securityLevel)
{
    // ZcDeriveParams does not set the slack bits, proofRounds or securityBits, so the constructor
    // has to.
    accumulatorParams.slackBitsA = 160;
    accumulatorParams.slackBitsB = 128;
    ZcDeriveParams(*this, N, "1", securityLevel);
    accumulatorParams.initialised = true;
    initialised = true;
}

void ZcDeriveParams(ZcParams& params, const CBigNum& N, const std::string& aux,
                    uint32_t securityLevel)
{
    // The flags drop first because a throw further down leaves the fields partly replaced.
    params.initialised = false;
    params.accumulatorParams.initialised = false;

    const int nBits = N.bitSize();
    if (nBits < 1023)
        throw RuvedizeException("Modulus must be at least 1023 bits");
    if (securityLevel < 80)
        throw RuvedizeException("Security level must be at least 80 bits.");

    ZcAccumulatorParams& acc = params.accumulatorParams;
    acc.modulus = N;

    uint32_t pBits, qBits;
    ZcGroupSizes(static_cast<uint32_t>(nBits) - 2, securityLevel, pBits, qBits);

    params.coinGroup =
        ZcDeriveGroup(ZcLabelSeed(N, aux, securityLevel, "COIN_COMMITMENT_GROUP"), pBits, qBits);
    // With the coin modulus as the group order, a coin value below that modulus is an exponent
    // that does not wrap. The coin group must therefore exist first.
    params.serialGroup = ZcGroupFromOrder(params.coinGroup.modulus);
    // At level 80 this is a 556-bit modulus with a 257-bit order.
    acc.internalGroup = ZcDeriveGroup(
        ZcLabelSeed(N, aux, securityLevel, "ACCUMULATOR_INTERNAL_COMMITMENT_GROUP"), qBits + 300,
        qBits + 1);

    acc.qrnGroup.g = QuadraticResidue(N, nBits, aux, securityLevel,
                                      "ACCUMULATOR_QRN_COMMITMENT_GROUPG");
    acc.qrnGroup.h = QuadraticResidue(N, nBits, aux, securityLevel,
                                      "ACCUMULATOR_QRN_COMMITMENT_GROUPH");

    acc.base = CBigNum(31 * 31) % N;
    acc.maxCoinValue = params.coinGroup.modulus;
    // For a 1024-bit coin modulus the bound is 2^515. The product of two values above it exceeds
    // 2^1030, so it can't itself lie in the coin range.
    acc.minCoinValue = CBigNum(1) << (params.coinGroup.modulus.bitSize() / 2 + 3);

    acc.initialised = true;
    params.initialised = true;
}
