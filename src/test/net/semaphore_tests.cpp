#include "net/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// How many units the semaphore has left (taking and giving them all back).
int UnitsLeft(CCountingSemaphore& sem)
{
    int n = 0;
    while (sem.TryWait())
        n++;
    for (int i = 0; i < n; i++)
        sem.Signal();
    return n;
}

}  // namespace

TEST(Semaphore, WaitBlocksUntilSignalled)
{
    CCountingSemaphore sem(0);
    EXPECT_FALSE(sem.TryWait());
    std::atomic<bool> fWoken(false);
    std::thread waiter([&] {
        sem.Wait();
        fWoken = true;
    });
    // The waiter can only get past Wait through this one signal.
    sem.Signal();
    waiter.join();
    EXPECT_TRUE(fWoken);
    EXPECT_EQ(UnitsLeft(sem), 0);

    // A negative start needs that many signals more before a unit is granted.
    CCountingSemaphore semOwing(-2);
    semOwing.Signal();
    semOwing.Signal();
    EXPECT_FALSE(semOwing.TryWait());
    semOwing.Signal();
    EXPECT_TRUE(semOwing.TryWait());
}

TEST(Semaphore, HoldsTakeReleaseAndMoveOneUnit)
{
    CCountingSemaphore sem(2);
    {
        CSemaphoreHold hold(sem, false);
        EXPECT_TRUE(hold.IsHeld());
        CSemaphoreHold tried(sem, true);
        EXPECT_TRUE(tried.IsHeld());
        CSemaphoreHold refused(sem, true);
        EXPECT_FALSE(refused.IsHeld());
        EXPECT_EQ(UnitsLeft(sem), 0);

        tried.Release();
        EXPECT_FALSE(tried.IsHeld());
        EXPECT_EQ(UnitsLeft(sem), 1);
    }
    // Ending the holds gave back only what they held: the released and
    // the refused hold nothing twice.
    EXPECT_EQ(UnitsLeft(sem), 2);

    // A peer takes the hold of the connection routine: one unit stays taken
    // until the peer's hold ends, and a held target gives its own back first.
    CSemaphoreHold holdPeer;
    EXPECT_FALSE(holdPeer.IsHeld());
    {
        CSemaphoreHold holdConnect(sem, true);
        holdConnect.MoveTo(holdPeer);
        EXPECT_FALSE(holdConnect.IsHeld());
        EXPECT_TRUE(holdPeer.IsHeld());
    }
    EXPECT_EQ(UnitsLeft(sem), 1);
    {
        CSemaphoreHold holdOther(sem, true);
        holdOther.MoveTo(holdPeer);
    }
    EXPECT_EQ(UnitsLeft(sem), 1);
    holdPeer.Release();
    EXPECT_EQ(UnitsLeft(sem), 2);

    // Moving an empty hold over a held one leaves both empty.
    CSemaphoreHold holdHeld(sem, true);
    CSemaphoreHold holdEmpty;
    holdEmpty.MoveTo(holdHeld);
    EXPECT_FALSE(holdHeld.IsHeld());
    EXPECT_EQ(UnitsLeft(sem), 2);
}
