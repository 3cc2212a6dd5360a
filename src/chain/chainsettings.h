// The chain's settings: the options its checks and log lines consult, read
// once into plain fields. LoadChainSettingsFromOptions fills them; the
// start-up calls it after the options are set and before any thread
// starts. They are read-only afterwards, so every thread reads them
// without a lock.
#ifndef QUORVELLA_CHAIN_CHAINSETTINGS_H
#define QUORVELLA_CHAIN_CHAINSETTINGS_H

#include <string>

struct CChainSettings {
    // "-testsafemode": the warning "test" puts the RPC interface into safe
    // mode.
    bool fTestSafeMode = false;
    // The debug-print switches, each logged only with "-debug" as well:
    // "-printstakemodifier" (modifier computation and checks),
    // "-printpriority" (transaction priorities of templates and coin
    // selection), "-printcoinage" (coin age of transactions and stakes),
    // "-printcreation" (rewards).
    bool fPrintStakeModifier = false;
    bool fPrintPriority = false;
    bool fPrintCoinAge = false;
    bool fPrintCreation = false;
    // "-blocknotify": the command run for each new best block after the
    // initial sync, "%s" replaced by its hash; empty: none.
    std::string strBlockNotify;
};

// Reads the options above (all off by default) into the settings in use.
void LoadChainSettingsFromOptions();

// The settings in use.
const CChainSettings& ChainSettings();

#endif  // QUORVELLA_CHAIN_CHAINSETTINGS_H
