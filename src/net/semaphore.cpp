#include "net/semaphore.h"

#include "support/assert.h"

void CCountingSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [this] { return nValue >= 1; });
    nValue--;
}

bool CCountingSemaphore::TryWait()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (nValue < 1)
        return false;
    nValue--;
    return true;
}

void CCountingSemaphore::Signal()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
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
    psem = nullptr;
    fHeld = false;
}
