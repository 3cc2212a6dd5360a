// Preloaded into the end-to-end tests' nodes (LD_PRELOAD): time() runs
// QUORVELLA_TEST_TIME_OFFSET seconds away from the machine's clock.
//
// The fixture chain's coins date from 2016, so the coin age of a coinstake
// wraps in the 64-bit reward arithmetic, and whether a stake earns a
// positive reward changes with the hour the tests run. The scenarios start
// their nodes' clocks at one fixed instant instead. Only time(), which the
// node's wall clock reads, moves; durations and waits keep the real clocks.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace {

using TimeFunction = time_t (*)(time_t*);

TimeFunction pfnRealTime = nullptr;
time_t nOffset = 0;

__attribute__((constructor)) void SetUp()
{
    pfnRealTime = reinterpret_cast<TimeFunction>(dlsym(RTLD_NEXT, "time"));
    if (const char* pszOffset = std::getenv("QUORVELLA_TEST_TIME_OFFSET"))
        nOffset = static_cast<time_t>(std::strtoll(pszOffset, nullptr, 10));
}

}  // namespace

extern "C" time_t time(time_t* pTime)
{
    const time_t nNow = pfnRealTime(nullptr) + nOffset;
    if (pTime != nullptr)
        *pTime = nNow;
    return nNow;
}
