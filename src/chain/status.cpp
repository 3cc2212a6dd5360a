/*
 * Judges from the best-chain snapshot whether the node is catching up, and estimates the height of
 * the network. IsInitialSync keeps its own memory of the last publication, shared by its callers
 * under csLastSeen.
 */
#include "chain/status.h"

#include "chain/checkpoints.h"
#include "chain/main.h"
#include "net/peerlist.h"
#include "support/clock.h"
#include "support/plainmutex.h"

#include <algorithm>
#include <cstdint>

namespace {

// The best-chain publication IsInitialSync saw last, and when it saw it
// first.
CPlainMutex csLastSeen;
uint64_t nLastSeenSequence GUARDED_BY(csLastSeen) = 0;
int64_t nLastSeenTime GUARDED_BY(csLastSeen) = 0;

}  // namespace

bool IsInitialSync()
{
    const CBestChainSnapshot best = BestChainSnapshot();
    if (best.pentry == nullptr || best.nHeight < Checkpoints::LastHardCheckpointHeight())
        return true;
    const int64_t nNow = CurrentTime();
    CPlainLock lock(csLastSeen);
    // The timer starts when a call notices the change, so an old tip stops counting as syncing
    // once it stays unchanged for 10 seconds.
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
