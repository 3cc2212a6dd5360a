/*
 * Holds the process-wide chain state with its values before any load, and hands the best entry to
 * lock-free readers through the published node status.
 */
#include "chain/main.h"

#include "chain/nodestatus.h"

BlockIndexMap mapBlockIndex;
CBlockIndexEntry* pGenesisEntry = nullptr;
CBlockIndexEntry* pBestEntry = nullptr;
uint256 hashBestChain;
int32_t nBestHeight = -1;
uint256 bestChainTrust;
uint256 bnBestInvalidTrust;
int64_t nBestReceivedTime = 0;
uint32_t nTxUpdateCounter = 0;
std::set<std::pair<COutPoint, uint32_t>> setSeenStakes;
bool fUseFastIndex = false;

namespace {

// CTransaction::IsFinal reads the best height for a height of 0.
struct CBestHeightSource {
    // Registers the address during static initialisation; nBestHeight is constant-initialised, so
    // it already holds -1 by then.
    CBestHeightSource() { SetBestHeightSource(&nBestHeight); }
} bestHeightSource;

}  // namespace

void PublishBestChain(int64_t nBestBlockTime)
{
    PublishBestChainStatus(pBestEntry, nBestHeight, nBestBlockTime);
}

CBestChainSnapshot BestChainSnapshot()
{
    // One read fills all four fields; separate reads could pair one tip with another's height.
    const CNodeStatus status = ReadNodeStatus();
    CBestChainSnapshot snapshot;
    snapshot.pentry = status.pBestEntry;
    snapshot.nHeight = status.nBestHeight;
    snapshot.nBlockTime = status.nBestBlockTime;
    snapshot.nSequence = status.nBestChainSequence;
    return snapshot;
}
