#include "net/netthreads.h"

#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/localaddress.h"
#include "net/netsettings.h"
#include "net/peerlist.h"
#include "net/sockethandler.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/net/loopback.h"
#include "test/net/stubhooks.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>

namespace fs = boost::filesystem;

namespace {

// Waits up to 10 s for the log to show the line n times; the log text.
std::string WaitForLogLine(const CLogTail& log, const std::string& strLine, size_t n = 1)
{
    std::string strLog;
    for (int i = 0; i < 1000 && CountOf(strLog = log.Text(), strLine) < n; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return strLog;
}

class NetThreadsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        {
            LOCK(cs_vNodes);
            for (CPeer* ppeer : vNodes)
                delete ppeer;
            vNodes.clear();
        }
        for (SOCKET& hSocket : listenSockets)
            CloseSocket(hSocket);
        listenSockets.clear();
        mapOptions.clear();
        mapMultiOptions.clear();
        LoadNetSettingsFromOptions();
        fShuttingDown = false;
        for (auto& nCount : runningThreadCounts)
            nCount = 0;
        SetNetworkHooks(nullptr);
        SetFixedTime(0);
        fs::remove(DataDirectory(true) / "peers.dat");
    }
};

}  // namespace

TEST_F(NetThreadsTest, ThrowingBodyEndsOnlyItsThreadReportedAndUncounted)
{
    struct Case {
        const char* pszWhat;
        std::function<void()> body;
        const char* pszReported;  // null: returns normally
    };
    static std::function<void()> bodyNow;
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("socket table broken"); }, "socket table broken"},
        {"other exception", [] { throw 7; }, "UNKNOWN EXCEPTION"},
        {"normal return", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        strStatusWarning.Set("");
        int nCountedInside = -1;
        bodyNow = [&] {
            nCountedInside = runningThreadCounts[ROLE_SOCKET];
            c.body();
        };
        CLogTail log;
        std::thread thread([] {
            RunNetworkThread({"Quorvella-net", ROLE_SOCKET, "ThreadSocketHandler()", "ThreadSocketHandler exited\n"},
                             [] { bodyNow(); });
        });
        thread.join();  // a rethrow out of the thread would end this process here
        EXPECT_EQ(nCountedInside, 1);
        EXPECT_EQ(runningThreadCounts[ROLE_SOCKET], 0);
        const std::string strLog = log.Text();
        if (c.pszReported) {
            EXPECT_NE(strLog.find("ThreadSocketHandler()"), std::string::npos) << strLog;
            EXPECT_NE(strLog.find(c.pszReported), std::string::npos) << strLog;
            EXPECT_NE(strStatusWarning.Get().find("ThreadSocketHandler()"), std::string::npos);
            EXPECT_EQ(strLog.find("exited"), std::string::npos);
        } else {
            EXPECT_EQ(strLog, "ThreadSocketHandler exited\n");
            EXPECT_EQ(strStatusWarning.Get(), "");
        }
    }

    // An entry without a role counts nothing, also when its body throws.
    std::thread thread([] {
        RunNetworkThread({"Quorvella-adrdump", -1, "ThreadDumpAddress()", "ThreadDumpAddress exited\n"},
                         [] { throw std::runtime_error("dump failed"); });
    });
    thread.join();
    for (const auto& nCount : runningThreadCounts)
        EXPECT_EQ(nCount, 0);
    strStatusWarning.Set("");
}

// A thread the start-up starts counts from before it exists: the stop must
// not find every counter at 0 while a thread is about to begin. It stays
// under ROLE_STARTING until its entry has raised its own role's counter, or,
// when it never does, until it ends.
TEST_F(NetThreadsTest, StartedThreadIsCountedUntilItCountsItselfOrEnds)
{
    static std::atomic<bool> fGo;
    static std::atomic<bool> fEnded;
    static std::atomic<int> nStartingInside;
    static std::atomic<int> nRoleInside;
    const struct {
        const char* pszWhat;
        void (*pfn)(void*);
    } cases[] = {
        {"an entry with a role",
         [](void*) {
             while (!fGo)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             RunNetworkThread({"Quorvella-net", ROLE_SOCKET, "ThreadSocketHandler()", "ThreadSocketHandler exited\n"},
                              [] {
                                  nStartingInside = runningThreadCounts[ROLE_STARTING].load();
                                  nRoleInside = runningThreadCounts[ROLE_SOCKET].load();
                              });
             fEnded = true;
         }},
        {"a thread that never counts itself",
         [](void*) {
             while (!fGo)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             nStartingInside = runningThreadCounts[ROLE_STARTING].load();
             nRoleInside = runningThreadCounts[ROLE_SOCKET].load();
             fEnded = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fGo = false;
        fEnded = false;
        const bool fCounts = c.pfn == cases[0].pfn;
        ASSERT_TRUE(StartCountedThread(c.pfn, nullptr));
        // Counted at once, though the thread has not begun its work.
        EXPECT_EQ(runningThreadCounts[ROLE_STARTING], 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(runningThreadCounts[ROLE_STARTING], 1);
        fGo = true;
        for (int i = 0; i < 1000 && !(fEnded && runningThreadCounts[ROLE_STARTING] == 0); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(nStartingInside, fCounts ? 0 : 1);
        EXPECT_EQ(nRoleInside, fCounts ? 1 : 0);
        EXPECT_EQ(runningThreadCounts[ROLE_STARTING], 0);
        EXPECT_EQ(runningThreadCounts[ROLE_SOCKET], 0);
    }
    // Noting outside a counted start changes nothing.
    NoteThreadCounted();
    EXPECT_EQ(runningThreadCounts[ROLE_STARTING], 0);
}

TEST_F(NetThreadsTest, OutboundSlotsAndListenPortFromOptions)
{
    const struct {
        const char* pszValue;  // null: not given
        int nSlots;
    } slotCases[] = {
        {nullptr, 16}, {"300", 16}, {"16", 16}, {"5", 5}, {"0", 0},
        // Read as 64 bits and narrowed to 32 before the minimum.
        {"4294967301", 5},
        {"-3", -3},
    };
    for (const auto& c : slotCases) {
        SCOPED_TRACE(c.pszValue ? c.pszValue : "default");
        mapOptions.clear();
        if (c.pszValue)
            mapOptions["-maxconnections"] = c.pszValue;
        LoadNetSettingsFromOptions();
        EXPECT_EQ(OutboundSlotCount(), c.nSlots);
    }

    mapOptions.clear();
    LoadNetSettingsFromOptions();
    EXPECT_EQ(MainNetParams().nDefaultPort, 3530);
    EXPECT_EQ(TestNetParams().nDefaultPort, 1995);
    EXPECT_EQ(GetP2PListenPort(), NetParams().nDefaultPort);
    mapOptions["-port"] = "18444";
    LoadNetSettingsFromOptions();
    EXPECT_EQ(GetP2PListenPort(), 18444);
}

TEST_F(NetThreadsTest, StartRunsEveryThreadAndStopEndsThemAll)
{
    static std::atomic<int> nProcessed;
    nProcessed = 0;
    CTestNetworkHooks hooks;
    hooks.processMessages = [](CPeer*) {
        nProcessed++;
        return true;
    };
    SetTestNetworkHooks(hooks);
    mapOptions["-maxconnections"] = "5";
    // The outbound thread dials only this listener, and takes no slot for it.
    CLoopbackListener target;
    mapOptions["-connect"] = target.service.ToString();
    mapMultiOptions["-connect"] = {target.service.ToString()};
    LoadNetSettingsFromOptions();
    std::string strError;
    ASSERT_TRUE(BindListeningSocket(CService("127.0.0.1", 0), strError)) << strError;
    const char* exitLines[] = {"ThreadDNSAddressSeed exited\n",        "ThreadSocketHandler exited\n",
                               "ThreadOpenAddedConnections exited\n", "ThreadOpenConnections exited\n",
                               "ThreadMessageHandler exited\n",       "ThreadDumpAddress exited\n"};
    {
        CLogTail log;
        StartNetworkThreads();
        // The loops run: the outbound connection is made and its peer handled.
        SOCKET hDialed = target.Accept();
        EXPECT_NE(hDialed, INVALID_SOCKET) << log.Text();
        EXPECT_NE(WaitForLogLine(log, "ThreadMessageHandler started\n").find("ThreadMessageHandler started\n"),
                  std::string::npos);
        for (int i = 0; i < 1000 && nProcessed == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(nProcessed, 0);

        // The first start made the semaphore from "-maxconnections".
        CCountingSemaphore* psem = outboundSemaphore;
        ASSERT_NE(psem, nullptr);
        int nSlots = 0;
        while (psem->TryWait())
            nSlots++;
        for (int i = 0; i < nSlots; i++)
            psem->Signal();
        EXPECT_EQ(nSlots, 5);

        StopNetworkThreads();
        EXPECT_TRUE(fShuttingDown);
        for (const char* pszLine : exitLines)
            EXPECT_EQ(CountOf(WaitForLogLine(log, pszLine), pszLine), 1u) << pszLine;
        for (const auto& nCount : runningThreadCounts)
            EXPECT_EQ(nCount, 0);
        const std::string strLog = log.Text();
        EXPECT_EQ(strLog.find("still running"), std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("disabled"), std::string::npos);
        EXPECT_EQ(strLog.find("Error"), std::string::npos);
        CloseSocket(hDialed);
    }

    // A second start keeps the semaphore; the switch turns the DNS seed
    // off. Shutting down already, its loops end at once.
    CCountingSemaphore* psem = outboundSemaphore;
    mapOptions["-dnsseed"] = "0";
    mapOptions["-maxconnections"] = "9";
    LoadNetSettingsFromOptions();
    CLogTail log;
    StartNetworkThreads();
    for (const char* pszLine : exitLines)
        if (std::string(pszLine) != "ThreadDNSAddressSeed exited\n")
            WaitForLogLine(log, pszLine);
    // Each counter was lowered before its exit line: what the threads read
    // is done with.
    for (const auto& nCount : runningThreadCounts)
        EXPECT_EQ(nCount, 0);
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("DNS seeding disabled\n"), std::string::npos);
    EXPECT_EQ(strLog.find("ThreadDNSAddressSeed"), std::string::npos);
    // The minter is the node's to start.
    EXPECT_EQ(strLog.find("Staking"), std::string::npos);
    EXPECT_EQ(outboundSemaphore.load(), psem);
}

TEST_F(NetThreadsTest, StopSetsTheFlagAndWakesSlotWaitersWithoutWaiting)
{
    // A thread waiting for an outbound slot that none will free, and a
    // counted thread that never ends: the stop wakes the one and does not
    // wait for the other.
    CCountingSemaphore semNoSlots(0);
    CCountingSemaphore* psemBefore = outboundSemaphore.exchange(&semNoSlots);
    std::thread waiter([&] { semNoSlots.Wait(); });
    runningThreadCounts[ROLE_SOCKET] = 1;

    CLogTail log;
    StopNetworkThreads();
    waiter.join();
    outboundSemaphore = psemBefore;
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ(log.Text(), "");

    // Before any start there is no semaphore to signal.
    outboundSemaphore = nullptr;
    fShuttingDown = false;
    StopNetworkThreads();
    EXPECT_TRUE(fShuttingDown);
    outboundSemaphore = psemBefore;
}

TEST_F(NetThreadsTest, CleanupAtExitClosesPeerAndListeningSockets)
{
    CPeer peer(INVALID_SOCKET, CPeerAddress(CService("198.51.100.7", 3530)));
    CPeer peerClosed(INVALID_SOCKET, CPeerAddress(CService("198.51.100.8", 3530)));
    SOCKET hOtherEnd = INVALID_SOCKET;
    SOCKET hPeerEnd = INVALID_SOCKET;
    ConnectedPair(hPeerEnd, hOtherEnd);
    peer.hSocket = hPeerEnd;
    CLoopbackListener listener;
    {
        LOCK(cs_vNodes);
        vNodes = {&peer, &peerClosed};
    }
    listenSockets = {listener.hSocket, INVALID_SOCKET};
    const SOCKET hListen = listener.hSocket;
    CLogTail log;
    NetCleanupAtExit();
    EXPECT_EQ(peer.hSocket, INVALID_SOCKET);
    char ch;
    EXPECT_EQ(recv(hOtherEnd, &ch, 1, 0), 0);
    // The listening socket's descriptor is closed (the listener no longer owns it).
    EXPECT_EQ(fcntl(hListen, F_GETFD), -1);
    EXPECT_EQ(log.Text(), "");
    listener.hSocket = INVALID_SOCKET;
    CloseSocket(hOtherEnd);
    listenSockets.clear();
    LOCK(cs_vNodes);
    vNodes.clear();
}
