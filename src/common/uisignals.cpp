/*
 * Builds the signal hub and supplies the untranslated fallback for core texts.
 */
#include "common/uisignals.h"

CUiSignals uiSignals;

std::string LocalizeText(const char* psz)
{
    boost::optional<std::string> strTranslated = uiSignals.TranslateText(psz);
    return strTranslated ? *strTranslated : std::string(psz);
}
