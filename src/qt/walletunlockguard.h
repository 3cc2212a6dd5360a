// The wallet kept usable for spending while a payment is made: what
// WalletModel::acquireUnlock returns. When the guard ends it locks the
// wallet again if the unlock was asked for on its behalf (relock).
//
// A guard passes by value; copying or assigning one hands it over: the
// receiving guard takes the three fields and the source's relock flag is
// cleared, so exactly one guard relocks.
#ifndef QUORVELLA_QT_WALLETUNLOCKGUARD_H
#define QUORVELLA_QT_WALLETUNLOCKGUARD_H

class WalletModel;

class WalletUnlockGuard
{
public:
    WalletUnlockGuard(WalletModel* model, bool valid, bool relock);
    ~WalletUnlockGuard();
    WalletUnlockGuard(const WalletUnlockGuard& other);
    WalletUnlockGuard& operator=(const WalletUnlockGuard& other);

    // The wallet can spend while this guard lives; callers stop when not.
    bool isValid() const { return valid; }
    bool willRelock() const { return relock; }

private:
    WalletModel* model;
    bool valid;
    // mutable: a copy clears the source's flag
    mutable bool relock;

    void takeOver(const WalletUnlockGuard& other);
    void relockIfDue();
};

#endif  // QUORVELLA_QT_WALLETUNLOCKGUARD_H
