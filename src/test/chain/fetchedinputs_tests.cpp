/*
 * Checks how spent outputs are read from a map of previous transactions keyed by transaction id.
 * SpendingValues builds a spender and its matching map from a list of amounts. The tests then sum
 * those amounts or look up single outputs, and compare the exact error text when a lookup or range
 * check fails.
 */
#include "chain/fetchedinputs.h"

#include "test/chain/txfixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A transaction spending output 0 of one made-up transaction per value, and
// those transactions as fetched inputs.
struct SpendCase {
    CTransaction tx;
    FetchedInputs inputs;
};

SpendCase SpendingValues(const std::vector<int64_t>& vValues)
{
    SpendCase c;
    std::vector<COutPoint> vPrevOut;
    for (size_t i = 0; i < vValues.size(); i++) {
        // The index i in the made-up out-point gives each previous transaction its own id. Without
        // it equal amounts would hash alike and share one map entry, and the 100-input case would
        // name a single out-point 100 times.
        CTransaction txPrev = TestTx({COutPoint(TestHash(0x10), static_cast<uint32_t>(i))}, {vValues[i]});
        const uint256 hash = txPrev.GetHash();
        c.inputs[hash] = std::make_pair(CTxIndexEntry(CDiskTxPos(1, 2, 3), 1), txPrev);
        vPrevOut.push_back(COutPoint(hash, 0));
    }
    c.tx = TestTx(vPrevOut, {1});
    return c;
}

TEST(SumInputValuesTest, RefusesSumsOutsideTheMoneyRange)
{
    struct SumCase {
        std::vector<int64_t> vValues;
        int64_t nSum;  // -1: refused
    };
    const std::vector<SumCase> vCases = {
        {{5, 7}, 12},
        {{MAX_MONEY}, MAX_MONEY},
        {{MAX_MONEY - 1, 1}, MAX_MONEY},
        {{MAX_MONEY, 1}, -1},
        {{MAX_MONEY + 1}, -1},
        {{-1, 5}, -1},
        // 93 such inputs would pass the int64 range: refused at the second.
        {std::vector<int64_t>(100, MAX_MONEY), -1},
        {{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()}, -1},
    };
    for (const SumCase& sc : vCases) {
        SCOPED_TRACE(testing::Message() << sc.vValues.size() << " inputs, first " << sc.vValues[0]);
        const SpendCase c = SpendingValues(sc.vValues);
        if (sc.nSum >= 0) {
            EXPECT_EQ(SumInputValues(c.tx, c.inputs), sc.nSum);
        } else {
            EXPECT_EQ(RuntimeErrorText([&] { SumInputValues(c.tx, c.inputs); }),
                      "CTransaction::SumInputValues() : value out of range");
        }
    }
    // A coin generation has no previous output, so it sums to 0 even with an empty map.
    EXPECT_EQ(SumInputValues(TestCoinBase(CScript() << TestBytes(2, 1), 5), FetchedInputs()), 0);
}

TEST(GetOutputForTest, MissingInputsThrow)
{
    const SpendCase c = SpendingValues({5, 6});
    EXPECT_EQ(GetOutputFor(c.tx.vin[1], c.inputs).nValue, 6);
    CTxIn txinFar = c.tx.vin[0];
    // The previous transaction is in the map but has output 0 alone, so this fails on the index
    // and not on the hash.
    txinFar.prevout.n = 1;
    EXPECT_EQ(RuntimeErrorText([&] { GetOutputFor(txinFar, c.inputs); }),
              "CTransaction::GetOutputFor() : prevout.n out of range");
    EXPECT_EQ(RuntimeErrorText([&] { GetOutputFor(CTxIn(TestHash(0xee), 0), c.inputs); }),
              "CTransaction::GetOutputFor() : prevout.hash not found");
}

}  // namespace
