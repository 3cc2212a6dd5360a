/*
 * Pins the seconds clock and the peer offset, then sets both to 0 so that later tests see the real
 * time.
 */
#include "support/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(Clock, FixedTimeOverridesSecondsButNotMillis)
{
    nTimeOffset = -30;
    SetFixedTime(1000);
    EXPECT_EQ(CurrentTime(), 1000);
    EXPECT_EQ(NetworkTime(), 970);
    EXPECT_EQ(PeerTimeOffset(), -30);
    // The millisecond clock is never fixed.
    EXPECT_GT(CurrentTimeMillis(), int64_t(1600000000) * 1000);

    SetFixedTime(0);
    nTimeOffset = 0;
    int64_t now = time(nullptr);
    // A second may pass between the two readings.
    EXPECT_LE(std::llabs(CurrentTime() - now), 1);
    EXPECT_LE(std::llabs(CurrentTimeMillis() / 1000 - now), 1);
}
