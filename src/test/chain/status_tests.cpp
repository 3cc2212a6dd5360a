#include "chain/status.h"

#include "chain/blockaccept.h"
#include "chain/blocktree.h"
#include "chain/chainsettings.h"
#include "chain/checkpoints.h"
#include "chain/synccheckpoint.h"
#include "chain/warnings.h"
#include "common/options.h"
#include "net/alert.h"
#include "net/peerlist.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/walletrecorder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StatusTest : public BlockChainTest
{
protected:
    void TearDown() override
    {
        mapOptions.erase("-testsafemode");
        LoadChainSettingsFromOptions();
        strStatusWarning.Set("");
        {
            LOCK(cs_mapAlerts);
            mapAlerts.clear();
        }
        BlockChainTest::TearDown();
    }
    static void AddAlert(unsigned char c, int nPriority, const std::string& strText)
    {
        CAlert alert;
        alert.nExpiration = NetworkTime() + 3600;
        alert.nMinVer = 0;
        alert.nMaxVer = PEER_PROTOCOL_NUMBER;
        alert.nPriority = nPriority;
        alert.strStatusBar = strText;
        LOCK(cs_mapAlerts);
        mapAlerts[FilledHash(c)] = alert;
    }
};

TEST_F(StatusTest, InitialSyncFollowsTheBestBlock)
{
    const int64_t nGenesisTime = TestChainBuilder::nGenesisTime;
    // The best block (the genesis) a day and a second old: catching up
    // while it is new.
    SetFixedTime(nGenesisTime + 86401);
    EXPECT_TRUE(IsInitialSync());
    SetFixedTime(nGenesisTime + 86410);
    EXPECT_TRUE(IsInitialSync());
    SetFixedTime(nGenesisTime + 86411);  // 10 s without a new best block
    EXPECT_FALSE(IsInitialSync());

    // A new best block, a day old exactly: not catching up.
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    SetFixedTime(block.nTime + 86400);
    EXPECT_FALSE(IsInitialSync());

    // No best block at all.
    pBestEntry = nullptr;
    PublishBestChain(0);
    EXPECT_TRUE(IsInitialSync());
}

TEST_F(StatusTest, InitialSyncHoldsBackTheLocatorAndNotify)
{
    CRecordingHooks hooks;
    SetFixedTime(TestChainBuilder::nGenesisTime + 30 * 86400);
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    for (const std::string& strCall : hooks.vCalls)
        EXPECT_NE(strCall.substr(0, 8), "locator ");
    EXPECT_EQ(hooks.vCalls.size(), 2u);  // the coin generation, the previous one updated
}

TEST_F(StatusTest, WarningsByPriority)
{
    EXPECT_EQ(GetWarnings("statusbar"), "");
    EXPECT_EQ(GetWarnings("rpc"), "");

    mapOptions["-testsafemode"] = "1";
    LoadChainSettingsFromOptions();
    EXPECT_EQ(GetWarnings("statusbar"), "");
    EXPECT_EQ(GetWarnings("rpc"), "test");
    mapOptions.erase("-testsafemode");
    LoadChainSettingsFromOptions();

    strStatusWarning.Set("disk");
    AddAlert(1, 1000, "alert 1000");  // not above the node's own warning
    EXPECT_EQ(GetWarnings("statusbar"), "disk");
    EXPECT_EQ(GetWarnings("rpc"), "");

    AddAlert(2, 1001, "alert 1001");
    EXPECT_EQ(GetWarnings("statusbar"), "alert 1001");
    EXPECT_EQ(GetWarnings("rpc"), "alert 1001");

    // An alert for other versions does not count.
    AddAlert(3, 5000, "other versions");
    {
        LOCK(cs_mapAlerts);
        mapAlerts[FilledHash(3)].nMinVer = PEER_PROTOCOL_NUMBER + 1;
    }
    EXPECT_EQ(GetWarnings("statusbar"), "alert 1001");

    // A rejected checkpoint outranks both.
    Checkpoints::hashRejectedCheckpoint = FilledHash(6);
    EXPECT_NE(GetWarnings("statusbar").find("WARNING: Invalid checkpoint found!"), std::string::npos);
    EXPECT_EQ(GetWarnings("rpc"), GetWarnings("statusbar"));
    Checkpoints::hashRejectedCheckpoint = uint256();
}

TEST(StatusDeathTest, WarningsForAnythingElseStop)
{
    EXPECT_DEATH(GetWarnings("gui"), "GetWarnings\\(\\) : invalid parameter");
}

TEST_F(StatusTest, PeerMedianHeight)
{
    // The window starts with one sample 0; the process-wide window gets it
    // back afterwards, so the test runs again in the same process.
    const MedianWindow<int> windowSaved = peerHeightWindow;
    EXPECT_EQ(GetPeerMedianHeight(), Checkpoints::LastHardCheckpointHeight());
    peerHeightWindow.Add(100);
    EXPECT_EQ(GetPeerMedianHeight(), 50);
    peerHeightWindow = windowSaved;
}

TEST_F(StatusTest, BlockTreeDump)
{
    std::vector<CBlock> vMain = builder->MakeChain(GenesisHash(), 2);
    for (CBlock& block : vMain)
        ASSERT_TRUE(AcceptBlock(block));
    CLogTail logLine;
    PrintBlockIndexTree();
    const std::string strLine = logLine.Text();
    EXPECT_EQ(strLine.find("| "), std::string::npos);  // one column
    EXPECT_NE(strLine.find("1 (1,"), std::string::npos);
    EXPECT_NE(strLine.find(vMain[1].GetHash().ToHex() + "  " + FormatText("%08x", vMain[1].nBits)),
              std::string::npos);
    EXPECT_NE(strLine.find("mint   31.00  tx 1\n"), std::string::npos) << strLine;

    // A fork at height 1: its block in the second column, printed before
    // the best chain goes on.
    CBlock fork = builder->Make(vMain[0].GetHash(), {}, 1);
    ASSERT_TRUE(AcceptBlock(fork));
    CLogTail logFork;
    PrintBlockIndexTree();
    const std::string strFork = logFork.Text();
    const size_t nBranch = strFork.find("|\\\n| 2 ");
    ASSERT_NE(nBranch, std::string::npos) << strFork;
    EXPECT_NE(strFork.find(fork.GetHash().ToHex(), nBranch), std::string::npos);
    EXPECT_NE(strFork.find("|\n2 ", nBranch), std::string::npos) << strFork;
}

}  // namespace
