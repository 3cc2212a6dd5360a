// The accumulator proof and the serial number proof.
#include "ruvedize/accumulator.h"
#include "ruvedize/accumulatorproof.h"
#include "ruvedize/coin.h"
#include "ruvedize/commitment.h"
#include "ruvedize/params.h"
#include "ruvedize/seededprime.h"
#include "ruvedize/serialproof.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"
#include "test/ruvedize/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reference is usable only while the fixture keeps coin i alive. The tests rely on one index
// naming the same coin at each call.
const ZcPublicCoin& Coin(size_t i) { return FixtureCoin(i).GetPublicCoin(); }

// An accumulator of coins 0 to 2 and a witness for coin 0.
struct CAccumulated {
    // Must stay declared before the witness: members are initialised in declaration order, and the
    // witness is built from this accumulator while it holds no coins yet.
    ZcAccumulator accumulator;
    ZcAccumulatorWitness witness;

    CAccumulated()
        : accumulator(&FixtureParams(), 50),
          witness(&FixtureParams(), accumulator, Coin(0))
    {
        // Both sides take the same coins in step. The witness is handed coin 0 too, its own coin,
        // without any filtering here.
        for (size_t i = 0; i < 3; i++) {
            accumulator += Coin(i);
            witness += Coin(i);
        }
    }
};

// Pointers to members let a loop change or compare one field at a time. A proof field left out of
// this table would escape both the change test and the stream test.
CBigNum ZcAccumulatorProof::*const accumulatorProofFields[] = {
    &ZcAccumulatorProof::commitValue, &ZcAccumulatorProof::commitWitness,
    &ZcAccumulatorProof::commitBlind, &ZcAccumulatorProof::groupT1,
    &ZcAccumulatorProof::groupT2,     &ZcAccumulatorProof::groupT3,
    &ZcAccumulatorProof::modT1,       &ZcAccumulatorProof::modT2,
    &ZcAccumulatorProof::modT3,       &ZcAccumulatorProof::modT4,
    &ZcAccumulatorProof::z1,          &ZcAccumulatorProof::z2,
    &ZcAccumulatorProof::z3,          &ZcAccumulatorProof::z4,
    &ZcAccumulatorProof::z5,          &ZcAccumulatorProof::z6,
    &ZcAccumulatorProof::z7,          &ZcAccumulatorProof::z8,
    &ZcAccumulatorProof::z9,          &ZcAccumulatorProof::z10,
    &ZcAccumulatorProof::z11,
};

}  // namespace

TEST(RuvedizeAccumulatorProof, HonestProofAndEveryChange)
{
    const ZcParams& params = FixtureParams();
    const ZcAccumulatorParams* acc = &params.accumulatorParams;
    CAccumulated accumulated;
    // Commits to the value of the same coin the witness is for; the proof ties the two together.
    ZcCommitment commitment(&acc->internalGroup, Coin(0).GetValue());
    ZcAccumulatorProof proof(acc, commitment, accumulated.witness);
    const CBigNum& C = commitment.GetCommitment();
    EXPECT_TRUE(proof.Verify(accumulated.accumulator, C));

    // Fresh randomness each time; both verify.
    ZcAccumulatorProof second(acc, commitment, accumulated.witness);
    EXPECT_NE(second.z1, proof.z1);
    EXPECT_TRUE(second.Verify(accumulated.accumulator, C));

    // A second commitment to the same value draws new randomness and so comes out different. The
    // proof holds for the commitment it was made with, not for the coin value as such.
    EXPECT_FALSE(proof.Verify(accumulated.accumulator,
                              ZcCommitment(&acc->internalGroup, Coin(0).GetValue()).GetCommitment()));
    // A copy, so the accumulator used in the loop below keeps coins 0 to 2. One coin more and one
    // coin fewer must both break the proof.
    ZcAccumulator more = accumulated.accumulator;
    more += Coin(3);
    EXPECT_FALSE(proof.Verify(more, C));
    ZcAccumulator fewer(&params, 50);
    fewer += Coin(0);
    fewer += Coin(1);
    EXPECT_FALSE(proof.Verify(fewer, C));

    for (CBigNum ZcAccumulatorProof::*pField : accumulatorProofFields) {
        // Starting from the honest proof on each pass keeps exactly one field off by one, so no
        // earlier change can cause the refusal.
        ZcAccumulatorProof changed = proof;
        changed.*pField += 1;
        EXPECT_FALSE(changed.Verify(accumulated.accumulator, C));
    }
}

TEST(RuvedizeAccumulatorProof, StreamKeepsSignedResponses)
{
    const ZcAccumulatorParams* acc = &FixtureParams().accumulatorParams;
    CAccumulated accumulated;
    ZcCommitment commitment(&acc->internalGroup, Coin(0).GetValue());
    ZcAccumulatorProof proof(acc, commitment, accumulated.witness);
    // A negative response makes the round trip below cover the sign as well as the magnitude.
    EXPECT_LT(proof.z2, 0);  // c·k2·e far outweighs w2

    CDataStream ss = NetworkStream();
    ss << proof;
    ZcAccumulatorProof read(acc);
    ss >> read;
    // Reading must consume exactly what writing produced; leftover bytes would mean that the two
    // directions disagree on the layout.
    EXPECT_TRUE(ss.empty());
    for (CBigNum ZcAccumulatorProof::*pField : accumulatorProofFields)
        EXPECT_EQ(read.*pField, proof.*pField);
    EXPECT_TRUE(read.Verify(accumulated.accumulator, commitment.GetCommitment()));
}

// An honest proof under a coin range so narrow that c·e takes z1 out of it:
// the equations hold, the range test refuses it.
TEST(RuvedizeAccumulatorProof, ResponseOutsideTheRange)
{
    // A private copy, because the fixture parameters are shared with the other tests. It has to
    // outlive acc, which points into it.
    ZcParams narrow = FixtureParams();
    narrow.accumulatorParams.maxCoinValue = CBigNum(1) << 600;
    const ZcAccumulatorParams* acc = &narrow.accumulatorParams;
    CAccumulated accumulated;
    ZcCommitment commitment(&acc->internalGroup, Coin(0).GetValue());
    ZcAccumulatorProof proof(acc, commitment, accumulated.witness);
    // Pins down the cause of the refusal: z1 has at least 890 bits here, while the maximum coin
    // value 2^600 has 601.
    EXPECT_GT(proof.z1.bitSize(), 600 + 289);
    EXPECT_FALSE(proof.Verify(accumulated.accumulator, commitment.GetCommitment()));
}

namespace {

// The commitment is made in the serial group to the public coin's value, not to the serial number.
// It reads params and coin, so it has to be declared after them.
struct CSerialFixture {
    const ZcParams& params = FixtureParams();
    const ZcPrivateCoin& coin = FixtureCoin(0);
    ZcCommitment commitment{&params.serialGroup, coin.GetPublicCoin().GetValue()};
    uint256 hash{0x5151};
};

}  // namespace

TEST(RuvedizeSerialProof, HonestProofAndEveryChange)
{
    CSerialFixture f;
    const CBigNum& Cs = f.commitment.GetCommitment();
    const CBigNum& s = f.coin.GetSerialNumber();
    ZcSerialProof proof(&f.params, f.coin, f.commitment, f.hash);
    // One response of each kind for each of the 80 rounds.
    EXPECT_EQ(proof.exponentResponses.size(), 80u);
    EXPECT_EQ(proof.blindResponses.size(), 80u);
    EXPECT_TRUE(proof.Verify(s, Cs, f.hash));

    // Serial number, commitment and hash are varied one at a time, so each of them is shown to be
    // bound into the proof.
    EXPECT_FALSE(proof.Verify(s + 1, Cs, f.hash));
    EXPECT_FALSE(proof.Verify(s, Cs + 1, f.hash));
    EXPECT_FALSE(proof.Verify(s, Cs, uint256(0x5152)));
    // The first, an inner and the last of the 80 rounds.
    for (size_t i : {size_t(0), size_t(9), size_t(79)}) {
        ZcSerialProof changed = proof;
        changed.exponentResponses[i] += 1;
        EXPECT_FALSE(changed.Verify(s, Cs, f.hash));
        // Undoes the exponent change, so that the blind response is tested alone.
        changed = proof;
        changed.blindResponses[i] += 1;
        EXPECT_FALSE(changed.Verify(s, Cs, f.hash));
    }
    ZcSerialProof changed = proof;
    // Only the recorded challenge moves; the responses still answer the old one.
    changed.challengeHash = ZcSeedPlus(proof.challengeHash, 1);
    EXPECT_FALSE(changed.Verify(s, Cs, f.hash));

    CDataStream ss = NetworkStream();
    ss << proof;
    ZcSerialProof read(&f.params);
    ss >> read;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(read.challengeHash, proof.challengeHash);
    EXPECT_TRUE(read.Verify(s, Cs, f.hash));
}

// The same proof algebra holds for s + q, q the coin group's order, and
// for every other form of s modulo q: only [1, q) is accepted.
TEST(RuvedizeSerialProof, SerialNumberOutsideItsRange)
{
    CSerialFixture f;
    const CBigNum& q = f.params.coinGroup.groupOrder;
    const CBigNum& s = f.coin.GetSerialNumber();
    ZcSerialProof base(&f.params);
    // The exponent counts modulo q, so s + q and s give equal challenge values. The equations
    // cannot tell them apart, which leaves the refusal to the range test.
    EXPECT_EQ(base.ChallengeValue(s + q, 3, 4), base.ChallengeValue(s, 3, 4));

    // The public value stays as it is: s + q opens the same coin, so the existing commitment still
    // fits.
    ZcPrivateCoin shifted = f.coin;
    shifted.serialNumber = s + q;
    ZcSerialProof proof(&f.params, shifted, f.commitment, f.hash);
    EXPECT_FALSE(proof.Verify(s + q, f.commitment.GetCommitment(), f.hash));

    // A coin b^r with serial number 0.
    ZcPrivateCoin zero = f.coin;
    zero.serialNumber = 0;
    const ZcIntegerGroupParams& coinGroup = f.params.coinGroup;
    // With serial number 0 the other factor is 1 and only h^r remains. The copy still holds the
    // value for the old serial number, so this must be set before the commitment and the proof are
    // made.
    zero.publicCoin.value = coinGroup.h.pow_mod(zero.randomness, coinGroup.modulus);
    ZcCommitment zeroCommitment(&f.params.serialGroup, zero.publicCoin.value);
    ZcSerialProof zeroProof(&f.params, zero, zeroCommitment, f.hash);
    EXPECT_FALSE(zeroProof.Verify(0, zeroCommitment.GetCommitment(), f.hash));
}

// Response vectors of another length than the rounds are refused before
// any entry is read.
TEST(RuvedizeSerialProof, ResponseCounts)
{
    CSerialFixture f;
    ZcSerialProof proof(&f.params, f.coin, f.commitment, f.hash);
    const CBigNum& s = f.coin.GetSerialNumber();
    const CBigNum& Cs = f.commitment.GetCommitment();
    // Odd cases change the blind responses, even ones the exponent responses; cases 0 and 1 cut to
    // 79 entries, 2 and 3 grow to 81.
    for (int nCase = 0; nCase < 4; nCase++) {
        ZcSerialProof changed = proof;
        std::vector<CBigNum>& v = nCase % 2 ? changed.blindResponses : changed.exponentResponses;
        if (nCase < 2)
            v.resize(79);
        else
            v.push_back(CBigNum(1));
        CDataStream ss = NetworkStream();
        ss << changed;
        ZcSerialProof read(&f.params);
        // Reading has to accept the wrong count without throwing, so that the refusal comes from
        // Verify.
        ss >> read;
        EXPECT_FALSE(read.Verify(s, Cs, f.hash)) << nCase;
    }
    ZcSerialProof empty(&f.params);
    EXPECT_FALSE(empty.Verify(s, Cs, f.hash));
}

TEST(RuvedizeSerialProof, RefusesUnrelatedGroups)
{
    CSerialFixture f;
    ZcParams broken = f.params;
    // Altering one order in a private copy breaks the relation between the groups. The constructor
    // must throw, before there is a proof to verify.
    broken.serialGroup.groupOrder += 2;
    ExpectThrowText<RuvedizeException>(
        [&] { ZcSerialProof proof(&broken, f.coin, f.commitment, f.hash); },
        "Groups are not structured correctly.");
}
