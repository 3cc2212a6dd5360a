#include "rpc/chainestimates.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "rpc/params.h"
#include "support/uint256.h"

#include <cstdint>

double GetDifficulty(const CBlockIndexEntry* pentry)
{
    if (!pentry) {
        if (!pBestEntry)
            return 1.0;
        pentry = FindLastIndexEntryOfKind(pBestEntry, false);
    }
    int nShift = (pentry->nBits >> 24) & 0xff;
    double dDiff = 65535.0 / double(pentry->nBits & 0x00ffffff);
    while (nShift < 29) {
        dDiff *= 256.0;
        nShift++;
    }
    while (nShift > 29) {
        dDiff /= 256.0;
        nShift--;
    }
    return dDiff;
}

namespace {

constexpr int64_t MIN_POW_SPACING = 30;

// Where the last walk of the proof-of-work spacing stopped. A block hash
// names the block's whole history, so while that block is on the best chain
// the walk up to it still holds.
struct CPowSpacingWalk {
    uint256 hashLast;  // the last entry visited; 0 before the first walk
    int64_t nSpacing = MIN_POW_SPACING;
    int64_t nPrevTime = 0;  // the time of the last proof-of-work entry visited
};
CPowSpacingWalk powSpacingWalk GUARDED_BY(cs_main);

}  // namespace

double GetPowMegaHashesPerSecond()
{
    if (pBestEntry->nHeight > 2999999)
        return 0;

    CPowSpacingWalk& walk = powSpacingWalk;
    const CBlockIndexEntry* pnext = nullptr;
    auto mi = walk.hashLast == 0 ? mapBlockIndex.end() : mapBlockIndex.find(walk.hashLast);
    if (mi != mapBlockIndex.end() && mi->second->IsInMainChain()) {
        pnext = mi->second->pnextBest;
    } else {
        walk = CPowSpacingWalk();
        walk.nPrevTime = pGenesisEntry->GetBlockTime();
        pnext = pGenesisEntry;
    }
    for (const CBlockIndexEntry* pentry = pnext; pentry; pentry = pentry->pnextBest) {
        if (pentry->IsProofOfWork()) {
            const int64_t nActual = pentry->GetBlockTime() - walk.nPrevTime;
            walk.nSpacing = (71 * walk.nSpacing + 2 * nActual) / 73;
            if (walk.nSpacing < MIN_POW_SPACING)
                walk.nSpacing = MIN_POW_SPACING;
            walk.nPrevTime = pentry->GetBlockTime();
        }
        walk.hashLast = pentry->GetBlockHash();
    }
    return GetDifficulty(nullptr) * 4294.967296 / double(walk.nSpacing);
}

double GetStakeKernelsPerSecond()
{
    double dSum = 0;
    // The gaps add as 32-bit differences, wrapping as 32-bit values do.
    uint32_t nTotalTime = 0;
    int nCount = 0;
    const CBlockIndexEntry* pprevStake = nullptr;
    for (const CBlockIndexEntry* pentry = pBestEntry; pentry && nCount < 72; pentry = pentry->pprev) {
        if (!pentry->IsProofOfStake())
            continue;
        dSum += GetDifficulty(pentry) * 4294967296.0;
        if (pprevStake)
            nTotalTime += pprevStake->nTime - pentry->nTime;
        pprevStake = pentry;
        nCount++;
    }
    if (nTotalTime == 0)
        return 0;
    return dSum / double(LowWordAsInt32(nTotalTime));
}
