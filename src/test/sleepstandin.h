// A stand-in for a thread's sleep (a function pointer such as
// pfnFlushSleepMs), so that a test waits for the thread instead of for the
// clock: each call of Sleep counts as a sleep begun, and, while the stand-in
// holds, the sleeping thread waits until the test lets it go on.
//
//     CSleepStandIn sleeps(&pfnFlushSleepMs);
//     std::thread thread(FlushWalletThread, pstrFile);
//     ASSERT_TRUE(sleeps.WaitForSleep(1));  // the thread sleeps for the first time
//     ...                                   // change what its next round sees
//     ASSERT_TRUE(sleeps.Step());           // that round ran: it sleeps again
//
// One stand-in at a time; it puts the pointer back when it ends, after the
// threads that sleep through it.
#ifndef QUORVELLA_TEST_SLEEPSTANDIN_H
#define QUORVELLA_TEST_SLEEPSTANDIN_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CSleepStandIn
{
public:
    // In the pointer's place (when given) until the end; holding or not.
    explicit CSleepStandIn(void (**ppfnSleepIn)(int) = nullptr, bool fHoldIn = true)
        : ppfnSleep(ppfnSleepIn), fHold(fHoldIn)
    {
        pinstance = this;
        if (ppfnSleep != nullptr) {
            pfnSaved = *ppfnSleep;
            *ppfnSleep = Sleep;
        }
    }
    ~CSleepStandIn()
    {
        Release();
        if (ppfnSleep != nullptr)
            *ppfnSleep = pfnSaved;
        pinstance = nullptr;
    }
    CSleepStandIn(const CSleepStandIn&) = delete;
    CSleepStandIn& operator=(const CSleepStandIn&) = delete;

    // The thread's sleep of nMs: counted, then held until Step or Release.
    // A sleep of another signature calls it from a function of the test.
    static void Sleep(int nMs)
    {
        CSleepStandIn* pself = pinstance;
        if (pself == nullptr)  // a thread that outlived a failed test
            return;
        CSleepStandIn& self = *pself;
        std::unique_lock<std::mutex> lock(self.mutex);
        const int nSleep = ++self.nSleeps;
        self.nLastMs = nMs;
        self.cv.notify_all();
        self.cv.wait(lock, [&] { return !self.fHold || self.nWoken >= nSleep; });
    }

    // The sleeping thread's work ended (it will sleep no more): called by
    // the thread, so that a wait for a sleep that never comes returns.
    void Finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        fFinished = true;
        cv.notify_all();
    }

    // Waits until the thread has begun its n-th sleep (the first is 1);
    // false when its work finished first, or after 480 s (a stuck thread,
    // reported before the test program's own time runs out).
    bool WaitForSleep(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(480), [&] { return nSleeps >= n || fFinished; });
        return nSleeps >= n;
    }
    // Lets the held thread out of its current sleep and waits until it has
    // begun the next one.
    bool Step()
    {
        int nNext;
        {
            std::lock_guard<std::mutex> lock(mutex);
            nWoken = nSleeps;
            nNext = nSleeps + 1;
            cv.notify_all();
        }
        return WaitForSleep(nNext);
    }
    // Holds no more: every sleep, the current one too, returns at once.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        fHold = false;
        cv.notify_all();
    }

    // The length asked for by the latest sleep, in milliseconds.
    int LastMs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nLastMs;
    }

private:
    static inline std::atomic<CSleepStandIn*> pinstance{nullptr};
    void (**ppfnSleep)(int);
    void (*pfnSaved)(int) = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    bool fHold;
    bool fFinished = false;
    int nSleeps = 0;
    int nWoken = 0;
    int nLastMs = 0;
};

#endif  // QUORVELLA_TEST_SLEEPSTANDIN_H
