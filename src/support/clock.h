// The node's clocks: the machine's clock in seconds, the network-adjusted
// clock used for every consensus and wallet time, and a millisecond clock
// for durations; and a thread's sleep.
#ifndef QUORVELLA_SUPPORT_CLOCK_H
#define QUORVELLA_SUPPORT_CLOCK_H

#include <atomic>
#include <cstdint>

// When not 0, CurrentTime() returns this instead of the system clock.
extern std::atomic<int64_t> nFixedTime;
// The correction that peers' clocks give; written only by AddPeerTimeSample.
extern std::atomic<int64_t> nTimeOffset;

// Seconds since 1970-01-01 00:00 UTC, or nFixedTime when set.
int64_t CurrentTime();
// Sets nFixedTime; 0 returns to the real clock.
void SetFixedTime(int64_t nTime);
// Milliseconds since 1970-01-01 00:00 UTC; never fixed.
int64_t CurrentTimeMillis();
// The current peer time correction in seconds.
int64_t PeerTimeOffset();
// CurrentTime() + nTimeOffset.
int64_t NetworkTime();
// Sleeps the calling thread for the milliseconds of real time.
void SleepMs(int nMilliseconds);

#endif  // QUORVELLA_SUPPORT_CLOCK_H
