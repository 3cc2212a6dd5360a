/*
 * Reports to standard error directly, then aborts without running static destructors.
 */
#include "support/assert.h"

#include <cstdio>
#include <cstdlib>

void FailCheck(const char* pszCheck, const char* pszFile, int nLine)
{
    fprintf(stderr, "Assertion failed: %s (%s:%d)\n", pszCheck, pszFile, nLine);
    abort();
}
