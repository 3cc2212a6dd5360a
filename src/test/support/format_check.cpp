// Compiled by a test, not linked: the log's format functions must refuse
// arguments that do not match their format. Built as is it compiles; with
// MISMATCH defined it must not.
#include "support/log.h"

#include <cstddef>
#include <string>

void FormatCheck(size_t nSize, const std::string& str)
{
    WriteLog("%zu %s\n", nSize, str.c_str());
    LogError("%zu", nSize);
    FormatText("%s", str.c_str());
#ifdef MISMATCH
    WriteLog("%s\n", nSize);
#endif
}
