/*
 * Checks an accumulator that folds coins into one number by raising it to each coin's value modulo
 * the fixture's modulus, together with the witness that proves a coin is in it. The first test
 * follows the arithmetic, the second the coins and parameters that are refused, the third the
 * bytes written and read back. The parameters are passed by pointer or reference and are not part
 * of the stream, so a reader has to supply them.
 */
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

namespace {

const ZcPublicCoin& Coin(size_t i) { return FixtureCoin(i).GetPublicCoin(); }

}  // namespace

TEST(RuvedizeAccumulator, FoldAndWitness)
{
    const ZcParams* params = &FixtureParams();
    ZcAccumulator forward(params, 50), backward(params, 50), withoutFirst(params, 50);
    EXPECT_EQ(forward.GetValue(), 961);
    // Starts from the accumulator while it is still empty, so the witness sees the same coins as
    // forward.
    ZcAccumulatorWitness witness(params, forward, Coin(0));
    for (size_t i = 0; i < 3; i++) {
        forward += Coin(i);
        backward += Coin(2 - i);
        // The witness is handed its own coin 0 as well and must pass over it, which is why it ends
        // equal to withoutFirst.
        witness += Coin(i);
        if (i != 0)
            withoutFirst += Coin(i);
    }
    // Raising to one coin and then another multiplies the exponents, so the order of the coins
    // cannot matter.
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.GetValue(),
              CBigNum(961).pow_mod(Coin(0).GetValue() * Coin(1).GetValue() * Coin(2).GetValue(),
                                   FixtureModulus()));
    EXPECT_EQ(witness.GetValue(), withoutFirst.GetValue());
    // The witness holds the power of coins 1 and 2; raised to coin 0 it gives forward. Raised to
    // coin 1 it would count that coin twice and lack coin 0.
    EXPECT_TRUE(witness.Verify(forward, Coin(0)));
    EXPECT_FALSE(witness.Verify(forward, Coin(1)));
    EXPECT_FALSE(witness.Verify(withoutFirst, Coin(0)));
    EXPECT_NE(forward, withoutFirst);
}

TEST(RuvedizeAccumulator, RefusedCoinsLeaveTheValue)
{
    const ZcParams& params = FixtureParams();
    ZcAccumulator a(&params, 50);
    a += Coin(0);
    const CBigNum bnBefore = a.GetValue();

    // The value is that of a good coin, so only the denomination can be at fault.
    ZcPublicCoin otherDenomination(&params, Coin(1).GetValue(), 1);
    ExpectThrowText<std::invalid_argument>(
        [&] { a += otherDenomination; },
        "Wrong denomination for coin. Expected coins of denomination: 50. Instead, got a coin "
        "of denomination: 1");
    const ZcAccumulatorParams& acc = params.accumulatorParams;
    // A multiple of 3 cannot be prime, and the two bounds themselves are refused too.
    for (const CBigNum& bn : {Coin(1).GetValue() * 3, acc.minCoinValue, acc.maxCoinValue})
        ExpectThrowText<std::invalid_argument>([&] { a += ZcPublicCoin(&params, bn, 50); },
                                           "Coin is not valid");
    EXPECT_EQ(a.GetValue(), bnBefore);

    // Zero marks an accumulator as uninitialized. This overwrites the value, so it follows the
    // comparison above.
    a.value = 0;
    ExpectThrowText<RuvedizeException>([&] { a += Coin(1); }, "Accumulator is not initialized");

    // Parameters never derived are refused at construction, by both constructors.
    ZcParams underived;
    ExpectThrowText<RuvedizeException>([&] { ZcAccumulator b(&underived, 50); },
                                   "Invalid parameters for accumulator");
    ExpectThrowText<RuvedizeException>([&] { ZcAccumulator b(&underived.accumulatorParams, 50); },
                                   "Invalid parameters for accumulator");
}

TEST(RuvedizeAccumulator, StreamForm)
{
    const ZcParams& params = FixtureParams();
    ZcAccumulator a(&params, -7);
    a.value = -CBigNum(0x1234);  // the sign travels too
    CDataStream ss = NetworkStream();
    ss << a;
    // One length byte, 2; the magnitude 0x1234 low byte first, with the sign in the top bit, so
    // 0x12 becomes 0x92; then -7 in four bytes, low byte first.
    EXPECT_EQ(std::string(ss.begin(), ss.end()), std::string("\x02\x34\x92\xf9\xff\xff\xff", 7));
    ZcAccumulator read(&params, ss);
    EXPECT_EQ(read.GetValue(), a.GetValue());
    EXPECT_EQ(read.GetDenomination(), -7);
    // The accumulator points into the caller's parameters, which must outlive it.
    EXPECT_EQ(read.params, &params.accumulatorParams);

    ZcAccumulator real(&params, 50);
    real += Coin(0);
    ss << real;
    std::string strBytes(ss.begin(), ss.end());
    // Cut before anything, after the first byte, and inside the denomination.
    for (size_t n : {size_t(0), size_t(1), strBytes.size() - 1}) {
        CDataStream truncated(strBytes.begin(), strBytes.begin() + n, STREAM_NETWORK,
                              PEER_PROTOCOL_NUMBER);
        ExpectThrowText<std::ios_base::failure>([&] { ZcAccumulator b(&params, truncated); },
                                            "CDataStream::read() : end of data");
    }
    // The truncated streams were copies, so ss still holds the whole form.
    EXPECT_EQ(ZcAccumulator(&params, ss), real);
}
