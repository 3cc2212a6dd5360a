// What lets the node run without a GUI: console answers to the hub's
// message and fee signals, the handlers of the termination and hang-up
// signals, the line a headless server writes as it starts, and the wait for
// the end of its run.
#ifndef QUORVELLA_NODE_CONSOLEHOOKS_H
#define QUORVELLA_NODE_CONSOLEHOOKS_H

#include "support/plainmutex.h"

#include <boost/signals2/connection.hpp>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes "<caption>: <message>\n" to standard error and, unless the style
// has MSG_SECRET, to the log.
void ConsoleShowMessage(const std::string& strMessage, const std::string& strCaption, int nStyle);

// Always true: a node without GUI pays the fee without asking.
bool ConsoleConfirmFee(int64_t nFee, const std::string& strCaption);

// Connects the two above to uiSignals, each after the slots already there.
// Called once, before the start-up, by an entry that has no GUI.
void ConnectConsoleHandlers();

// Signal handlers; they only set a flag. A termination request sets
// fShutdownAsked, which the block-index load, the block import, the message
// loop and CQuitWaiter watch; a hang-up sets fReopenLogFile, so that the
// next log line reopens "debug.log" (after a log rotation).
void OnTerminateSignal(int nSignal);
void OnHangupSignal(int nSignal);

// SIGTERM and SIGINT to OnTerminateSignal, SIGHUP to OnHangupSignal.
void InstallConsoleSignalHandlers();

// Writes "Quorvella server starting\n" to the stream and flushes it; the
// number of characters written.
int PrintServerStartingLine(FILE* stream);

// The headless entry's wait for the end of the node's run: from its
// construction on, it catches QuitRequested (whichever thread emits it: the
// "stop" command, a failed RPC set-up, low disk space, ...). A termination
// signal only sets fShutdownAsked; Wait turns that into QuitRequested, as
// the message loop does, so that every stop goes the same way.
class CQuitWaiter
{
public:
    CQuitWaiter();
    CQuitWaiter(const CQuitWaiter&) = delete;
    CQuitWaiter& operator=(const CQuitWaiter&) = delete;

    // Returns once QuitRequested was emitted since the construction
    // (at once when it already was). fShutdownAsked is looked at every 100 ms,
    // as the message loop does.
    void Wait();

private:
    CPlainMutex mutex;
    std::condition_variable condQuit;
    bool fQuit GUARDED_BY(mutex) = false;
    boost::signals2::scoped_connection connection;
};

#endif  // QUORVELLA_NODE_CONSOLEHOOKS_H
