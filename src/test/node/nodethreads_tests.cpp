#include "node/nodethreads.h"

#include "chain/main.h"
#include "common/datadir.h"
#include "common/shutdown.h"
#include "net/netthreads.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/heldlock.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace fs = boost::filesystem;

namespace {

constexpr int64_t START_TIME = 1700000000;

// Waits up to 10 s for the log to show the line; the log text.
std::string WaitForLogLine(const CLogTail& log, const std::string& strLine)
{
    std::string strLog;
    for (int i = 0; i < 1000 && (strLog = log.Text()).find(strLine) == std::string::npos; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return strLog;
}

// Runs StopNode on a thread of its own on a fixed clock the test moves.
class CStopNodeRun
{
public:
    CStopNodeRun()
    {
        SetFixedTime(START_TIME);
        thread = std::thread([this] {
            fResult = StopNode();
            fReturned = true;
        });
        // The stop notes its start on START_TIME, right after it sets the
        // flag; the test moves the clock only after that.
        while (!fShuttingDown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~CStopNodeRun()
    {
        thread.join();
        SetFixedTime(0);
    }
    CStopNodeRun(const CStopNodeRun&) = delete;
    CStopNodeRun& operator=(const CStopNodeRun&) = delete;

    // Moves the clock nSeconds past the stop's start.
    static void ClockAt(int64_t nSeconds) { SetFixedTime(START_TIME + nSeconds); }
    // Waits up to 10 s for the stop to return; whether it did.
    bool WaitReturned()
    {
        for (int i = 0; i < 1000 && !fReturned; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fReturned;
    }

    std::atomic<bool> fReturned{false};
    std::atomic<bool> fResult{false};

private:
    std::thread thread;
};

class NodeThreadsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        fShuttingDown = false;
        for (auto& nCount : runningThreadCounts)
            nCount = 0;
        SetFixedTime(0);
        fs::remove(DataDirectory(true) / "peers.dat");
    }
};

}  // namespace

TEST_F(NodeThreadsTest, StopWithIdleCountersWakesSlotWaitersAndWritesPeersFile)
{
    uint32_t nTxUpdatesBefore;
    {
        LOCK(cs_main);
        nTxUpdatesBefore = nTxUpdateCounter;
    }
    // A thread waiting for an outbound slot that none will free.
    CCountingSemaphore semNoSlots(0);
    CCountingSemaphore* psemBefore = outboundSemaphore.exchange(&semNoSlots);
    std::thread waiter([&] { semNoSlots.Wait(); });

    CLogTail log;
    EXPECT_TRUE(StopNode());
    waiter.join();
    outboundSemaphore = psemBefore;
    EXPECT_TRUE(fShuttingDown);
    {
        LOCK(cs_main);
        EXPECT_EQ(nTxUpdateCounter, nTxUpdatesBefore + 1);
    }
    const std::string strLog = log.Text();
    EXPECT_EQ(strLog.rfind("StopNode()\n", 0), 0u) << strLog;
    EXPECT_EQ(strLog.find("still running"), std::string::npos);
    EXPECT_TRUE(fs::exists(DataDirectory(true) / "peers.dat"));
}

TEST_F(NodeThreadsTest, StopGivesUpOnBusyNetworkRolesAfterTwentySecondsAndNamesThem)
{
    runningThreadCounts[ROLE_SOCKET] = 1;
    runningThreadCounts[ROLE_DNS_SEED] = 2;
    runningThreadCounts[ROLE_OPEN_CONNECTIONS] = -1;  // a dip below 0 is not running
    runningThreadCounts[ROLE_ADDRESS_DUMP] = 1;
    CLogTail log;
    {
        CStopNodeRun run;
        // Not before the 20 s are over.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(run.fReturned);
        CStopNodeRun::ClockAt(ROLE_WAIT_SECONDS + 1);
        ASSERT_TRUE(run.WaitReturned());
        // Those threads use nothing the shutdown frees.
        EXPECT_TRUE(run.fResult);
    }
    const std::string strLog = log.Text();
    const std::string strRunning = "ThreadSocketHandler still running\n"
                                   "ThreadDNSAddressSeed still running\n"
                                   "ThreadDumpAddresses still running\n";
    EXPECT_EQ(CountOf(strLog, "still running"), 3u) << strLog;
    EXPECT_NE(strLog.find(strRunning), std::string::npos) << strLog;
    EXPECT_TRUE(fs::exists(DataDirectory(true) / "peers.dat"));
}

// The threads that use the chain and the wallet are waited for longer than
// the others, but not without end: a message loop stuck in a handler must
// not keep the process from exiting.
TEST_F(NodeThreadsTest, StopWaitsLongerForChainUsersAndThenReportsThem)
{
    const struct {
        NetThreadRole role;
        const char* pszName;
        bool fEndsInTime;  // ends between the two limits
    } cases[] = {
        {ROLE_MESSAGES, "ThreadMessageHandler", false},
        {ROLE_RPC_HANDLERS, "ThreadsRPCServer", false},
        {ROLE_STAKE_MINER, "ThreadStakeMiner", false},
        {ROLE_MESSAGES, "ThreadMessageHandler", true},
        {ROLE_STAKE_MINER, "ThreadStakeMiner", true},
        {ROLE_STARTING, "ThreadsStarting", false},
        {ROLE_STARTING, "ThreadsStarting", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + (c.fEndsInTime ? " ends" : " stays"));
        const std::string strRunning = std::string(c.pszName) + " still running\n";
        const std::string strGaveUp = std::string(c.pszName) + " still running after 80 s\n";
        runningThreadCounts[c.role] = 1;
        CLogTail log;
        CStopNodeRun run;
        CStopNodeRun::ClockAt(ROLE_WAIT_SECONDS + 1);
        WaitForLogLine(log, strRunning);
        // Past the first limit the stop still waits for the role.
        CStopNodeRun::ClockAt(CHAIN_USER_WAIT_SECONDS);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(run.fReturned);
        if (c.fEndsInTime)
            runningThreadCounts[c.role] = 0;
        else
            CStopNodeRun::ClockAt(CHAIN_USER_WAIT_SECONDS + 1);
        ASSERT_TRUE(run.WaitReturned());
        EXPECT_EQ(run.fResult, c.fEndsInTime);
        const std::string strLog = log.Text();
        EXPECT_EQ(CountOf(strLog, strRunning), 1u) << strLog;
        EXPECT_EQ(CountOf(strLog, strGaveUp), c.fEndsInTime ? 0u : 1u) << strLog;
        EXPECT_TRUE(fs::exists(DataDirectory(true) / "peers.dat"));
        runningThreadCounts[c.role] = 0;
        fShuttingDown = false;
    }
}

// A chain user stuck while it holds cs_main: the stop's count of a pool
// change tries the lock only until the chain users' limit, so the stop
// still ends and reports the chain as in use.
TEST_F(NodeThreadsTest, StopGoesOnPastAChainUserThatKeepsTheChainLock)
{
    uint32_t nTxUpdatesBefore;
    {
        LOCK(cs_main);
        nTxUpdatesBefore = nTxUpdateCounter;
    }
    runningThreadCounts[ROLE_MESSAGES] = 1;
    CLockHeldElsewhere holder(cs_main);
    CLogTail log;
    bool fReturned = false;
    bool fResult = true;
    {
        CStopNodeRun run;
        CStopNodeRun::ClockAt(CHAIN_USER_WAIT_SECONDS);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(run.fReturned);
        CStopNodeRun::ClockAt(CHAIN_USER_WAIT_SECONDS + 1);
        fReturned = run.WaitReturned();
        fResult = run.fResult;
        holder.Release();
    }
    EXPECT_TRUE(fReturned);
    EXPECT_FALSE(fResult);
    const std::string strLog = log.Text();
    EXPECT_EQ(CountOf(strLog, "cs_main still held after 80 s: the stop goes on without it\n"), 1u) << strLog;
    EXPECT_EQ(CountOf(strLog, "ThreadMessageHandler still running after 80 s\n"), 1u) << strLog;
    EXPECT_TRUE(fs::exists(DataDirectory(true) / "peers.dat"));
    LOCK(cs_main);
    EXPECT_EQ(nTxUpdateCounter, nTxUpdatesBefore);
}

// A shutdown asked for during the start-up (the RPC server refusing to start)
// runs while "Quorvella-start" may still be starting threads. The stop waits
// for a thread it started that has not yet begun, as for a running chain
// user; it then ends on the flag and the stop returns. Before, the stop found
// every counter at 0 and the process's exit freed what the late thread read.
TEST_F(NodeThreadsTest, StopWaitsForAThreadStartedButNotYetRunning)
{
    static std::atomic<bool> fGo{false};
    static std::atomic<bool> fSawShutdown{false};
    static std::unique_ptr<std::string> pstrShared;
    pstrShared.reset(new std::string("127.0.0.1:1"));
    fGo = false;
    fSawShutdown = false;
    ASSERT_TRUE(StartCountedThread(
        [](void*) {
            while (!fGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunNetworkThread({"Quorvella-msghand", ROLE_MESSAGES, "ThreadMessageHandler()",
                              "ThreadMessageHandler exited\n"},
                             [] { fSawShutdown = fShuttingDown && !pstrShared->empty(); });
        },
        nullptr));
    CLogTail log;
    {
        CStopNodeRun run;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(run.fReturned);
        CStopNodeRun::ClockAt(ROLE_WAIT_SECONDS + 1);
        WaitForLogLine(log, "ThreadsStarting still running\n");
        EXPECT_FALSE(run.fReturned);
        fGo = true;
        ASSERT_TRUE(run.WaitReturned());
        EXPECT_TRUE(run.fResult);
    }
    // What the thread read is freed only once the stop has returned.
    pstrShared.reset();
    EXPECT_TRUE(fSawShutdown);
    EXPECT_EQ(runningThreadCounts[ROLE_STARTING], 0);
    EXPECT_EQ(runningThreadCounts[ROLE_MESSAGES], 0);
    EXPECT_NE(log.Text().find("ThreadMessageHandler exited\n"), std::string::npos) << log.Text();
}
