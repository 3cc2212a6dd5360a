// The script engine's settings: the options the signature check consults,
// read once into plain fields. LoadScriptSettingsFromOptions fills them;
// the start-up calls it after the options are set and before any thread
// starts. They are read-only afterwards, so every thread reads them
// without a lock.
#ifndef QUORVELLA_SCRIPT_SCRIPTSETTINGS_H
#define QUORVELLA_SCRIPT_SCRIPTSETTINGS_H

#include <cstdint>

struct CScriptSettings {
    // "-maxsigcachesize" (default 50000): the valid signatures the cache
    // keeps before it evicts (it holds one more); 0 or less: none kept.
    int64_t nMaxSigCacheSize = 50000;
};

// Reads the options above into the settings in use.
void LoadScriptSettingsFromOptions();

// The settings in use.
const CScriptSettings& ScriptSettings();

#endif  // QUORVELLA_SCRIPT_SCRIPTSETTINGS_H
