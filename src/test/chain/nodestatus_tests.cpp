/*
 * Exercises the published node status, which holds the best chain, peer count, peer median height
 * and warning text. The tests write the parts directly through the Publish functions, then through
 * the feeds driven by uiSignals, and finally from a second thread while reading. The status and
 * its sources are global, so the fixture puts them back after each test.
 */
#include "chain/nodestatus.h"

#include "chain/nodestatusfeed.h"
#include "chain/status.h"
#include "chain/warnings.h"
#include "common/uisignals.h"
#include "net/peerlist.h"
#include "support/log.h"
#include "test/chain/chainfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class NodeStatusTest : public ChainStateTest
{
protected:
    // Copied when the fixture is constructed, before any test body can add samples to the global
    // window.
    MedianWindow<int> peerHeightWindowSaved = peerHeightWindow;

    void TearDown() override
    {
        peerHeightWindow = peerHeightWindowSaved;
        // Cleared before RefreshNodeStatus, which republishes the warning text from its source; in
        // the other order the old text would stay published for the next test.
        strStatusWarning.Set("");
        PublishPeerCount(0);
        RefreshNodeStatus();
        ChainStateTest::TearDown();
    }
};

TEST_F(NodeStatusTest, EachPartIsPublishedOnItsOwn)
{
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(4);
    const CNodeStatus before = ReadNodeStatus();
    EXPECT_EQ(before.pBestEntry, vChain[3]);
    EXPECT_EQ(before.nBestHeight, 3);
    EXPECT_EQ(before.nBestBlockTime, vChain[3]->GetBlockTime());

    PublishPeerCount(7);
    PublishPeerMedianHeight(1234);
    PublishStatusBarWarnings("disk space low");
    CNodeStatus status = ReadNodeStatus();
    EXPECT_EQ(status.pBestEntry, vChain[3]);
    EXPECT_EQ(status.nBestChainSequence, before.nBestChainSequence);  // not a best-chain change
    EXPECT_EQ(status.nPeerCount, 7);
    EXPECT_EQ(status.nPeerMedianHeight, 1234);
    EXPECT_EQ(status.strStatusBarWarnings, "disk space low");

    // Moves the best entry back from height 3 to 1. The sequence still rises by one, because it
    // counts changes of the best chain and does not follow height.
    SetBest(vChain[1]);
    status = ReadNodeStatus();
    EXPECT_EQ(status.nBestHeight, 1);
    EXPECT_EQ(status.nBestChainSequence, before.nBestChainSequence + 1);
    EXPECT_EQ(status.nPeerCount, 7);
    EXPECT_EQ(status.strStatusBarWarnings, "disk space low");
    // The best-chain snapshot is the same publication.
    const CBestChainSnapshot snapshot = BestChainSnapshot();
    EXPECT_EQ(snapshot.pentry, vChain[1]);
    EXPECT_EQ(snapshot.nHeight, 1);
    EXPECT_EQ(snapshot.nSequence, status.nBestChainSequence);
}

TEST_F(NodeStatusTest, FeedsFollowTheChainThePeersAndTheWarnings)
{
    InstallNodeStatusFeeds();
    MakeChain(3);
    {
        LOCK(cs_main);
        for (int i = 0; i < 3; i++)
            peerHeightWindow.Add(5000);
    }
    strStatusWarning.Set("clock is off");
    // A block entering the index: the hub's ChainChanged, under cs_main.
    {
        LOCK(cs_main);
        uiSignals.ChainChanged();
    }
    CNodeStatus status = ReadNodeStatus();
    {
        // Needed for GetPeerMedianHeight only; ReadNodeStatus is called without cs_main
        // throughout.
        LOCK(cs_main);
        EXPECT_EQ(status.nPeerMedianHeight, GetPeerMedianHeight());
    }
    EXPECT_EQ(status.nPeerMedianHeight, 5000);
    EXPECT_EQ(status.strStatusBarWarnings, "clock is off");
    EXPECT_EQ(status.strStatusBarWarnings, GetWarnings("statusbar"));

    // The socket loop's count, from its own thread.
    std::thread([] { uiSignals.PeerCountChanged(4); }).join();
    // The join above orders the publication before this read, so no waiting is needed.
    EXPECT_EQ(ReadNodeStatus().nPeerCount, 4);

    strStatusWarning.Set("");
    RefreshNodeStatus();
    EXPECT_EQ(ReadNodeStatus().strStatusBarWarnings, "");
}

// A reader racing a publisher sees whole publications only: a best chain
// whose time belongs to its height, a warning text that was published.
TEST_F(NodeStatusTest, ReadersNeverSeeAHalfWrittenPublication)
{
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(16);
    // The texts differ in length and content, so a mix of two of them would match none in the
    // list.
    const std::vector<std::string> vTexts = {"", "first warning", std::string(300, 'w')};
    std::atomic<bool> fStop{false};
    std::thread publisher([&] {
        for (int i = 0; !fStop; i++) {
            // 16 entries and 3 texts pair up differently each round: i = 16 gives entry 0 with
            // text 1. Text and chain are separate publications, so the reader checks each on its
            // own.
            const CBlockIndexEntry* pentry = vChain[i % vChain.size()];
            PublishBestChainStatus(pentry, pentry->nHeight, pentry->GetBlockTime());
            PublishStatusBarWarnings(vTexts[i % vTexts.size()]);
            PublishPeerCount(i % 1000);
        }
    });
    int nBad = 0;
    for (int i = 0; i < 200000; i++) {
        const CNodeStatus status = ReadNodeStatus();
        // MakeChain set a best entry before the publisher started, so a null one counts as bad
        // too.
        if (status.pBestEntry == nullptr || status.nBestHeight != status.pBestEntry->nHeight ||
            status.nBestBlockTime != status.pBestEntry->GetBlockTime() ||
            std::find(vTexts.begin(), vTexts.end(), status.strStatusBarWarnings) == vTexts.end())
            nBad++;
    }
    // The publisher uses this function's locals by reference and must be joined before they go out
    // of scope.
    fStop = true;
    publisher.join();
    EXPECT_EQ(nBad, 0);
}

}  // namespace
