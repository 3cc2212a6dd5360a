#include "ruvedize/coinspend.h"

#include "crypto/hash.h"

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

bool ZcCoinSpend::Verify(const ZcAccumulator& a, const ZcSpendMetaData& m) const
{
    return a.denomination == denomination &&
           equalityProof.Verify(serialCommitment, accCommitment) &&
           accumulatorProof.Verify(a, accCommitment) &&
           serialProof.Verify(serialNumber, serialCommitment, MetadataHash(m));
}
