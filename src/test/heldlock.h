// A lock held by another thread from construction until Release() (or the
// end of the object), so that a test can check what its own thread does
// while the lock is busy: a try-lock that must give up, a bounded wait.
//
//     CLockHeldElsewhere held(cs_main);  // returns once the lock is taken
//     ...                                // cs_main is busy here
//     held.Release();                    // returns once it is let go
#ifndef QUORVELLA_TEST_HELDLOCK_H
#define QUORVELLA_TEST_HELDLOCK_H

#include "support/sync.h"

#include <atomic>
#include <chrono>
#include <thread>

class CLockHeldElsewhere
{
public:
    explicit CLockHeldElsewhere(CReentrantMutex& cs)
        : holder([this, &cs] {
              LOCK(cs);
              fHeld = true;
              while (!fRelease)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
        while (!fHeld)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CLockHeldElsewhere() { Release(); }

    void Release()
    {
        fRelease = true;
        if (holder.joinable())
            holder.join();
    }

    CLockHeldElsewhere(const CLockHeldElsewhere&) = delete;
    CLockHeldElsewhere& operator=(const CLockHeldElsewhere&) = delete;

private:
    std::atomic<bool> fHeld{false};
    std::atomic<bool> fRelease{false};
    std::thread holder;  // last: it starts once the flags exist
};

#endif  // QUORVELLA_TEST_HELDLOCK_H
