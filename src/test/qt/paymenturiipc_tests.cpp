#include "qt/paymenturiipc.h"

#include "common/shutdown.h"
#include "common/uisignals.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/sync/file_lock.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bip = boost::interprocess;

namespace {

// A queue name of this test process, so that no instance or other test run
// on the machine shares it; a lock file in the test's own location.
class PaymentUriIpcTest : public ::testing::Test
{
protected:
    const char* pszSavedName = pszPaymentUriQueueName;
    std::string strName = "VantimerURI-test-" + std::to_string(getpid());
    boost::filesystem::path pathLock = boost::filesystem::temp_directory_path() /
                                       ("quorvella-ipc-test-" + std::to_string(getpid()) + ".lock");
    pid_t pidHolder = 0;
    int fdRelease = -1;

    void SetUp() override
    {
        pszPaymentUriQueueName = strName.c_str();
        bip::message_queue::remove(strName.c_str());
        if (FILE* file = fopen(pathLock.c_str(), "a"))
            fclose(file);
    }
    void TearDown() override
    {
        ReleaseLock();
        bip::message_queue::remove(strName.c_str());
        pszPaymentUriQueueName = pszSavedName;
        boost::filesystem::remove(pathLock);
    }

    // A child process takes the lock, as a running instance holds its data
    // directory's, and keeps it until ReleaseLock.
    void HoldLockInChild()
    {
        int fdReady[2], fdHold[2];
        ASSERT_EQ(pipe(fdReady), 0);
        ASSERT_EQ(pipe(fdHold), 0);
        pidHolder = fork();
        ASSERT_GE(pidHolder, 0);
        if (pidHolder == 0) {
            close(fdReady[0]);
            close(fdHold[1]);
            bip::file_lock lock(pathLock.c_str());
            lock.lock();
            char c = 1;
            if (write(fdReady[1], &c, 1) != 1)
                _exit(1);
            (void)!read(fdHold[0], &c, 1);  // until the parent closes its end
            _exit(0);
        }
        close(fdReady[1]);
        close(fdHold[0]);
        fdRelease = fdHold[1];
        char c = 0;
        ASSERT_EQ(read(fdReady[0], &c, 1), 1);
        close(fdReady[0]);
    }
    void ReleaseLock()
    {
        if (pidHolder == 0)
            return;
        close(fdRelease);
        int nStatus = 0;
        EXPECT_EQ(waitpid(pidHolder, &nStatus, 0), pidHolder);
        pidHolder = 0;
    }

    bool QueueExists() const
    {
        try {
            bip::message_queue queue(bip::open_only, strName.c_str());
            return true;
        } catch (const bip::interprocess_exception&) {
            return false;
        }
    }
    std::vector<std::string> Drain() const
    {
        std::vector<std::string> vMessages;
        bip::message_queue queue(bip::open_only, strName.c_str());
        char buffer[256];
        bip::message_queue::size_type nSize = 0;
        unsigned int nPriority = 0;
        while (queue.try_receive(buffer, sizeof(buffer), nSize, nPriority))
            vMessages.emplace_back(buffer, nSize);
        return vMessages;
    }
    void MakeQueue() const { bip::message_queue queue(bip::open_or_create, strName.c_str(), 2, 255); }
};

TEST_F(PaymentUriIpcTest, LockCountsAsHeldOnlyWhileAnotherProcessHoldsIt)
{
    EXPECT_FALSE(IsFileLockedByOtherProcess(pathLock));
    EXPECT_FALSE(IsFileLockedByOtherProcess(pathLock.string() + ".missing"));
    HoldLockInChild();
    EXPECT_TRUE(IsFileLockedByOtherProcess(pathLock));
    ReleaseLock();
    EXPECT_FALSE(IsFileLockedByOtherProcess(pathLock));
}

// A queue that a crashed instance left behind takes no URI: it is removed
// and the start goes on. While an instance holds the lock the URIs go into
// its queue, as many as it holds (two).
TEST_F(PaymentUriIpcTest, RelayHandsOverOnlyToAnInstanceThatHoldsTheLock)
{
    char szProgram[] = "Quorvella-qt", szUri1[] = "Quorvella:one?amount=1", szUri2[] = "quorvella:two",
         szUri3[] = "QUORVELLA:three", szOption[] = "-testnet", szOther[] = "Quorvell:x";
    char* argvOne[] = {szProgram, szOption, szUri1};
    char* argvThree[] = {szProgram, szOther, szUri1, szUri2, szUri3};
    char* argvNone[] = {szProgram, szOption, szOther};

    MakeQueue();
    EXPECT_FALSE(ipcRelayUriArgs(3, argvNone, pathLock));
    EXPECT_TRUE(QueueExists()) << "no URI: the queue is left alone";
    EXPECT_FALSE(ipcRelayUriArgs(3, argvOne, pathLock));
    EXPECT_FALSE(QueueExists());
    EXPECT_FALSE(ipcRelayUriArgs(3, argvOne, boost::filesystem::path()));

    HoldLockInChild();
    // Held, but no queue yet (that instance is still starting).
    EXPECT_FALSE(ipcRelayUriArgs(3, argvOne, pathLock));
    MakeQueue();
    EXPECT_TRUE(ipcRelayUriArgs(3, argvOne, pathLock));
    EXPECT_EQ(Drain(), std::vector<std::string>({"Quorvella:one?amount=1"}));
    // A full queue ends the scan.
    EXPECT_TRUE(ipcRelayUriArgs(5, argvThree, pathLock));
    EXPECT_EQ(Drain(), std::vector<std::string>({"Quorvella:one?amount=1", "quorvella:two"}));
}

// The instance's own listener: URIs handed over while it started come out
// at once on the calling thread, its own arguments through the thread,
// which removes the queue when the shutdown begins.
TEST_F(PaymentUriIpcTest, ListenerDrainsServesAndEndsAtShutdown)
{
    char szProgram[] = "Quorvella-qt", szEarly[] = "Quorvella:early", szOwn[] = "Quorvella:own?label=x";
    char* argvEarly[] = {szProgram, szEarly};
    char* argvOwn[] = {szProgram, szOwn};
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> vReceived;
    boost::signals2::scoped_connection connection = uiSignals.PaymentUriReceived.connect([&](const std::string& str) {
        std::lock_guard<std::mutex> lock(mutex);
        vReceived.emplace_back(str, std::this_thread::get_id());
    });
    MakeQueue();
    ASSERT_TRUE(ipcSendUriArgs(2, argvEarly, true));

    CLogTail log;
    ipcInit(2, argvOwn);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(vReceived.size(), 1u);
        EXPECT_EQ(vReceived[0].first, "Quorvella:early");
        EXPECT_EQ(vReceived[0].second, std::this_thread::get_id());
    }
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < tEnd) {
        std::lock_guard<std::mutex> lock(mutex);
        if (vReceived.size() == 2)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(vReceived.size(), 2u);
        EXPECT_EQ(vReceived[1].first, "Quorvella:own?label=x");
        EXPECT_NE(vReceived[1].second, std::this_thread::get_id());
    }

    fShuttingDown = true;
    while (std::chrono::steady_clock::now() < tEnd && log.Text().find("ipcThread exited\n") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fShuttingDown = false;
    EXPECT_NE(log.Text().find("ipcThread started\n"), std::string::npos);
    EXPECT_NE(log.Text().find("ipcThread exited\n"), std::string::npos);
    EXPECT_FALSE(QueueExists());
}

// A URI longer than a message can hold is refused by the queue: logged,
// and the scan ends.
TEST_F(PaymentUriIpcTest, OverlongUriIsLoggedAndEndsTheScan)
{
    std::string strLong = "Quorvella:" + std::string(300, 'a');
    char szProgram[] = "Quorvella-qt", szShort[] = "Quorvella:short";
    char* argv[] = {szProgram, &strLong[0], szShort};
    MakeQueue();
    CLogTail log;
    EXPECT_FALSE(ipcSendUriArgs(3, argv, false));
    EXPECT_NE(log.Text().find("main() - boost interprocess exception #"), std::string::npos);
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
