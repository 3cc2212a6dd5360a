/*
 * The options are gathered into a local struct, then copied over the one static instance that
 * NodeSettings hands out by reference.
 */
#include "node/nodesettings.h"

#include "common/options.h"

namespace {

CNodeSettings nodeSettings;

}  // namespace

void LoadNodeSettingsFromOptions()
{
    CNodeSettings settings;
    settings.fSyncTime = OptionBool("-synctime", true);
    settings.fAllowReceiveByIp = OptionBool("-allowreceivebyip", false);
    settings.fStaking = OptionBool("-staking", true);
    nodeSettings = settings;
}

const CNodeSettings& NodeSettings()
{
    return nodeSettings;
}
