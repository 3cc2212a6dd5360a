/*
 * Counts free units under a mutex and ties a taken unit to a hold object, which signals it back on
 * Release or destruction unless MoveTo has passed it on.
 */
#include "net/semaphore.h"

#include "support/assert.h"

void CCountingSemaphore::Wait()
{
    CPlainLock lock(mutex);
    // Tested again after each wake-up, which may be spurious or come after another thread took the
    // unit.
    while (nValue < 1)
        lock.Wait(cond);
    nValue--;
}

bool CCountingSemaphore::TryWait()
{
    CPlainLock lock(mutex);
    if (nValue < 1)
        return false;
    nValue--;
    return true;
}

void CCountingSemaphore::Signal()
{
    {
        CPlainLock lock(mutex);
        nValue++;
    }
    cond.notify_one();
}

CSemaphoreHold::CSemaphoreHold(CCountingSemaphore& sem, bool fTry) : psem(&sem), fHeld(false)
{
    if (fTry) {
        fHeld = sem.TryWait();
    } else {
        sem.Wait();
        fHeld = true;
    }
}

CSemaphoreHold::~CSemaphoreHold()
{
    if (fHeld)
        Release();
}

void CSemaphoreHold::Release()
{
    ALWAYS_ASSERT(fHeld && psem != nullptr);
    psem->Signal();
    fHeld = false;
}

void CSemaphoreHold::MoveTo(CSemaphoreHold& target)
{
    if (target.fHeld)
        target.Release();
    target.psem = psem;
    target.fHeld = fHeld;
    // Emptied without a Signal: the unit now belongs to target, and this destructor must not give
    // it back too.
    psem = nullptr;
    fHeld = false;
}
