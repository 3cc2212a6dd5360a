/*
 * Keeps the settings in one object, which holds the struct's defaults until loading builds a fresh
 * one and assigns it.
 */
#include "script/scriptsettings.h"

#include "common/options.h"

namespace {

CScriptSettings scriptSettings;

}  // namespace

void LoadScriptSettingsFromOptions()
{
    CScriptSettings settings;
    settings.nMaxSigCacheSize = OptionInt64("-maxsigcachesize", 50000);
    scriptSettings = settings;
}

const CScriptSettings& ScriptSettings()
{
    return scriptSettings;
}
