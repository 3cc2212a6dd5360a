// Coins: a commitment C = g^s · h^r mod p in the coin group to a secret
// serial number s under a secret blinding r. The public coin is C with its
// denomination; C is a prime strictly inside the parameter set's coin range,
// so that it can be accumulated. Public coins compare by value alone.
//
// Stream form of a public coin: the value (compact size, byte-vector form),
// then the denomination as four little-endian bytes.
#ifndef QUORVELLA_RUVEDIZE_COIN_H
#define QUORVELLA_RUVEDIZE_COIN_H

#include "crypto/bignum.h"
#include "ruvedize/params.h"

#include <cstdint>

class ZcPublicCoin
{
public:
    const ZcParams* params;
    CBigNum value;
    int32_t denomination;

    // Both throw std::invalid_argument "Params are not initialized" for a
    // parameter set that was not derived.
    explicit ZcPublicCoin(const ZcParams* paramsIn);
    ZcPublicCoin(const ZcParams* paramsIn, const CBigNum& valueIn, int32_t denominationIn);

    const CBigNum& GetValue() const { return value; }
    int32_t GetDenomination() const { return denomination; }

    // minCoinValue < value < maxCoinValue, and value passes proofRounds
    // primality tests.
    bool IsValid() const;

    friend bool operator==(const ZcPublicCoin& a, const ZcPublicCoin& b) { return a.value == b.value; }
    friend bool operator!=(const ZcPublicCoin& a, const ZcPublicCoin& b) { return a.value != b.value; }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(value);
        field(denomination);
    }
};

class ZcPrivateCoin
{
public:
    const ZcParams* params;
    ZcPublicCoin publicCoin;
    CBigNum randomness;    // r, below the coin group's order
    CBigNum serialNumber;  // s, below the coin group's order

    // Mints a new coin with MintFast.
    ZcPrivateCoin(const ZcParams* paramsIn, int32_t denomination);

    // Both fill the three fields with a fresh coin, or throw
    // RuvedizeException after 10,000 candidates without a usable prime.
    // MintFast keeps s and moves only the blinding between candidates, one
    // exponentiation each; MintStandard draws a new commitment each time.
    void MintFast(int32_t denomination);
    void MintStandard(int32_t denomination);

    const ZcPublicCoin& GetPublicCoin() const { return publicCoin; }
    const CBigNum& GetSerialNumber() const { return serialNumber; }
    const CBigNum& GetRandomness() const { return randomness; }

private:
    // Whether a candidate coin value may be minted.
    bool IsMintable(const CBigNum& C) const;
};

#endif  // QUORVELLA_RUVEDIZE_COIN_H
