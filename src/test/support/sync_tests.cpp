#include "support/sync.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Locks, NestedHoldersFreeOnlyAtTheOutermost)
{
    CReentrantMutex cs;
    auto triedElsewhere = [&cs] {
        bool fGot = false;
        std::thread([&] {
            TRY_LOCK(cs, lockOther);
            fGot = lockOther.Owns();
        }).join();
        return fGot;
    };
    {
        LOCK(cs);
        {
            LOCK(cs);
            {
                LOCK(cs);
            }
            EXPECT_FALSE(triedElsewhere());
        }
        EXPECT_FALSE(triedElsewhere());
    }
    EXPECT_TRUE(triedElsewhere());
}

TEST(Locks, TryLockOnSameThreadSucceeds)
{
    CReentrantMutex cs;
    LOCK(cs);
    TRY_LOCK(cs, lockAgain);
    EXPECT_TRUE(lockAgain);
}
