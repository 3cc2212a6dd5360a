/*
 * Reads the chain's options into one static settings object that ChainSettings hands out by
 * reference. A load fills a local copy first and then assigns it whole, so options not given
 * return to their defaults.
 */
#include "chain/chainsettings.h"

#include "common/options.h"
#include "primitives/amount.h"

#include <algorithm>

namespace {

CChainSettings chainSettings;

// The clamp works on 64 bits before the cast, so a negative or huge option ends at a bound instead
// of wrapping.
uint32_t ClampOption(const char* pszName, int64_t nDefault, int64_t nLow, int64_t nHigh)
{
    return static_cast<uint32_t>(std::clamp(OptionInt64(pszName, nDefault), nLow, nHigh));
}

CTemplateLimits ReadTemplateLimits()
{
    const CTemplateLimits defaults;
    CTemplateLimits limits;
    // Read first because it bounds the next two: a maximum given as 500 becomes 1000, and the
    // default priority size of 27000 then drops to 1000 as well.
    limits.nMaxSize = ClampOption("-blockmaxsize", defaults.nMaxSize, 1000, MAX_BLOCK_BYTES - 1000);
    limits.nPrioritySize = ClampOption("-blockprioritysize", defaults.nPrioritySize, 0, limits.nMaxSize);
    limits.nMinSize = ClampOption("-blockminsize", defaults.nMinSize, 0, limits.nMaxSize);
    if (mapOptions.count("-mintxfee")) {
        int64_t nFee;
        if (TextToAmount(mapOptions["-mintxfee"], nFee))
            limits.nMinTxFee = nFee;
    }
    return limits;
}

}  // namespace

void LoadChainSettingsFromOptions()
{
    CChainSettings settings;
    settings.fTestSafeMode = OptionBool("-testsafemode", false);
    settings.fPrintStakeModifier = OptionBool("-printstakemodifier", false);
    settings.fPrintPriority = OptionBool("-printpriority", false);
    settings.fPrintCoinAge = OptionBool("-printcoinage", false);
    settings.fPrintCreation = OptionBool("-printcreation", false);
    settings.strBlockNotify = OptionString("-blocknotify", "");
    settings.templateLimits = ReadTemplateLimits();
    chainSettings = settings;
}

const CChainSettings& ChainSettings()
{
    return chainSettings;
}
