#include "wallet/wallet.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/walletnotify.h"
#include "support/clock.h"
#include "test/testlog.h"
#include "test/threadstate.h"
#include "test/wallet/walletchain.h"
#include "wallet/accountentry.h"
#include "wallet/attachedwallets.h"
#include "wallet/walletsettings.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

typedef WalletChainTest WalletSyncTest;

TEST_F(WalletSyncTest, APaymentIsSeenInThePoolThenConfirmed)
{
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    const CWalletTx* pwtx = Find(txPay.GetHash());
    ASSERT_NE(pwtx, nullptr);
    EXPECT_EQ(Depth(txPay), 0);
    EXPECT_EQ(pwtx->nReceivedTime, uint32_t(NetworkTime()));
    EXPECT_EQ(pwtx->nSmartTime, pwtx->nReceivedTime);
    EXPECT_EQ(pwallet->SumUnconfirmedBalance(), 5 * nCoin);
    EXPECT_EQ(pwallet->SumTrustedBalance(), 0);
    EXPECT_EQ(vChanged, std::vector<std::string>{"new " + txPay.GetHash().ToHex()});

    // The builder's own coin generations are not the wallet's.
    CLogTail log;
    const CBlock block = Confirm({txPay});
    EXPECT_EQ(pwtx->hashBlock, block.GetHash());
    EXPECT_EQ(Depth(txPay), 1);
    EXPECT_EQ(pwallet->SumTrustedBalance(), 5 * nCoin);
    EXPECT_EQ(pwallet->SumUnconfirmedBalance(), 0);
    EXPECT_EQ(pwallet->mapWallet.size(), 1u);
    EXPECT_NE(log.Text().find("AddToWallet " + txPay.GetHash().ToHex().substr(0, 10) + "  update\n"),
              std::string::npos);

    // The entry on file is the anchored one.
    CWallet walletLoaded(strFile);
    bool fFirstRun;
    ASSERT_EQ(walletLoaded.LoadFromFile(fFirstRun), WALLET_LOAD_OK);
    ASSERT_EQ(walletLoaded.mapWallet.count(txPay.GetHash()), 1u);
    EXPECT_EQ(walletLoaded.mapWallet[txPay.GetHash()].hashBlock, block.GetHash());
}

TEST_F(WalletSyncTest, AReorganisationLeavesThePaymentRecordedAndBackInThePool)
{
    const uint256 hashFork = hashBestChain;
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    const CBlock block = Confirm({txPay});
    ASSERT_EQ(Depth(txPay), 1);
    const std::string strBefore = Serialized(*Find(txPay.GetHash()));
    vChanged.clear();

    // Two blocks on the fork point outweigh the payment's block.
    for (CBlock& blockFork : builder->MakeChain(hashFork, 2, 1))
        ASSERT_TRUE(AcceptBlock(blockFork));
    ASSERT_NE(hashBestChain, block.GetHash());
    EXPECT_TRUE(mempool.Contains(txPay.GetHash()));
    EXPECT_EQ(Depth(txPay), 0);
    // Disconnecting the block changed nothing in the wallet.
    EXPECT_EQ(Serialized(*Find(txPay.GetHash())), strBefore);
    EXPECT_TRUE(vChanged.empty());
    EXPECT_EQ(pwallet->SumTrustedBalance(), 0);
    EXPECT_EQ(pwallet->SumUnconfirmedBalance(), 5 * nCoin);

    // Confirmed again on the new branch.
    const CBlock blockAgain = Confirm({txPay});
    EXPECT_EQ(Find(txPay.GetHash())->hashBlock, blockAgain.GetHash());
    EXPECT_EQ(pwallet->SumTrustedBalance(), 5 * nCoin);
}

TEST_F(WalletSyncTest, WithNoWalletAttachedEveryNotificationIsANoOp)
{
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    pwallet->mapPeerRequestCounts[txPay.GetHash()] = 0;

    // Attaching twice is one membership; one detach ends it.
    AttachWallet(pwallet.get());
    EXPECT_EQ(setAttachedWallets.size(), 1u);
    DetachWallet(pwallet.get());
    EXPECT_TRUE(setAttachedWallets.empty());
    EXPECT_EQ(WalletHooks(), nullptr);
    DetachWallet(pwallet.get());

    vChanged.clear();
    const CTransaction txOther = PayWallet(vBlocks[1].vtx[0], 0, 2 * nCoin);
    NotifyWalletsOfTx(txOther, nullptr, true);
    NotifyWalletsOfRequest(txPay.GetHash());
    ResendAllWalletTransactions(true);
    Confirm({txPay, txOther});
    EXPECT_EQ(pwallet->mapWallet.size(), 1u);
    EXPECT_EQ(Find(txPay.GetHash())->hashBlock, uint256());
    EXPECT_EQ(pwallet->mapPeerRequestCounts[txPay.GetHash()], 0);
    EXPECT_TRUE(vChanged.empty());
}

TEST_F(WalletSyncTest, KnownTransactionsNeedTheUpdateFlagAndIdenticalOffersChangeNothing)
{
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    const CWalletTx wtxBefore = *Find(txPay.GetHash());
    LOCK(cs_main);
    EXPECT_FALSE(pwallet->RecordIfRelevant(txPay, nullptr, false));

    vChanged.clear();
    const uint32_t nWritesBefore = walletWriteCount;
    CLogTail log;
    EXPECT_TRUE(pwallet->AddToWallet(wtxBefore));
    EXPECT_NE(log.Text().find("AddToWallet " + txPay.GetHash().ToHex().substr(0, 10) + "  \n"), std::string::npos);
    EXPECT_EQ(walletWriteCount, nWritesBefore);
    EXPECT_EQ(vChanged, std::vector<std::string>{"updated " + txPay.GetHash().ToHex()});
    EXPECT_EQ(Find(txPay.GetHash())->nOrderPosition, wtxBefore.nOrderPosition);

    // A copy's times and attributes are not taken; its set flags are, over
    // the flags the entry has.
    pwallet->mapWallet[txPay.GetHash()].MarkUnspent(0);
    CWalletTx wtxCopy = wtxBefore;
    wtxCopy.nReceivedTime = 5;
    wtxCopy.mapAttributes["comment"] = "x";
    wtxCopy.fFromWallet = true;
    wtxCopy.MarkSpent(1);
    EXPECT_TRUE(pwallet->AddToWallet(wtxCopy));
    const CWalletTx& wtx = *Find(txPay.GetHash());
    EXPECT_EQ(wtx.nReceivedTime, wtxBefore.nReceivedTime);
    EXPECT_TRUE(wtx.mapAttributes.empty());
    EXPECT_TRUE(wtx.fFromWallet);
    EXPECT_TRUE(wtx.IsSpent(1));
}

TEST_F(WalletSyncTest, SmallPaymentsThatSpendNothingOfTheWalletAreNotRecorded)
{
    nIgnoreInputsBelow = 2 * nCoin;
    const CTransaction txSmall = PayWallet(vBlocks[0].vtx[0], 0, nCoin);
    const CTransaction txLarge = PayWallet(vBlocks[1].vtx[0], 0, 2 * nCoin);
    {
        LOCK(cs_main);
        EXPECT_FALSE(pwallet->RecordIfRelevant(txSmall, nullptr, true));
        EXPECT_TRUE(pwallet->RecordIfRelevant(txLarge, nullptr, true));
    }
    nIgnoreInputsBelow = 0;
    EXPECT_EQ(Find(txSmall.GetHash()), nullptr);
    EXPECT_NE(Find(txLarge.GetHash()), nullptr);
}

// The smart time of a new entry from a block, against the newest history
// item and the received time 1,000,000.
TEST_F(WalletSyncTest, SmartTimeOfNewEntries)
{
    const int64_t nReceived = 1000000;
    struct Case {
        int64_t nItemTime;   // the newest history item
        int64_t nBlockTime;
        int64_t nExpected;
    } cases[] = {
        {nReceived - 1000, nReceived - 2000, nReceived - 1000},  // block before the item: the item's time
        {nReceived - 1000, nReceived - 500, nReceived - 500},    // between the two: the block's
        {nReceived - 1000, nReceived + 5000, nReceived},         // in the future: the received time
        {nReceived + 200, nReceived + 5000, nReceived + 200},    // item up to 300 s ahead bounds it
        {nReceived + 400, nReceived + 5000, nReceived},          // item beyond that is passed over
    };
    LOCK(cs_main);
    uint32_t nSalt = 0;
    for (const Case& c : cases) {
        CWallet wallet;
        ASSERT_TRUE(wallet.AddKey(keyWallet));
        SetFixedTime(c.nItemTime);
        CWalletTx wtxItem(&wallet, PayWallet(vBlocks[0].vtx[0], 0, nCoin + nSalt++));
        ASSERT_TRUE(wallet.AddToWallet(wtxItem));

        const uint256 hashBlock = TestHash(0xA0 + nSalt);
        InsertBlockIndexEntry(hashBlock)->nTime = static_cast<uint32_t>(c.nBlockTime);
        SetFixedTime(nReceived);
        CWalletTx wtx(&wallet, PayWallet(vBlocks[1].vtx[0], 0, nCoin + nSalt++));
        wtx.hashBlock = hashBlock;
        ASSERT_TRUE(wallet.AddToWallet(wtx));
        const CWalletTx& wtxStored = wallet.mapWallet[wtx.GetHash()];
        EXPECT_EQ(wtxStored.nSmartTime, c.nExpected) << c.nItemTime << " " << c.nBlockTime;
        EXPECT_EQ(wtxStored.nReceivedTime, nReceived);
        EXPECT_EQ(wtxStored.nOrderPosition, 1);
    }

    // A block the index does not know leaves the received time.
    CWallet wallet;
    CWalletTx wtx(&wallet, PayWallet(vBlocks[1].vtx[0], 0, nCoin));
    wtx.hashBlock = TestHash(0x5F);
    CLogTail log;
    ASSERT_TRUE(wallet.AddToWallet(wtx));
    EXPECT_EQ(wallet.mapWallet[wtx.GetHash()].nSmartTime, nReceived);
    EXPECT_NE(log.Text().find("not in index"), std::string::npos);
}

// An accounting entry of the history that does not read: the new entry
// keeps its received time and is recorded; nothing escapes towards the
// chain, and no cursor is left to block the file.
TEST_F(WalletSyncTest, AnUnreadableAccountingEntryLeavesTheReceivedTime)
{
    PutUnreadableAccountEntry(strFile, 1);
    const uint32_t nLocksBefore = HeldDbLocks();
    LOCK(cs_main);
    CWalletTx wtx(pwallet.get(), PayWallet(vBlocks[1].vtx[0], 0, nCoin));
    wtx.hashBlock = vBlocks[1].GetHash();
    CLogTail log;
    bool fAdded = false;
    ASSERT_NO_THROW(fAdded = pwallet->AddToWallet(wtx));
    EXPECT_TRUE(fAdded);
    EXPECT_EQ(HeldDbLocks(), nLocksBefore);
    const CWalletTx& wtxStored = pwallet->mapWallet.at(wtx.GetHash());
    EXPECT_EQ(wtxStored.nSmartTime, wtxStored.nReceivedTime);
    EXPECT_NE(log.Text().find("AddToWallet() : no smart time for " + wtx.GetHash().ToHex().substr(0, 10) + ": "),
              std::string::npos)
        << log.Text();
    CWalletTx wtxRead;
    EXPECT_TRUE(CWalletDB(strFile, "r").Read(std::make_pair(std::string("tx"), wtx.GetHash()), wtxRead));
}

// The smart time that the history rebuilt from the wallet and its file
// gives a new entry received at nReceived from a block of nBlockTime: the
// newest item at most 300 s after the received time bounds it.
int64_t SmartTimeFromRebuiltHistory(CWallet& wallet, int64_t nReceived, int64_t nBlockTime)
{
    std::vector<CAccountLedgerEntry> entries;
    const CWallet::OrderedHistory history = wallet.BuildOrderedHistory(entries, "");
    int64_t nLatestNow = nReceived;
    int64_t nLatestEntry = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const int64_t nTime = it->second.first ? int64_t(it->second.first->GetEffectiveTime())
                                               : it->second.second->nEntryTime;
        if (nTime <= nReceived + 300) {
            nLatestEntry = nTime;
            nLatestNow = std::max(nLatestNow, nTime);
            break;
        }
    }
    return std::max(nLatestEntry, std::min(nBlockTime, nLatestNow));
}

// A varied wallet grown one entry at a time: received times and block times
// that jump back and forth, entries from the pool, accounting entries of ""
// and of another account in between, and positions handed out twice (as an
// old wallet has them), so that transactions tie with transactions and with
// entries. Every new entry gets the smart time of the rebuilt history, and
// the kept order finds what the rebuilt one finds for every bound.
TEST_F(WalletSyncTest, SmartTimesFollowTheRebuiltHistory)
{
    LOCK(cs_main);
    uint32_t nState = 12345;
    const auto next = [&nState](uint32_t nRange) {
        nState = nState * 1103515245u + 12345u;
        return int64_t((nState >> 8) % nRange);
    };
    const int64_t nBase = 2000000;
    uint64_t nEntryNumber = 100;
    for (int i = 0; i < 160; i++) {
        const int64_t nReceived = nBase + 60 * i + next(900) - 450;
        const int nKind = int(next(10));
        if (nKind == 0 || nKind == 1) {
            // An accounting entry, of "" or of another account; some take a
            // position already given.
            CAccountLedgerEntry entry;
            entry.strAccountName = nKind == 0 ? "" : "savings";
            entry.nAmount = 1;
            entry.nEntryTime = nReceived + next(1200) - 600;
            entry.nOrderPosition = next(4) == 0 && pwallet->nNextOrderPos > 0 ? next(uint32_t(pwallet->nNextOrderPos))
                                                                              : pwallet->NextOrderPosition();
            ASSERT_TRUE(CWalletDB(strFile).WriteAccountLedgerEntry(nEntryNumber++, entry));
            continue;
        }
        if (nKind == 2 && pwallet->nNextOrderPos > 2)
            pwallet->nNextOrderPos -= 1 + next(2);  // the next position is given twice
        SetFixedTime(nReceived);
        CWalletTx wtx(pwallet.get(), PayWallet(vBlocks[i % 4].vtx[0], 0, nCoin + i));
        int64_t nExpected = nReceived;
        if (nKind != 3) {
            const int64_t nBlockTime = nReceived + next(2400) - 1800;
            const uint256 hashBlock(uint64_t(0xB10C0000 + i));
            InsertBlockIndexEntry(hashBlock)->nTime = static_cast<uint32_t>(nBlockTime);
            wtx.hashBlock = hashBlock;
            nExpected = SmartTimeFromRebuiltHistory(*pwallet, nReceived, nBlockTime);
        }
        ASSERT_TRUE(pwallet->AddToWallet(wtx));
        const CWalletTx& wtxStored = pwallet->mapWallet.at(wtx.GetHash());
        ASSERT_EQ(wtxStored.nSmartTime, nExpected) << "entry " << i;
    }

    for (int64_t nTolerated = nBase - 2000; nTolerated < nBase + 60 * 160 + 2000; nTolerated += 97) {
        std::vector<CAccountLedgerEntry> entries;
        const CWallet::OrderedHistory history = pwallet->BuildOrderedHistory(entries, "");
        std::optional<int64_t> nRebuilt;
        for (auto it = history.rbegin(); it != history.rend() && !nRebuilt; ++it) {
            const int64_t nTime = it->second.first ? int64_t(it->second.first->GetEffectiveTime())
                                                   : it->second.second->nEntryTime;
            if (nTime <= nTolerated)
                nRebuilt = nTime;
        }
        int64_t nKept = 0;
        const bool fFound = pwallet->LatestHistoryTimeUpTo(nTolerated, nullptr, nKept);
        ASSERT_EQ(fFound, nRebuilt.has_value()) << nTolerated;
        if (fFound) {
            EXPECT_EQ(nKept, *nRebuilt) << nTolerated;
        }
    }

    // An erased entry leaves the kept order.
    const uint256 hashErased = pwallet->mapTxsByOrder.rbegin()->first.second;
    ASSERT_TRUE(pwallet->EraseTransaction(hashErased));
    for (const auto& item : pwallet->mapTxsByOrder)
        EXPECT_NE(item.first.second, hashErased);
}

// A history: a payment to the wallet, then a payment from it with change
// back, both confirmed.
class WalletHistoryTest : public WalletChainTest
{
protected:
    CTransaction txIn, txOut;
    void SetUp() override
    {
        WalletChainTest::SetUp();
        txIn = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        ASSERT_TRUE(Admit(txIn));
        Confirm({txIn});
        txOut = SpendFromWallet(txIn, 0, 2 * nCoin);
        ASSERT_TRUE(Admit(txOut));
        Confirm({txOut});
    }
};

TEST_F(WalletHistoryTest, SpendingMarksTheCoinSpentAndTheChangeStaysUnspent)
{
    LOCK(cs_main);
    EXPECT_TRUE(Find(txIn.GetHash())->IsSpent(0));
    EXPECT_FALSE(Find(txOut.GetHash())->IsSpent(1));
    EXPECT_EQ(pwallet->SumTrustedBalance(), 3 * nCoin - BASE_FEE_UNITS);
}

TEST_F(WalletHistoryTest, ARescanOfARestoredWalletFindsTheSameHistory)
{
    CWallet walletRestored;
    ASSERT_TRUE(walletRestored.AddKey(keyWallet));
    LOCK(cs_main);
    EXPECT_EQ(walletRestored.RescanChain(pGenesisEntry, false), 2);
    ASSERT_EQ(walletRestored.mapWallet.size(), pwallet->mapWallet.size());
    for (const auto& item : pwallet->mapWallet) {
        ASSERT_EQ(walletRestored.mapWallet.count(item.first), 1u);
        const CWalletTx& wtx = walletRestored.mapWallet[item.first];
        EXPECT_EQ(wtx.vSpentFlags, item.second.vSpentFlags);
        EXPECT_EQ(wtx.hashBlock, item.second.hashBlock);
        EXPECT_EQ(wtx.ChainDepth(), item.second.ChainDepth());
    }
    EXPECT_EQ(walletRestored.SumTrustedBalance(), pwallet->SumTrustedBalance());

    // A second rescan without updates records nothing; with them, both.
    EXPECT_EQ(walletRestored.RescanChain(pGenesisEntry, false), 0);
    EXPECT_EQ(walletRestored.RescanChain(pGenesisEntry, true), 2);
}

TEST_F(WalletHistoryTest, ARescanSkipsBlocksTwoHoursOlderThanTheFirstKey)
{
    LOCK(cs_main);
    const int64_t nInTime = mapBlockIndex[Find(txIn.GetHash())->hashBlock]->GetBlockTime();
    const int64_t nOutTime = mapBlockIndex[Find(txOut.GetHash())->hashBlock]->GetBlockTime();
    struct Case {
        int64_t nFirstKeyTime;
        int nRecorded;
    } cases[] = {
        {0, 2},
        {1, 2},
        {nInTime + 7200, 2},
        {nInTime + 7201, 1},
        {nOutTime + 7200, 1},
        {nOutTime + 7201, 0},
    };
    for (const Case& c : cases) {
        CWallet walletRestored;
        ASSERT_TRUE(walletRestored.AddKey(keyWallet));
        walletRestored.nFirstKeyTime = c.nFirstKeyTime;
        EXPECT_EQ(walletRestored.RescanChain(pGenesisEntry, false), c.nRecorded) << c.nFirstKeyTime;
    }
}

TEST_F(WalletHistoryTest, FixSpentCoinsFindsAndRepairsBothDirections)
{
    LOCK(cs_main);
    CWalletTx& wtxIn = pwallet->mapWallet[txIn.GetHash()];
    CWalletTx& wtxOut = pwallet->mapWallet[txOut.GetHash()];
    wtxIn.MarkUnspent(0);  // spent on the chain: a spent coin
    wtxOut.MarkSpent(1);   // unspent on the chain: a lost coin
    const int64_t nInQuestion = txIn.vout[0].nValue + txOut.vout[1].nValue;

    int nMismatches;
    int64_t nAmount;
    CLogTail log;
    pwallet->FixSpentCoins(nMismatches, nAmount, true);
    EXPECT_EQ(nMismatches, 2);
    EXPECT_EQ(nAmount, nInQuestion);
    EXPECT_FALSE(wtxIn.IsSpent(0));
    EXPECT_TRUE(wtxOut.IsSpent(1));
    EXPECT_NE(log.Text().find("FixSpentCoins found spent coin 5.00 SUM " + txIn.GetHash().ToHex() +
                              "[0], repair not attempted\n"),
              std::string::npos);
    EXPECT_NE(log.Text().find("FixSpentCoins found lost coin"), std::string::npos);

    pwallet->FixSpentCoins(nMismatches, nAmount, false);
    EXPECT_EQ(nMismatches, 2);
    EXPECT_EQ(nAmount, nInQuestion);
    EXPECT_TRUE(wtxIn.IsSpent(0));
    EXPECT_FALSE(wtxOut.IsSpent(1));

    pwallet->FixSpentCoins(nMismatches, nAmount, false);
    EXPECT_EQ(nMismatches, 0);
    EXPECT_EQ(nAmount, 0);

    // The repair is on file.
    CWallet walletLoaded(strFile);
    bool fFirstRun;
    ASSERT_EQ(walletLoaded.LoadFromFile(fFirstRun), WALLET_LOAD_OK);
    EXPECT_TRUE(walletLoaded.mapWallet[txIn.GetHash()].IsSpent(0));
    EXPECT_FALSE(walletLoaded.mapWallet[txOut.GetHash()].IsSpent(1));
}

// The chain's disconnect of a block reaches the wallet through its hooks:
// only an own coinstake's inputs change.
TEST_F(WalletHistoryTest, DisconnectingAnOwnCoinstakeReleasesItsCoins)
{
    LOCK(cs_main);
    const CTransaction txStake = TestCoinStake(COutPoint(txOut.GetHash(), 1), 5);
    ASSERT_TRUE(pwallet->AddToWallet(CWalletTx(pwallet.get(), txStake)));
    ASSERT_TRUE(Find(txOut.GetHash())->IsSpent(1));
    const CTransaction txForeign = TestCoinStake(COutPoint(TestHash(0x42), 0), 5);

    CBlock block;
    block.vtx = {vBlocks[0].vtx[0], txStake};
    CBlock blockForeign;
    blockForeign.vtx = {vBlocks[1].vtx[0], txForeign, txIn};
    CSwitchNotifications notifications;
    notifications.QueueDisconnected(blockForeign);
    notifications.Deliver();
    EXPECT_TRUE(Find(txOut.GetHash())->IsSpent(1));
    EXPECT_TRUE(Find(txIn.GetHash())->IsSpent(0));

    notifications.QueueDisconnected(block);
    notifications.Deliver();
    EXPECT_FALSE(Find(txOut.GetHash())->IsSpent(1));
}

TEST_F(WalletHistoryTest, ReacceptanceSetsIndexedSpendsAndResubmitsTheUnconfirmed)
{
    // An unconfirmed payment the pool has forgotten.
    const CTransaction txPending = SpendFromWallet(txOut, 1, nCoin);
    ASSERT_TRUE(Admit(txPending));
    ClearMemPool();
    CWalletTx& wtxIn = pwallet->mapWallet[txIn.GetHash()];
    wtxIn.MarkUnspent(0);

    pwallet->ReacceptWalletTransactions();
    EXPECT_TRUE(wtxIn.IsSpent(0));
    EXPECT_TRUE(mempool.Contains(txPending.GetHash()));
}

// The re-acceptance reads the chain state: it waits for cs_main.
TEST_F(WalletHistoryTest, ReacceptanceTakesCsMainFirst)
{
    std::atomic<pid_t> tidWorker{0};
    std::atomic<bool> fDone{false};
    std::thread worker;
    {
        LOCK(cs_main);
        worker = std::thread([&] {
            tidWorker = KernelThreadId();
            pwallet->ReacceptWalletTransactions();
            fDone = true;
        });
        WaitUntilBlockedOrDone(tidWorker, fDone);
        EXPECT_FALSE(fDone);
        // The wallet is free meanwhile: the worker holds no lock before cs_main.
        TRY_LOCK(pwallet->cs_wallet, lockWallet);
        EXPECT_TRUE(lockWallet.Owns());
    }
    worker.join();
    EXPECT_TRUE(fDone);
}

// A block that confirms a transaction leaves its outputs spent where a
// wallet transaction in the pool spends them; a spender that is neither in
// the pool nor in the chain does not hold them.
TEST_F(WalletSyncTest, ConfirmingATransactionKeepsTheSpendsOfPooledWalletTransactions)
{
    for (bool fSpenderPooled : {true, false}) {
        const CTransaction txPay = PayWallet(vBlocks[fSpenderPooled ? 0 : 1].vtx[0], 0, 5 * nCoin);
        ASSERT_TRUE(Admit(txPay));
        const CTransaction txSpend = SpendFromWallet(txPay, 0, 2 * nCoin);
        if (fSpenderPooled) {
            ASSERT_TRUE(Admit(txSpend));
        } else {
            LOCK(cs_main);
            ASSERT_TRUE(pwallet->AddToWallet(CWalletTx(pwallet.get(), txSpend)));
        }
        ASSERT_TRUE(Find(txPay.GetHash())->IsSpent(0));

        Confirm({txPay});
        EXPECT_EQ(mempool.Contains(txSpend.GetHash()), fSpenderPooled);
        EXPECT_EQ(Find(txPay.GetHash())->IsSpent(0), fSpenderPooled);
    }
    // The confirmed coin the wallet may spend is the released one only.
    EXPECT_EQ(pwallet->SumTrustedBalance(), 5 * nCoin);
}

// The block-tree dump's line ends with the own coin generation or coinstake.
TEST_F(WalletSyncTest, BlockOwnershipEndsTheDumpLine)
{
    CWallet wallet;
    ASSERT_TRUE(wallet.AddKey(builder->key));
    LOCK(cs_main);
    ASSERT_EQ(wallet.RescanChain(pGenesisEntry, false), 12);
    const CTransaction txStake = TestCoinStake(COutPoint(vBlocks[0].vtx[0].GetHash(), 0), 5);
    ASSERT_TRUE(wallet.AddToWallet(CWalletTx(&wallet, txStake)));
    CBlock blockStake;
    blockStake.vtx = {TestCoinBase(CScript(), 0), txStake};
    CBlock blockForeign;
    blockForeign.vtx = {TestCoinBase(CScript(), 0)};
    const CBlock blockEmpty;  // a block that could not be read

    struct Case {
        const CBlock* pblock;
        std::string strLine;
    } cases[] = {
        {&vBlocks[11], "    mine:  1  29  0\n"},
        {&vBlocks[0], "    mine:  12  18  0\n"},
        {&blockStake, "    stake: -1  31  0\n"},
        {&blockForeign, "\n"},
        {&blockEmpty, "\n"},
    };
    for (const Case& c : cases) {
        CLogTail log;
        wallet.LogBlockOwnership(*c.pblock);
        EXPECT_EQ(log.Text(), c.strLine);
    }
}

TEST_F(WalletSyncTest, UpdatesAndLookupsOfHeldTransactions)
{
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    vChanged.clear();
    pwallet->NotifyTransactionUpdated(txPay.GetHash());
    pwallet->NotifyTransactionUpdated(TestHash(0x12));
    EXPECT_EQ(vChanged, std::vector<std::string>{"updated " + txPay.GetHash().ToHex()});

    CWalletTx wtx;
    EXPECT_TRUE(pwallet->LookupWalletTx(txPay.GetHash(), wtx));
    EXPECT_EQ(wtx.GetHash(), txPay.GetHash());
    EXPECT_EQ(wtx.nOrderPosition, 0);
    EXPECT_FALSE(pwallet->LookupWalletTx(TestHash(0x12), wtx));
}

// The same for a confirmed spender, which the index names: offering the
// spent transaction's block again leaves the coin spent.
TEST_F(WalletHistoryTest, ConfirmingAgainKeepsTheSpendOfAConfirmedWalletTransaction)
{
    LOCK(cs_main);
    CBlock blockIn;
    ASSERT_TRUE(ReadFromDisk(blockIn, mapBlockIndex[Find(txIn.GetHash())->hashBlock]));
    EXPECT_TRUE(pwallet->RecordIfRelevant(txIn, &blockIn, true));
    EXPECT_TRUE(Find(txIn.GetHash())->IsSpent(0));
    EXPECT_EQ(pwallet->SumTrustedBalance(), 3 * nCoin - BASE_FEE_UNITS);
}

TEST_F(WalletSyncTest, WalletNotifyRunsWithTheId)
{
    const boost::filesystem::path path = boost::filesystem::temp_directory_path() /
                                         ("quorvella-walletnotify-" + std::to_string(getpid()));
    mapOptions["-walletnotify"] = "echo %s-%s > " + path.string();
    LoadWalletSettingsFromOptions();
    const CTransaction txPay = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    EXPECT_EQ(ReadFileOnceWritten(path), txPay.GetHash().ToHex() + "-" + txPay.GetHash().ToHex() + "\n");
    boost::filesystem::remove(path);
}

}  // namespace
