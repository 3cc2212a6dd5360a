// The node's second kind of lock: a plain (not recursive) mutex for the
// small state of one file: a counter, a flag, a deadline, and the wait for a
// condition on them. Like CReentrantMutex it is a capability of clang's
// thread-safety analysis, so GUARDED_BY(mutex) on what it guards makes the
// compiler check every access. It takes no part in the run-time lock-order
// check: a section under it takes no CReentrantMutex that may be held by a
// thread waiting for it.
#ifndef QUORVELLA_SUPPORT_PLAINMUTEX_H
#define QUORVELLA_SUPPORT_PLAINMUTEX_H

#include "support/threadsafety.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class CAPABILITY("mutex") CPlainMutex
{
public:
    CPlainMutex() = default;
    CPlainMutex(const CPlainMutex&) = delete;
    CPlainMutex& operator=(const CPlainMutex&) = delete;

    void lock() ACQUIRE() { mutex.lock(); }
    void unlock() RELEASE() { mutex.unlock(); }

private:
    friend class CPlainLock;
    std::mutex mutex;
};

// Holds a CPlainMutex for its lifetime. The waits let go of the mutex while
// they wait and hold it again when they return; a waiter may wake without a
// notification, so it tests its condition in a loop:
//     CPlainLock lock(mutex);
//     while (!fDone)
//         lock.Wait(cond);
class SCOPED_CAPABILITY CPlainLock
{
public:
    explicit CPlainLock(CPlainMutex& mutexIn) ACQUIRE(mutexIn) : lock(mutexIn.mutex) {}
    ~CPlainLock() RELEASE() {}
    CPlainLock(const CPlainLock&) = delete;
    CPlainLock& operator=(const CPlainLock&) = delete;

    void Wait(std::condition_variable& cond) { cond.wait(lock); }
    // False when the time ran out before a notification.
    template <class Rep, class Period>
    bool WaitFor(std::condition_variable& cond, const std::chrono::duration<Rep, Period>& duration)
    {
        return cond.wait_for(lock, duration) == std::cv_status::no_timeout;
    }
    template <class Clock, class Duration>
    bool WaitUntil(std::condition_variable& cond, const std::chrono::time_point<Clock, Duration>& deadline)
    {
        return cond.wait_until(lock, deadline) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<std::mutex> lock;
};

#endif  // QUORVELLA_SUPPORT_PLAINMUTEX_H
