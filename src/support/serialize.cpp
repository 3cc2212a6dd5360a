/*
 * Logs and throws for the stream templates, sparing serialize.h the log header.
 */
#include "support/serialize.h"

#include "support/log.h"

void FailStream(const char* pszMessage)
{
    LogExceptionBanner();
    throw CStreamFailure(pszMessage);
}
