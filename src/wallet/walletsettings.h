// The wallet's settings: the options its key pool and stake code consult,
// read once into plain fields. LoadWalletSettingsFromOptions fills them;
// the start-up calls it after the options are set and before the wallet
// loads or any thread starts. They are read-only afterwards, so every
// thread reads them without a lock.
#ifndef QUORVELLA_WALLET_WALLETSETTINGS_H
#define QUORVELLA_WALLET_WALLETSETTINGS_H

#include <cstdint>
#include <string>

struct CWalletSettings {
    // "-keypool" (default 100), a negative value taken as 0: the keys a new
    // pool is given, and what a top-up keeps one more than.
    int64_t nKeyPoolSize = 100;
    // The debug-print switches, each logged only with "-debug" as well:
    // "-printkeypool" (keys reserved from the pool), "-printcoinstake"
    // (the coinstake search).
    bool fPrintKeyPool = false;
    bool fPrintCoinStake = false;
    // "-walletnotify": the command run for each new or changed wallet
    // transaction, "%s" replaced by its hash; empty: none.
    std::string strWalletNotify;
    // "-dblogsize" (default 100) MiB in KiB, the product's low 32 bits: the
    // log a closing reader of a database lets grow before it asks for a
    // checkpoint.
    uint32_t nDbLogKilobytes = 100 * 1024;
};

// Reads the options above into the settings in use.
void LoadWalletSettingsFromOptions();

// The settings in use.
const CWalletSettings& WalletSettings();

#endif  // QUORVELLA_WALLET_WALLETSETTINGS_H
