/*
 * Expands 256-bit seeds into integers and provable primes, the repeatable source for the parameter
 * derivation. A seed is treated as a counter: ZcSeededInteger hashes successive seeds, reports how
 * many it used, and the caller advances past them before drawing again. ZcSeededPrime builds a
 * prime on one of about half its length, recursively. The label and generator seeds hash their
 * inputs in a fixed order with separators, and any change there gives different parameters.
 */
#include "ruvedize/seededprime.h"

#include "crypto/hash.h"
#include "ruvedize/exception.h"

namespace {

const std::string strSeparator = "||";

}  // namespace

uint256 ZcSeedPlus(const uint256& seed, uint32_t n)
{
    uint256 r = seed;
    uint64_t nCarry = n;
    unsigned char* p = r.begin();
    // Adds with the least significant byte first: leading bytes ff 00 plus 1 become 00 01. A carry
    // out of the last byte is dropped, so the sum wraps modulo 2^256.
    for (unsigned int i = 0; i < r.size() && nCarry != 0; i++) {
        nCarry += p[i];
        p[i] = static_cast<unsigned char>(nCarry);
        nCarry >>= 8;
    }
    return r;
}

uint256 ZcRehash(const uint256& x) { return DoubleSha256(x.begin(), x.end()); }

uint256 ZcLabelSeed(const CBigNum& N, const std::string& aux, uint32_t securityLevel,
                    const std::string& label)
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << N << strSeparator << securityLevel << strSeparator << aux << strSeparator << label;
    return writer.GetHash();
}

uint256 ZcGeneratorSeed(const uint256& seed, const uint256& pSeed, const uint256& qSeed,
                        const std::string& label, uint32_t index, uint32_t count)
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << seed << strSeparator << pSeed << strSeparator << qSeed << strSeparator << label
           << strSeparator << index << strSeparator << count;
    return writer.GetHash();
}

CBigNum ZcSeededInteger(uint32_t nBits, const uint256& seed, uint32_t& nIterations)
{
    // Rounds up to whole hashes, so 257 bits take two. nBits must be at least 1.
    uint32_t nHashes = (nBits + 255) / 256;
    CBigNum r;
    for (uint32_t i = 0; i < nHashes; i++)
        r += CBigNum(ZcRehash(ZcSeedPlus(seed, i))) << (256 * i);
    CBigNum bnTopBit = CBigNum(1) << (nBits - 1);
    nIterations = nHashes;
    // Reducing below the top bit and then adding it gives exactly nBits bits; for nBits = 4 the
    // result is 8 to 15.
    return bnTopBit + r % bnTopBit;
}

bool ZcSmallPrimeTest(uint32_t nCandidate) { return CBigNum(nCandidate).isPrime(0); }

CBigNum ZcSeededPrime(uint32_t nBits, const uint256& seed, uint256& outSeed, uint32_t& nCounter)
{
    if (nBits < 2)
        throw RuvedizeException("Prime length is too short");

    uint32_t nIterations;
    if (nBits <= 32) {
        uint256 primeSeed = seed;
        nCounter = 0;
        for (;;) {
            CBigNum c = ZcSeededInteger(nBits, primeSeed, nIterations);
            primeSeed = ZcSeedPlus(primeSeed, nIterations + 1);
            nCounter++;
            uint32_t v = static_cast<uint32_t>(c.ToUint64());
            // Makes the number odd without lengthening it: 12 becomes 13, and 13 stays.
            uint32_t nCandidate = 2 * (v / 2) + 1;
            if (ZcSmallPrimeTest(nCandidate)) {
                outSeed = primeSeed;
                return CBigNum(nCandidate);
            }
            if (nCounter >= 4 * nBits)
                throw RuvedizeException("Unable to find prime in Shawe-Taylor algorithm");
        }
    }

    // The lengths shrink from 256 through 129, 66 and 34 to 18, where the direct search above ends
    // the recursion. nCounter keeps counting across the levels.
    CBigNum c0 = ZcSeededPrime((nBits + 1) / 2 + 1, seed, outSeed, nCounter);
    CBigNum x = ZcSeededInteger(nBits, outSeed, nIterations);
    outSeed = ZcSeedPlus(outSeed, nIterations + 1);

    const CBigNum bnTwoC0 = c0 * 2;
    const CBigNum bnTop = CBigNum(1) << nBits;
    // Past the top of the range the search starts again at its bottom, the
    // smallest t whose candidate still has nBits bits.
    const CBigNum bnBottom = ((CBigNum(1) << (nBits - 1)) + bnTwoC0 - 1) / bnTwoC0;
    CBigNum t = x / bnTwoC0;
    for (int nAttempt = 0; nAttempt < 10000; nAttempt++) {
        if (t * bnTwoC0 > bnTop)
            t = bnBottom;
        CBigNum c = t * bnTwoC0 + 1;
        nCounter++;

        CBigNum a = ZcSeededInteger(c.bitSize(), outSeed, nIterations);
        a = a % (c - 3) + 2;
        outSeed = ZcSeedPlus(outSeed, nIterations + 1);

        CBigNum z = a.pow_mod(t * 2, c);
        // The same proof as for the group modulus: c0 divides c - 1 and is longer than half of c,
        // so a candidate that passes is prime for certain.
        if ((z - 1).gcd(c) == 1 && z.pow_mod(c0, c) == 1)
            return c;
        // The next candidate is 2·c0 higher, which keeps c odd and c0 a divisor of c - 1.
        t += 1;
    }
    throw RuvedizeException("Unable to generate random prime (too many tests)");
}
