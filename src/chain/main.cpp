#include "chain/main.h"

#include <mutex>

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

std::mutex csBestSnapshot;
CBestChainSnapshot bestSnapshot;

// CTransaction::IsFinal reads the best height for a height of 0.
struct CBestHeightSource {
    CBestHeightSource() { SetBestHeightSource(&nBestHeight); }
} bestHeightSource;

}  // namespace

void PublishBestChain(int64_t nBestBlockTime)
{
    CBestChainSnapshot snapshot;
    snapshot.pentry = pBestEntry;
    snapshot.nHeight = nBestHeight;
    snapshot.nBlockTime = nBestBlockTime;
    std::lock_guard<std::mutex> lock(csBestSnapshot);
    snapshot.nSequence = bestSnapshot.nSequence + 1;
    bestSnapshot = snapshot;
}

CBestChainSnapshot BestChainSnapshot()
{
    std::lock_guard<std::mutex> lock(csBestSnapshot);
    return bestSnapshot;
}
