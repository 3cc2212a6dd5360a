/*
 * Keeps the set of attached wallets and passes the chain's events on to each of them. The chain
 * reaches them through one hooks object, which is installed when a wallet is attached and taken
 * out when the last one is detached. Around a run of events the hooks also hold one write scope
 * per wallet.
 */
#include "wallet/attachedwallets.h"

#include "chain/walletnotify.h"
#include "wallet/wallet.h"
#include "wallet/writescope.h"

#include <memory>
#include <vector>

std::set<CWallet*> setAttachedWallets GUARDED_BY(cs_main);
CReentrantMutex cs_setAttachedWallets;

namespace {

// The chain's view of the attached wallets.
class CAttachedWalletHooks : public CWalletHooks
{
public:
    // The leading :: in the body selects the free function; without it the method would call
    // itself.
    void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fConnect) override
        REQUIRES(cs_main)
    {
        ::NotifyWalletsOfTx(tx, pblock, fUpdate, fConnect);
    }
    void NotifyTransactionUpdated(const uint256& hashTx) override REQUIRES(cs_main)
    {
        for (CWallet* pwallet : setAttachedWallets)
            pwallet->NotifyTransactionUpdated(hashTx);
    }
    void StoreBestBlockLocator(const CChainLocator& locator) override REQUIRES(cs_main)
    {
        for (CWallet* pwallet : setAttachedWallets)
            pwallet->StoreBestBlockLocator(locator);
    }
    void LogBlockOwnership(const CBlock& block) override REQUIRES(cs_main)
    {
        for (CWallet* pwallet : setAttachedWallets)
            pwallet->LogBlockOwnership(block);
    }
    // Runs may nest. Only the step from 0 to 1 opens scopes, one for each wallet attached at that
    // moment; an inner run just raises the count.
    void BeginWalletWrites() override REQUIRES(cs_main)
    {
        if (nWriteRuns++ != 0)
            return;
        for (CWallet* pwallet : setAttachedWallets)
            vWriteScopes.push_back(std::make_unique<CWalletWriteScope>(*pwallet));
    }
    void EndWalletWrites() override REQUIRES(cs_main)
    {
        // Each begin needs its own end: the scopes stay open until the outermost run finishes.
        if (--nWriteRuns == 0)
            vWriteScopes.clear();
    }

private:
    // Under cs_main: the runs begun and not ended, and the scopes of the
    // outermost one.
    int nWriteRuns GUARDED_BY(cs_main) = 0;
    std::vector<std::unique_ptr<CWalletWriteScope>> vWriteScopes GUARDED_BY(cs_main);
};

CAttachedWalletHooks attachedWalletHooks;

}  // namespace

// Attaching the same wallet twice changes nothing, as the set holds it once and the hooks object
// is the same. Both functions take cs_main first, and that order must stay the same to avoid a
// deadlock.
void AttachWallet(CWallet* pwallet)
{
    LOCK2(cs_main, cs_setAttachedWallets);
    setAttachedWallets.insert(pwallet);
    SetWalletHooks(&attachedWalletHooks);
}

void DetachWallet(CWallet* pwallet)
{
    LOCK2(cs_main, cs_setAttachedWallets);
    setAttachedWallets.erase(pwallet);
    // While other wallets remain, the hooks must stay in place for them.
    if (setAttachedWallets.empty())
        SetWalletHooks(nullptr);
}

// With fConnect false the transaction is being disconnected, and only its coinstake inputs are
// released; pblock and fUpdate are then unused.
void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fConnect)
{
    for (CWallet* pwallet : setAttachedWallets) {
        if (fConnect)
            pwallet->RecordIfRelevant(tx, pblock, fUpdate);
        else
            pwallet->ReleaseCoinstakeInputs(tx);
    }
}

// Counts a request only for hashes that a wallet already tracks; an unknown hash is not added.
// Each wallet's lock is released before the next one is taken.
void NotifyWalletsOfRequest(const uint256& hash)
{
    for (CWallet* pwallet : setAttachedWallets) {
        LOCK(pwallet->cs_wallet);
        auto mi = pwallet->mapPeerRequestCounts.find(hash);
        if (mi != pwallet->mapPeerRequestCounts.end())
            mi->second++;
    }
}

void ResendAllWalletTransactions(bool fForce)
{
    for (CWallet* pwallet : setAttachedWallets)
        pwallet->ResendWalletTransactions(fForce);
}
