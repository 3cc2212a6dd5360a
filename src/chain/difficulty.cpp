/*
 * Computes how easy a target may become with time and tests block hashes against a target; the two
 * Easiest functions differ only in the limit they hand to RelaxTargetBits.
 */
#include "chain/difficulty.h"

#include "common/netparams.h"
#include "support/log.h"

const CBigNum bnStakeLimit(~uint256() >> 20);

uint32_t RelaxTargetBits(const CBigNum& bnLimit, uint32_t nBase, int64_t nTime)
{
    CBigNum bnResult;
    bnResult.FromCompact(nBase);
    bnResult *= CBigNum(2);
    // A span of 86401 seconds runs twice, so below the limit the base ends up times 8.
    while (nTime > 0 && bnResult < bnLimit) {
        bnResult *= CBigNum(2);
        nTime -= 86400;
    }
    if (bnResult > bnLimit)
        bnResult = bnLimit;
    return bnResult.ToCompact();
}

uint32_t EasiestWorkBits(uint32_t nBase, int64_t nTime)
{
    return RelaxTargetBits(NetParams().bnWorkLimit, nBase, nTime);
}

uint32_t EasiestStakeBits(uint32_t nBase, int64_t nTime)
{
    return RelaxTargetBits(bnStakeLimit, nBase, nTime);
}

bool CheckProofOfWork(const uint256& hash, uint32_t nBits)
{
    CBigNum bnTarget;
    bnTarget.FromCompact(nBits);
    // The range is tested before ToUint256(), so no negative or oversized number is converted.
    if (bnTarget <= 0 || bnTarget > NetParams().bnWorkLimit)
        return LogError("CheckProofOfWork() : nBits below minimum work");
    if (hash > bnTarget.ToUint256())
        return LogError("CheckProofOfWork() : hash doesn't match nBits");
    return true;
}
