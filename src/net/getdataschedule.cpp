/*
 * Spaces out requests for the same item and queues them by time. NextRequestTime works out and
 * records a time in the table shared by all peers; a CGetDataSchedule holds items under such times
 * until PopDue releases them. Both classes keep two containers with the same entries, which must
 * change together.
 */
#include "net/getdataschedule.h"

#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>

CRequestTimes lastAskedForTime;
int64_t nLastScheduledTime = 0;

namespace {

// The spacing of repeat requests of one item.
constexpr int64_t REPEAT_REQUEST_DELAY = 120000000;

}  // namespace

void CGetDataSchedule::Add(int64_t nTime, const CInv& inv)
{
    ALWAYS_ASSERT(!IsFull());
    const bool fInserted = setItems.insert(inv).second;
    // A duplicate would leave a second entry in mapItems that setItems no longer covers after the
    // first is popped.
    ALWAYS_ASSERT(fInserted);
    mapItems.insert(std::make_pair(nTime, inv));
}

bool CGetDataSchedule::PopDue(int64_t nNow, CInv& inv)
{
    if (mapItems.empty() || mapItems.begin()->first > nNow)
        return false;
    // Copied out first, because the erase destroys the entry and setItems still needs the key.
    inv = mapItems.begin()->second;
    mapItems.erase(mapItems.begin());
    setItems.erase(inv);
    return true;
}

int64_t CRequestTimes::Get(const CInv& inv) const
{
    auto it = mapTimes.find(inv);
    return it == mapTimes.end() ? 0 : it->second;
}

void CRequestTimes::Set(const CInv& inv, int64_t nTime)
{
    // A time this old gives the same next request time as none: the next
    // request is never before the second before now.
    const int64_t nForget = (CurrentTime() - 1) * 1000000 - REPEAT_REQUEST_DELAY;
    while (!setByTime.empty() && setByTime.begin()->first <= nForget) {
        mapTimes.erase(setByTime.begin()->second);
        setByTime.erase(setByTime.begin());
    }

    // The old entry must go first: emplace would not overwrite its time, and setByTime would keep
    // a stale pair.
    erase(inv);
    if (mapTimes.size() >= MAX_REQUEST_TIMES) {
        mapTimes.erase(setByTime.begin()->second);
        setByTime.erase(setByTime.begin());
    }
    mapTimes.emplace(inv, nTime);
    setByTime.emplace(nTime, inv);
}

void CRequestTimes::erase(const CInv& inv)
{
    auto it = mapTimes.find(inv);
    if (it == mapTimes.end())
        return;
    setByTime.erase(std::make_pair(it->second, inv));
    mapTimes.erase(it);
}

void CRequestTimes::clear()
{
    mapTimes.clear();
    setByTime.clear();
}

int64_t NextRequestTime(const CInv& inv)
{
    int64_t nRequestTime = lastAskedForTime.Get(inv);
    if (fDebugNetOutput)
        WriteLog("askfor %s   %lld (%s)\n", inv.ToString().c_str(), static_cast<long long>(nRequestTime),
                 FormatUtcTime("%H:%M:%S", nRequestTime / 1000000).c_str());
    int64_t nNow = (CurrentTime() - 1) * 1000000;
    // Calls within one second get N, N + 1, N + 2. This tracks the time before the repeat delay is
    // applied.
    nLastScheduledTime = std::max(nLastScheduledTime + 1, nNow);
    nNow = nLastScheduledTime;
    // Three calls in a row for a new item give about t, t + 120 s and t + 240 s.
    nRequestTime = std::max(nRequestTime + REPEAT_REQUEST_DELAY, nNow);
    lastAskedForTime.Set(inv, nRequestTime);
    return nRequestTime;
}
