/*
 * Starts detached threads and runs shell commands on them. A notification goes from
 * RunNotifyCommand, which fills in the hash, through RunCommandOnThread to NewThread; runCommand
 * then blocks the new thread, not the caller, and failures reach only the log.
 */
#include "support/threads.h"

#include "support/log.h"

#include <boost/thread/thread.hpp>

#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

bool NewThread(void (*pfn)(void*), void* parg)
{
    try {
        boost::thread(pfn, parg).detach();
    } catch (const boost::thread_resource_error& e) {
        WriteLog("Error creating thread: %s\n", e.what());
        return false;
    }
    return true;
}

void runCommand(const std::string& strCommand)
{
    // Exit code 1 comes back as wait status 256 and is logged as 1; a shell killed by a signal
    // keeps its raw status.
    int nResult = system(strCommand.c_str());
    // The command's exit code, when it exited; else what system() returned.
    if (nResult != -1 && WIFEXITED(nResult))
        nResult = WEXITSTATUS(nResult);
    if (nResult != 0)
        WriteLog("runCommand error: system(%s) returned %d\n", strCommand.c_str(), nResult);
}

namespace {

void RunCommandThread(void* parg)
{
    std::unique_ptr<std::string> pstrCommand(static_cast<std::string*>(parg));
    runCommand(*pstrCommand);
}

}  // namespace

void RunCommandOnThread(const std::string& strCommand)
{
    // The thread may run after the caller's string is gone, so it gets its own copy, which
    // RunCommandThread frees; it is deleted here only when no thread started.
    std::string* pstrCommand = new std::string(strCommand);
    if (!NewThread(RunCommandThread, pstrCommand))
        delete pstrCommand;
}

std::string ReplacePlaceholders(const std::string& strCommand, const std::string& strText)
{
    std::string strResult;
    for (size_t i = 0; i < strCommand.size(); i++) {
        // At the last character only one is compared, so a trailing "%" is copied unchanged.
        // Inserted text is not searched again.
        if (strCommand.compare(i, 2, "%s") == 0) {
            strResult += strText;
            i++;
        } else {
            strResult += strCommand[i];
        }
    }
    return strResult;
}

void RunNotifyCommand(const std::string& strCommand, const uint256& hash)
{
    RunCommandOnThread(ReplacePlaceholders(strCommand, hash.ToHex()));
}

void NameThread(const char*) {}

bool SetThreadPriority(ThreadPriority priority)
{
    // On Linux a nice value belongs to a thread: the target is the caller's
    // thread id, not the process.
    const int nNice = priority == THREAD_PRIORITY_LOWEST ? 19 : priority == THREAD_PRIORITY_BELOW_NORMAL ? 2 : 0;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nNice) == 0;
}
