// The RSA accumulator of public coins of one denomination, and the witness
// that one coin is in it.
//
// value = base^(c1·c2·…·cn) mod N. A witness for coin c is the same fold over
// every other coin, so witness^c = value. Make the accumulator and the
// witness from the same starting point, then give every coin, the witnessed
// one included, to both; the witness skips its own coin.
//
// Stream form of an accumulator: the value (compact size, byte-vector form),
// then the denomination as four little-endian bytes.
#ifndef QUORVELLA_RUVEDIZE_ACCUMULATOR_H
#define QUORVELLA_RUVEDIZE_ACCUMULATOR_H

#include "crypto/bignum.h"
#include "ruvedize/coin.h"
#include "ruvedize/params.h"
#include "support/serialize.h"

#include <cstdint>

class ZcAccumulator
{
public:
    const ZcAccumulatorParams* params;
    CBigNum value;
    int32_t denomination;

    // Start at base; both throw RuvedizeException "Invalid parameters for
    // accumulator" when the accumulator parameters were not derived.
    ZcAccumulator(const ZcAccumulatorParams* paramsIn, int32_t denominationIn);
    ZcAccumulator(const ZcParams* paramsIn, int32_t denominationIn);
    // Reads the stream form, with no checks, on the set's accumulator parameters.
    ZcAccumulator(const ZcParams* paramsIn, CDataStream& strm);

    // value = value^coin mod N. Throws RuvedizeException for a zero value,
    // std::invalid_argument for a coin of another denomination or an invalid
    // coin; nothing changes then.
    void Accumulate(const ZcPublicCoin& coin);
    ZcAccumulator& operator+=(const ZcPublicCoin& coin)
    {
        Accumulate(coin);
        return *this;
    }

    const CBigNum& GetValue() const { return value; }
    int32_t GetDenomination() const { return denomination; }

    friend bool operator==(const ZcAccumulator& a, const ZcAccumulator& b) { return a.value == b.value; }
    friend bool operator!=(const ZcAccumulator& a, const ZcAccumulator& b) { return a.value != b.value; }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(value);
        field(denomination);
    }
};

class ZcAccumulatorWitness
{
public:
    const ZcParams* params;
    ZcAccumulator witness;  // every accumulated coin but element
    ZcPublicCoin element;   // the witnessed coin

    // checkpoint must not hold coin yet; a fresh accumulator serves.
    ZcAccumulatorWitness(const ZcParams* paramsIn, const ZcAccumulator& checkpoint,
                         const ZcPublicCoin& coin);

    // Accumulates the coin into the witness unless it is the witnessed one.
    void Add(const ZcPublicCoin& coin);
    ZcAccumulatorWitness& operator+=(const ZcPublicCoin& coin)
    {
        Add(coin);
        return *this;
    }

    const CBigNum& GetValue() const { return witness.value; }

    // Whether the witness with its coin folded in gives a's value and coin
    // is the witnessed coin. Throws what Accumulate throws.
    bool Verify(const ZcAccumulator& a, const ZcPublicCoin& coin) const;
};

#endif  // QUORVELLA_RUVEDIZE_ACCUMULATOR_H
