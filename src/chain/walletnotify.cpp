/*
 * Holds the one installed hooks pointer and passes queued block transactions to it; the pointer is
 * tested both when queueing and when delivering.
 */
#include "chain/walletnotify.h"

namespace {

CWalletHooks* pWalletHooks = nullptr;

}  // namespace

CWalletHooks* WalletHooks()
{
    return pWalletHooks;
}

void SetWalletHooks(CWalletHooks* phooks)
{
    pWalletHooks = phooks;
}

void CSwitchNotifications::QueueConnected(const CBlock& block)
{
    if (pWalletHooks)
        vQueued.emplace_back(true, std::make_shared<const CBlock>(block));
}

void CSwitchNotifications::QueueDisconnected(const CBlock& block)
{
    if (pWalletHooks)
        vQueued.emplace_back(false, std::make_shared<const CBlock>(block));
}

void CSwitchNotifications::Deliver()
{
    // Emptying the queue first means it ends empty even without hooks, and anything queued during
    // delivery waits for the next call.
    std::vector<std::pair<bool, std::shared_ptr<const CBlock>>> vDeliver;
    vDeliver.swap(vQueued);
    if (!pWalletHooks)
        return;
    for (const auto& item : vDeliver) {
        const CBlock& block = *item.second;
        for (const CTransaction& tx : block.vtx)
            pWalletHooks->NotifyWalletsOfTx(tx, &block, item.first, item.first);
    }
}
