#include "node/shutdownsequence.h"

#include "common/config.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "node/pidfile.h"
#include "node/rpcseam.h"
#include "node/nodestate.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "test/testlog.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// A latch: Wait blocks until Open.
class CLatch
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        fOpen = true;
        cond.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this] { return fOpen; });
    }
    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return fOpen;
    }

private:
    std::mutex mutex;
    std::condition_variable cond;
    bool fOpen = false;
};

// A thread counted under the role until the latch opens.
void StartCountedThread(NetThreadRole role, CLatch& latchEnd)
{
    runningThreadCounts[role]++;
    std::thread([role, &latchEnd] {
        latchEnd.Wait();
        runningThreadCounts[role]--;
    }).detach();
}

}  // namespace

// The process is left hanging after the sequence: the exit timer ends it
// with exit code 0, 5 s after it was armed. A failed check ends it with 2.
TEST(ShutdownSequence, FirstCallerStopsInOrderAndTheExitTimerEndsAHangingExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto check = [](bool fCond, const char* pszWhat) {
                if (!fCond) {
                    fprintf(stderr, "check failed: %s\n", pszWhat);
                    _exit(2);
                }
            };
            check(WritePidFile(PidFilePath()), "pid file written");
            mainWallet = new CWallet();
            AttachWallet(mainWallet);
            // An RPC connection that holds its handler until the connections
            // are closed: the stop must not wait 20 s for it.
            static CLatch latchClosed;
            StartCountedThread(ROLE_RPC_HANDLERS, latchClosed);
            static bool fShuttingDownAtClose = false;
            CRpcServerHooks hooks;
            hooks.CloseConnections = [] {
                fShuttingDownAtClose = fShuttingDown;
                latchClosed.Open();
            };
            SetRpcServerHooks(hooks);
            CLogTail log;
            RunShutdownSequence();
            const std::string strLog = log.Text();
            check(fShuttingDownAtClose, "connections closed once shutting down");
            check(fShuttingDown && fShutdownFinished, "flags");
            check(strLog.find("still running") == std::string::npos, "no thread left running");
            check(strLog.find("StopNode()\n") != std::string::npos, "the network stopped");
            check(strLog.size() >= 18 && strLog.substr(strLog.size() - 18) == "Quorvella exited\n\n", "last line");
            check(!boost::filesystem::exists(PidFilePath()), "pid file removed");
            check(mainWallet == nullptr && setAttachedWallets.empty(), "wallet detached and deleted");
            check(runningThreadCounts[ROLE_RPC_HANDLERS] == 0, "handler ended");
            // Without the timer nothing would end the process: 3 after 30 s.
            std::this_thread::sleep_for(std::chrono::seconds(30));
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A file at the pid file's name that this process did not write (here a
// directory put there after the start) stays, and the rest is done.
TEST(ShutdownSequence, PidFileNotWrittenByTheProcessStaysAndTheRestDone)
{
    EXPECT_IN_FRESH_PROCESS([] {
        mapOptions["-pid"] = "pid.dir";
        const boost::filesystem::path pathPid = PidFilePath();
        CHILD_CHECK(WritePidFile(pathPid));
        boost::filesystem::remove(pathPid);
        boost::filesystem::create_directories(pathPid);
        std::ofstream((pathPid / "inside").string()) << "x";
        mainWallet = new CWallet();
        AttachWallet(mainWallet);
        CLogTail log;
        RunShutdownSequence();
        const std::string strLog = log.Text();
        CHILD_CHECK(boost::filesystem::exists(pathPid / "inside"));
        CHILD_CHECK(strLog.find("Quorvella exited\n\n") != std::string::npos);
        CHILD_CHECK(mainWallet == nullptr && setAttachedWallets.empty());
        boost::filesystem::remove_all(pathPid);
        return true;
    });
}

TEST(ShutdownSequence, ALaterCallerWaitsForTheWorkAndNeverReturns)
{
    EXPECT_IN_FRESH_PROCESS([] {
        // The first caller is held inside the network stop by a counted
        // thread while the second one arrives.
        static CLatch latchMinerEnds, latchFirstReturned;
        static std::atomic<bool> fSecondReturned(false);
        StartCountedThread(ROLE_STAKE_MINER, latchMinerEnds);
        CLogTail log;
        std::thread([] {
            RunShutdownSequence();
            latchFirstReturned.Open();
        }).detach();
        while (!fShuttingDown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread([] {
            RunShutdownSequence();
            fSecondReturned = true;
        }).detach();
        latchMinerEnds.Open();
        latchFirstReturned.Wait();
        CHILD_CHECK(fShutdownFinished);
        // The later caller looks every 500 ms; it must not come back.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        CHILD_CHECK(!fSecondReturned);
        CHILD_CHECK(CountOf(log.Text(), "Quorvella exited") == 1);
        CHILD_CHECK(CountOf(log.Text(), "StopNode()") == 1);
        return true;
    });
}

// A message loop stuck in a handler (it may hold cs_main, and it may reach
// the wallet) does not hold the process forever, and nothing it may still
// use is closed or freed under it.
TEST(ShutdownSequence, AStuckMessageLoopLeavesTheWalletOpenAndTheShutdownEnds)
{
    EXPECT_IN_FRESH_PROCESS([] {
        CHILD_CHECK(WritePidFile(PidFilePath()));
        CWallet* pwallet = new CWallet();
        mainWallet = pwallet;
        AttachWallet(mainWallet);
        runningThreadCounts[ROLE_MESSAGES] = 1;
        // The clock runs 21 s every few milliseconds, from before the stop
        // notes its start.
        SetFixedTime(1700000000);
        static std::atomic<bool> fStopClock(false);
        std::thread clock([] {
            for (int64_t nTime = 1700000000; !fStopClock; nTime += 21) {
                SetFixedTime(nTime);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        CLogTail log;
        RunShutdownSequence();
        fStopClock = true;
        clock.join();
        SetFixedTime(0);
        const std::string strLog = log.Text();
        CHILD_CHECK(strLog.find("ThreadMessageHandler still running after 80 s\n") != std::string::npos);
        CHILD_CHECK(strLog.find("the wallet and its database stay open\n") != std::string::npos);
        CHILD_CHECK(strLog.find("Flush(true)") == std::string::npos);
        CHILD_CHECK(mainWallet == pwallet && setAttachedWallets.count(pwallet) == 1);
        CHILD_CHECK(!boost::filesystem::exists(PidFilePath()));
        CHILD_CHECK(strLog.size() >= 18 && strLog.substr(strLog.size() - 18) == "Quorvella exited\n\n");
        return true;
    });
}
