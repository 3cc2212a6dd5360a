/*
 * Finds the two latest blocks of the requested kind behind the tip and scales the newer one's
 * target by the time between them: slow blocks raise the target, fast ones lower it.
 */
#include "chain/retarget.h"

#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "common/netparams.h"
#include "crypto/bignum.h"

uint32_t ComputeNextTargetBits(const CBlockIndexEntry* pindexLast, bool fProofOfStake)
{
    const CBigNum& bnLimit = fProofOfStake ? bnStakeLimit : NetParams().bnWorkLimit;
    if (pindexLast == nullptr)
        return bnLimit.ToCompact();

    const CBlockIndexEntry* pindexPrev = FindLastIndexEntryOfKind(pindexLast, fProofOfStake);
    // No predecessor means the walk ran down to genesis without meeting a block of the kind.
    if (pindexPrev->pprev == nullptr)
        return bnLimit.ToCompact();  // the first block of the kind
    const CBlockIndexEntry* pindexPrevPrev = FindLastIndexEntryOfKind(pindexPrev->pprev, fProofOfStake);
    if (pindexPrevPrev->pprev == nullptr)
        return bnLimit.ToCompact();  // the second block of the kind

    int64_t nActualSpacing = pindexPrev->GetBlockTime() - pindexPrevPrev->GetBlockTime();
    if (nActualSpacing < 0)
        nActualSpacing = nTargetSpacing;

    const int64_t nSpacing = nTargetSpacing;
    const int64_t nInterval = nTargetTimespan / nSpacing;
    CBigNum bnNew;
    bnNew.FromCompact(pindexPrev->nBits);
    // With a spacing of 60 the factor is 1260/1260 and the target stays; with 120 it is 1380/1260,
    // about 9.5% easier.
    bnNew *= CBigNum((nInterval - 1) * nSpacing + 2 * nActualSpacing);
    bnNew = bnNew / CBigNum((nInterval + 1) * nSpacing);

    if (bnNew <= CBigNum(0) || bnNew > bnLimit)
        bnNew = bnLimit;
    return bnNew.ToCompact();
}
