#include "support/wakeevent.h"

void CWakeEvent::Set()
{
    {
        CPlainLock lock(cs);
        fSet = true;
    }
    cond.notify_all();
}

bool CWakeEvent::WaitFor(std::chrono::milliseconds timeout)
{
    const auto tEnd = std::chrono::steady_clock::now() + timeout;
    CPlainLock lock(cs);
    // The waits release cs and take it back; spurious wake-ups go round.
    while (!fSet && lock.WaitUntil(cond, tEnd)) {
    }
    const bool fWasSet = fSet;
    fSet = false;
    return fWasSet;
}
