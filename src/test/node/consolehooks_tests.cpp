/*
 * Checks the console's side of the program: where messages and fee questions go, what the process
 * signals set, the starting line, and the wait for a quit request. The first two tests change
 * process-wide handlers and so run in a fresh process, while the waiter tests share the runner's
 * process and must undo what they change.
 */
#include "node/consolehooks.h"

#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

TEST(ConsoleHooks, MessagesGoToTheLogAndStandardErrorFeesArePaid)
{
    EXPECT_IN_FRESH_PROCESS([] {
        // The console's answer comes last, whatever answered before it.
        uiSignals.ConfirmFee.connect([](int64_t, const std::string&) { return false; });
        ConnectConsoleHandlers();
        CLogTail log;
        CCaptureFd captureStderr(2);
        uiSignals.ShowMessage("Error loading blkindex.dat", "Quorvella", MSG_ERROR);
        uiSignals.ShowMessage("Warning: low", "Caption", 0);
        uiSignals.ShowMessage("rpcpassword=secret", "Error", MSG_ERROR | MSG_SECRET);
        const std::string strErr = captureStderr.Finish();
        const char* pszLines = "Quorvella: Error loading blkindex.dat\nCaption: Warning: low\n";
        CHILD_CHECK(strErr == std::string(pszLines) + "Error: rpcpassword=secret\n");
        // The MSG_SECRET message reached standard error above but must not appear in the log.
        CHILD_CHECK(log.Text() == pszLines);
        // Neither the largest amount nor a negative one changes the answer.
        CHILD_CHECK(uiSignals.ConfirmFee(INT64_MAX, "Sending..."));
        CHILD_CHECK(uiSignals.ConfirmFee(-1, ""));
        return true;
    });
}

TEST(ConsoleHooks, SignalHandlersOnlySetTheirFlags)
{
    EXPECT_IN_FRESH_PROCESS([] {
        InstallConsoleSignalHandlers();
        for (int nSignal : {SIGTERM, SIGINT}) {
            // Cleared for each signal, or SIGINT would pass on the flag SIGTERM left.
            fShutdownAsked = false;
            // raise returns after the handler has run, so the flags can be read at once.
            CHILD_CHECK(raise(nSignal) == 0);
            CHILD_CHECK(fShutdownAsked);
            CHILD_CHECK(!fReopenLogFile);
        }
        fShutdownAsked = false;
        CHILD_CHECK(raise(SIGHUP) == 0);
        CHILD_CHECK(fReopenLogFile);
        CHILD_CHECK(!fShutdownAsked);
        return true;
    });
}

TEST(ConsoleHooks, ServerStartingLine)
{
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    // 25 characters and the newline.
    EXPECT_EQ(PrintServerStartingLine(file), 26);
    // A stream must be repositioned between writing and reading.
    rewind(file);
    char buffer[64] = {};
    EXPECT_EQ(fread(buffer, 1, sizeof(buffer) - 1, file), 26u);
    EXPECT_STREQ(buffer, "Quorvella server starting\n");
    fclose(file);
}

TEST(QuitWaiter, EndsOnAQuitRequestFromAnyThread)
{
    {
        // One emitted before the wait counts.
        CQuitWaiter waiter;
        RequestShutdown();
        waiter.Wait();
    }
    CQuitWaiter waiter;
    // Started once the waiter exists; the request may come before or during the wait.
    std::thread requester([] { RequestShutdown(); });
    waiter.Wait();
    requester.join();
}

TEST(QuitWaiter, TurnsATerminationRequestIntoAQuitRequest)
{
    std::atomic<int> nQuitRequests(0);
    // Disconnects on leaving the test, before the counter it refers to is gone.
    boost::signals2::scoped_connection counter = uiSignals.QuitRequested.connect([&] { nQuitRequests++; });
    CQuitWaiter waiter;
    // Nothing here emits QuitRequested, so the waiter has to notice the flag and emit it itself,
    // once.
    fShutdownAsked = true;
    waiter.Wait();
    fShutdownAsked = false;
    EXPECT_EQ(nQuitRequests, 1);
}
