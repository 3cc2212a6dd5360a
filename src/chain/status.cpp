#include "chain/status.h"

#include "chain/checkpoints.h"
#include "chain/main.h"
#include "common/options.h"
#include "net/alert.h"
#include "net/net.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

// The best-chain publication IsInitialSync saw last, and when it saw it
// first.
std::mutex csLastSeen;
uint64_t nLastSeenSequence = 0;
int64_t nLastSeenTime = 0;

}  // namespace

std::string GetWarnings(const std::string& strFor)
{
    int nPriority = 0;
    std::string strStatusBar;
    std::string strRpc;

    if (OptionBool("-testsafemode", false))
        strRpc = "test";

    const std::string strWarning = strStatusWarning.Get();
    if (!strWarning.empty()) {
        nPriority = 1000;
        strStatusBar = strWarning;
    }

    {
        LOCK(cs_mapAlerts);
        for (const auto& item : mapAlerts) {
            const CAlert& alert = item.second;
            if (alert.AppliesToMe() && alert.nPriority > nPriority) {
                nPriority = alert.nPriority;
                strStatusBar = alert.strStatusBar;
                if (nPriority > 1000)
                    strRpc = strStatusBar;
            }
        }
    }

    if (strFor == "statusbar")
        return strStatusBar;
    if (strFor == "rpc")
        return strRpc;
    ALWAYS_ASSERT(!"GetWarnings() : invalid parameter");
    return "error";
}

bool IsInitialSync()
{
    const CBestChainSnapshot best = BestChainSnapshot();
    if (best.pentry == nullptr || best.nHeight < Checkpoints::LastHardCheckpointHeight())
        return true;
    const int64_t nNow = CurrentTime();
    std::lock_guard<std::mutex> lock(csLastSeen);
    if (best.nSequence != nLastSeenSequence) {
        nLastSeenSequence = best.nSequence;
        nLastSeenTime = nNow;
    }
    return nNow - nLastSeenTime < 10 && best.nBlockTime < nNow - 86400;
}

int GetPeerMedianHeight()
{
    return std::max(peerHeightWindow.Median(), Checkpoints::LastHardCheckpointHeight());
}
