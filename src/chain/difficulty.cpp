#include "chain/difficulty.h"

#include "support/log.h"

CBigNum bnWorkLimit(~uint256() >> 20);
const CBigNum bnWorkLimitTestNet(~uint256() >> 16);

bool CheckProofOfWork(const uint256& hash, uint32_t nBits)
{
    CBigNum bnTarget;
    bnTarget.FromCompact(nBits);
    if (bnTarget <= 0 || bnTarget > bnWorkLimit)
        return LogError("CheckProofOfWork() : nBits below minimum work");
    if (hash > bnTarget.ToUint256())
        return LogError("CheckProofOfWork() : hash doesn't match nBits");
    return true;
}
