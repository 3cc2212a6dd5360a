#include "chain/reward.h"

#include "chain/main.h"
#include "common/options.h"
#include "primitives/amount.h"
#include "primitives/block.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int64_t nCoin = 100000000;

// The two's-complement reading of n, without a conversion the language
// leaves to the implementation.
int64_t AsSigned(uint64_t n)
{
    if (n <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(n);
    return -static_cast<int64_t>(~n) - 1;
}

}  // namespace

int64_t ProofOfWorkSubsidy(int nHeight)
{
    if (nHeight == 0)
        return 3000000 * nCoin;
    if (nHeight < 1575360)
        return 31 * nCoin;
    if (nHeight == 1575360)
        return 1 * nCoin;
    return 23 * nCoin;
}

int64_t GetProofOfWorkReward(int64_t nFees)
{
    const int64_t nSubsidy = ProofOfWorkSubsidy(nBestHeight);
    if (fDebugOutput && OptionBool("-printcreation", false))
        WriteLog("GetProofOfWorkReward() : create=%s nSubsidy=%lld\n", AmountToText(nSubsidy).c_str(),
                 static_cast<long long>(nSubsidy));
    if (nBestHeight == 0)
        return nSubsidy;
    return nSubsidy + nFees;
}

int64_t GetProofOfStakeReward(int64_t nCoinAge, int64_t nFees)
{
    const int64_t nProduct = AsSigned(static_cast<uint64_t>(nCoinAge) * static_cast<uint64_t>(nCoin));
    const int64_t nSubsidy = nProduct / 36500000000LL;
    if (fDebugOutput && OptionBool("-printcreation", false))
        WriteLog("GetProofOfStakeReward(): create=%s nCoinAge=%lld\n", AmountToText(nSubsidy).c_str(),
                 static_cast<long long>(nCoinAge));
    return nSubsidy + nFees;
}

void RefreshTime(CBlock& block)
{
    block.nTime = static_cast<uint32_t>(std::max<int64_t>(block.nTime, NetworkTime()));
}
