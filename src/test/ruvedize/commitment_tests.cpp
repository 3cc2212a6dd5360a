/*
 * Checks commitments of the form g^m * h^r and the proof that two of them, made in different
 * groups, hold the same value. The proof is built from both opened commitments but verified
 * against their two public numbers alone. One valid proof serves as the base: the tests alter the
 * statement, the stored numbers or the serialized bytes and expect a refusal each time.
 */
#include "ruvedize/commitment.h"

#include "ruvedize/params.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"
#include "test/ruvedize/fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const ZcIntegerGroupParams* SerialGroup() { return &FixtureParams().serialGroup; }
const ZcIntegerGroupParams* InternalGroup() { return &FixtureParams().accumulatorParams.internalGroup; }

}  // namespace

TEST(RuvedizeCommitment, Commitment)
{
    const ZcIntegerGroupParams* group = InternalGroup();
    CBigNum m = 12345;
    ZcCommitment a(group, m), b(group, m);
    EXPECT_EQ(a.GetContents(), m);
    EXPECT_LT(a.GetRandomness(), group->groupOrder);
    // Fresh randomness keeps two commitments to one value from being recognised as equal.
    EXPECT_NE(a.GetRandomness(), b.GetRandomness());
    EXPECT_EQ(a.GetCommitment(),
              group->g.pow_mod(m, group->modulus)
                  .mul_mod(group->h.pow_mod(a.GetRandomness(), group->modulus), group->modulus));
}

// Every change to the statement or to a stored number breaks the proof.
TEST(RuvedizeCommitment, EqualityProof)
{
    // The coin value is far above the internal group's order.
    const CBigNum& m = FixtureCoin(0).GetPublicCoin().GetValue();
    ZcCommitment a(SerialGroup(), m), b(InternalGroup(), m);
    ZcEqualityProof proof(SerialGroup(), InternalGroup(), a, b);
    const CBigNum& A = a.GetCommitment();
    const CBigNum& B = b.GetCommitment();
    EXPECT_TRUE(proof.Verify(A, B));
    EXPECT_GE(proof.challenge, 0);
    EXPECT_LE(proof.challenge.bitSize(), 256);

    EXPECT_FALSE(proof.Verify(B, A));
    // The contents are the same m, but with other randomness this is not the commitment that was
    // proved.
    EXPECT_FALSE(proof.Verify(A, ZcCommitment(InternalGroup(), m).GetCommitment()));
    EXPECT_FALSE(proof.Verify(ZcCommitment(SerialGroup(), m + 1).GetCommitment(), B));
    for (CBigNum ZcEqualityProof::*pField :
         {&ZcEqualityProof::s1, &ZcEqualityProof::s2, &ZcEqualityProof::s3,
          &ZcEqualityProof::challenge}) {
        // Both directions are tried, so a check that only bounds a number from one side is not
        // enough.
        for (const CBigNum& bnDelta : {CBigNum(1), CBigNum(-1)}) {
            ZcEqualityProof changed = proof;
            changed.*pField += bnDelta;
            EXPECT_FALSE(changed.Verify(A, B));
        }
    }
    ZcEqualityProof negative = proof;
    negative.s2 = -negative.s2;
    EXPECT_FALSE(negative.Verify(A, B));
    ZcEqualityProof wide = proof;
    // Adding 2^256 leaves the low 256 bits as they were, so a verifier that compared only those
    // bits would accept it.
    wide.challenge = (CBigNum(1) << 256) + proof.challenge;
    EXPECT_FALSE(wide.Verify(A, B));

    // Through a stream; then with a byte inside s1 changed.
    CDataStream ss = NetworkStream();
    ss << proof;
    // Reading empties ss, so the copy has to be taken first.
    CDataStream ssTampered = ss;
    ZcEqualityProof read(SerialGroup(), InternalGroup());
    ss >> read;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(read.s1, proof.s1);
    EXPECT_EQ(read.challenge, proof.challenge);
    EXPECT_TRUE(read.Verify(A, B));
    // Inverting all eight bits is sure to change the byte. The length in front of s1 is untouched,
    // so the proof still parses and the refusal comes from Verify.
    ssTampered[15] = static_cast<char>(~ssTampered[15]);
    ZcEqualityProof tampered(SerialGroup(), InternalGroup());
    ssTampered >> tampered;
    EXPECT_FALSE(tampered.Verify(A, B));
}

TEST(RuvedizeCommitment, EqualityProofRefusesUnequalContents)
{
    ZcCommitment a(SerialGroup(), CBigNum(5)), b(InternalGroup(), CBigNum(6));
    ExpectThrowText<std::invalid_argument>(
        [&] { ZcEqualityProof proof(SerialGroup(), InternalGroup(), a, b); },
        "Both commitments must contain the same value");
}
