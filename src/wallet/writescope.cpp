/*
 * Lends the wallet one open database handle for as long as the scope lives, with scopeOwner
 * deciding which thread's scope holds it.
 */
#include "wallet/writescope.h"

#include "support/log.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <stdexcept>
#include <thread>

CWalletWriteScope::CWalletWriteScope(CWallet& walletIn) : wallet(walletIn), fHolds(false)
{
    if (!wallet.fHasFile)
        return;
    std::thread::id idNone;
    // Fails for any existing owner, this thread included, so a nested scope holds nothing.
    if (!wallet.scopeOwner.compare_exchange_strong(idNone, std::this_thread::get_id(), std::memory_order_acq_rel))
        return;
    try {
        wallet.pScopeDb = new CWalletDB(wallet.strFileName);
        fHolds = true;
    } catch (const std::runtime_error& e) {
        // The writes open their own handles, which fail as this one did.
        WriteLog("CWalletWriteScope() : %s\n", e.what());
        wallet.scopeOwner.store(std::thread::id(), std::memory_order_release);
    }
}

CWalletWriteScope::~CWalletWriteScope()
{
    if (!fHolds)
        return;
    CWalletDB* pdb = wallet.pScopeDb;
    // Cleared before ownership is released; afterwards it could wipe the next scope's pointer.
    wallet.pScopeDb = nullptr;
    wallet.scopeOwner.store(std::thread::id(), std::memory_order_release);
    delete pdb;
}
