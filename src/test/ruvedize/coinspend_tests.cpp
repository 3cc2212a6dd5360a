/*
 * Builds spends of a minted coin and checks that they verify for exactly the accumulator, metadata
 * and numbers they were made for. A spend ties together two commitments to the coin value, one in
 * the serial group and one in the accumulator's internal group, through an equality proof, an
 * accumulator proof and a serial number proof. The tests alter a valid spend, forge one by hand,
 * pass spends through streams, or offer a witness that does not fit. CSpent supplies the common
 * starting state.
 */
#include "ruvedize/coinspend.h"

#include "crypto/hash.h"
#include "ruvedize/accumulator.h"
#include "ruvedize/coin.h"
#include "ruvedize/params.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"
#include "test/ruvedize/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const ZcPublicCoin& Coin(size_t i) { return FixtureCoin(i).GetPublicCoin(); }

// Coins 0 to 2 accumulated, a witness for coin 0 and a spend of it.
struct CSpent {
    // Members are initialised in declaration order, and each one here uses those above it, so
    // params, accumulator and witness must keep this order. The witness starts from the still
    // empty accumulator; the constructor then adds the same coins to both, which keeps them in
    // step.
    const ZcParams& params = FixtureParams();
    ZcAccumulator accumulator{&params, 50};
    ZcAccumulatorWitness witness{&params, accumulator, Coin(0)};
    ZcSpendMetaData metadata{uint256(11), uint256(12)};

    CSpent()
    {
        for (size_t i = 0; i < 3; i++) {
            accumulator += Coin(i);
            witness += Coin(i);
        }
    }
    ZcCoinSpend Spend() const
    {
        return ZcCoinSpend(&params, FixtureCoin(0), accumulator, witness, metadata);
    }
};

void ExpectWitnessRefused(const std::function<void()>& f)
{
    ExpectThrowText<std::invalid_argument>(f, "Accumulator witness does not verify");
}

}  // namespace

TEST(RuvedizeCoinSpend, SpendVerifiesOnlyForItsStatement)
{
    CSpent f;
    ZcCoinSpend spend = f.Spend();
    EXPECT_EQ(spend.GetSerialNumber(), FixtureCoin(0).GetSerialNumber());
    EXPECT_EQ(spend.GetDenomination(), 50);
    EXPECT_TRUE(spend.Verify(f.accumulator, f.metadata));

    EXPECT_FALSE(spend.Verify(f.accumulator, ZcSpendMetaData(uint256(10), uint256(12))));
    EXPECT_FALSE(spend.Verify(f.accumulator, ZcSpendMetaData(uint256(11), uint256(13))));
    // Changes go to a copy, because f.accumulator is needed unchanged for the later checks.
    ZcAccumulator more = f.accumulator;
    more += Coin(3);
    EXPECT_FALSE(spend.Verify(more, f.metadata));
    ZcAccumulator otherDenomination = f.accumulator;
    // The accumulated value stays the same here; only the denomination differs.
    otherDenomination.denomination = 1;
    EXPECT_FALSE(spend.Verify(otherDenomination, f.metadata));

    // Each stored number, and a part of each proof.
    const std::function<void(ZcCoinSpend&)> changes[] = {
        [](ZcCoinSpend& s) { s.denomination = 1; },
        [](ZcCoinSpend& s) { s.accCommitment += 1; },
        [](ZcCoinSpend& s) { s.serialCommitment += 1; },
        [](ZcCoinSpend& s) { s.serialNumber += 1; },
        [](ZcCoinSpend& s) { s.serialNumber += s.params->coinGroup.groupOrder; },
        [](ZcCoinSpend& s) { s.accumulatorProof.commitWitness += 1; },
        [](ZcCoinSpend& s) { s.accumulatorProof.z11 += 1; },
        [](ZcCoinSpend& s) { s.serialProof.blindResponses[3] += 1; },
        [](ZcCoinSpend& s) { s.serialProof.exponentResponses.pop_back(); },
        [](ZcCoinSpend& s) { s.equalityProof.s3 += 1; },
        [](ZcCoinSpend& s) { s.equalityProof.challenge += 1; },
    };
    // Each change is applied to a fresh copy, so a refusal is due to that change alone, and the
    // index printed on failure names the entry, counted from 0. Entry 4 adds the group order to
    // the serial number: g raised to it is unchanged, so accepting it would let one coin show two
    // serial numbers. Entry 8 leaves one response too few, which must give false rather than a
    // read past the end.
    for (size_t i = 0; i < std::size(changes); i++) {
        ZcCoinSpend changed = spend;
        changes[i](changed);
        EXPECT_FALSE(changed.Verify(f.accumulator, f.metadata)) << i;
    }
}

// Commitments come from a stream: zero, the modulus, values beyond it and
// elements outside the prime-order subgroup make the spend fail to verify,
// and so do commitments of the accumulator proof that are no units modulo N;
// nothing is thrown.
TEST(RuvedizeCoinSpend, CommitmentsOutsideTheirGroupsAreRefused)
{
    CSpent f;
    const ZcCoinSpend spend = f.Spend();
    // The unchanged spend has to verify first, or the refusals below would prove nothing.
    ASSERT_TRUE(spend.Verify(f.accumulator, f.metadata));
    const CBigNum p = f.params.serialGroup.modulus;
    const CBigNum P = f.params.accumulatorParams.internalGroup.modulus;
    const CBigNum N = f.params.accumulatorParams.modulus;
    // Negation leaves the subgroup because -1 has order 2, while the subgroup's order is an odd
    // prime. N * N + 1 is 1 modulo N and therefore a unit, so a test for units alone would let it
    // pass; it has to be refused as a number far beyond N.
    const std::function<void(ZcCoinSpend&)> changes[] = {
        [](ZcCoinSpend& s) { s.serialCommitment = 0; },
        [&](ZcCoinSpend& s) { s.serialCommitment = p; },
        [&](ZcCoinSpend& s) { s.serialCommitment += p; },
        [&](ZcCoinSpend& s) { s.serialCommitment = p - s.serialCommitment; },  // -C: outside the subgroup
        [](ZcCoinSpend& s) { s.accCommitment = 0; },
        [&](ZcCoinSpend& s) { s.accCommitment = P; },
        [&](ZcCoinSpend& s) { s.accCommitment = P - s.accCommitment; },
        [](ZcCoinSpend& s) { s.accumulatorProof.commitValue = 0; },
        [&](ZcCoinSpend& s) { s.accumulatorProof.commitWitness = N; },
        [&](ZcCoinSpend& s) { s.accumulatorProof.commitBlind = N * N + 1; },
        [](ZcCoinSpend& s) { s.accumulatorProof.commitWitness = -s.accumulatorProof.commitWitness; },
    };
    for (size_t i = 0; i < std::size(changes); i++) {
        ZcCoinSpend changed = spend;
        changes[i](changed);
        CDataStream ss = NetworkStream();
        ss << changed;
        const ZcCoinSpend read(&f.params, ss);
        // Starts as true so that a throw, which skips the assignment, fails the check below as
        // well.
        bool fVerified = true;
        EXPECT_NO_THROW(fVerified = read.Verify(f.accumulator, f.metadata)) << i;
        EXPECT_FALSE(fVerified) << i;
    }
}

// The coin's owner re-encodes a spend with -C, outside the prime-order
// subgroup, for its serial commitment C, under the same serial number. The
// proofs are made for -C: the equality proof is drawn again until its
// challenge is even, and each round of the serial number proof takes an
// exponent whose power x is even, so that (-C)^x = C^x wherever the verifier
// raises the commitment. Only the test of the subgroup refuses the spend.
TEST(RuvedizeCoinSpend, ReEncodedSerialCommitmentOutsideTheSubgroupIsRefused)
{
    CSpent f;
    const ZcParams& params = f.params;
    const ZcPrivateCoin& coin = FixtureCoin(0);
    const CBigNum& p = params.serialGroup.modulus;
    const CBigNum even(2);

    // New commitments are made because the proofs below need their randomness. After the sign
    // change cs still holds the contents and randomness of C, while its published number is p - C.
    ZcCommitment cs(&params.serialGroup, coin.publicCoin.value);
    cs.commitment = p - cs.commitment;
    const ZcCommitment ca(&params.accumulatorParams.internalGroup, coin.publicCoin.value);
    ZcCoinSpend forged = f.Spend();
    forged.serialCommitment = cs.commitment;
    forged.accCommitment = ca.commitment;
    do {
        // The challenge cannot be chosen directly, so the whole proof is made again until it comes
        // out even; with an odd challenge the minus sign would survive the power.
        forged.equalityProof = ZcEqualityProof(&params.serialGroup, &params.accumulatorParams.internalGroup, cs, ca);
    } while (forged.equalityProof.challenge % even != CBigNum(0));
    forged.accumulatorProof = ZcAccumulatorProof(&params.accumulatorParams, ca, f.witness);

    ZcSerialProof& proof = forged.serialProof;
    const unsigned int n = params.proofRounds;
    const CBigNum& b = params.coinGroup.h;
    const CBigNum& Q = params.coinGroup.modulus;
    std::vector<CBigNum> vR(n), vV(n), vX(n);
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    // The order of writing has to match what the verifier hashes: parameters, commitment, serial
    // number, one value for each round, then the metadata hash. A different order gives another
    // challenge and the check of this proof below fails.
    writer << params << cs.commitment << coin.serialNumber;
    for (unsigned int i = 0; i < n; i++) {
        do {
            vR[i] = CBigNum::RandomBelow(params.coinGroup.groupOrder);
            // The difference may be negative, as in 3 - 10 = -7, and is not reduced modulo the
            // group order. About half of the draws give an even power, so a round needs two tries
            // on average.
            vX[i] = b.pow_mod(vR[i] - coin.randomness, Q);
        } while (vX[i] % even != CBigNum(0));
        vV[i] = CBigNum::RandomBelow(params.serialGroup.groupOrder);
        writer << proof.ChallengeValue(coin.serialNumber, vR[i], vV[i]);
    }
    // MetadataHash is called here before the responses are set and again on the finished spend
    // below; both calls must give the same hash for the proof to hold.
    writer << forged.MetadataHash(f.metadata);
    proof.challengeHash = writer.GetHash();
    for (unsigned int i = 0; i < n; i++) {
        // Round i takes bit i of the hash, lowest bit of each byte first: round 10 reads bit 2 of
        // byte 1.
        const bool fBit = (proof.challengeHash.begin()[i / 8] >> (i % 8)) & 1;
        // A set bit reveals the round's own numbers. A clear bit reveals them shifted by the
        // coin's randomness r: the coin value times x = b^(R - r) equals a^serial * b^R, with a
        // the coin group's g, so raising the commitment to x leads to the same challenge value.
        // The blind response subtracts cs.randomness * x because that power also multiplies the
        // commitment's randomness by x.
        proof.exponentResponses[i] = fBit ? vR[i] : vR[i] - coin.randomness;
        proof.blindResponses[i] = fBit ? vV[i] : vV[i] - cs.randomness * vX[i];
    }

    // Each proof holds on its own for the numbers of the forged spend.
    ASSERT_TRUE(forged.equalityProof.Verify(forged.serialCommitment, forged.accCommitment));
    ASSERT_TRUE(forged.accumulatorProof.Verify(f.accumulator, forged.accCommitment));
    ASSERT_TRUE(proof.Verify(forged.serialNumber, forged.serialCommitment, forged.MetadataHash(f.metadata)));
    EXPECT_EQ(forged.GetSerialNumber(), coin.serialNumber);
    EXPECT_FALSE(forged.Verify(f.accumulator, f.metadata));
}

TEST(RuvedizeCoinSpend, StreamForm)
{
    CSpent f;
    ZcCoinSpend spend = f.Spend();
    CDataStream ss = NetworkStream();
    ss << spend;
    // Copied before the read below, which consumes the stream.
    const std::string strBytes(ss.begin(), ss.end());
    // The denomination comes first, 50 = 0x32 in four bytes, least significant first. The explicit
    // length keeps the zero bytes in the string.
    EXPECT_EQ(strBytes.substr(0, 4), std::string("\x32\0\0\0", 4));

    ZcCoinSpend read(&f.params, ss);
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(read.GetSerialNumber(), spend.GetSerialNumber());
    EXPECT_EQ(read.serialProof.challengeHash, spend.serialProof.challengeHash);
    EXPECT_EQ(read.accumulatorProof.z2, spend.accumulatorProof.z2);
    EXPECT_EQ(read.MetadataHash(f.metadata), spend.MetadataHash(f.metadata));
    EXPECT_TRUE(read.Verify(f.accumulator, f.metadata));

    // Cut anywhere, the stream runs out.
    for (size_t n : {size_t(0), size_t(3), size_t(4), strBytes.size() / 2, strBytes.size() - 33,
                     strBytes.size() - 1}) {
        CDataStream truncated(strBytes.begin(), strBytes.begin() + n, STREAM_NETWORK,
                              PEER_PROTOCOL_NUMBER);
        ExpectThrowText<std::ios_base::failure>([&] { ZcCoinSpend cut(&f.params, truncated); },
                                                "CDataStream::read() : end of data");
    }
}

TEST(RuvedizeCoinSpend, RefusesAWitnessThatDoesNotFit)
{
    CSpent f;
    // This witness covers the same three coins but belongs to coin 1, while the spend is of coin
    // 0.
    ZcAccumulatorWitness other(&f.params, ZcAccumulator(&f.params, 50), Coin(1));
    for (size_t i = 0; i < 3; i++)
        other += Coin(i);
    ExpectWitnessRefused(
        [&] { ZcCoinSpend spend(&f.params, FixtureCoin(0), f.accumulator, other, f.metadata); });

    // Here the witness does belong to coin 0, but the accumulator holds only coin 1.
    ZcAccumulator without(&f.params, 50);
    without += Coin(1);
    ExpectWitnessRefused(
        [&] { ZcCoinSpend spend(&f.params, FixtureCoin(0), without, f.witness, f.metadata); });
}
