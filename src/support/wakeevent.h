// An event one thread waits for, with a time limit, and any thread sets: the
// way a loop that would otherwise sleep a fixed time learns that there is
// work. Setting it while nobody waits is kept for the next wait; settings
// between two waits count as one.
#ifndef QUORVELLA_SUPPORT_WAKEEVENT_H
#define QUORVELLA_SUPPORT_WAKEEVENT_H

#include "support/plainmutex.h"

#include <chrono>
#include <condition_variable>

class CWakeEvent
{
public:
    CWakeEvent() = default;
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    // Sets the event and wakes the waiter. Safe under any of the node's
    // locks: the event's own lock is taken last and holds no other.
    void Set() EXCLUDES(cs);
    // Waits until the event is set, at most the time given (0: only looks),
    // and clears it; whether it was set.
    bool WaitFor(std::chrono::milliseconds timeout) EXCLUDES(cs);

private:
    CPlainMutex cs;
    std::condition_variable cond;
    bool fSet GUARDED_BY(cs) = false;
};

#endif  // QUORVELLA_SUPPORT_WAKEEVENT_H
