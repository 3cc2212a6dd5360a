/*
 * Passes the duty to relock the wallet from guard to guard, so that the last holder locks it when
 * it ends or is assigned over.
 */
#include "qt/walletunlockguard.h"

#include "qt/walletmodel.h"

WalletUnlockGuard::WalletUnlockGuard(WalletModel* modelIn, bool validIn, bool relockIn)
    : model(modelIn), valid(validIn), relock(relockIn)
{
}

WalletUnlockGuard::~WalletUnlockGuard() { relockIfDue(); }

WalletUnlockGuard::WalletUnlockGuard(const WalletUnlockGuard& other) : model(nullptr), valid(false), relock(false)
{
    takeOver(other);
}

WalletUnlockGuard& WalletUnlockGuard::operator=(const WalletUnlockGuard& other)
{
    if (this != &other) {
        // What this guard held ends here, as if it went out of scope.
        relockIfDue();
        takeOver(other);
    }
    return *this;
}

void WalletUnlockGuard::takeOver(const WalletUnlockGuard& other)
{
    model = other.model;
    valid = other.valid;
    relock = other.relock;
    // Cleared on the source so that its destructor does not lock the wallet while the receiver
    // still needs it.
    other.relock = false;
}

void WalletUnlockGuard::relockIfDue()
{
    if (valid && relock && model)
        (void)model->setLocked(true, LockedString());
    relock = false;
}
