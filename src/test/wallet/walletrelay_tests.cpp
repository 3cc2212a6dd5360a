#include "wallet/wallet.h"

#include "chain/main.h"
#include "net/relaycache.h"
#include "net/protocol.h"
#include "support/clock.h"
#include "test/testlog.h"
#include "test/wallet/walletchain.h"
#include "wallet/attachedwallets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class WalletRelayTest : public WalletChainTest
{
protected:
    void SetUp() override
    {
        WalletChainTest::SetUp();
        ClearRelay();
    }
    void TearDown() override
    {
        ClearRelay();
        CWallet::nextResendTime = 0;
        CWallet::lastResendTime = 0;
        WalletChainTest::TearDown();
    }
    static void ClearRelay()
    {
        LOCK(cs_mapRelay);
        mapRelay.clear();
        relayExpiryQueue.clear();
    }
    // The transactions in the relay cache.
    static std::set<uint256> Relayed()
    {
        LOCK(cs_mapRelay);
        std::set<uint256> setHashes;
        for (const auto& item : mapRelay)
            if (item.first.type == MSG_TX)
                setHashes.insert(item.first.hash);
        return setHashes;
    }
    static std::vector<uint256> Ids(const std::vector<CAnchoredTx>& vtx)
    {
        std::vector<uint256> vHashes;
        for (const CAnchoredTx& tx : vtx)
            vHashes.push_back(tx.GetHash());
        return vHashes;
    }
    CWalletTx& Entry(const CTransaction& tx) { return pwallet->mapWallet.at(tx.GetHash()); }
};

TEST_F(WalletRelayTest, UnconfirmedAncestorsAreCarriedDeepestFirst)
{
    // A pays the wallet; B and C spend on from it; all in the pool.
    const CTransaction txA = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txA));
    const CTransaction txB = SpendFromWallet(txA, 0, nCoin);
    ASSERT_TRUE(Admit(txB));
    const CTransaction txC = SpendFromWallet(txB, 1, nCoin);
    ASSERT_TRUE(Admit(txC));

    LOCK(cs_main);
    CTxDB txdb("r");
    CWalletTx& wtxC = Entry(txC);
    wtxC.AddSupportingTransactions(txdb);
    // A's own parent, the builder's coin, is deep: carried, not searched beyond.
    EXPECT_EQ(Ids(wtxC.vSupportingTxs),
              (std::vector<uint256>{vBlocks[0].vtx[0].GetHash(), txA.GetHash(), txB.GetHash()}));

    // The relay sends what the index lacks, ancestors first, coin
    // generations never.
    CLogTail log;
    wtxC.RelayWithSupporting(txdb);
    EXPECT_EQ(Relayed(), (std::set<uint256>{txA.GetHash(), txB.GetHash(), txC.GetHash()}));
    EXPECT_NE(log.Text().find("Relaying wtx " + txC.GetHash().ToHex().substr(0, 10) + "\n"), std::string::npos);

    // A confirmed parent is carried but not searched beyond, nor relayed.
    ClearRelay();
    Confirm({txA, txB});
    for (CBlock& block : builder->MakeChain(hashBestChain, 2))
        ASSERT_TRUE(AcceptBlock(block));
    ASSERT_EQ(Entry(txB).ChainDepth(), 3);
    wtxC.AddSupportingTransactions(txdb);
    EXPECT_EQ(Ids(wtxC.vSupportingTxs), std::vector<uint256>{txB.GetHash()});
    wtxC.RelayWithSupporting(txdb);
    EXPECT_EQ(Relayed(), std::set<uint256>{txC.GetHash()});

    // A transaction itself 3 deep carries nothing.
    CWalletTx& wtxB = Entry(txB);
    wtxB.AddSupportingTransactions(txdb);
    EXPECT_TRUE(wtxB.vSupportingTxs.empty());
}

TEST_F(WalletRelayTest, AncestorsComeFromCarriedCopiesAndTheBlockFilesOrAreLeftOut)
{
    // E, a wallet entry, spends A, which only E's carried copies hold; A
    // spends the builder's coin, which only the block files hold. D spends
    // E and an out-point nobody knows.
    const CTransaction txA = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    CWalletTx wtxE(pwallet.get(), SpendFromWallet(txA, 0, 2 * nCoin));
    wtxE.vSupportingTxs.push_back(CAnchoredTx(txA));
    CTransaction txD;
    txD.vin.push_back(CTxIn(wtxE.GetHash(), 1));
    txD.vin.push_back(CTxIn(TestHash(0x77), 0));
    txD.vout.push_back(CTxOut(nCoin, KeyScript(builder->key)));

    LOCK(cs_main);
    ASSERT_TRUE(pwallet->AddToWallet(wtxE));
    CWalletTx wtxD(pwallet.get(), txD);
    CTxDB txdb("r");
    CLogTail log;
    wtxD.AddSupportingTransactions(txdb);
    EXPECT_EQ(Ids(wtxD.vSupportingTxs),
              (std::vector<uint256>{vBlocks[0].vtx[0].GetHash(), txA.GetHash(), wtxE.GetHash()}));
    EXPECT_NE(log.Text().find("ERROR: AddSupportingTransactions() : unsupported transaction\n"), std::string::npos);
}

TEST_F(WalletRelayTest, UnforcedResendsFollowTheRandomSpreadAndNewBlocks)
{
    const int64_t nNow = CurrentTime();
    // The first call only schedules, up to 1799 s ahead, uniformly.
    int64_t nMin = 1800, nMax = -1;
    for (int i = 0; i < 1000; i++) {
        CWallet::nextResendTime = 0;
        pwallet->ResendWalletTransactions(false);
        nMin = std::min(nMin, CWallet::nextResendTime - nNow);
        nMax = std::max(nMax, CWallet::nextResendTime - nNow);
    }
    EXPECT_GE(nMin, 0);
    EXPECT_LT(nMin, 180);
    EXPECT_LE(nMax, 1799);
    EXPECT_GT(nMax, 1620);

    // Two payments stored 400 s and 200 s before the best block arrived.
    const CTransaction txOld = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    const CTransaction txNew = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txOld));
    ASSERT_TRUE(Admit(txNew));
    const int64_t nBestReceivedBefore = nBestReceivedTime;
    nBestReceivedTime = nNow;
    Entry(txOld).nReceivedTime = uint32_t(nNow - 400);
    Entry(txNew).nReceivedTime = uint32_t(nNow - 200);
    ClearRelay();

    // Before the scheduled time nothing goes; at it, the old one.
    CWallet::nextResendTime = nNow + 10;
    pwallet->ResendWalletTransactions(false);
    EXPECT_TRUE(Relayed().empty());
    EXPECT_EQ(CWallet::nextResendTime, nNow + 10);
    SetFixedTime(nNow + 10);
    pwallet->ResendWalletTransactions(false);
    EXPECT_EQ(Relayed(), std::set<uint256>{txOld.GetHash()});
    EXPECT_EQ(CWallet::lastResendTime, nNow + 10);

    // Without a new block since, the next turn sends nothing.
    ClearRelay();
    SetFixedTime(CWallet::nextResendTime);
    pwallet->ResendWalletTransactions(false);
    EXPECT_TRUE(Relayed().empty());

    // Forced, everything the index lacks goes; a confirmed one never.
    Confirm({txOld});
    ResendAllWalletTransactions(true);
    EXPECT_EQ(Relayed(), std::set<uint256>{txNew.GetHash()});
    nBestReceivedTime = nBestReceivedBefore;
}

TEST_F(WalletRelayTest, PeerRequestsAreCountedOnlyForCountedIds)
{
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    const uint256 hash = txPay.GetHash();
    NotifyWalletsOfRequest(hash);
    EXPECT_EQ(pwallet->mapPeerRequestCounts.count(hash), 0u);
    EXPECT_EQ(Entry(txPay).CountPeerRequests(), -1);

    pwallet->mapPeerRequestCounts[hash] = 0;
    EXPECT_EQ(Entry(txPay).CountPeerRequests(), 0);
    // In a block another node made: it got out.
    const CBlock block = Confirm({txPay});
    EXPECT_EQ(Entry(txPay).CountPeerRequests(), 1);
    pwallet->mapPeerRequestCounts[block.GetHash()] = 4;
    EXPECT_EQ(Entry(txPay).CountPeerRequests(), 4);
    NotifyWalletsOfRequest(hash);
    NotifyWalletsOfRequest(hash);
    EXPECT_EQ(Entry(txPay).CountPeerRequests(), 2);

    // Coin generations and coinstakes count their block's requests.
    CWalletTx wtxStake(pwallet.get(), TestCoinStake(COutPoint(hash, 0), 5));
    EXPECT_EQ(wtxStake.CountPeerRequests(), -1);
    wtxStake.hashBlock = block.GetHash();
    EXPECT_EQ(wtxStake.CountPeerRequests(), 4);
    wtxStake.hashBlock = TestHash(0x31);
    EXPECT_EQ(wtxStake.CountPeerRequests(), -1);
}

}  // namespace
