#include "common/uisignals.h"
#include "net/loopwake.h"
#include "test/net/stubhooks.h"
#include "net/threadbodies.h"
#include "test/net/peerloopfixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the loop asked of the hooks, in order: "r<name>" for the receive
// side, "s<name>" or "S<name>" (the trickle peer) for the send side.
struct CHookRecord {
    std::mutex mutex;
    std::vector<std::string> vCalls;
    std::vector<int> vRefCounts;  // each peer's references during its calls
    int nPriority = 0;            // the loop thread's nice value

    void Note(const std::string& strCall, const CPeer* ppeer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        vCalls.push_back(strCall);
        vRefCounts.push_back(ppeer->GetRefCount());
        nPriority = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    }
};

class MessageLoopTest : public PeerLoopTest
{
protected:
    void TearDown() override
    {
        PeerLoopTest::TearDown();
        SetNetworkHooks(nullptr);
    }

    // Hooks that record their calls and end the loop during the send side
    // of the nPasses-th pass's last peer.
    void InstallRecordingHooks(size_t nPeers, int nPasses)
    {
        CTestNetworkHooks hooks;
        hooks.processMessages = [this](CPeer* ppeer) {
            AssertLockHeld(ppeer->cs_vRecv);
            record.Note("r" + ppeer->addrName, ppeer);
            return true;
        };
        hooks.sendMessages = [this, nPeers, nPasses](CPeer* ppeer, bool fTrickle) {
            AssertLockHeld(ppeer->cs_vSend);
            record.Note((fTrickle ? "S" : "s") + ppeer->addrName, ppeer);
            if (++nSendCalls == nPeers * nPasses)
                fShuttingDown = true;
            return true;
        };
        SetTestNetworkHooks(hooks);
    }

    // Peers without sockets named a, b, c, ... in vNodes.
    std::vector<CPeer*> AddPeers(size_t nPeers)
    {
        std::vector<CPeer*> vPeers;
        for (size_t i = 0; i < nPeers; i++) {
            vPeers.push_back(new CPeer(std::string(1, char('a' + i))));
            AddToPeerList(vPeers.back());
        }
        return vPeers;
    }

    CHookRecord record;
    std::atomic<size_t> nSendCalls{0};
};

}  // namespace

TEST_F(MessageLoopTest, EveryPassReceivesThenSendsForEachPeerWithOneTricklePeer)
{
    const struct {
        size_t nPeers;
        int nPasses;
    } cases[] = {{1, 2}, {3, 12}};
    for (const auto& c : cases) {
        const size_t nPeers = c.nPeers;
        const int nPasses = c.nPasses;
        SCOPED_TRACE(nPeers);
        nSendCalls = 0;
        record.vCalls.clear();
        record.vRefCounts.clear();
        AddPeers(nPeers);
        InstallRecordingHooks(nPeers, nPasses);
        StartLoop(ThreadMessageHandlerBody, "ThreadMessageHandler started\n");
        thread.join();
        fShuttingDown = false;

        ASSERT_EQ(record.vCalls.size(), 2 * nPeers * nPasses);
        std::vector<int> vTrickled(nPeers, 0);
        for (int nPass = 0; nPass < nPasses; nPass++) {
            int nTricklePeers = 0;
            for (size_t i = 0; i < nPeers; i++) {
                const std::string strName(1, char('a' + i));
                const size_t nAt = 2 * (nPass * nPeers + i);
                EXPECT_EQ(record.vCalls[nAt], "r" + strName);
                EXPECT_EQ(record.vCalls[nAt + 1].substr(1), strName);
                if (record.vCalls[nAt + 1][0] == 'S') {
                    nTricklePeers++;
                    vTrickled[i]++;
                }
            }
            EXPECT_EQ(nTricklePeers, 1) << "pass " << nPass;
        }
        // The trickle peer is drawn anew each pass: over 12 passes of three
        // peers, one peer drawn every time is a 1 in 3^11 chance.
        if (nPeers == 3) {
            EXPECT_LT(*std::max_element(vTrickled.begin(), vTrickled.end()), nPasses);
        }
        // Each copied peer holds one reference of the pass while it is handled.
        for (int nRefs : record.vRefCounts)
            EXPECT_EQ(nRefs, 1);
        EXPECT_GT(record.nPriority, 0) << "the loop runs below normal priority";
        LOCK(cs_vNodes);
        for (CPeer* ppeer : vNodes)
            delete ppeer;
        vNodes.clear();
    }
}

// A wake-up starts the next pass at once: passes whose hooks each set the
// event follow one another without the pause (30 full pauses take 3 s).
TEST_F(MessageLoopTest, WakeStartsTheNextPassWithoutThePause)
{
    AddPeers(1);
    CTestNetworkHooks hooks;
    hooks.processMessages = [](CPeer*) { return true; };
    hooks.sendMessages = [this](CPeer*, bool) {
        if (++nSendCalls == 30)
            fShuttingDown = true;
        else
            messageLoopWake.Set();
        return true;
    };
    SetTestNetworkHooks(hooks);
    const auto tStart = std::chrono::steady_clock::now();
    StartLoop(ThreadMessageHandlerBody, "ThreadMessageHandler started\n");
    thread.join();
    EXPECT_EQ(nSendCalls, 30u);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(1500));
}

// A message the send hook writes leaves at once: the socket loop, woken
// while the hook held the peer's cs_vSend, could not look at the stream
// then (here it took the wake-up inside the hook), and is woken again once
// the hook has let go of the lock. A hook that wrote nothing wakes nobody.
TEST_F(MessageLoopTest, SendHookThatWroteWakesTheSocketLoopAfterItsLock)
{
    for (const bool fWrite : {true, false}) {
        SCOPED_TRACE(fWrite);
        AddPeers(1);
        CTestNetworkHooks hooks;
        hooks.sendMessages = [fWrite](CPeer* ppeer, bool) {
            AssertLockHeld(ppeer->cs_vSend);
            if (fWrite)
                ppeer->SendMessage("ping");
            socketLoopWake.Clear();
            fShuttingDown = true;
            return true;
        };
        SetTestNetworkHooks(hooks);
        StartLoop(ThreadMessageHandlerBody, "ThreadMessageHandler started\n");
        thread.join();
        fShuttingDown = false;

        struct pollfd pfd = {socketLoopWake.Descriptor(), POLLIN, 0};
        ASSERT_GE(pfd.fd, 0);
        EXPECT_EQ(poll(&pfd, 1, 0), fWrite ? 1 : 0);
        socketLoopWake.Clear();
        LOCK(cs_vNodes);
        for (CPeer* ppeer : vNodes)
            delete ppeer;
        vNodes.clear();
    }
}

TEST_F(MessageLoopTest, BusyReceiveLockSkipsOnlyThatPeersInput)
{
    std::vector<CPeer*> vPeers = AddPeers(2);
    InstallRecordingHooks(2, 3);
    {
        // The socket loop is reading b's stream.
        LOCK(vPeers[1]->cs_vRecv);
        StartLoop(ThreadMessageHandlerBody, "ThreadMessageHandler started\n");
        thread.join();
    }
    std::string strCalls;
    for (const std::string& strCall : record.vCalls)
        strCalls += std::string(1, strCall[0] == 'S' ? 's' : strCall[0]) + strCall.substr(1) + " ";
    EXPECT_EQ(strCalls, "ra sa sb ra sa sb ra sa sb ");
}

TEST_F(MessageLoopTest, AskedShutdownIsPassedOnAfterEachSleepAndAnEmptyListOnlySleeps)
{
    InstallRecordingHooks(1, 1000);
    fShutdownAsked = true;
    std::atomic<int> nQuitRequests{0};
    boost::signals2::scoped_connection connection = uiSignals.QuitRequested.connect([&] {
        if (++nQuitRequests == 3)
            fShuttingDown = true;
    });
    StartLoop(ThreadMessageHandlerBody, "ThreadMessageHandler started\n");
    thread.join();
    EXPECT_EQ(nQuitRequests, 3);
    EXPECT_TRUE(record.vCalls.empty());
}

// What a hook throws for one peer is reported and the loop goes on, with
// that peer and the others: a message thread ended by one bad message
// would leave a running node that handles no peer's messages.
TEST_F(MessageLoopTest, HookThatThrowsIsReportedAndTheLoopGoesOn)
{
    AddPeers(2);
    CTestNetworkHooks hooks;
    hooks.processMessages = [this](CPeer* ppeer) {
        record.Note("r" + ppeer->addrName, ppeer);
        if (ppeer->addrName == "a")
            throw std::runtime_error("backlog item unreadable");
        return true;
    };
    hooks.sendMessages = [this](CPeer* ppeer, bool) {
        record.Note("s" + ppeer->addrName, ppeer);
        if (ppeer->addrName == "b" && ++nSendCalls == 3)
            fShuttingDown = true;
        if (ppeer->addrName == "a")
            throw 7;
        return true;
    };
    SetTestNetworkHooks(hooks);
    CLogTail log;
    // Through the thread's entry, which would end the thread on an exception.
    StartLoop([] { ThreadMessageHandler(nullptr); }, "ThreadMessageHandler started\n");
    ASSERT_TRUE(WaitUntil([&] { return nSendCalls == 3; }));
    thread.join();
    EXPECT_EQ(record.vCalls, (std::vector<std::string>{"ra", "sa", "rb", "sb", "ra", "sa", "rb", "sb", "ra", "sa",
                                                       "rb", "sb"}));
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("backlog item unreadable"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("ThreadMessageHandler()"), std::string::npos) << strLog;
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        delete ppeer;
    vNodes.clear();
}
