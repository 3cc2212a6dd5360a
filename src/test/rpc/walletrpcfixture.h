// The fixture of the wallet command tests: the node's table on a wallet
// attached to a built chain of 12 blocks, holding 5 coins one block deep.
#ifndef QUORVELLA_TEST_RPC_WALLETRPCFIXTURE_H
#define QUORVELLA_TEST_RPC_WALLETRPCFIXTURE_H

#include "common/base58.h"
#include "common/uisignals.h"
#include "node/nodestate.h"
#include "rpc/wallethelpers.h"
#include "test/rpc/rpcfixtures.h"
#include "test/wallet/walletchain.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <string>

class WalletRpcTest : public WalletChainTest
{
protected:
    CRpcHandlersRestorer handlers;
    COptionsRestorer options;
    CWallet* pwalletSaved = mainWallet;
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;
    const int64_t nReserveSaved = nReserveBalance;
    int nQuits = 0;
    boost::signals2::scoped_connection quit;
    // The wallet's coin: output 0 of a payment from block 1's generation.
    CTransaction txPaid;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        RegisterRpcCommands();
        mainWallet = pwallet.get();
        quit = uiSignals.QuitRequested.connect([this] { nQuits++; });
        txPaid = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        ASSERT_TRUE(Admit(txPaid));
        Confirm({txPaid});
    }
    void TearDown() override
    {
        LockWalletAndCancelRelock();
        mainWallet = pwalletSaved;
        fUnlockedForStakingOnly = fStakingOnlySaved;
        nReserveBalance = nReserveSaved;
        WalletChainTest::TearDown();
    }

    static std::string Error(int nCode, const std::string& strMessage)
    {
        return "error " + WriteJson(CJsonObject{{"code", nCode}, {"message", strMessage}});
    }
    std::string WalletAddress() const { return CBase58Address(KeyIdOf(keyWallet)).ToText(); }

    // Encrypts the wallet through the command; it is then locked, and the
    // node asked to stop.
    void Encrypt(const std::string& strPassphrase)
    {
        ASSERT_EQ(RpcResultText("encryptwallet", {strPassphrase}),
                  "\"wallet encrypted; Quorvella server stopping, restart to run with encrypted wallet.  The keypool "
                  "has been flushed, you need to make a new backup.\"");
        ASSERT_TRUE(pwallet->IsLocked());
    }
};


#endif  // QUORVELLA_TEST_RPC_WALLETRPCFIXTURE_H
