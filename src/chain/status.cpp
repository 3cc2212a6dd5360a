#include "chain/status.h"

#include "chain/checkpoints.h"
#include "chain/main.h"
#include "net/peerlist.h"
#include "support/clock.h"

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
