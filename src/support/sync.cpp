/*
 * Under QUORVELLA_LOCK_ORDER_CHECK, tracks the locks each thread holds and stops the program when
 * two locks are waited for in opposite orders. Each thread keeps its own list, which needs no
 * locking, while the pairs seen are shared by all threads under one mutex. BeforeLock runs ahead
 * of the wait, so a reversed order is reported even when no deadlock would have happened this
 * time.
 */
#include "support/sync.h"

#include "support/plainmutex.h"

#ifdef QUORVELLA_LOCK_ORDER_CHECK

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lockorder {
namespace {

// One lock a thread holds: where it first took it, and how many times it
// holds it now.
struct CHeldLock {
    const CReentrantMutex* pmutex;
    CLockSite site;
    int nCount;
};
typedef std::vector<CHeldLock> LockStack;

// The locks the calling thread holds, oldest first, one entry per mutex. A
// plain array, so that it outlives every object that may still lock at exit.
const int MAX_HELD_LOCKS = 64;
thread_local CHeldLock aHeld[MAX_HELD_LOCKS];
thread_local int nHeld = 0;

typedef std::pair<const CReentrantMutex*, const CReentrantMutex*> LockPair;

// Every pair (held, then waited for) seen, with the waiting thread's locks
// at the time, the waited-for one last. Never destroyed: mutexes in static
// storage end after everything else.
struct COrderRecords {
    // Not a CReentrantMutex, whose lock() would call back into BeforeLock.
    CPlainMutex mutex;
    std::map<LockPair, LockStack> mapSeen GUARDED_BY(mutex);
};
COrderRecords& Records()
{
    static COrderRecords* pRecords = new COrderRecords;
    return *pRecords;
}

// The result points into aHeld, where Unlocked shifts entries, so it is good only until the next
// release.
CHeldLock* FindHeld(const CReentrantMutex* pmutex)
{
    for (int i = nHeld - 1; i >= 0; i--)
        if (aHeld[i].pmutex == pmutex)
            return &aHeld[i];
    return nullptr;
}

void Push(const CReentrantMutex* pmutex, const CLockSite& site)
{
    // Locking again keeps the entry's place and first site. Tested before the limit, it works even
    // when the array is full.
    if (CHeldLock* pheld = FindHeld(pmutex)) {
        pheld->nCount++;
        return;
    }
    if (nHeld == MAX_HELD_LOCKS) {
        fprintf(stderr, "Lock order check: more than %d locks held by one thread, taking %s at %s:%d\n",
                MAX_HELD_LOCKS, site.pszName, site.pszFile, site.nLine);
        abort();
    }
    aHeld[nHeld++] = CHeldLock{pmutex, site, 1};
}

std::string StackText(const LockStack& stack)
{
    std::string str;
    for (const CHeldLock& held : stack)
        str += std::string("  ") + held.site.pszName + "  " + held.site.pszFile + ":" +
               std::to_string(held.site.nLine) + "\n";
    return str;
}

LockStack CurrentStack()
{
    return LockStack(aHeld, aHeld + nHeld);
}

[[noreturn]] void Stop(const std::string& strReport)
{
    fputs(strReport.c_str(), stderr);
    fflush(stderr);
    abort();
}

}  // namespace

void BeforeLock(const CReentrantMutex* pmutex, const CLockSite& site)
{
    // Leaving here also keeps a pair of a mutex with itself out of the map, where it would match
    // as its own reversal.
    if (FindHeld(pmutex)) {
        Push(pmutex, site);
        return;
    }
    LockStack stackNow = CurrentStack();
    stackNow.push_back(CHeldLock{pmutex, site, 1});
    {
        COrderRecords& records = Records();
        // Lookup and insert share one critical section: of two threads taking A, B and B, A at
        // once, the second to enter finds the first one's pair.
        CPlainLock guard(records.mutex);
        for (int i = 0; i < nHeld; i++) {
            auto itReversed = records.mapSeen.find(LockPair(pmutex, aHeld[i].pmutex));
            if (itReversed != records.mapSeen.end()) {
                const CHeldLock& before = aHeld[i];
                Stop(std::string("Lock order reversed: ") + site.pszName + " taken while holding " +
                     before.site.pszName + "; earlier " + before.site.pszName + " was taken while holding " +
                     site.pszName + ".\nThis thread's locks, oldest first:\n" + StackText(stackNow) +
                     "The earlier thread's locks, oldest first:\n" + StackText(itReversed->second));
            }
            // emplace leaves a known pair alone, so a report shows the first stack recorded for
            // it.
            records.mapSeen.emplace(LockPair(aHeld[i].pmutex, pmutex), stackNow);
        }
    }
    Push(pmutex, site);
}

void TriedLock(const CReentrantMutex* pmutex, const CLockSite& site)
{
    // No order is checked here, but a later BeforeLock counts this lock among those held.
    Push(pmutex, site);
}

void Unlocked(const CReentrantMutex* pmutex)
{
    CHeldLock* pheld = FindHeld(pmutex);
    if (!pheld)
        Stop("Lock order check: a thread released a lock it does not hold.\nIts locks, oldest first:\n" +
             StackText(CurrentStack()));
    if (--pheld->nCount > 0)
        return;
    // Locks may be released in any order: freeing A from A, B, C leaves B, C, still oldest first.
    for (CHeldLock* p = pheld; p + 1 < aHeld + nHeld; p++)
        *p = *(p + 1);
    nHeld--;
}

// A later mutex may get the same address and would otherwise inherit these pairs as false
// reversals.
void Forget(const CReentrantMutex* pmutex)
{
    COrderRecords& records = Records();
    CPlainLock guard(records.mutex);
    for (auto it = records.mapSeen.begin(); it != records.mapSeen.end();) {
        if (it->first.first == pmutex || it->first.second == pmutex)
            it = records.mapSeen.erase(it);
        else
            ++it;
    }
}

void AssertHeld(const CReentrantMutex* pmutex, const CLockSite& site)
{
    if (!FindHeld(pmutex))
        Stop(std::string("Lock not held: ") + site.pszName + " at " + site.pszFile + ":" +
             std::to_string(site.nLine) + "\nThis thread's locks, oldest first:\n" + StackText(CurrentStack()));
}

}  // namespace lockorder

#endif  // QUORVELLA_LOCK_ORDER_CHECK
