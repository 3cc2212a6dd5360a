#include "common/timedata.h"

#include "common/uisignals.h"
#include "support/clock.h"
#include "support/log.h"

#include <set>
#include <string>

MedianWindow<int64_t> timeOffsetWindow(200, 0);

namespace {

// The addresses that have given a sample.
std::set<std::array<unsigned char, 16>> setSampledAddresses;
bool fClockWarningGiven = false;

// A peer's time is outside input: nPeerTime - nNow, saturated to
// [-INT64_MAX, INT64_MAX] so that it never overflows and always has a
// magnitude.
int64_t ClockDifference(int64_t nPeerTime, int64_t nNow)
{
    int64_t nDiff;
    if (__builtin_sub_overflow(nPeerTime, nNow, &nDiff))
        return nPeerTime < 0 ? -INT64_MAX : INT64_MAX;
    return nDiff == INT64_MIN ? -INT64_MAX : nDiff;
}

int64_t Magnitude(int64_t n) { return n < 0 ? -n : n; }

}  // namespace

void AddPeerTimeSample(const std::array<unsigned char, 16>& vchAddress, int64_t nPeerTime)
{
    int64_t nSample = ClockDifference(nPeerTime, CurrentTime());
    if (!setSampledAddresses.insert(vchAddress).second)
        return;
    timeOffsetWindow.Add(nSample);
    WriteLog("Added time data, samples %d, offset %+lld (%+lld minutes)\n", timeOffsetWindow.Size(),
             static_cast<long long>(nSample), static_cast<long long>(nSample / 60));

    // With our own 0 in the window, every second peer from the fourth on.
    if (timeOffsetWindow.Size() < 5 || timeOffsetWindow.Size() % 2 == 0)
        return;
    int64_t nMedian = timeOffsetWindow.Median();
    std::vector<int64_t> vSorted = timeOffsetWindow.Sorted();
    if (Magnitude(nMedian) < 70 * 60) {
        nTimeOffset = nMedian;
    } else {
        nTimeOffset = 0;
        if (!fClockWarningGiven) {
            // Our own 0 does not count as a peer close to our clock.
            bool fCloseSample = false;
            for (int64_t n : vSorted) {
                if (n != 0 && Magnitude(n) < 5 * 60)
                    fCloseSample = true;
            }
            if (!fCloseSample) {
                fClockWarningGiven = true;
                std::string strMessage = LocalizeText(
                    "Warning: Please check that your computer's date and time are correct! If your "
                    "clock is wrong Quorvella will not work properly.");
                strStatusWarning.Set(strMessage);
                WriteLog("*** %s\n", strMessage.c_str());
                uiSignals.ShowMessage(strMessage + " ", "Quorvella", MSG_WARNING_NOTICE);
            }
        }
    }
    if (fDebugOutput) {
        for (int64_t n : vSorted)
            WriteLog("%+lld  ", static_cast<long long>(n));
        WriteLog("|  ");
    }
    int64_t nOffset = nTimeOffset;
    WriteLog("nTimeOffset = %+lld  (%+lld minutes)\n", static_cast<long long>(nOffset),
             static_cast<long long>(nOffset / 60));
}
