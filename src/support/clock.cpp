/*
 * Serves seconds from an atomic override or the system clock, and adds the peer offset for network
 * time; the millisecond clock and the sleep ignore both.
 */
#include "support/clock.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>
#include <ctime>
#include <thread>

std::atomic<int64_t> nFixedTime{0};
std::atomic<int64_t> nTimeOffset{0};

int64_t CurrentTime()
{
    // Loaded once, so a SetFixedTime(0) between test and return cannot yield 0.
    int64_t nFixed = nFixedTime.load();
    return nFixed != 0 ? nFixed : static_cast<int64_t>(time(nullptr));
}

void SetFixedTime(int64_t nTime) { nFixedTime.store(nTime); }

int64_t CurrentTimeMillis()
{
    using namespace boost::posix_time;
    static const ptime epoch(boost::gregorian::date(1970, 1, 1));
    return (microsec_clock::universal_time() - epoch).total_milliseconds();
}

int64_t PeerTimeOffset() { return nTimeOffset.load(); }

int64_t NetworkTime() { return CurrentTime() + nTimeOffset.load(); }

void SleepMs(int nMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds)); }
