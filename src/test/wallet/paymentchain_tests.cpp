#include "wallet/payment.h"

#include "chain/blockaccept.h"
#include "chain/mempool.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/walletnotify.h"
#include "test/testlog.h"
#include "test/wallet/walletchain.h"
#include "test/wallet/walletfaults.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Two wallets of one process attached to a built chain: A (the fixture's
// wallet) holds 10 coins from the builder, 1 block deep; B holds nothing.
class TwoWalletTest : public WalletChainTest
{
protected:
    const CKey keyB = KeyFromNumber(22, true);
    std::unique_ptr<CWallet> pwalletB;
    CTransaction txFund;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        const std::string strFileB = FreshWalletFile();
        { CWalletDB db(strFileB, "cr+"); }
        pwalletB.reset(new CWallet(strFileB));
        {
            LOCK(pwalletB->cs_wallet);
            ASSERT_TRUE(pwalletB->AddKey(keyB));
        }
        AttachWallet(pwalletB.get());
        txFund = PayWallet(vBlocks[0].vtx[0], 0, 10 * nCoin);
        Confirm({txFund});
        ASSERT_EQ(pwallet->SumTrustedBalance(), 10 * nCoin);
    }
    void TearDown() override
    {
        DetachWallet(pwalletB.get());
        pwalletB.reset();
        WalletChainTest::TearDown();
    }

    int DepthIn(const CWallet& wallet, const uint256& hash) const
    {
        LOCK2(cs_main, wallet.cs_wallet);
        auto it = wallet.mapWallet.find(hash);
        return it == wallet.mapWallet.end() ? -2 : it->second.ChainDepth();
    }
};

TEST_F(TwoWalletTest, APaysBThroughThePoolABlockAndAReorganisation)
{
    const uint256 hashFork = hashBestChain;
    CWalletTx wtx;
    ASSERT_EQ(pwallet->SendToDestination(KeyIdOf(keyB), 3 * nCoin, wtx, false), "");
    const uint256 hash = wtx.GetHash();
    ASSERT_TRUE(mempool.Contains(hash));
    EXPECT_EQ(pwallet->mapPeerRequestCounts.at(hash), 0);
    // A's change is an own pooled payment with its parent carried: trusted.
    const int64_t nChangeA = 10 * nCoin - 3 * nCoin - BASE_FEE_UNITS;
    EXPECT_EQ(pwallet->SumTrustedBalance(), nChangeA);
    EXPECT_EQ(pwallet->SumUnconfirmedBalance(), 0);

    // What B's node does on admitting the relayed payment.
    {
        LOCK(cs_main);
        NotifyWalletsOfTx(wtx, nullptr, true);
    }
    EXPECT_EQ(DepthIn(*pwalletB, hash), 0);
    EXPECT_EQ(pwalletB->SumUnconfirmedBalance(), 3 * nCoin);
    EXPECT_EQ(pwalletB->SumTrustedBalance(), 0);

    // A block, no earlier than the payment, confirms it.
    CBlock block = builder->Make(hashBestChain, {wtx}, 0, wtx.nTime);
    ASSERT_TRUE(AcceptBlock(block));
    EXPECT_EQ(DepthIn(*pwalletB, hash), 1);
    EXPECT_EQ(DepthIn(*pwallet, hash), 1);
    EXPECT_EQ(pwalletB->SumTrustedBalance(), 3 * nCoin);
    EXPECT_EQ(pwalletB->SumUnconfirmedBalance(), 0);
    EXPECT_EQ(pwallet->SumTrustedBalance(), nChangeA);

    // Two blocks on the fork point drop that block: the payment goes back to
    // the pool, B's coins are unconfirmed again, A's change still trusted.
    for (CBlock& blockFork : builder->MakeChain(hashFork, 2, 1))
        ASSERT_TRUE(AcceptBlock(blockFork));
    ASSERT_NE(hashBestChain, block.GetHash());
    EXPECT_TRUE(mempool.Contains(hash));
    EXPECT_EQ(DepthIn(*pwalletB, hash), 0);
    EXPECT_EQ(DepthIn(*pwallet, hash), 0);
    EXPECT_EQ(pwalletB->SumTrustedBalance(), 0);
    EXPECT_EQ(pwalletB->SumUnconfirmedBalance(), 3 * nCoin);
    EXPECT_EQ(pwallet->SumTrustedBalance(), nChangeA);
}

// A's coin was spent elsewhere (a copy of its file) without A hearing of
// it: the pool refuses A's payment, which stays recorded with the coin
// spent; the spent-flag repair leaves the coin spent, as the payment that
// A keeps spends it.
TEST_F(TwoWalletTest, ARefusedPaymentKeepsItsCoinSpentThroughTheRepair)
{
    {
        LOCK(cs_main);
        CTxDB txdb("r");
        CTransaction txElsewhere = SpendFromWallet(txFund, 0, nCoin);
        ASSERT_TRUE(SubmitToMemPool(txElsewhere, txdb, true, nullptr));
    }
    CWalletTx wtx;
    EXPECT_EQ(pwallet->SendToDestination(KeyIdOf(keyB), 3 * nCoin, wtx, false),
              "Error: The transaction was rejected.  This might happen if some of the coins in your wallet were "
              "already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not "
              "marked as spent here.");
    EXPECT_FALSE(mempool.Contains(wtx.GetHash()));
    EXPECT_EQ(DepthIn(*pwallet, wtx.GetHash()), -1);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->mapWallet.at(txFund.GetHash()).IsSpent(0));
    }
    EXPECT_EQ(pwallet->SumTrustedBalance(), 0);

    int nMismatch;
    int64_t nAmount;
    // The payment the wallet keeps spends the coin, as the pooled
    // transaction does: the repair leaves it spent.
    pwallet->FixSpentCoins(nMismatch, nAmount, false);
    EXPECT_EQ(nMismatch, 0);
    EXPECT_EQ(nAmount, 0);
    EXPECT_EQ(pwallet->SumTrustedBalance(), 0);
    EXPECT_EQ(DepthIn(*pwalletB, wtx.GetHash()), -2);
}

// The payment's record cannot be written: nothing is sent, no coin is
// marked spent, and the wallet holds no trace of it that the resends could
// send later.
TEST_F(TwoWalletTest, APaymentThatCannotBeWrittenIsNotSent)
{
    CWalletTx wtx;
    std::string strError;
    {
        CRefusedWrites refused(strFile, std::string("\x02tx"));
        CLogTail log;
        strError = pwallet->SendToDestination(KeyIdOf(keyB), 3 * nCoin, wtx, false);
        EXPECT_NE(log.Text().find("ERROR: CommitTransaction() : writing transaction " + wtx.GetHash().ToHex() +
                                  " to the wallet file failed\n"),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_NE(strError, "");
    EXPECT_FALSE(mempool.Contains(wtx.GetHash()));
    EXPECT_EQ(DepthIn(*pwallet, wtx.GetHash()), -2);
    EXPECT_EQ(pwallet->mapPeerRequestCounts.count(wtx.GetHash()), 0u);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_FALSE(pwallet->mapWallet.at(txFund.GetHash()).IsSpent(0));
    }
    EXPECT_EQ(pwallet->SumTrustedBalance(), 10 * nCoin);

    // The same payment again, now that the file takes it.
    CWalletTx wtxAgain;
    ASSERT_EQ(pwallet->SendToDestination(KeyIdOf(keyB), 3 * nCoin, wtxAgain, false), "");
    EXPECT_TRUE(mempool.Contains(wtxAgain.GetHash()));
}

}  // namespace
