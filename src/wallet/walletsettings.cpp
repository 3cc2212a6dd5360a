/*
 * Keeps one process-wide settings value, filled from the options through a local copy that is
 * assigned whole, and handed out by reference.
 */
#include "wallet/walletsettings.h"

#include "common/options.h"

#include <algorithm>

namespace {

CWalletSettings walletSettings;

}  // namespace

void LoadWalletSettingsFromOptions()
{
    CWalletSettings settings;
    settings.nKeyPoolSize = std::max<int64_t>(OptionInt64("-keypool", 100), 0);
    settings.fPrintKeyPool = OptionBool("-printkeypool", false);
    settings.fPrintCoinStake = OptionBool("-printcoinstake", false);
    settings.strWalletNotify = OptionString("-walletnotify", "");
    // The product is unsigned, so a huge option wraps instead of overflowing; 100 gives 102400.
    settings.nDbLogKilobytes = static_cast<uint32_t>(static_cast<uint64_t>(OptionInt64("-dblogsize", 100)) * 1024u);
    walletSettings = settings;
}

const CWalletSettings& WalletSettings()
{
    return walletSettings;
}
