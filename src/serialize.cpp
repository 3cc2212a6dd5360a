#include "serialize.h"

void FailStream(const char* pszMessage)
{
    throw CStreamFailure(pszMessage);
}
