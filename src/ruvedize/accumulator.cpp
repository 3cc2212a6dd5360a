/*
 * Folds coins into a running power modulo N and checks a witness by folding in the one coin it
 * left out. The witness holds an accumulator of its own, so both sides grow through the same
 * Accumulate and its checks.
 */
#include "ruvedize/accumulator.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

std::string DecimalText(int32_t n)
{
    // The longest int32_t text, -2147483648, has 11 characters.
    char buf[16];
    auto result = std::to_chars(buf, buf + sizeof(buf), n);
    return std::string(buf, result.ptr);
}

}  // namespace

ZcAccumulator::ZcAccumulator(const ZcAccumulatorParams* paramsIn, int32_t denominationIn)
    : params(paramsIn), denomination(denominationIn)
{
    if (!params->initialised)
        throw RuvedizeException("Invalid parameters for accumulator");
    value = params->base;
}

ZcAccumulator::ZcAccumulator(const ZcParams* paramsIn, int32_t denominationIn)
    : ZcAccumulator(&paramsIn->accumulatorParams, denominationIn)
{
}

ZcAccumulator::ZcAccumulator(const ZcParams* paramsIn, CDataStream& strm)
    : params(&paramsIn->accumulatorParams), denomination(0)
{
    // The stream replaces both value and denomination, and the initialised check of the other
    // constructors is not made.
    strm >> *this;
}

void ZcAccumulator::Accumulate(const ZcPublicCoin& coin)
{
    // Zero would stay zero under every further coin.
    if (value == 0)
        throw RuvedizeException("Accumulator is not initialized");
    if (denomination != coin.denomination)
        throw std::invalid_argument(
            "Wrong denomination for coin. Expected coins of denomination: " +
            DecimalText(denomination) +
            ". Instead, got a coin of denomination: " + DecimalText(coin.denomination));
    if (!coin.IsValid())
        throw std::invalid_argument("Coin is not valid");
    // Order doesn't matter: with base 2 and modulus 35, coins 3 then 5 give 8 and 8, coins 5 then
    // 3 give 32 and 8.
    value = value.pow_mod(coin.value, params->modulus);
}

ZcAccumulatorWitness::ZcAccumulatorWitness(const ZcParams* paramsIn,
                                           const ZcAccumulator& checkpoint,
                                           const ZcPublicCoin& coin)
    : params(paramsIn), witness(checkpoint), element(coin)
{
}

void ZcAccumulatorWitness::Add(const ZcPublicCoin& coin)
{
    if (coin != element)
        witness.Accumulate(coin);
}

bool ZcAccumulatorWitness::Verify(const ZcAccumulator& a, const ZcPublicCoin& coin) const
{
    // A copy, so the witness itself still lacks its coin.
    ZcAccumulator folded = witness;
    folded.Accumulate(element);
    return folded.value == a.value && element == coin;
}
