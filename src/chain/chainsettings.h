// The chain's settings: the options its checks and log lines consult, read
// once into plain fields. LoadChainSettingsFromOptions fills them; the
// start-up calls it after the options are set and before any thread
// starts. They are read-only afterwards, so every thread reads them
// without a lock.
#ifndef QUORVELLA_CHAIN_CHAINSETTINGS_H
#define QUORVELLA_CHAIN_CHAINSETTINGS_H

#include "chain/txcheck.h"

#include <cstdint>
#include <string>

// The limits of a block template (chain/miner.h), with their defaults:
//   "-blockmaxsize"       clamped to 1,000..MAX_BLOCK_BYTES - 1,000
//   "-blockprioritysize"  at most the maximum: bytes taken by priority
//                         regardless of fee
//   "-blockminsize"       at most the maximum: below it transactions under
//                         "-mintxfee" are still taken
//   "-mintxfee"           units per 1000 bytes, as an amount text (one that
//                         does not parse leaves the default)
struct CTemplateLimits {
    uint32_t nMaxSize = MAX_GENERATED_BLOCK_BYTES / 2;  // a template stays below it
    uint32_t nPrioritySize = 27000;                     // bytes taken in priority order
    uint32_t nMinSize = 0;                              // bytes taken in fee order whatever the fee rate
    int64_t nMinTxFee = BASE_FEE_UNITS;                 // below it per 1000 bytes a transaction is free
};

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
    // The block templates' limits.
    CTemplateLimits templateLimits;
};

// Reads the options above (all off by default) into the settings in use.
void LoadChainSettingsFromOptions();

// The settings in use.
const CChainSettings& ChainSettings();

#endif  // QUORVELLA_CHAIN_CHAINSETTINGS_H
