/*
 * Logs a banner before throwing, so each stream failure leaves a trace.
 */
#include "serialize.h"

#include "log.h"

void FailStream(const char* pszMessage)
{
    LogExceptionBanner();
    throw CStreamFailure(pszMessage);
}
