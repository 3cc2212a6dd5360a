// Wallet hooks that record what the chain tells them, one line per call.
#ifndef QUORVELLA_TEST_CHAIN_WALLETRECORDER_H
#define QUORVELLA_TEST_CHAIN_WALLETRECORDER_H

#include "chain/walletnotify.h"

#include <string>
#include <vector>

class CRecordingHooks : public CWalletHooks
{
public:
    // "connect <tx>", "disconnect <tx>", "pool <tx>", "updated <tx>",
    // "locator <first hash>", "ownership <block>".
    std::vector<std::string> vCalls;

    CRecordingHooks() { SetWalletHooks(this); }
    ~CRecordingHooks() override { SetWalletHooks(nullptr); }

    void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fConnect) override
    {
        vCalls.push_back(std::string(!pblock ? "pool " : fConnect && fUpdate ? "connect " : "disconnect ") +
                         tx.GetHash().ToHex());
    }
    void NotifyTransactionUpdated(const uint256& hashTx) override { vCalls.push_back("updated " + hashTx.ToHex()); }
    void StoreBestBlockLocator(const CChainLocator& locator) override
    {
        vCalls.push_back("locator " + locator.vHave.at(0).ToHex());
    }
    void LogBlockOwnership(const CBlock& block) override { vCalls.push_back("ownership " + block.GetHash().ToHex()); }
};

#endif  // QUORVELLA_TEST_CHAIN_WALLETRECORDER_H
