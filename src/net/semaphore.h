// The counting semaphore that limits the outbound connections, and the hold
// of one of its units that an outbound peer carries for as long as it lives.
#ifndef QUORVELLA_NET_SEMAPHORE_H
#define QUORVELLA_NET_SEMAPHORE_H

#include "support/plainmutex.h"

#include <condition_variable>

// Safe for any number of waiting and signalling threads. The value may be
// made negative only by signalling less than was taken; it starts at the
// constructor's value.
class CCountingSemaphore
{
public:
    explicit CCountingSemaphore(int nInitial) : nValue(nInitial) {}
    CCountingSemaphore(const CCountingSemaphore&) = delete;
    CCountingSemaphore& operator=(const CCountingSemaphore&) = delete;

    // Waits until the value is at least 1, then takes one.
    void Wait();
    // Takes one when the value is at least 1; whether it did.
    [[nodiscard]] bool TryWait();
    // Gives one back and wakes one waiter.
    void Signal();

private:
    CPlainMutex mutex;
    std::condition_variable cond;
    int nValue GUARDED_BY(mutex);
};

// One unit taken from a semaphore, given back when the hold ends (or is
// released or replaced). An empty hold has no semaphore and holds nothing.
class CSemaphoreHold
{
public:
    CSemaphoreHold() : psem(nullptr), fHeld(false) {}
    // Takes a unit: waits for one, or with fTry only tries (the hold is then
    // held only when that succeeded).
    CSemaphoreHold(CCountingSemaphore& sem, bool fTry);
    ~CSemaphoreHold();
    CSemaphoreHold(const CSemaphoreHold&) = delete;
    CSemaphoreHold& operator=(const CSemaphoreHold&) = delete;

    bool IsHeld() const { return fHeld; }
    // Gives the unit back; only for a held hold.
    void Release();
    // Hands this hold's unit to target (which first gives back a unit it
    // holds) and leaves this hold empty.
    void MoveTo(CSemaphoreHold& target);

private:
    CCountingSemaphore* psem;
    bool fHeld;
};

#endif  // QUORVELLA_NET_SEMAPHORE_H
