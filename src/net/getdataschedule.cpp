#include "net/getdataschedule.h"

#include "support/clock.h"
#include "support/log.h"

#include <algorithm>

std::map<CInv, int64_t> lastAskedForTime;
int64_t nLastScheduledTime = 0;

int64_t NextRequestTime(const CInv& inv)
{
    int64_t& nRequestTime = lastAskedForTime[inv];
    if (fDebugNetOutput)
        WriteLog("askfor %s   %lld (%s)\n", inv.ToString().c_str(), static_cast<long long>(nRequestTime),
                 FormatUtcTime("%H:%M:%S", nRequestTime / 1000000).c_str());
    int64_t nNow = (CurrentTime() - 1) * 1000000;
    nLastScheduledTime = std::max(nLastScheduledTime + 1, nNow);
    nNow = nLastScheduledTime;
    nRequestTime = std::max(nRequestTime + 120000000, nNow);
    return nRequestTime;
}
