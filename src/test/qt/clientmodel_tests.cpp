/*
 * Checks that ClientModel answers from the published node status and tells the GUI of changes by
 * signals. Chain height, peers' height and warning reach the model through that status, which
 * RefreshNodeStatus rebuilds after a test edits the globals behind it. Heights are announced when
 * the test polls with updateTimer. Peer counts and alerts come in from other threads and are
 * announced once RunQueuedCalls lets the event loop run.
 */
#include "qt/clientmodel.h"

#include "chain/nodestatus.h"
#include "chain/nodestatusfeed.h"
#include "common/uisignals.h"
#include "net/alert.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "support/clock.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// An empty chain state with the node status following it, the peers'
// heights and the alerts put back after each test.
class ClientModelTest : public ChainStateTest
{
protected:
    // Copied while the fixture is constructed, so before SetUp or a test body can add heights.
    MedianWindow<int> peerHeightWindowSaved = peerHeightWindow;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        InstallNodeStatusFeeds();
    }
    void TearDown() override
    {
        {
            LOCK(cs_main);
            peerHeightWindow = peerHeightWindowSaved;
        }
        {
            LOCK(cs_mapAlerts);
            mapAlerts.clear();
        }
        // The peer count outlasts the model that showed it, so it is set back to 0 for tests that
        // expect no connections. The refresh follows the restored window and the emptied alert
        // map, or the old values would stay published.
        uiSignals.PeerCountChanged(0);
        RefreshNodeStatus();
        ChainStateTest::TearDown();
    }

    // Five peers that reported this starting height.
    static void PeersReport(int nHeight)
    {
        {
            LOCK(cs_main);
            // Five equal samples are enough to move the median: a second call takes it from 900000
            // to 900100.
            for (int i = 0; i < 5; i++)
                peerHeightWindow.Add(nHeight);
        }
        RefreshNodeStatus();
    }
    // An alert in force for this node, under the hash of c.
    static uint256 AddAlert(unsigned char c, int nPriority, const std::string& strText)
    {
        // In force means expiring an hour from now and covering versions 0 up to this node's own.
        // The status is not refreshed here, so a test that expects the warning text must call
        // RefreshNodeStatus afterwards.
        CAlert alert;
        alert.nExpiration = NetworkTime() + 3600;
        alert.nMinVer = 0;
        alert.nMaxVer = PEER_PROTOCOL_NUMBER;
        alert.nPriority = nPriority;
        alert.strStatusBar = strText;
        LOCK(cs_mapAlerts);
        mapAlerts[FilledHash(c)] = alert;
        return FilledHash(c);
    }
    // Runs the queued slot calls.
    static void RunQueuedCalls() { QCoreApplication::processEvents(); }
};

TEST_F(ClientModelTest, PollAnnouncesEachNewHeightOnce)
{
    // Entries sit at heights 0 to 5, so an index into vChain is also the expected block count.
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(6);
    SetBest(vChain[3]);
    PeersReport(900000);
    ClientModel model(nullptr);
    QSignalSpy spy(&model, &ClientModel::numBlocksChanged);

    // The first poll announces although nothing has moved since the model was built.
    model.updateTimer();
    model.updateTimer();  // unchanged: nothing
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 900000);

    SetBest(vChain[5]);
    model.updateTimer();
    model.updateTimer();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 5);

    // Only the peers' height moves.
    PeersReport(900100);
    model.updateTimer();
    model.updateTimer();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 5);
    EXPECT_EQ(spy.at(2).at(1).toInt(), 900100);

    EXPECT_EQ(model.blockCount(), 5);
    EXPECT_EQ(model.peerBlockCount(), 900100);
    EXPECT_EQ(model.lastBlockTime().toSecsSinceEpoch(), vChain[5]->GetBlockTime());
}

TEST_F(ClientModelTest, LastBlockTimeIsFixedWithoutABestBlock)
{
    ClientModel model(nullptr);
    EXPECT_EQ(model.blockCount(), -1);
    EXPECT_EQ(model.lastBlockTime(), QDateTime(QDate(2014, 2, 24), QTime(6, 0), Qt::UTC));
    // QDateTime compares instants, so the time zone needs a check of its own.
    EXPECT_EQ(model.lastBlockTime().timeSpec(), Qt::UTC);
}

TEST_F(ClientModelTest, BlockCountAtStartupIsTheFirstAnswer)
{
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(201);
    SetBest(vChain[100]);
    ClientModel model(nullptr);
    EXPECT_EQ(model.blockCountAtStartup(), 100);
    SetBest(vChain[200]);
    EXPECT_EQ(model.blockCountAtStartup(), 100);
    EXPECT_EQ(model.blockCount(), 200);
}

// The poll and the queries while another thread holds cs_main and cs_vNodes
// (as a long block connection or the socket loop may): they answer without
// waiting for either lock.
TEST_F(ClientModelTest, PollAndQueriesTakeNeitherChainNorPeerListLock)
{
    // MakeChain leaves its last entry as the best block: height 7 is expected below without a
    // SetBest.
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(8);
    std::mutex csHandshake;
    std::condition_variable condHandshake;
    bool fLocked = false;
    bool fGuiDone = false;
    bool fGuiDoneWhileHeld = false;
    std::thread holder([&] {
        LOCK(cs_main);
        LOCK(cs_vNodes);
        std::unique_lock<std::mutex> lock(csHandshake);
        fLocked = true;
        condHandshake.notify_all();
        // Waiting releases csHandshake but keeps cs_main and cs_vNodes held. If the GUI side
        // blocks on either, the wait gives up after 20 seconds with false and the locks are
        // released, so the test fails instead of hanging.
        fGuiDoneWhileHeld = condHandshake.wait_for(lock, std::chrono::seconds(20), [&] { return fGuiDone; });
    });
    {
        std::unique_lock<std::mutex> lock(csHandshake);
        // The predicate covers a holder that signalled before this wait began.
        condHandshake.wait(lock, [&] { return fLocked; });
    }

    // Built while both locks are held, so the constructor is tested too.
    ClientModel model(nullptr);
    QSignalSpy spy(&model, &ClientModel::numBlocksChanged);
    model.updateTimer();
    EXPECT_EQ(model.blockCount(), 7);
    EXPECT_EQ(model.blockCountAtStartup(), 7);
    EXPECT_EQ(model.connectionCount(), 0);
    EXPECT_EQ(model.lastBlockTime().toSecsSinceEpoch(), vChain[7]->GetBlockTime());
    (void)model.isDownloadingBlocks();
    (void)model.peerBlockCount();
    EXPECT_EQ(model.warningText(), "");
    // Called directly on this thread, so its redraw signal is counted without running the event
    // loop.
    model.updateAlert(QString::fromStdString(FilledHash(1).ToHex()), CT_DELETED);
    {
        std::lock_guard<std::mutex> lock(csHandshake);
        fGuiDone = true;
    }
    condHandshake.notify_all();
    // The join must come before fGuiDoneWhileHeld is read, as the holder writes it without a lock
    // shared with this read.
    holder.join();
    EXPECT_TRUE(fGuiDoneWhileHeld);
    EXPECT_EQ(spy.count(), 2);  // the poll's and the alert's redraw
}

TEST_F(ClientModelTest, PeerCountReachesTheGuiThreadAsQueuedCalls)
{
    ClientModel model(nullptr);
    QSignalSpy spy(&model, &ClientModel::numConnectionsChanged);
    std::vector<bool> vOnGuiThread;
    // Without a context object the lambda runs in whichever thread emits, so it records where the
    // signal was raised.
    QObject::connect(&model, &ClientModel::numConnectionsChanged,
                     [&] { vOnGuiThread.push_back(QThread::currentThread() == qApp->thread()); });

    // From the socket loop's thread; the same count twice is told twice.
    std::thread([] {
        uiSignals.PeerCountChanged(3);
        uiSignals.PeerCountChanged(3);
        uiSignals.PeerCountChanged(2);
    }).join();
    EXPECT_EQ(spy.count(), 0);  // not before the GUI thread runs them
    // The count itself is current at once; only the signals wait for the event loop.
    EXPECT_EQ(model.connectionCount(), 2);
    RunQueuedCalls();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 3);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 2);
    EXPECT_EQ(vOnGuiThread, std::vector<bool>(3, true));

    // A model that is gone hears nothing more.
    auto pmodel = std::make_unique<ClientModel>(nullptr);
    QSignalSpy spyGone(pmodel.get(), &ClientModel::numConnectionsChanged);
    pmodel.reset();
    uiSignals.PeerCountChanged(1);
    uiSignals.AlertChanged(FilledHash(1), CT_NEW);
    RunQueuedCalls();
    // Three from before plus one for the count of 1, from the first model, which is still alive.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(ClientModelTest, AlertsAreLoggedAndShownOnTheGuiThread)
{
    const uint256 hashStored = AddAlert(7, 5000, "upgrade now");
    RefreshNodeStatus();
    ClientModel model(nullptr);
    EXPECT_EQ(model.warningText(), "upgrade now");

    struct Case {
        uint256 hash;
        ChangeType status;
        bool fError;
    };
    // The alert stays in the map throughout, so for the last two cases it is the status alone that
    // suppresses the message; in the second it is the unknown hash.
    const std::vector<Case> cases = {
        {hashStored, CT_NEW, true},
        {FilledHash(8), CT_NEW, false},  // no such alert: only the redraw
        {hashStored, CT_UPDATED, false},
        {hashStored, CT_DELETED, false},
    };
    for (const Case& c : cases) {
        // Fresh spies and a fresh log for each case, so the counts start from zero.
        QSignalSpy spyError(&model, &ClientModel::error);
        QSignalSpy spyBlocks(&model, &ClientModel::numBlocksChanged);
        CLogTail log;
        std::thread([&] { uiSignals.AlertChanged(c.hash, c.status); }).join();
        // The log line is written on the notifying thread, before any queued call has run.
        EXPECT_EQ(log.Text(), "NotifyAlertChanged " + c.hash.ToHex() + " status=" +
                                  std::to_string(static_cast<int>(c.status)) + "\n");
        EXPECT_EQ(spyBlocks.count(), 0);
        RunQueuedCalls();
        ASSERT_EQ(spyError.count(), c.fError ? 1 : 0) << c.status;
        if (c.fError) {
            EXPECT_EQ(spyError.at(0).at(0).toString(), "Network Alert");
            EXPECT_EQ(spyError.at(0).at(1).toString(), "upgrade now");
            EXPECT_FALSE(spyError.at(0).at(2).toBool());
        }
        EXPECT_EQ(spyBlocks.count(), 1);
    }
}

}  // namespace
