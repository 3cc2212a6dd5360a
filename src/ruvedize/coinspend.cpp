#include "ruvedize/coinspend.h"

#include "crypto/hash.h"

#include <exception>
#include <stdexcept>

ZcCoinSpend::ZcCoinSpend(const ZcParams* paramsIn, const ZcPrivateCoin& coin,
                         const ZcAccumulator& a, const ZcAccumulatorWitness& witness,
                         const ZcSpendMetaData& m)
    : params(paramsIn),
      denomination(coin.publicCoin.denomination),
      serialNumber(coin.serialNumber),
      accumulatorProof(&paramsIn->accumulatorParams),
      serialProof(paramsIn),
      equalityProof(&paramsIn->serialGroup, &paramsIn->accumulatorParams.internalGroup)
{
    if (!witness.Verify(a, coin.publicCoin))
        throw std::invalid_argument("Accumulator witness does not verify");

    const CBigNum& coinValue = coin.publicCoin.value;
    ZcCommitment cs(&params->serialGroup, coinValue);
    serialCommitment = cs.commitment;
    ZcCommitment ca(&params->accumulatorParams.internalGroup, coinValue);
    accCommitment = ca.commitment;

    equalityProof = ZcEqualityProof(&params->serialGroup, &params->accumulatorParams.internalGroup,
                                    cs, ca);
    accumulatorProof = ZcAccumulatorProof(&params->accumulatorParams, ca, witness);
    serialProof = ZcSerialProof(params, coin, cs, MetadataHash(m));
}

ZcCoinSpend::ZcCoinSpend(const ZcParams* paramsIn, CDataStream& strm)
    : params(paramsIn),
      denomination(50),
      accumulatorProof(&paramsIn->accumulatorParams),
      serialProof(paramsIn),
      equalityProof(&paramsIn->serialGroup, &paramsIn->accumulatorParams.internalGroup)
{
    strm >> *this;
}

uint256 ZcCoinSpend::MetadataHash(const ZcSpendMetaData& m) const
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << m.bindingA << m.bindingB << serialCommitment << accCommitment << equalityProof
           << accumulatorProof;
    return writer.GetHash();
}

namespace {

// Whether value is an element of the group's subgroup of prime order: in
// 1 .. modulus - 1 and of an order that divides the group order. A value
// outside it could stand for one inside under an even challenge.
bool IsGroupElement(const CBigNum& value, const ZcIntegerGroupParams& group)
{
    return value > CBigNum(0) && value < group.modulus && value.pow_mod(group.groupOrder, group.modulus) == CBigNum(1);
}

// Whether a commitment of the accumulator proof modulo N can be used at all:
// positive, below N^2 (the proof's commitments are products of two numbers
// below N, not reduced) and invertible modulo N.
bool IsUnitModulo(const CBigNum& value, const CBigNum& N)
{
    return value > CBigNum(0) && value < N * N && value.gcd(N) == CBigNum(1);
}

}  // namespace

bool ZcCoinSpend::Verify(const ZcAccumulator& a, const ZcSpendMetaData& m) const
{
    // The numbers come from a stream: every one is tested before it is
    // used, and a failure of the number library is a refusal.
    try {
        const CBigNum& N = params->accumulatorParams.modulus;
        return a.denomination == denomination && IsGroupElement(serialCommitment, params->serialGroup) &&
               IsGroupElement(accCommitment, params->accumulatorParams.internalGroup) &&
               IsUnitModulo(accumulatorProof.commitValue, N) && IsUnitModulo(accumulatorProof.commitWitness, N) &&
               IsUnitModulo(accumulatorProof.commitBlind, N) &&
               equalityProof.Verify(serialCommitment, accCommitment) && accumulatorProof.Verify(a, accCommitment) &&
               serialProof.Verify(serialNumber, serialCommitment, MetadataHash(m));
    } catch (const std::exception&) {
        return false;
    }
}
