/*
 * Runs NewThread, runCommand and SetThreadPriority against the real system: actual threads, shell
 * commands and nice values. Results come back through a mutex-guarded record, through log text
 * read by CLogTail, or through a file the shell writes. The case that shrinks the address space
 * gets a process of its own, because that limit applies to the whole process.
 */
#include "support/threads.h"

#include "test/testlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The new thread writes it and the test reads it; both touch nRuns and idThread only while holding
// mutex.
struct CRunRecord {
    std::mutex mutex;
    std::condition_variable cond;
    int nRuns = 0;
    std::thread::id idThread;
};

void RecordRun(void* parg)
{
    CRunRecord* pRecord = static_cast<CRunRecord*>(parg);
    std::lock_guard<std::mutex> lock(pRecord->mutex);
    pRecord->nRuns++;
    // Set under the same lock as nRuns, so a waiter that sees a run also sees its thread id.
    pRecord->idThread = std::this_thread::get_id();
    pRecord->cond.notify_all();
}

void DoNothing(void*) {}

TEST(Threads, NewThreadRunsTheFunctionOnceOnAnotherThread)
{
    static CRunRecord record;  // outlives the detached thread
    ASSERT_TRUE(NewThread(RecordRun, &record));
    std::unique_lock<std::mutex> lock(record.mutex);
    // The predicate covers a run that finished before the wait began.
    ASSERT_TRUE(record.cond.wait_for(lock, std::chrono::seconds(30), [] { return record.nRuns > 0; }));
    // A second run would need the mutex, so it is released during the pause to let such a run show
    // up in nRuns.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.lock();
    EXPECT_EQ(record.nRuns, 1);
    EXPECT_NE(record.idThread, std::this_thread::get_id());
}

TEST(Threads, NewThreadReportsACreationFailure)
{
    EXPECT_IN_FRESH_PROCESS([] {
        CLogTail tail;
        // Leave too little address space for a thread's stack.
        long nPages = 0;
        FILE* fileStatm = fopen("/proc/self/statm", "r");
        CHILD_CHECK(fileStatm && fscanf(fileStatm, "%ld", &nPages) == 1);
        fclose(fileStatm);
        struct rlimit limitSaved;
        CHILD_CHECK(getrlimit(RLIMIT_AS, &limitSaved) == 0);
        struct rlimit limit = limitSaved;
        // Current size plus 1 MiB: 5000 pages of 4096 bytes would give 21528576. Only the soft
        // limit changes, so it can be raised again without privilege.
        limit.rlim_cur = rlim_t(nPages) * rlim_t(sysconf(_SC_PAGESIZE)) + (1 << 20);
        CHILD_CHECK(setrlimit(RLIMIT_AS, &limit) == 0);
        bool fStarted = NewThread(DoNothing, nullptr);
        // Restored before the result is checked, so that reading the log has memory to work with.
        CHILD_CHECK(setrlimit(RLIMIT_AS, &limitSaved) == 0);
        CHILD_CHECK(!fStarted);
        CHILD_CHECK(tail.Text().rfind("Error creating thread: ", 0) == 0);
        return true;
    });
}

TEST(Threads, RunCommandLogsANonZeroExit)
{
    struct Case {
        const char* pszCommand;
        const char* pszLogged;
    };
    // The logged number is the exit code, not the raw wait status, which would be 768 for "exit
    // 3". The shell itself returns 127 for an unknown command.
    const Case vCases[] = {
        {"exit 3", "runCommand error: system(exit 3) returned 3\n"},
        {"exit 0", ""},
        {"true", ""},
        {"false", "runCommand error: system(false) returned 1\n"},
        {"exit 255", "runCommand error: system(exit 255) returned 255\n"},
        {"no-such-command-here 2>/dev/null",
         "runCommand error: system(no-such-command-here 2>/dev/null) returned 127\n"},
    };
    for (const Case& c : vCases) {
        CLogTail tail;
        runCommand(c.pszCommand);
        EXPECT_EQ(tail.Text(), c.pszLogged) << c.pszCommand;
    }
}

TEST(Threads, RunCommandRunsThroughTheShellAndWaits)
{
    boost::filesystem::path pathOut = boost::filesystem::path(getenv("XDG_DATA_HOME")) / "notify.txt";
    // The sleep exposes a return before the command ends, and only a shell turns the arithmetic
    // into 42.
    runCommand("sleep 0.2; echo \"block $((40 + 2))\" > '" + pathOut.string() + "'");
    EXPECT_EQ(ReadWholeFile(pathOut), "block 42\n");
}

// The priority of the thread that sets it, not of the others: a thread of
// its own sets it, and the test's thread keeps its nice value.
TEST(Threads, PriorityOfTheCallingThreadOnly)
{
    const int nOwnBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // -100 is outside the nice range of -20 to 19, so a value left unset cannot pass.
    int nBelowNormal = -100, nLowest = -100, nNormal = -100;
    bool fBelowNormal = false, fLowered = false, fRaised = false;
    std::thread([&] {
        const id_t tid = static_cast<id_t>(gettid());
        fBelowNormal = SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
        nBelowNormal = getpriority(PRIO_PROCESS, tid);
        fLowered = SetThreadPriority(THREAD_PRIORITY_LOWEST);
        nLowest = getpriority(PRIO_PROCESS, tid);
        fRaised = SetThreadPriority(THREAD_PRIORITY_NORMAL);
        nNormal = getpriority(PRIO_PROCESS, tid);
    }).join();
    EXPECT_TRUE(fBelowNormal);
    EXPECT_EQ(nBelowNormal, 2);
    EXPECT_TRUE(fLowered);
    EXPECT_EQ(nLowest, 19);
    // Back to normal only with the privilege to lower a nice value.
    if (geteuid() == 0) {
        EXPECT_TRUE(fRaised);
        EXPECT_EQ(nNormal, 0);
    } else {
        // An unprivileged process may or may not be allowed to raise its priority; the nice value
        // must agree with what the call returned.
        EXPECT_EQ(nNormal, fRaised ? 0 : 19);
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), nOwnBefore);
}

}  // namespace
