#include "chain/reward.h"

#include "chain/txdb-leveldb.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/clock.h"
#include "support/uint256.h"
#include "test/chain/stakefixture.h"
#include "test/chain/txfixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

TEST(Reward, ProofOfWorkSubsidyAtEveryBoundary)
{
    const struct {
        int nHeight;
        int64_t nSubsidy;
    } cases[] = {
        {0, 300000000000000},   {1, 3100000000},       {1575359, 3100000000},
        {1575360, 100000000},   {1575361, 2300000000}, {INT_MAX, 2300000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProofOfWorkSubsidy(c.nHeight), c.nSubsidy) << c.nHeight;
}

// The reward follows the best entry at the time of the call, not the block
// being connected: while a reorganisation connects several blocks the best
// entry is still the old tip.
class RewardTest : public StakeChainTest
{
};

TEST_F(RewardTest, ProofOfWorkRewardFollowsTheBestEntry)
{
    const int64_t nFees = 1234567;
    CBlockIndexEntry* pGenesis = AddEntry(uint256(1), nullptr, 1700000000);
    LinkBest(pGenesis);
    EXPECT_EQ(GetProofOfWorkReward(nFees), 300000000000000);  // no fees on the first block

    CBlockIndexEntry* pA1 = AddEntry(uint256(2), pGenesis, 1700000060);
    LinkBest(pA1);
    EXPECT_EQ(GetProofOfWorkReward(nFees), 3100000000 + nFees);

    // A longer branch G-B1-B2 replaces G-A1: while B1 (built on the genesis
    // entry) and B2 are connected the best entry is still A1, so B1 may
    // create 31 coins, not the first block's 3,000,000.
    CBlockIndexEntry* pB1 = AddEntry(uint256(3), pGenesis, 1700000061);
    AddEntry(uint256(4), pB1, 1700000121);
    EXPECT_EQ(GetProofOfWorkReward(nFees), 3100000000 + nFees);

    nBestHeight = 1575360;
    EXPECT_EQ(GetProofOfWorkReward(nFees), 100000000 + nFees);
}

// coin age * 10^8 / 36,500,000,000 with the product wrapped to 64 bits and
// read as signed; the division truncates toward zero.
TEST(Reward, ProofOfStakeRewardWrapsLikeEveryNode)
{
    const struct {
        int64_t nCoinAge;
        int64_t nSubsidy;
    } cases[] = {
        {0, 0},
        {364, 0},
        {365, 1},
        {36500000000, 100000000},           // a year of one coin's age: one coin
        {92233720368, 252695124},           // the largest product below 2^63
        {92233720369, -252695124},          // the first that wraps
        {184467440737, 0},                  // wrapped to -9,551,616
        {184467440738, 0},                  // wrapped to 90,448,384
        {-36500000000, -100000000},
        {INT64_MAX, 0},                     // wrapped to -10^8
        {INT64_MIN, 0},                     // wrapped to 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetProofOfStakeReward(c.nCoinAge, 0), c.nSubsidy) << c.nCoinAge;
        EXPECT_EQ(GetProofOfStakeReward(c.nCoinAge, 5000), c.nSubsidy + 5000) << c.nCoinAge;
    }
}

// txPrev, 5 s after its block, pays 1 unit, 1000 coins and 999,999 units.
class CoinAgeTest : public StakeChainTest
{
protected:
    static constexpr uint32_t nTimeBlock = 1700000000;
    CTransaction txPrev;

    void SetUp() override
    {
        StakeChainTest::SetUp();
        txPrev = TestTx({}, {1, 1000 * 100000000LL, 999999});
        txPrev.nTime = nTimeBlock + 5;
        CBlock block;
        StoreInBlock({txPrev}, block, nTimeBlock);
    }

    CTransaction Spend(uint32_t nTime, const std::vector<uint32_t>& vOutputs) const
    {
        std::vector<COutPoint> vPrevOut;
        for (uint32_t n : vOutputs)
            vPrevOut.push_back(COutPoint(txPrev.GetHash(), n));
        CTransaction tx = TestTx(vPrevOut, {1});
        tx.nTime = nTime;
        return tx;
    }
};

// value * seconds / 10^6 per input, truncated, summed, then * 10^6 / 86,400.
TEST_F(CoinAgeTest, CoinAge)
{
    const uint32_t t0 = nTimeBlock;
    const struct {
        uint32_t nTime;
        std::vector<uint32_t> vOutputs;
        uint64_t nCoinAge;
    } cases[] = {
        {t0 + 28800, {1}, 33327546296},  // the block exactly the minimum age old
        {t0 + 28799, {1}, 0},            // one second younger: skipped
        // Each term truncates on its own: output 0 adds nothing, and summing
        // before dividing would give 694451388888.
        {t0 + 5 + 600000, {0, 1, 2}, 694451388877},
        {t0 + 5 + 600000, {5}, 0},       // no such output: skipped
    };
    CTxDB txdb("r");
    for (const auto& c : cases) {
        uint64_t nCoinAge = 1;
        EXPECT_TRUE(ComputeCoinAge(Spend(c.nTime, c.vOutputs), txdb, nCoinAge)) << c.nTime;
        EXPECT_EQ(nCoinAge, c.nCoinAge) << c.nTime;
    }

    // Spent transactions missing from the index count nothing.
    CTransaction txUnknown = Spend(t0 + 100000, {1});
    txUnknown.vin[0].prevout.hash = uint256(4242);
    uint64_t nCoinAge = 1;
    EXPECT_TRUE(ComputeCoinAge(txUnknown, txdb, nCoinAge));
    EXPECT_EQ(nCoinAge, 0u);

    // A coin generation has no age.
    nCoinAge = 1;
    EXPECT_TRUE(ComputeCoinAge(TestCoinBase(CScript(), 1), txdb, nCoinAge));
    EXPECT_EQ(nCoinAge, 0u);

    // Older than the transaction it spends.
    EXPECT_FALSE(ComputeCoinAge(Spend(t0 + 4, {1}), txdb, nCoinAge));
}

TEST_F(CoinAgeTest, UnreadableBlock)
{
    {
        CTxDB txdb("r+");
        CTxIndexEntry txindex;
        ASSERT_TRUE(txdb.ReadTxIndex(txPrev.GetHash(), txindex));
        txindex.pos.nBlockPos = txindex.pos.nTxPos;  // no block record starts there
        ASSERT_TRUE(txdb.UpdateTxIndex(txPrev.GetHash(), txindex));
    }
    CTxDB txdb("r");
    uint64_t nCoinAge = 0;
    EXPECT_FALSE(ComputeCoinAge(Spend(nTimeBlock + 100000, {1}), txdb, nCoinAge));
}

TEST_F(RewardTest, RefreshTimeNeverGoesBack)
{
    SetFixedTime(1700000000 - PeerTimeOffset());
    CBlock block;
    block.nTime = 1699999999;
    RefreshTime(block);
    EXPECT_EQ(block.nTime, 1700000000u);
    block.nTime = 1700000500;
    RefreshTime(block);
    EXPECT_EQ(block.nTime, 1700000500u);
}
