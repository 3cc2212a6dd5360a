/*
 * Fills a fresh settings object from the options, then copies it whole over the one that
 * RpcSettings hands out by reference.
 */
#include "rpc/rpcsettings.h"

#include "common/options.h"

namespace {

CRpcSettings rpcSettings;

}  // namespace

void LoadRpcSettingsFromOptions()
{
    CRpcSettings settings;
    settings.fDisableSafeMode = OptionBool("-disablesafemode", false);
    settings.fEnableAccounts = OptionBool("-enableaccounts", false);
    rpcSettings = settings;
}

const CRpcSettings& RpcSettings()
{
    return rpcSettings;
}
