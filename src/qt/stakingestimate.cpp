/*
 * Scales the block spacing by the ratio of the two weights, limited to 32 bits.
 */
#include "qt/stakingestimate.h"

#include <limits>

// A spacing of 60 with weights 1000 and 700 gives 60000 / 700, cut to 85.
uint32_t ExpectedStakeSeconds(uint32_t nTargetSpacing, uint64_t nNetworkWeight, uint64_t nWeight)
{
    if (nWeight == 0)
        return 0;
    // 32 by 64 bits fits 128 bits: the product never wraps.
    const unsigned __int128 nQuotient = static_cast<unsigned __int128>(nTargetSpacing) * nNetworkWeight / nWeight;
    constexpr uint32_t nMax = std::numeric_limits<uint32_t>::max();
    return nQuotient > nMax ? nMax : static_cast<uint32_t>(nQuotient);
}
