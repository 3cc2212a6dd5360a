#include "support/sync.h"

#include <gtest/gtest.h>

#include <new>
#include <future>
#include <thread>
#include <vector>

namespace {

// Whether a try of cs succeeds on the calling thread.
bool TriedHere(CReentrantMutex& cs)
{
    TRY_LOCK(cs, lockTried);
    return bool(lockTried);
}

bool TriedElsewhere(CReentrantMutex& cs)
{
    bool fGot = false;
    std::thread([&] { fGot = TriedHere(cs); }).join();
    return fGot;
}

// Takes cs nDepth times nested; as each inner holder ends, records whether
// another thread can take cs.
void HoldNested(CReentrantMutex& cs, int nDepth, std::vector<bool>& vFreeAfterInner)
{
    LOCK(cs);
    if (nDepth == 1)
        return;
    HoldNested(cs, nDepth - 1, vFreeAfterInner);
    vFreeAfterInner.push_back(TriedElsewhere(cs));
}

}  // namespace

TEST(Locks, NestedHoldersFreeOnlyAtTheOutermost)
{
    CReentrantMutex cs;
    std::vector<bool> vFreeAfterInner;
    HoldNested(cs, 3, vFreeAfterInner);
    EXPECT_EQ(vFreeAfterInner, std::vector<bool>({false, false}));
    EXPECT_TRUE(TriedElsewhere(cs));
}

TEST(Locks, TryLockOnSameThreadSucceeds)
{
    CReentrantMutex cs;
    LOCK(cs);
    EXPECT_TRUE(TriedHere(cs));
}

#ifdef QUORVELLA_LOCK_ORDER_CHECK

namespace {

// Holds first, then takes second.
void TakeInOrder(CReentrantMutex& first, CReentrantMutex& second)
{
    LOCK(first);
    LOCK(second);
}

}  // namespace

TEST(LockOrder, ReversedPairStopsWithBothStacks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CReentrantMutex cs_first;
    CReentrantMutex cs_second;
    {
        LOCK(cs_first);
        LOCK(cs_second);
    }
    // The report names the pair, then this thread's locks and the earlier
    // thread's, each oldest first with its site.
    EXPECT_DEATH(
        {
            LOCK(cs_second);
            LOCK(cs_first);
        },
        "Lock order reversed: cs_first taken while holding cs_second; earlier cs_second was "
        "taken while holding cs_first\\.\\s+"
        "This thread's locks, oldest first:\\s+cs_second  [^ ]*sync_tests.cpp:[0-9]+\\s+"
        "cs_first  [^ ]*sync_tests.cpp:[0-9]+\\s+"
        "The earlier thread's locks, oldest first:\\s+cs_first  [^ ]*\\s+cs_second  ");
    // The same order again, from another thread, is fine.
    std::thread([&] { TakeInOrder(cs_first, cs_second); }).join();
}

TEST(LockOrder, ReversalAcrossThreadsAndThroughAThirdLockIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CReentrantMutex cs_a;
    CReentrantMutex cs_b;
    CReentrantMutex cs_c;
    // a -> b -> c held at once records a before c as well.
    std::thread([&] {
        LOCK(cs_a);
        LOCK(cs_b);
        LOCK(cs_c);
    }).join();
    EXPECT_DEATH(
        {
            LOCK(cs_c);
            LOCK(cs_a);
        },
        "Lock order reversed: cs_a taken while holding cs_c");
}

TEST(LockOrder, HeldAgainTriedOrForgottenLocksRecordNoOrder)
{
    CReentrantMutex cs_a;
    CReentrantMutex cs_b;
    TakeInOrder(cs_a, cs_b);
    {
        // Taking a lock the thread holds again waits for nothing.
        LOCK(cs_a);
        TakeInOrder(cs_b, cs_a);
    }
    {
        // Nor does trying one.
        LOCK(cs_b);
        EXPECT_TRUE(TriedHere(cs_a));
    }
    // A mutex that ends takes its orders with it, even when a new one is
    // made in the same place.
    alignas(CReentrantMutex) unsigned char aStorage[2][sizeof(CReentrantMutex)];
    CReentrantMutex* pFirst = new (aStorage[0]) CReentrantMutex;
    CReentrantMutex* pSecond = new (aStorage[1]) CReentrantMutex;
    TakeInOrder(*pFirst, *pSecond);
    pFirst->~CReentrantMutex();
    pSecond->~CReentrantMutex();
    pFirst = new (aStorage[0]) CReentrantMutex;
    pSecond = new (aStorage[1]) CReentrantMutex;
    TakeInOrder(*pSecond, *pFirst);
    pFirst->~CReentrantMutex();
    pSecond->~CReentrantMutex();
}

TEST(LockOrder, AssertLockHeldStopsWhenTheThreadDoesNotHoldIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CReentrantMutex cs_held;
    {
        LOCK(cs_held);
        AssertLockHeld(cs_held);
    }
    EXPECT_DEATH(AssertLockHeld(cs_held), "Lock not held: cs_held at .*sync_tests.cpp");
    // Held by another thread is not held by this one.
    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
        LOCK(cs_held);
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_DEATH(AssertLockHeld(cs_held), "Lock not held: cs_held");
    done.set_value();
    holder.join();
}

#endif  // QUORVELLA_LOCK_ORDER_CHECK
