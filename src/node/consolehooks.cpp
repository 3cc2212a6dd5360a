/*
 * Answers the hub's signals on the console and turns process signals into an orderly stop. The
 * signal handlers only store flags; CQuitWaiter polls the shutdown flag and sleeps on a condition
 * variable that its QuitRequested slot notifies.
 */
#include "node/consolehooks.h"

#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"

#include <chrono>
#include <csignal>

void ConsoleShowMessage(const std::string& strMessage, const std::string& strCaption, int nStyle)
{
    if (!(nStyle & MSG_SECRET))
        WriteLog("%s: %s\n", strCaption.c_str(), strMessage.c_str());
    fprintf(stderr, "%s: %s\n", strCaption.c_str(), strMessage.c_str());
}

bool ConsoleConfirmFee(int64_t nFee, const std::string& strCaption)
{
    (void)nFee;
    (void)strCaption;
    return true;
}

void ConnectConsoleHandlers()
{
    uiSignals.ShowMessage.connect(ConsoleShowMessage);
    uiSignals.ConfirmFee.connect(ConsoleConfirmFee);
}

void OnTerminateSignal(int nSignal)
{
    (void)nSignal;
    fShutdownAsked = true;
}

void OnHangupSignal(int nSignal)
{
    (void)nSignal;
    fReopenLogFile = true;
}

void InstallConsoleSignalHandlers()
{
    // A signal handler may touch an atomic only if it is lock-free.
    static_assert(std::atomic<bool>::is_always_lock_free, "the handlers store into atomic flags");
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnTerminateSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnHangupSignal;
    sigaction(SIGHUP, &action, nullptr);
}

int PrintServerStartingLine(FILE* stream)
{
    // Shown at once, also where the stream is a file or a pipe.
    const int nWritten = fprintf(stream, "Quorvella server starting\n");
    fflush(stream);
    return nWritten;
}

CQuitWaiter::CQuitWaiter()
{
    // The connection is the last member, so it is destroyed first and disconnects before the mutex
    // goes.
    connection = uiSignals.QuitRequested.connect([this] {
        CPlainLock lock(mutex);
        fQuit = true;
        condQuit.notify_all();
    });
}

void CQuitWaiter::Wait()
{
    for (;;) {
        {
            CPlainLock lock(mutex);
            if (!fQuit)
                (void)lock.WaitFor(condQuit, std::chrono::milliseconds(100));  // fQuit says why it woke
            if (fQuit)
                return;
        }
        // Outside the lock: the QuitRequested slot takes the same mutex, so emitting while holding
        // it would deadlock this thread.
        if (fShutdownAsked)
            RequestShutdown();
    }
}
