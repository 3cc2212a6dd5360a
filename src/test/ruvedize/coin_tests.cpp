/*
 * Checks minted coins against the commitment equation and their allowed ranges, and public coins
 * for comparison, validity and serialization. The tests share the coins that FixtureCoin mints
 * once per process, so they only read those and build objects of their own for other values or
 * denominations. Public coins can be constructed with bad values; IsValid is what refuses them
 * afterwards.
 */
#include "ruvedize/coin.h"

#include "ruvedize/params.h"
#include "support/serialize.h"
#include "test/ruvedize/expectthrow.h"
#include "test/ruvedize/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Recomputes the value as g^serial * h^randomness modulo the coin group's modulus, so a serial
// number or randomness that does not open the commitment fails here. Both bounds on the value are
// exclusive.
void ExpectMinted(const ZcPrivateCoin& coin)
{
    const ZcParams& params = FixtureParams();
    const ZcIntegerGroupParams& group = params.coinGroup;
    const CBigNum& C = coin.GetPublicCoin().GetValue();
    EXPECT_EQ(C, group.g.pow_mod(coin.GetSerialNumber(), group.modulus)
                     .mul_mod(group.h.pow_mod(coin.GetRandomness(), group.modulus), group.modulus));
    EXPECT_LT(coin.GetSerialNumber(), group.groupOrder);
    EXPECT_LT(coin.GetRandomness(), group.groupOrder);
    EXPECT_GT(C, params.accumulatorParams.minCoinValue);
    EXPECT_LT(C, params.accumulatorParams.maxCoinValue);
    EXPECT_TRUE(C.isPrime(0));
    EXPECT_TRUE(coin.GetPublicCoin().IsValid());
}

}  // namespace

TEST(RuvedizeCoin, MintedCoinsHoldTheirInvariant)
{
    const ZcPrivateCoin& a = FixtureCoin(0);
    // This call may grow the fixture's vector, but the coins sit behind unique_ptr, so the
    // reference a stays valid.
    const ZcPrivateCoin& b = FixtureCoin(1);
    ExpectMinted(a);
    ExpectMinted(b);
    EXPECT_EQ(a.GetPublicCoin().GetDenomination(), 50);
    EXPECT_NE(a.GetSerialNumber(), b.GetSerialNumber());
    EXPECT_NE(a.GetPublicCoin(), b.GetPublicCoin());

    ZcPrivateCoin c(&FixtureParams(), 5);
    // The denomination given to the mint replaces the 5 from the constructor.
    c.MintStandard(7);
    ExpectMinted(c);
    EXPECT_EQ(c.GetPublicCoin().GetDenomination(), 7);
}

TEST(RuvedizeCoin, PublicCoinsCompareByValue)
{
    const ZcPublicCoin& coin = FixtureCoin(0).GetPublicCoin();
    ZcPublicCoin other(&FixtureParams(), coin.GetValue(), 1);
    // Equality looks at the value alone: denominations 1 and 50 still compare equal.
    EXPECT_EQ(other, coin);
    EXPECT_NE(ZcPublicCoin(&FixtureParams(), coin.GetValue() + 2, 50), coin);

    ZcPublicCoin empty(&FixtureParams());
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_EQ(empty.GetDenomination(), 50);
}

TEST(RuvedizeCoin, ValidityBounds)
{
    const ZcParams& params = FixtureParams();
    const ZcAccumulatorParams& acc = params.accumulatorParams;
    const CBigNum& C = FixtureCoin(0).GetPublicCoin().GetValue();
    // The bounds themselves are refused, even though maxCoinValue is the prime coin modulus.
    // minCoinValue + 1 is in range but composite: 2^515 + 1 is divisible by 3.
    for (const CBigNum& bn : {acc.minCoinValue, acc.maxCoinValue, C * 3, CBigNum(0),
                              acc.minCoinValue + 1, acc.maxCoinValue + 2}) {
        EXPECT_FALSE(ZcPublicCoin(&params, bn, 50).IsValid()) << bn.ToString(16);
    }
    EXPECT_TRUE(ZcPublicCoin(&params, C, 50).IsValid());
}

TEST(RuvedizeCoin, RefusesUnderivedParameters)
{
    ZcParams params;
    const std::function<void()> makers[] = {
        [&] { ZcPublicCoin coin(&params); },
        [&] { ZcPublicCoin coin(&params, CBigNum(7), 50); },
        [&] { ZcPrivateCoin coin(&params, 50); },
    };
    for (const auto& make : makers)
        ExpectThrowText<std::invalid_argument>(make, "Params are not initialized");
}

TEST(RuvedizeCoin, StreamForm)
{
    const ZcParams& params = FixtureParams();
    // A 1024-bit value: length 129, 128 magnitude bytes and a 00 sign byte.
    CBigNum bnValue = (CBigNum(1) << 1023) + 5;
    CDataStream ss = NetworkStream();
    ss << ZcPublicCoin(&params, bnValue, 0x01020304);
    // One length byte, 129 value bytes and 4 denomination bytes, the last two fields least
    // significant byte first.
    ASSERT_EQ(ss.size(), 134u);
    EXPECT_EQ(static_cast<unsigned char>(ss[0]), 129);
    EXPECT_EQ(static_cast<unsigned char>(ss[1]), 5);
    EXPECT_EQ(static_cast<unsigned char>(ss[128]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(ss[129]), 0);
    EXPECT_EQ(std::string(ss.begin() + 130, ss.end()), std::string("\x04\x03\x02\x01", 4));

    ZcPublicCoin read(&params);
    ss >> read;
    EXPECT_EQ(read.GetValue(), bnValue);
    EXPECT_EQ(read.GetDenomination(), 0x01020304);
}
