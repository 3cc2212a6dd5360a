#include "support/wakeevent.h"

void CWakeEvent::Set()
{
    {
        LOCK(cs);
        fSet = true;
    }
    cond.notify_all();
}

bool CWakeEvent::WaitFor(std::chrono::milliseconds timeout)
{
    const auto tEnd = std::chrono::steady_clock::now() + timeout;
    LOCK(cs);
    // The waits release cs and take it back; spurious wake-ups go round.
    while (!fSet && cond.wait_until(cs, tEnd) != std::cv_status::timeout) {
    }
    const bool fWasSet = fSet;
    fSet = false;
    return fWasSet;
}
