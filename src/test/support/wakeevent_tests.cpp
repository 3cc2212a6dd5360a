#include "support/wakeevent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using std::chrono::milliseconds;

// Settings while nobody waits are kept for the next wait and count once;
// the wait clears them, and a wait with nothing set runs out.
TEST(WakeEvent, SettingsBeforeAWaitCountOnceAndTheWaitClearsThem)
{
    CWakeEvent event;
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));
    EXPECT_FALSE(event.WaitFor(milliseconds(20)));

    event.Set();
    event.Set();
    EXPECT_TRUE(event.WaitFor(milliseconds(0)));
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));

    event.Set();
    EXPECT_TRUE(event.WaitFor(milliseconds(20)));
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));
}

// A waiter with a long limit returns as soon as another thread sets the
// event, once per setting, long before its limit would run out (a setting
// that woke nobody would be seen only then).
TEST(WakeEvent, SettingFromAnotherThreadEndsTheWait)
{
    CWakeEvent event;
    CWakeEvent eventBack;
    std::thread setter([&] {
        for (int i = 0; i < 3; i++) {
            // Mostly set while the waiter already waits.
            std::this_thread::sleep_for(milliseconds(20));
            event.Set();
            // The waiter answers before the next setting.
            ASSERT_TRUE(eventBack.WaitFor(milliseconds(60000)));
        }
    });
    const auto tStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(event.WaitFor(milliseconds(60000))) << i;
        eventBack.Set();
    }
    setter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(30));
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));
}
