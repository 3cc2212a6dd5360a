// Starting detached worker threads, naming them, their scheduling priority,
// and running the user's notification commands.
#ifndef QUORVELLA_SUPPORT_THREADS_H
#define QUORVELLA_SUPPORT_THREADS_H

#include "support/uint256.h"

#include <string>

// Starts a thread that runs pfn(parg) and detaches it at once: nobody joins
// it, and it ends when pfn returns. Returns true when the thread was started
// (pfn may not have begun yet); false, with a log line, when it could not be
// created.
bool NewThread(void (*pfn)(void*), void* parg);

// Runs the command through the shell and waits for it; a non-zero exit code
// is logged.
void runCommand(const std::string& strCommand);

// runCommand on a new detached thread.
void RunCommandOnThread(const std::string& strCommand);

// The command with every "%s" replaced by the text.
std::string ReplacePlaceholders(const std::string& strCommand, const std::string& strText);

// The user's notification commands ("-blocknotify", "-walletnotify"): every
// "%s" of the command replaced by the hash in hex, run with runCommand on a
// new detached thread. Only hex digits enter the command.
void RunNotifyCommand(const std::string& strCommand, const uint256& hash);

// Called first by every worker thread with its name ("Quorvella-net", ...);
// it has no effect.
void NameThread(const char* pszName);

// The calling thread's scheduling priority: the lowest is the largest nice
// value (19), below normal nice 2, the normal one nice 0. It applies to the
// calling thread only. Raising it (to a smaller nice value) needs the
// privilege to lower a nice value (CAP_SYS_NICE, or an RLIMIT_NICE that
// allows it); without it the thread stays where it is. False when the
// system refused the change.
enum ThreadPriority {
    THREAD_PRIORITY_LOWEST,
    THREAD_PRIORITY_BELOW_NORMAL,
    THREAD_PRIORITY_NORMAL,
};
bool SetThreadPriority(ThreadPriority priority);

#endif  // QUORVELLA_SUPPORT_THREADS_H
