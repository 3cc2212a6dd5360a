#include "rpc/mininginfo.h"

#include "chain/miner.h"
#include "chain/warnings.h"
#include "rpc/chainestimates.h"
#include "test/chain/chainfixture.h"
#include "test/rpc/rpcfixtures.h"
#include "wallet/stakeminer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// A hand-made chain of index entries, the node's handlers in the table, and
// the template statistics and minter search span put back afterwards.
class MiningInfoTest : public ChainStateTest
{
protected:
    CRpcHandlersRestorer handlers;
    COptionsRestorer options;
    std::vector<CBlockIndexEntry*> vChain;
    const uint64_t nTemplateSizeSaved = nLastTemplateSize;
    const uint64_t nTemplateTxSaved = nLastTemplateTxCount;
    const int64_t nSearchSpanSaved = nLastStakeSearchSpan;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        RegisterRpcCommands();
        vChain = MakeChain(10, true, nullptr, 20000);
        for (int i : {5, 7, 9}) {
            vChain[i]->nFlags |= ENTRY_PROOF_OF_STAKE;
            vChain[i]->nBits = 0x1d00ffff;
        }
        nLastTemplateSize = 1234;
        nLastTemplateTxCount = 5;
        nLastStakeSearchSpan = 0;
    }
    void TearDown() override
    {
        nLastTemplateSize = nTemplateSizeSaved;
        nLastTemplateTxCount = nTemplateTxSaved;
        nLastStakeSearchSpan = nSearchSpanSaved;
        ChainStateTest::TearDown();
    }
};

// The reward of the next proof-of-work block by the best height; the
// optional target is checked for its type only.
TEST_F(MiningInfoTest, Subsidy)
{
    const struct {
        int nHeight;
        std::string strSubsidy;
    } cases[] = {
        {0, "300000000000000"},
        {1, "3100000000"},
        {1575359, "3100000000"},
        {1575360, "100000000"},
        {1575361, "2300000000"},
        {5000000, "2300000000"},
    };
    for (const auto& c : cases) {
        pBestEntry->nHeight = nBestHeight = c.nHeight;
        EXPECT_EQ(RpcResultText("getsubsidy"), c.strSubsidy) << c.nHeight;
        EXPECT_EQ(RpcResultText("getsubsidy", {"1d00ffff"}), c.strSubsidy) << c.nHeight;
    }
    pBestEntry->nHeight = nBestHeight = 9;
    EXPECT_EQ(RpcResultText("getsubsidy", {5}), "error {\"code\":-1,\"message\":\"value is type int, expected str\"}");
    EXPECT_EQ(RpcResultText("getsubsidy", {"a", "b"}),
              "error {\"code\":-1,\"message\":\"getsubsidy [nTarget]\\nReturns proof-of-work subsidy value for the "
              "specified value of target.\"}");
}

TEST_F(MiningInfoTest, MiningInfo)
{
    const double dMegaHashes = GetPowMegaHashesPerSecond();
    const double dStakeWeight = 3 * 4294967296.0 / 240;  // three stakes over two gaps of 120 s
    ASSERT_DOUBLE_EQ(GetStakeKernelsPerSecond(), dStakeWeight);
    nLastStakeSearchSpan = int64_t(4294967296) + 16;  // shown in its low 32 bits
    const CJsonValue info = RpcResult("getmininginfo");
    const CJsonObject expected{
        {"blocks", 9},
        {"currentblocksize", 1234},
        {"currentblocktx", 5},
        {"difficulty", CJsonObject{{"proof-of-work", GetDifficulty(vChain[8])}, {"proof-of-stake", 1.0},
                                   {"search-interval", 16}}},
        {"blockvalue", 3100000000},
        {"netmhashps", dMegaHashes},
        {"netstakeweight", dStakeWeight},
        {"errors", GetWarnings("statusbar")},
        {"pooledtx", 0},
        {"stakeweight", CJsonObject{{"minimum", 0}, {"maximum", 0}, {"combined", 0}}},
        {"stakeinterest", 5000000},
        {"testnet", false},
    };
    EXPECT_EQ(WriteJson(info), WriteJson(expected));
    EXPECT_EQ(RpcResultText("getmininginfo", {1}),
              "error {\"code\":-1,\"message\":\"getmininginfo\\nReturns an object containing mining-related information.\"}");
}

TEST_F(MiningInfoTest, StakingInfo)
{
    const std::string strTail = ",\"errors\":" + WriteJson(GetWarnings("statusbar")) + ",\"currentblocksize\":1234,\"currentblocktx\":5,\"pooledtx\":0,"
                                "\"difficulty\":1.00000000,\"search-interval\":0,\"weight\":0,";
    // Without a wallet to stake the node is not staking.
    EXPECT_EQ(RpcResultText("getstakinginfo"),
              "{\"enabled\":true,\"staking\":false" + strTail + "\"netstakeweight\":53687091,\"expectedtime\":-1}");
    mapOptions["-staking"] = "0";
    LoadSettingsFromOptions();
    // Block times running backwards make the estimate negative: shown as 0.
    vChain[9]->nTime = vChain[5]->nTime - 240;
    ASSERT_LT(GetStakeKernelsPerSecond(), 0);
    EXPECT_EQ(RpcResultText("getstakinginfo"),
              "{\"enabled\":false,\"staking\":false" + strTail + "\"netstakeweight\":0,\"expectedtime\":-1}");
}

TEST(StakeWeightFigure, CutTowardZeroWithinRange)
{
    const struct {
        double dEstimate;
        uint64_t nFigure;
    } cases[] = {
        {0, 0},
        {10.99, 10},
        {-0.5, 0},
        {-1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {18446744073709549568.0, 18446744073709549568u},  // the largest double below 2^64
        {18446744073709551616.0, UINT64_MAX},
        {std::numeric_limits<double>::infinity(), UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StakeWeightFigure(c.dEstimate), c.nFigure) << c.dEstimate;
}
