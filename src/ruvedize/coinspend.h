// A coin spend: it reveals a private coin's serial number and proves, for an
// accumulator of the coin's denomination, that some accumulated coin carries
// it, without saying which.
//
// Two fresh commitments to the coin value, one in the serial group and one in
// the accumulator's internal group, are tied together by the equality proof;
// the accumulator proof shows the second is accumulated, and the serial
// number proof shows the first hides a coin with the serial number. The
// serial number proof is bound to the metadata hash: two caller values, the
// commitments and the first two proofs. No record of spent serial numbers is
// kept here.
//
// Stream form: denomination (four little-endian bytes), accCommitment,
// serialCommitment, serialNumber, the accumulator proof, the serial number
// proof, the equality proof.
#ifndef QUORVELLA_RUVEDIZE_COINSPEND_H
#define QUORVELLA_RUVEDIZE_COINSPEND_H

#include "crypto/bignum.h"
#include "ruvedize/accumulator.h"
#include "ruvedize/accumulatorproof.h"
#include "ruvedize/coin.h"
#include "ruvedize/commitment.h"
#include "ruvedize/params.h"
#include "ruvedize/serialproof.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>

// Two caller values bound into a spend; hashed as their 32 bytes each.
class ZcSpendMetaData
{
public:
    uint256 bindingA;
    uint256 bindingB;

    ZcSpendMetaData(const uint256& bindingAIn, const uint256& bindingBIn)
        : bindingA(bindingAIn), bindingB(bindingBIn)
    {
    }
};

class ZcCoinSpend
{
public:
    const ZcParams* params;
    int32_t denomination;
    CBigNum accCommitment;     // to the coin value in the internal group
    CBigNum serialCommitment;  // to the coin value in the serial group
    CBigNum serialNumber;
    ZcAccumulatorProof accumulatorProof;
    ZcSerialProof serialProof;
    ZcEqualityProof equalityProof;  // serial group first, internal group second

    // Spends the coin against accumulator a. Throws std::invalid_argument
    // "Accumulator witness does not verify" when the witness does not give a
    // for the coin, and passes on the errors of that check and of the proofs.
    ZcCoinSpend(const ZcParams* paramsIn, const ZcPrivateCoin& coin, const ZcAccumulator& a,
                const ZcAccumulatorWitness& witness, const ZcSpendMetaData& m);
    // Reads the stream form on the parameter set.
    ZcCoinSpend(const ZcParams* paramsIn, CDataStream& strm);

    // Whether the spend holds for accumulator a and the metadata.
    bool Verify(const ZcAccumulator& a, const ZcSpendMetaData& m) const;

    // The hash of the metadata, the two commitments (serial first) and the
    // equality and accumulator proofs.
    uint256 MetadataHash(const ZcSpendMetaData& m) const;

    const CBigNum& GetSerialNumber() const { return serialNumber; }
    int32_t GetDenomination() const { return denomination; }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(denomination);
        field(accCommitment);
        field(serialCommitment);
        field(serialNumber);
        field(accumulatorProof);
        field(serialProof);
        field(equalityProof);
    }
};

#endif  // QUORVELLA_RUVEDIZE_COINSPEND_H
