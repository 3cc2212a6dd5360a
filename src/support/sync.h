// The node's one kind of lock: a recursive mutex, held for a block of code
// through CScopedLock, blocking or only trying.
#ifndef QUORVELLA_SUPPORT_SYNC_H
#define QUORVELLA_SUPPORT_SYNC_H

#include <boost/thread/recursive_mutex.hpp>

typedef boost::recursive_mutex CReentrantMutex;

// Holds a CReentrantMutex for its lifetime. The name, file and line identify
// the call site; nothing is checked or reported with them.
class CScopedLock
{
public:
    CScopedLock(CReentrantMutex& mutexIn, const char* pszName, const char* pszFile, int nLine,
                bool fTry = false)
        : mutex(mutexIn), fOwns(false)
    {
        (void)pszName;
        (void)pszFile;
        (void)nLine;
        if (fTry) {
            fOwns = mutex.try_lock();
        } else {
            mutex.lock();
            fOwns = true;
        }
    }
    ~CScopedLock()
    {
        if (fOwns)
            mutex.unlock();
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

    // Whether this holder holds the mutex (false after a failed try).
    bool Owns() const { return fOwns; }
    explicit operator bool() const { return fOwns; }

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
#define TRY_LOCK(cs, name) CScopedLock name(cs, #cs, __FILE__, __LINE__, true)

#endif  // QUORVELLA_SUPPORT_SYNC_H
