/*
 * Counts a new thread under ROLE_STARTING across the gap between its creation and its role's own
 * count, with a thread-local flag that lets the count be given back only once.
 */
#include "net/threadcounts.h"

#include "support/threads.h"

std::atomic<int32_t> runningThreadCounts[NET_THREAD_ROLES] = {};

namespace {

struct CCountedStart {
    void (*pfn)(void*);
    void* parg;
};

// Whether the calling thread is still counted under ROLE_STARTING.
thread_local bool fCountedAsStarting = false;

void RunCountedThread(void* parg)
{
    const CCountedStart start = *static_cast<CCountedStart*>(parg);
    delete static_cast<CCountedStart*>(parg);
    fCountedAsStarting = true;
    start.pfn(start.parg);
    NoteThreadCounted();
}

}  // namespace

bool StartCountedThread(void (*pfn)(void*), void* parg)
{
    // Raised before NewThread, because the new thread may lower it again before that call returns.
    runningThreadCounts[ROLE_STARTING]++;
    CCountedStart* pstart = new CCountedStart{pfn, parg};
    if (NewThread(RunCountedThread, pstart))
        return true;
    delete pstart;
    runningThreadCounts[ROLE_STARTING]--;
    return false;
}

void NoteThreadCounted()
{
    if (!fCountedAsStarting)
        return;
    fCountedAsStarting = false;
    runningThreadCounts[ROLE_STARTING]--;
}
