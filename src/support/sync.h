// The node's one kind of lock: a recursive mutex, held for a block of code
// through CScopedLock, blocking or only trying. Locks are capabilities of
// clang's thread-safety analysis: GUARDED_BY(cs_main) on a variable and
// REQUIRES(cs_main) on a function make the compiler check that the lock is
// held (support/threadsafety.h).
//
// Builds with QUORVELLA_LOCK_ORDER_CHECK (debug and sanitizer builds) also
// check the order of locks at run time: each blocking acquisition records the
// locks the thread already holds as taken before it, and a pair taken in the
// opposite order to one seen earlier stops the program, printing both
// threads' lock stacks. A lock the thread already holds, and a lock only
// tried, record no order: neither can wait.
#ifndef QUORVELLA_SUPPORT_SYNC_H
#define QUORVELLA_SUPPORT_SYNC_H

#include "support/threadsafety.h"

#include <boost/thread/recursive_mutex.hpp>

// Where a lock is taken: its name as written at the call site, the file and
// the line. The texts are literals, never freed.
struct CLockSite {
    const char* pszName;
    const char* pszFile;
    int nLine;
};

class CReentrantMutex;

namespace lockorder {
// The calling thread is about to wait for the mutex: checks the order
// against the locks it holds, records it, and pushes the site.
void BeforeLock(const CReentrantMutex* pmutex, const CLockSite& site);
// The calling thread got the mutex by trying: pushes the site.
void TriedLock(const CReentrantMutex* pmutex, const CLockSite& site);
// The calling thread released the mutex (or failed to lock it after
// BeforeLock): pops its latest site.
void Unlocked(const CReentrantMutex* pmutex);
// The mutex ends: forgets every order recorded with it.
void Forget(const CReentrantMutex* pmutex);
// Stops the program, printing the thread's locks, unless it holds the mutex.
void AssertHeld(const CReentrantMutex* pmutex, const CLockSite& site);
}  // namespace lockorder

// Boost.Thread's recursive mutex: the owning thread may lock it again; it is
// free once unlocked as many times. Never copied; it must be free when it ends.
class CAPABILITY("mutex") CReentrantMutex
{
public:
    CReentrantMutex() = default;
    ~CReentrantMutex()
    {
#ifdef QUORVELLA_LOCK_ORDER_CHECK
        lockorder::Forget(this);
#endif
    }
    CReentrantMutex(const CReentrantMutex&) = delete;
    CReentrantMutex& operator=(const CReentrantMutex&) = delete;

    void lock(const CLockSite& site = {"unnamed lock", "?", 0}) ACQUIRE()
    {
#ifdef QUORVELLA_LOCK_ORDER_CHECK
        lockorder::BeforeLock(this, site);
        try {
            mutex.lock();
        } catch (...) {
            lockorder::Unlocked(this);
            throw;
        }
#else
        (void)site;
        mutex.lock();
#endif
    }
    bool try_lock(const CLockSite& site = {"unnamed lock", "?", 0}) TRY_ACQUIRE(true)
    {
        if (!mutex.try_lock())
            return false;
#ifdef QUORVELLA_LOCK_ORDER_CHECK
        lockorder::TriedLock(this, site);
#else
        (void)site;
#endif
        return true;
    }
    void unlock() RELEASE()
    {
        mutex.unlock();
#ifdef QUORVELLA_LOCK_ORDER_CHECK
        lockorder::Unlocked(this);
#endif
    }

private:
    boost::recursive_mutex mutex;
};

// AssertLockHeld(cs_main) tells the analysis that the calling thread holds
// the lock where it cannot see it (a lock taken by a caller through a path it
// does not follow). With the lock-order check built in, it also stops the
// program when the thread does not hold it.
inline void AssertLockHeldAt(const CReentrantMutex& cs, const CLockSite& site) ASSERT_CAPABILITY(cs)
{
#ifdef QUORVELLA_LOCK_ORDER_CHECK
    lockorder::AssertHeld(&cs, site);
#else
    (void)cs;
    (void)site;
#endif
}
#define AssertLockHeld(cs) AssertLockHeldAt(cs, {#cs, __FILE__, __LINE__})

// Holds a CReentrantMutex for its lifetime; the site names it in lock-order
// reports. The try form (TRY_LOCK) tries once: test the holder (once, as
// `if (holder)` or `if (!holder)`) before the guarded work.
class SCOPED_CAPABILITY CScopedLock
{
public:
    CScopedLock(CReentrantMutex& mutexIn, const char* pszName, const char* pszFile, int nLine)
        ACQUIRE(mutexIn)
        : mutex(mutexIn), fOwns(true)
    {
        mutex.lock({pszName, pszFile, nLine});
    }
    struct TryOnly {
    };
    CScopedLock(CReentrantMutex& mutexIn, const char* pszName, const char* pszFile, int nLine,
                TryOnly) EXCLUDES(mutexIn)
        : mutex(mutexIn), fOwns(mutexIn.try_lock({pszName, pszFile, nLine}))
    {
    }
    ~CScopedLock() RELEASE()
    {
        if (fOwns)
            mutex.unlock();
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

    // Whether this holder holds the mutex (false after a failed try). Test
    // it this way before guarded work, so that the analysis sees the lock.
    explicit operator bool() const TRY_ACQUIRE(true) { return fOwns; }
    // The same as a plain value, for code that only reports it.
    bool Owns() const { return fOwns; }

private:
    CReentrantMutex& mutex;
    bool fOwns;
};

#define LOCK_CONCAT_(a, b) a##b
#define LOCK_CONCAT(a, b) LOCK_CONCAT_(a, b)
// LOCK(cs_main): holds cs_main until the end of the enclosing block.
#define LOCK(cs) CScopedLock LOCK_CONCAT(lockHolder, __LINE__)(cs, #cs, __FILE__, __LINE__)
// LOCK2(cs_main, cs_wallet): holds both, in that order.
#define LOCK2(cs1, cs2)                                                    \
    CScopedLock LOCK_CONCAT(lockHolder1_, __LINE__)(cs1, #cs1, __FILE__, __LINE__); \
    CScopedLock LOCK_CONCAT(lockHolder2_, __LINE__)(cs2, #cs2, __FILE__, __LINE__)
// TRY_LOCK(cs, lockName): tries cs; test lockName before doing the guarded work.
#define TRY_LOCK(cs, name) \
    CScopedLock name(cs, #cs, __FILE__, __LINE__, CScopedLock::TryOnly())

#endif  // QUORVELLA_SUPPORT_SYNC_H
