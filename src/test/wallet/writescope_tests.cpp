#include "wallet/writescope.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "test/wallet/walletchain.h"
#include "wallet/db.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef WalletChainTest WalletWriteScopeTest;

// How often the environment's log was flushed to disk: every checkpoint
// flushes it once, and no commit does.
uint32_t LogSyncs()
{
    DB_LOG_STAT* pstat = nullptr;
    EXPECT_EQ(dbEnv.bdbEnv.log_stat(&pstat, 0), 0);
    const uint32_t nSyncs = pstat != nullptr ? pstat->st_scount : 0;
    free(pstat);
    return nSyncs;
}

bool OnFile(const std::string& strFile, const uint256& hash)
{
    CWalletTx wtx;
    return CWalletDB(strFile, "r").Read(std::make_pair(std::string("tx"), hash), wtx);
}

// A block that pays the wallet once costs the wallet file as many log
// flushes as one that pays it four times and spends its first coin:
// every write of the block's notifications, the locator's among them, goes
// through one handle, whose close checkpoints once. Each payment is on file
// afterwards.
TEST_F(WalletWriteScopeTest, ABlocksWalletWritesShareOneCheckpoint)
{
    // One payment; then four chained ones and a spend of the first.
    const CTransaction txFirst = PayWallet(vBlocks[0].vtx[0], 0, nCoin);
    std::vector<std::vector<CTransaction>> vRounds = {{txFirst}, {}};
    CTransaction txPrev = vBlocks[1].vtx[0];
    for (int i = 0; i < 4; i++) {
        vRounds[1].push_back(PayWallet(txPrev, i == 0 ? 0 : 1, nCoin + i));
        txPrev = vRounds[1].back();
    }
    vRounds[1].push_back(SpendFromWallet(txFirst, 0, nCoin / 2));

    std::vector<uint32_t> vSyncs;
    for (const std::vector<CTransaction>& vtx : vRounds) {
        const uint32_t nBefore = LogSyncs();
        Confirm(vtx);
        vSyncs.push_back(LogSyncs() - nBefore);
        for (const CTransaction& tx : vtx)
            EXPECT_TRUE(OnFile(strFile, tx.GetHash())) << vtx.size();
    }
    EXPECT_GT(vSyncs[0], 0u);
    EXPECT_EQ(vSyncs[1], vSyncs[0]);
    LOCK(pwallet->cs_wallet);
    EXPECT_TRUE(pwallet->mapWallet.at(txFirst.GetHash()).IsSpent(0));
}

// A rescan of the whole chain, which finds a transaction in each block,
// flushes the log as often as one of the best block alone: once, at its end.
// Each transaction is on file.
TEST_F(WalletWriteScopeTest, ARescanCheckpointsOnceAtItsEnd)
{
    LOCK(cs_main);
    std::vector<uint32_t> vSyncs;
    for (const CBlockIndexEntry* pindexStart : {pBestEntry, pGenesisEntry}) {
        const std::string strOther = FreshWalletFile();
        { CWalletDB db(strOther, "cr+"); }
        CWallet wallet(strOther);
        {
            LOCK(wallet.cs_wallet);
            ASSERT_TRUE(wallet.AddKey(builder->key));
        }
        const uint32_t nBefore = LogSyncs();
        const int nFound = wallet.RescanChain(pindexStart, true);
        vSyncs.push_back(LogSyncs() - nBefore);
        EXPECT_GE(nFound, pindexStart == pGenesisEntry ? 12 : 1);
        for (const auto& item : wallet.mapWallet)
            EXPECT_TRUE(OnFile(strOther, item.first));
    }
    EXPECT_GT(vSyncs[0], 0u);
    EXPECT_EQ(vSyncs[1], vSyncs[0]);
}

// The scope's handle belongs to the thread that opened it: an inner scope
// and another thread's scope hold nothing, the other thread's writes open
// handles of their own, and every write is readable through another handle
// before the scope ends. A wallet without a file has no scope.
TEST_F(WalletWriteScopeTest, ScopesNestAndStayWithTheirThread)
{
    CWalletTx wtxMine(pwallet.get(), PayWallet(vBlocks[1].vtx[0], 0, nCoin));
    CWalletTx wtxOther(pwallet.get(), PayWallet(vBlocks[2].vtx[0], 0, nCoin));
    {
        CWalletWriteScope outer(*pwallet);
        ASSERT_TRUE(outer.Holds());
        EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 1);
        ASSERT_NE(pwallet->ScopedWalletDB(), nullptr);
        {
            CWalletWriteScope inner(*pwallet);
            EXPECT_FALSE(inner.Holds());
            EXPECT_TRUE(wtxMine.SaveToWalletFile());
        }
        EXPECT_NE(pwallet->ScopedWalletDB(), nullptr) << "the inner scope's end keeps the outer handle";
        EXPECT_TRUE(OnFile(strFile, wtxMine.GetHash()));

        bool fOtherHolds = true;
        bool fOtherSees = true;
        bool fOtherSaved = false;
        std::thread other([&] {
            CWalletWriteScope scope(*pwallet);
            fOtherHolds = scope.Holds();
            fOtherSees = pwallet->ScopedWalletDB() != nullptr;
            fOtherSaved = wtxOther.SaveToWalletFile();
        });
        other.join();
        EXPECT_FALSE(fOtherHolds);
        EXPECT_FALSE(fOtherSees);
        EXPECT_TRUE(fOtherSaved);
        EXPECT_TRUE(OnFile(strFile, wtxOther.GetHash()));
        EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 1);
    }
    EXPECT_EQ(pwallet->ScopedWalletDB(), nullptr);
    EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 0);

    CWallet walletNoFile;
    CWalletWriteScope scope(walletNoFile);
    EXPECT_FALSE(scope.Holds());
    EXPECT_EQ(walletNoFile.ScopedWalletDB(), nullptr);
}

}  // namespace
