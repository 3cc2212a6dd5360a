#include "chain/chainsettings.h"

#include "common/options.h"

namespace {

CChainSettings chainSettings;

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
    chainSettings = settings;
}

const CChainSettings& ChainSettings()
{
    return chainSettings;
}
