/*
 * Makes commitments and proves that two of them, in different groups, hold one value without
 * showing it. The prover masks the value and both randomnesses with r1, r2 and r3, hashes the
 * masked commitments T1 and T2 into a challenge, and answers with s1, s2 and s3. Verify rebuilds
 * T1 and T2 from the answers and accepts when they hash back to the same challenge.
 */
#include "ruvedize/commitment.h"

#include "crypto/hash.h"

#include <algorithm>
#include <stdexcept>
#include <string>

CBigNum ZcCommitTo(const ZcIntegerGroupParams& group, const CBigNum& x, const CBigNum& y)
{
    return group.g.pow_mod(x, group.modulus)
        .mul_mod(group.h.pow_mod(y, group.modulus), group.modulus);
}

ZcCommitment::ZcCommitment(const ZcIntegerGroupParams* groupIn, const CBigNum& m)
    : group(groupIn), randomness(CBigNum::RandomBelow(groupIn->groupOrder)), contents(m)
{
    commitment = ZcCommitTo(*group, contents, randomness);
}

ZcEqualityProof::ZcEqualityProof(const ZcIntegerGroupParams* groupAIn,
                                 const ZcIntegerGroupParams* groupBIn)
    : groupA(groupAIn), groupB(groupBIn)
{
}

ZcEqualityProof::ZcEqualityProof(const ZcIntegerGroupParams* groupAIn,
                                 const ZcIntegerGroupParams* groupBIn, const ZcCommitment& a,
                                 const ZcCommitment& b)
    : groupA(groupAIn), groupB(groupBIn)
{
    // The integers themselves are compared, so two values that differ by a multiple of a group
    // order are refused as well.
    if (a.contents != b.contents)
        throw std::invalid_argument("Both commitments must contain the same value");

    const CBigNum bnRange = (CBigNum(1) << RandomBits()) - 1;
    CBigNum r1 = CBigNum::RandomBelow(bnRange);
    CBigNum r2 = CBigNum::RandomBelow(bnRange);
    CBigNum r3 = CBigNum::RandomBelow(bnRange);

    CBigNum T1 = ZcCommitTo(*groupA, r1, r2);
    CBigNum T2 = ZcCommitTo(*groupB, r1, r3);

    challenge = Challenge(a.commitment, b.commitment, T1, T2);
    // The sums stay unreduced: the groups may have different orders, and s1 must serve as the
    // exponent in both.
    s1 = r1 + a.contents * challenge;
    s2 = r2 + a.randomness * challenge;
    s3 = r3 + b.randomness * challenge;
}

int ZcEqualityProof::RandomBits() const
{
    // A longest length of 1040 gives 1808 bits, 512 more than a 1040-bit value times a 256-bit
    // challenge, so the masks hide the products.
    return 768 + std::max({groupA->modulus.bitSize(), groupB->modulus.bitSize(),
                           groupA->groupOrder.bitSize(), groupB->groupOrder.bitSize()});
}

CBigNum ZcEqualityProof::Challenge(const CBigNum& A, const CBigNum& B, const CBigNum& T1,
                                   const CBigNum& T2) const
{
    const std::string strSeparator = "||";
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << std::string("COMMITMENT_EQUALITY_PROOF") << T1 << strSeparator << T2 << strSeparator
           << A << strSeparator << B << strSeparator << *groupA << strSeparator << *groupB;
    return CBigNum(writer.GetHash());
}

bool ZcEqualityProof::Verify(const CBigNum& A, const CBigNum& B) const
{
    const int nMaxBits = 64 * RandomBits();
    if (s1.bitSize() > nMaxBits || s2.bitSize() > nMaxBits || s3.bitSize() > nMaxBits)
        return false;
    if (s1 < 0 || s2 < 0 || s3 < 0 || challenge < 0 || challenge.bitSize() > 256)
        return false;

    const CBigNum& pA = groupA->modulus;
    const CBigNum& pB = groupB->modulus;
    // A^challenge is g^(m·challenge)·h^(r·challenge); dividing it out of g^s1·h^s2 leaves
    // g^r1·h^r2, the prover's T1.
    CBigNum T1 = A.pow_mod(challenge, pA).inverse(pA).mul_mod(ZcCommitTo(*groupA, s1, s2), pA);
    CBigNum T2 = B.pow_mod(challenge, pB).inverse(pB).mul_mod(ZcCommitTo(*groupB, s1, s3), pB);
    return Challenge(A, B, T1, T2) == challenge;
}
