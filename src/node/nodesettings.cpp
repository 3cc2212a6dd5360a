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
    nodeSettings = settings;
}

const CNodeSettings& NodeSettings()
{
    return nodeSettings;
}
