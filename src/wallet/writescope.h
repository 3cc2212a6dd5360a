// One wallet file handle for a run of writes. While a CWalletWriteScope
// lives, the wallet's transaction and order-counter writes made on the
// thread that opened it go through its handle, so that the checkpoint that
// a read-write handle's close forces runs once for the run instead of once
// per record. Each write still commits by itself (the environment commits
// every write outside a transaction and logs it to the operating system),
// so a write that returned survives the process being killed.
//
// Scopes nest: one opened on a thread that holds a scope on the wallet
// already changes nothing. One opened while another thread holds a scope
// changes nothing either; that thread's writes open handles of their own,
// as they do without a scope, and so do all writes when the handle does not
// open. A wallet without a file has no scope.
#ifndef QUORVELLA_WALLET_WRITESCOPE_H
#define QUORVELLA_WALLET_WRITESCOPE_H

class CWallet;

class CWalletWriteScope
{
public:
    explicit CWalletWriteScope(CWallet& wallet);
    ~CWalletWriteScope();
    CWalletWriteScope(const CWalletWriteScope&) = delete;
    CWalletWriteScope& operator=(const CWalletWriteScope&) = delete;

    // Whether this scope holds the wallet's handle.
    bool Holds() const { return fHolds; }

private:
    CWallet& wallet;
    bool fHolds;
};

#endif  // QUORVELLA_WALLET_WRITESCOPE_H
