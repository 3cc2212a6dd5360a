// What the chain tells the wallets, without knowing them: the wallet layer
// implements CWalletHooks (walking its attached wallets) and installs it
// with SetWalletHooks; with none installed every notification is dropped.
//
// The transactions of blocks connected or disconnected during a best-chain
// switch are not told at once: they wait in the switch's
// CSwitchNotifications and reach the wallets only after the switch's index
// batch has committed, in the order they were made. A switch that aborts
// drops them, so no wallet hears of a block the chain did not take.
//
// Everything here runs under cs_main.
#ifndef QUORVELLA_CHAIN_WALLETNOTIFY_H
#define QUORVELLA_CHAIN_WALLETNOTIFY_H

#include "chain/blockindex.h"
#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <memory>
#include <utility>
#include <vector>

class CWalletHooks
{
public:
    virtual ~CWalletHooks() {}
    // A transaction of a connected block (fConnect, with the block), of a
    // disconnected block (not fConnect, with the block), or admitted to the
    // memory pool (no block).
    virtual void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate,
                                   bool fConnect) REQUIRES(cs_main) = 0;
    // The coin generation of the block that was best before the latest one
    // added through the index (0 the first time) has changed depth.
    virtual void NotifyTransactionUpdated(const uint256& hashTx) REQUIRES(cs_main) = 0;
    // The best chain changed outside the initial sync.
    virtual void StoreBestBlockLocator(const CChainLocator& locator) REQUIRES(cs_main) = 0;
    // The block-tree dump printed the block; the wallets end the line.
    virtual void LogBlockOwnership(const CBlock& block) REQUIRES(cs_main) = 0;
    // A run of chain changes (a best-chain switch, a block file import)
    // begins and ends (CWalletWriteRun): the wallets may keep one file
    // handle each across the writes of its notifications. Runs nest.
    virtual void BeginWalletWrites() REQUIRES(cs_main) {}
    virtual void EndWalletWrites() REQUIRES(cs_main) {}
};

// The installed hooks; null when none.
CWalletHooks* WalletHooks();
void SetWalletHooks(CWalletHooks* phooks);

// Tells the installed hooks that a run of chain changes begins, and when it
// goes out of scope that it ended. Made and ended under cs_main.
class CWalletWriteRun
{
public:
    CWalletWriteRun() REQUIRES(cs_main) : phooks(WalletHooks())
    {
        if (phooks)
            phooks->BeginWalletWrites();
    }
    ~CWalletWriteRun() REQUIRES(cs_main)
    {
        if (phooks)
            phooks->EndWalletWrites();
    }
    CWalletWriteRun(const CWalletWriteRun&) = delete;
    CWalletWriteRun& operator=(const CWalletWriteRun&) = delete;

private:
    CWalletHooks* const phooks;
};

// The notifications of one best-chain switch; what is not delivered when
// it goes out of scope is dropped.
class CSwitchNotifications
{
public:
    CSwitchNotifications() {}
    CSwitchNotifications(const CSwitchNotifications&) = delete;
    CSwitchNotifications& operator=(const CSwitchNotifications&) = delete;

    // Every transaction of the block, in block order, connected (with
    // update) or disconnected. Nothing is kept while no hooks are installed.
    void QueueConnected(const CBlock& block);
    void QueueDisconnected(const CBlock& block);

    // Tells the hooks everything queued, in order, and empties the queue.
    void Deliver() REQUIRES(cs_main);
    // Empties the queue untold.
    void Drop() { vQueued.clear(); }
    bool empty() const { return vQueued.empty(); }

private:
    // (connected, the block).
    std::vector<std::pair<bool, std::shared_ptr<const CBlock>>> vQueued;
};

#endif  // QUORVELLA_CHAIN_WALLETNOTIFY_H
