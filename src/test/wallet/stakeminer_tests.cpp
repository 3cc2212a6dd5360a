#include "wallet/stakeminer.h"

#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/blockprocess.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/miner.h"
#include "chain/status.h"
#include "chain/walletnotify.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "net/peerlist.h"
#include "net/threadcounts.h"
#include "primitives/amount.h"
#include "support/sync.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/fixturechain.h"
#include "test/sleepstandin.h"
#include "test/testlog.h"
#include "test/threadstate.h"
#include "test/wallet/walletfaults.h"
#include "wallet/attachedwallets.h"
#include "wallet/keypool.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A wallet on a file of its own with a key pool of three, beside a chain of
// mined blocks.
class MinedBlockTest : public BlockChainTest
{
protected:
    const std::string strFile = NewWalletFile();
    CWallet wallet{strFile};

    void SetUp() override
    {
        BlockChainTest::SetUp();
        COptionScope option("-keypool", "3");
        LOCK(wallet.cs_wallet);
        ASSERT_TRUE(wallet.NewKeyPool());
    }

    bool PoolRecordExists(int64_t nIndex) const
    {
        CWalletDB db(strFile, "r");
        CKeyPoolEntry entry;
        return db.ReadPool(nIndex, entry);
    }
};

// A solved block is refused for being of the other kind, for missing its
// target and for a parent that is no longer the best block; the reserved
// reward key is kept only once the block is found to be current.
TEST_F(MinedBlockTest, CheckWorkRefusals)
{
    CBlock blockBest = builder->Make(GenesisHash());
    {
        LOCK(cs_main);
        ASSERT_TRUE(ProcessBlock(nullptr, &blockBest));
    }

    CBlock blockStake = builder->StakeBlock(blockBest.GetHash(), COutPoint(blockBest.vtx[0].GetHash(), 0));
    // The hash of a mined block against the hardest target there is.
    CBlock blockMissed = builder->Make(blockBest.GetHash());
    blockMissed.nBits = 0x03000001;
    CBlock blockStale = builder->Make(GenesisHash(), {}, 1);

    struct Case {
        const char* pszName;
        CBlock* pblock;
        std::string strError;
    };
    const Case vCases[] = {
        {"proof of stake", &blockStake,
         "ERROR: CheckWork() : " + blockStake.GetHash().ToHex() + " is not a proof-of-work block\n"},
        {"above target", &blockMissed, "ERROR: CheckWork() : proof-of-work not meeting target\n"},
        {"stale", &blockStale, "ERROR: CheckWork() : generated block is stale\n"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const int64_t nIndex = *wallet.setKeyPool.begin();
        {
            CReserveKey reservekey(&wallet);
            reservekey.GetReservedKey();
            CLogTail log;
            EXPECT_FALSE(CheckWork(*c.pblock, wallet, reservekey));
            const std::string strLog = log.Text();
            EXPECT_NE(strLog.find(c.strError), std::string::npos) << strLog;
            EXPECT_EQ(strLog.find("ProcessBlock"), std::string::npos);
        }
        // The reservation went back to the pool.
        EXPECT_TRUE(wallet.setKeyPool.count(nIndex));
        EXPECT_TRUE(PoolRecordExists(nIndex));
        EXPECT_EQ(hashBestChain, blockBest.GetHash());
        EXPECT_FALSE(wallet.mapPeerRequestCounts.count(c.pblock->GetHash()));
    }
}

TEST_F(MinedBlockTest, CheckWorkSubmitsACurrentBlockAndKeepsItsKey)
{
    CBlock block = builder->Make(GenesisHash());
    const int64_t nIndex = *wallet.setKeyPool.begin();
    CReserveKey reservekey(&wallet);
    reservekey.GetReservedKey();
    CLogTail log;
    EXPECT_TRUE(CheckWork(block, wallet, reservekey));
    const std::string strLog = log.Text();

    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    EXPECT_NE(strLog.find("CheckWork() : new proof-of-work block found  \n  hash: " + block.GetHash().ToHex() +
                          "  \ntarget: " + bnTarget.ToUint256().ToHex() + "\n"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find("CBlock(hash=" + block.GetHash().ToHex()), std::string::npos);
    EXPECT_NE(strLog.find("generated 31.00\n"), std::string::npos);
    EXPECT_EQ(hashBestChain, block.GetHash());
    EXPECT_EQ(wallet.mapPeerRequestCounts.at(block.GetHash()), 0);
    // Kept: out of the pool for good, also once the reservation ends.
    reservekey.ReturnReservedKey();
    EXPECT_FALSE(wallet.setKeyPool.count(nIndex));
    EXPECT_FALSE(PoolRecordExists(nIndex));

    // A current block that the chain refuses still spends the key.
    CBlock blockEarly = builder->Make(block.GetHash(), {}, 0, TestChainBuilder::nGenesisTime);
    const int64_t nNext = *wallet.setKeyPool.begin();
    CReserveKey reservekeyNext(&wallet);
    reservekeyNext.GetReservedKey();
    CLogTail logEarly;
    EXPECT_FALSE(CheckWork(blockEarly, wallet, reservekeyNext));
    EXPECT_NE(logEarly.Text().find("ERROR: CheckWork() : ProcessBlock, block not accepted\n"), std::string::npos);
    EXPECT_FALSE(PoolRecordExists(nNext));
    EXPECT_EQ(hashBestChain, block.GetHash());
}

TEST_F(MinedBlockTest, CheckStakeRefusesProofOfWorkAndAFailedKernel)
{
    CBlock blockWork = builder->Make(GenesisHash());
    // A stake of an out-point the index does not know.
    CBlock blockStake = builder->StakeBlock(GenesisHash(), COutPoint(FilledHash(9), 0));
    const std::pair<CBlock*, std::string> vCases[] = {
        {&blockWork, "ERROR: CheckStake() : " + blockWork.GetHash().ToHex() + " is not a proof-of-stake block\n"},
        {&blockStake, "ERROR: CheckStake() : proof-of-stake checking failed\n"},
    };
    for (const auto& [pblock, strError] : vCases) {
        CLogTail log;
        EXPECT_FALSE(CheckStake(*pblock, wallet));
        EXPECT_NE(log.Text().find(strError), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("new proof-of-stake block found"), std::string::npos);
        EXPECT_EQ(hashBestChain, GenesisHash());
        EXPECT_FALSE(wallet.mapPeerRequestCounts.count(pblock->GetHash()));
    }
}

// Polls the condition until it comes true, or 480 s have passed (a stuck
// minter, reported before the test program's own time runs out); whether it
// came true. The bound is a safety net, not a timing assumption: a machine
// busy with other builds may take minutes.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(480);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// How many threads of this process run at the nice value.
int ThreadsAtNice(int nNice)
{
    int nCount = 0;
    DIR* pdir = opendir("/proc/self/task");
    while (dirent* pentry = pdir ? readdir(pdir) : nullptr) {
        if (pentry->d_name[0] == '.')
            continue;
        // From the state (field 3) on: the nice value is field 19.
        const std::vector<std::string> vFields = ThreadStatFields(pentry->d_name);
        nCount += vFields.size() > 16 && vFields[16] == std::to_string(nNice);
    }
    if (pdir)
        closedir(pdir);
    return nCount;
}

// The minter thread on a wallet without a file beside a chain that is not
// in its initial sync, with stand-in peers that have no sockets.
class MinterThreadTest : public BlockChainTest
{
protected:
    CWallet wallet;
    std::vector<std::unique_ptr<CPeer>> vPeers;
    std::future<void> minter;

    void TearDown() override
    {
        StopMinter();
        pfnMinterSleepMs = SleepUnlessShutdown;
        RemovePeers();
        nLastStakeSearchTime = 0;
        nLastStakeSearchSpan = 0;
        BlockChainTest::TearDown();
    }

    void AddPeers(int nPeers)
    {
        LOCK(cs_vNodes);
        for (int i = 0; i < nPeers; i++) {
            vPeers.emplace_back(new CPeer("stand-in " + std::to_string(vPeers.size())));
            vNodes.push_back(vPeers.back().get());
        }
    }
    void RemovePeers()
    {
        LOCK(cs_vNodes);
        vNodes.clear();
        vPeers.clear();
    }
    void StartMinter(CWallet& walletMint) { minter = std::async(std::launch::async, ThreadStakeMiner, &walletMint); }
    // Shuts down and waits for the thread; whether it ended within 10 s.
    bool StopMinter()
    {
        if (!minter.valid())
            return true;
        fShuttingDown = true;
        const bool fEnded = minter.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        minter.get();
        fShuttingDown = false;
        return fEnded;
    }
};

// Waiting for an unlocked wallet or for peers keeps the search span at 0 at
// the lowest priority; the shutdown ends the thread within a wait, also the
// long one that follows too few peers.
TEST_F(MinterThreadTest, WaitsAndStopsAtShutdown)
{
    ASSERT_FALSE(IsInitialSync());
    struct Case {
        const char* pszName;
        bool fLocked;
        int nPeers;
        int nWaitMs;  // the first wait
    };
    CWallet walletLocked(NewWalletFile());
    ASSERT_TRUE(walletLocked.EncryptWithPassphrase("minter words"));
    // Each wait is seen by the test, then taken as it is.
    pfnMinterSleepMs = [](int64_t nMs) {
        CSleepStandIn::Sleep(static_cast<int>(nMs));
        return SleepUnlessShutdown(nMs);
    };
    const int nLowestBefore = ThreadsAtNice(19);
    for (const Case& c : {Case{"locked wallet", true, 3, 1000}, Case{"no peer", false, 0, 1000},
                          Case{"one peer", false, 1, 60000}}) {
        SCOPED_TRACE(c.pszName);
        RemovePeers();
        AddPeers(c.nPeers);
        nLastStakeSearchSpan = 77;
        // The last case's thread has returned its result, but may not have
        // left the process yet.
        for (int i = 0; i < 500 && ThreadsAtNice(19) != nLowestBefore; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(ThreadsAtNice(19), nLowestBefore);
        CLogTail log;
        CSleepStandIn sleeps(nullptr, false);
        StartMinter(c.fLocked ? walletLocked : wallet);
        ASSERT_TRUE(sleeps.WaitForSleep(1));
        EXPECT_EQ(sleeps.LastMs(), c.nWaitMs);
        EXPECT_EQ(runningThreadCounts[ROLE_STAKE_MINER], 1);
        EXPECT_EQ(ThreadsAtNice(19), nLowestBefore + 1);
        if (c.nPeers == 0 || c.fLocked) {
            EXPECT_EQ(nLastStakeSearchSpan, 0);
        }
        EXPECT_TRUE(StopMinter());
        EXPECT_EQ(runningThreadCounts[ROLE_STAKE_MINER], 0);
        EXPECT_EQ(log.Text(), "ThreadStakeMiner started\nThreadStakeMiner exiting, 0 threads remaining\n");
        // No signing was tried: no search began.
        EXPECT_EQ(nLastStakeSearchTime, 0);
    }
}

// An exception that leaves the loop is reported under the thread's name
// and ends the thread, and only the thread.
TEST_F(MinterThreadTest, AnEscapingExceptionEndsTheThreadOnly)
{
    // A pooled child whose outputs sum beyond every amount: building the
    // template throws.
    const CTransaction txParent = TestTx({COutPoint(FilledHash(3), 0)}, {1000});
    const CTransaction txChild = TestTx({COutPoint(txParent.GetHash(), 0)}, {MAX_MONEY, 1});
    {
        LOCK(mempool.cs);
        mempool.mapPoolTx[txParent.GetHash()] = txParent;
        mempool.mapPoolTx[txChild.GetHash()] = txChild;
    }
    AddPeers(3);
    const std::string strWarningBefore = strStatusWarning.Get();
    CLogTail log;
    CCaptureFd stderrCapture(2);
    StartMinter(wallet);
    ASSERT_EQ(minter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    minter.get();
    const std::string strError = stderrCapture.Finish();
    EXPECT_EQ(runningThreadCounts[ROLE_STAKE_MINER], 0);
    const std::string strLog = log.Text();
    EXPECT_EQ(strLog.rfind("ThreadStakeMiner started\n", 0), 0u) << strLog;
    EXPECT_NE(strLog.find("ThreadStakeMiner()"), std::string::npos);
    EXPECT_NE(strLog.find("value out of range"), std::string::npos);
    EXPECT_EQ(strLog.find("ThreadStakeMiner exiting"), std::string::npos);
    EXPECT_NE(strError.find("ThreadStakeMiner()"), std::string::npos);
    EXPECT_NE(strStatusWarning.Get().find("ThreadStakeMiner()"), std::string::npos);
    strStatusWarning.Set(strWarningBefore);
}

// While it lives, each wait or pause of the minter moves the fixed clock on
// by 20 s instead, so that every round of the minter has a new span to
// search, until the best chain reaches the height: from then on the clock
// stands and the minter's waits are real, so that it mints no further
// block. Made before the minter starts, and ends after it stopped.
class CTickingClock
{
public:
    explicit CTickingClock(int nHeight)
    {
        nStopHeight = nHeight;
        pfnMinterSleepMs = Tick;
    }
    ~CTickingClock() { pfnMinterSleepMs = SleepUnlessShutdown; }
    CTickingClock(const CTickingClock&) = delete;
    CTickingClock& operator=(const CTickingClock&) = delete;

private:
    static inline std::atomic<int> nStopHeight{0};

    static bool Tick(int64_t nMs)
    {
        bool fReached;
        {
            LOCK(cs_main);
            fReached = nBestHeight >= nStopHeight;
        }
        if (fReached)
            return SleepUnlessShutdown(nMs);
        SetFixedTime(CurrentTime() + 20);
        std::this_thread::yield();
        return !fShuttingDown;
    }
};

bool BestHeightIs(int nHeight)
{
    LOCK(cs_main);
    return nBestHeight == nHeight;
}

// The wallet beside the fixture chain, holding its key and its coins, and
// attached to the chain; the clock at the time of the height after the
// fixture's tip. The first search covers the minute before.
class FixtureMinterTest : public MinterThreadTest
{
protected:
    void SetUp() override
    {
        MinterThreadTest::SetUp();
        ASSERT_TRUE(ImportFixtureChain());
        ASSERT_FALSE(IsInitialSync());
        LOCK2(cs_main, wallet.cs_wallet);
        ASSERT_TRUE(wallet.AddKey(FixtureKey()));
        wallet.nFirstKeyTime = 1;  // a key of unknown age: the rescan reads every block
        AttachWallet(&wallet);
        ASSERT_EQ(wallet.RescanChain(pGenesisEntry, true), FIXTURE_TIP_HEIGHT);
        // Only the coins of the last 600 blocks (20 hours) stake. A stake of
        // older coins merges enough coin age (above 92,233,720,368 unit-days,
        // some 922 coin-days) for its reward to wrap, below 0 for hours at a
        // time, and which coins it merges depends on the order the wallet
        // tries them in, their places in memory.
        for (auto& item : wallet.mapWallet) {
            if (mapBlockIndex.at(item.second.hashBlock)->nHeight < FIXTURE_TIP_HEIGHT - 599)
                item.second.MarkSpent(0);
        }
        nLastStakeSearchTime = NetworkTime() - 60;
        nMinterSleepMs = 20;
    }
    void TearDown() override
    {
        MinterThreadTest::TearDown();
        nMinterSleepMs = 500;
        DetachWallet(&wallet);
        RemoveIndexAndBlockFiles();
    }

    // A proof-of-stake template on the best block, signed, the clock moved
    // a minute on after each minute without a kernel; false after 100.
    bool SignedTemplate(std::unique_ptr<CBlock>& pblock)
    {
        for (int i = 0; i < 100; i++) {
            int64_t nFees = -1;
            pblock = CreateNewBlock(nullptr, true, &nFees);
            EXPECT_EQ(nFees, 0);
            if (SignStakeBlock(*pblock, wallet, nFees))
                return true;
            SetFixedTime(CurrentTime() + 60);
        }
        return false;
    }

    // What the coinstake may create, computed from the ages of its inputs
    // as every node computes it: value times seconds held over 10^6 per
    // input whose block is at least nMinStakeAge old, times 10^6 / 86,400;
    // that coin age times 10^8, wrapped to 64 bits, over 36.5 * 10^9.
    int64_t ExpectedReward(const CTransaction& txCoinStake)
    {
        LOCK2(cs_main, wallet.cs_wallet);
        unsigned __int128 nCentSeconds = 0;
        for (const CTxIn& txin : txCoinStake.vin) {
            const CWalletTx& wtxPrev = wallet.mapWallet.at(txin.prevout.hash);
            const int64_t nBlockTime = mapBlockIndex.at(wtxPrev.hashBlock)->nTime;
            if (nBlockTime + 1200 > int64_t(txCoinStake.nTime))
                continue;
            nCentSeconds += (unsigned __int128)(wtxPrev.vout[txin.prevout.n].nValue) *
                            (txCoinStake.nTime - wtxPrev.nTime) / 1000000;
        }
        const uint64_t nCoinAge = uint64_t(nCentSeconds * 1000000 / 86400);
        const uint64_t nProduct = nCoinAge * uint64_t(100000000);
        const int64_t nSigned = nProduct <= uint64_t(INT64_MAX) ? int64_t(nProduct) : -int64_t(~nProduct) - 1;
        return nSigned / 36500000000LL;
    }
    // Output 0 (its coin generation) of the block at nHeight, less nFee,
    // paid back to the fixture key at nTime: a spend whose spent output the
    // index knows. Not signed.
    static CTransaction FeePayingSpend(int nHeight, int64_t nFee, uint32_t nTime)
    {
        LOCK(cs_main);
        CBlock block;
        EXPECT_TRUE(ReadFromDisk(block, FindBlockIndexEntryByHeight(nHeight)));
        CTransaction tx;
        tx.nTime = nTime;
        tx.vin.push_back(CTxIn(block.vtx[0].GetHash(), 0));
        tx.vout.push_back(CTxOut(block.vtx[0].vout[0].nValue - nFee, KeyScript(FixtureKey())));
        return tx;
    }
    int64_t SpentValue(const CTransaction& tx)
    {
        LOCK(wallet.cs_wallet);
        int64_t nValue = 0;
        for (const CTxIn& txin : tx.vin)
            nValue += wallet.mapWallet.at(txin.prevout.hash).vout[txin.prevout.n].nValue;
        return nValue;
    }
};

// The minter thread, with three peers and the chain as high as theirs,
// mints the first proof-of-stake block: it passes ProcessBlock and becomes
// the best block at height 3,000; its coinstake creates what the coin age
// of its inputs earns, and that reaches the wallet as immature stake.
TEST_F(FixtureMinterTest, MintsTheFirstProofOfStakeBlock)
{
    const int64_t nTrustedBefore = wallet.SumTrustedBalance();
    AddPeers(3);
    CLogTail log;
    {
        CTickingClock clock(FIXTURE_TIP_HEIGHT + 1);
        StartMinter(wallet);
        ASSERT_TRUE(Eventually([] { return BestHeightIs(FIXTURE_TIP_HEIGHT + 1); }));
        EXPECT_TRUE(StopMinter());
    }

    CBlock block;
    int64_t nEarliest;
    {
        LOCK(cs_main);
        nEarliest = EarliestBlockTime(mapBlockIndex.at(FixtureTipHash()));
        ASSERT_TRUE(ReadFromDisk(block, pBestEntry));
        EXPECT_EQ(block.hashPrevBlock, FixtureTipHash());
        EXPECT_TRUE(pBestEntry->IsProofOfStake());
    }
    ASSERT_TRUE(block.IsProofOfStake());
    EXPECT_TRUE(VerifyBlockSignature(block));
    const CTransaction& txCoinStake = block.vtx[1];
    EXPECT_EQ(block.nTime, txCoinStake.nTime);
    EXPECT_EQ(block.vtx[0].nTime, txCoinStake.nTime);
    EXPECT_LE(int64_t(txCoinStake.nTime), NetworkTime());
    EXPECT_GE(int64_t(txCoinStake.nTime), nEarliest);

    const int64_t nSpent = SpentValue(txCoinStake);
    const int64_t nReward = ExpectedReward(txCoinStake);
    EXPECT_GT(nReward, 0);
    EXPECT_EQ(txCoinStake.GetValueOut(), nSpent + nReward);
    EXPECT_EQ(wallet.SumImmatureStake(), nSpent + nReward);
    // The new block also brings one more coin generation of 31 coins to
    // maturity.
    EXPECT_EQ(wallet.SumTrustedBalance(), nTrustedBefore - nSpent + 31 * UNITS_PER_COIN);
    EXPECT_EQ(wallet.mapPeerRequestCounts.at(block.GetHash()), 0);

    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("CheckStake() : new proof-of-stake block found  \n  hash: " + block.GetHash().ToHex()),
              std::string::npos);
    EXPECT_NE(strLog.find("out " + AmountToText(nSpent + nReward) + "\n"), std::string::npos);
    EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
}

// A template without a coinstake returns false, after the search window
// has moved on to now; a second attempt in the same second searches
// nothing. A proof-of-work template is never signed; a signed block stays
// signed.
TEST_F(FixtureMinterTest, SignStakeBlockSearchWindow)
{
    // A wallet without coins finds no coinstake.
    CWallet walletEmpty;
    std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true);
    const int64_t nNow = NetworkTime();
    EXPECT_FALSE(SignStakeBlock(*pblock, walletEmpty, 0));
    EXPECT_EQ(nLastStakeSearchSpan, 60);
    EXPECT_EQ(nLastStakeSearchTime, nNow);
    EXPECT_FALSE(SignStakeBlock(*pblock, wallet, 0));
    EXPECT_EQ(nLastStakeSearchSpan, 60);
    EXPECT_EQ(nLastStakeSearchTime, nNow);
    EXPECT_FALSE(pblock->IsProofOfStake());

    // A proof-of-work template, with time to search: untouched.
    nLastStakeSearchTime = nNow - 60;
    CBlock blockWork = *pblock;
    blockWork.vtx[0].vout[0].nValue = 1;
    const uint256 hashWork = blockWork.GetHash();
    EXPECT_FALSE(SignStakeBlock(blockWork, wallet, 0));
    EXPECT_EQ(blockWork.GetHash(), hashWork);
    EXPECT_EQ(nLastStakeSearchTime, nNow - 60);

    std::unique_ptr<CBlock> pblockSigned;
    ASSERT_TRUE(SignedTemplate(pblockSigned));
    // A found block leaves the window where it was.
    EXPECT_EQ(nLastStakeSearchTime, NetworkTime() - 60);
    const uint256 hashSigned = pblockSigned->GetHash();
    EXPECT_TRUE(SignStakeBlock(*pblockSigned, wallet, 0));
    EXPECT_EQ(pblockSigned->GetHash(), hashSigned);
}

// The coinstake's time becomes the block's; template transactions later
// than it leave the block; the block is signed by the key its stake pays.
TEST_F(FixtureMinterTest, SignStakeBlockCompletesTheTemplate)
{
    // A found block leaves the window alone: the same coinstake again.
    std::unique_ptr<CBlock> pblockFirst;
    ASSERT_TRUE(SignedTemplate(pblockFirst));
    const uint32_t nStakeTime = pblockFirst->vtx[1].nTime;

    std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true);
    CTransaction txEarly = TestTx({COutPoint(FilledHash(1), 0)}, {1});
    txEarly.nTime = nStakeTime;
    const int64_t nLateFee = BASE_FEE_UNITS;
    const CTransaction txLate = FeePayingSpend(100, nLateFee, nStakeTime + 1);
    pblock->vtx.push_back(txEarly);
    pblock->vtx.push_back(txLate);

    ASSERT_TRUE(SignStakeBlock(*pblock, wallet, nLateFee));
    ASSERT_TRUE(pblock->IsProofOfStake());
    EXPECT_EQ(pblock->vtx[1].nTime, nStakeTime);
    EXPECT_EQ(pblock->nTime, nStakeTime);
    EXPECT_EQ(pblock->vtx[0].nTime, nStakeTime);
    ASSERT_EQ(pblock->vtx.size(), 3u);
    EXPECT_EQ(pblock->vtx[2].GetHash(), txEarly.GetHash());
    EXPECT_EQ(pblock->hashMerkleRoot, pblock->BuildMerkleTree());
    EXPECT_TRUE(VerifyBlockSignature(*pblock));
}

// The coinstake is searched with the fees of the whole template, but a
// fee-paying transaction later than it leaves the block: the coinstake made
// again claims only what the transactions that stay pay (none here), and
// the chain takes the block.
TEST_F(FixtureMinterTest, SignStakeBlockClaimsOnlyTheFeesOfTheTransactionsItKeeps)
{
    std::unique_ptr<CBlock> pblockFirst;
    ASSERT_TRUE(SignedTemplate(pblockFirst));
    const uint32_t nStakeTime = pblockFirst->vtx[1].nTime;

    const int64_t nLateFee = 3 * BASE_FEE_UNITS;
    std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true);
    pblock->vtx.push_back(FeePayingSpend(200, nLateFee, nStakeTime + 1));
    ASSERT_TRUE(SignStakeBlock(*pblock, wallet, nLateFee));
    ASSERT_EQ(pblock->vtx.size(), 2u);
    const CTransaction& txCoinStake = pblock->vtx[1];
    EXPECT_EQ(txCoinStake.nTime, nStakeTime);
    EXPECT_EQ(txCoinStake.GetValueOut(), SpentValue(txCoinStake) + ExpectedReward(txCoinStake));

    CLogTail log;
    EXPECT_TRUE(CheckStake(*pblock, wallet));
    EXPECT_TRUE(BestHeightIs(FIXTURE_TIP_HEIGHT + 1));
    EXPECT_EQ(log.Text().find("coinstake pays too much"), std::string::npos) << log.Text();
}

// A coinstake earlier than the best block's median time past + 1 makes no
// block, and the search window still moves on.
TEST_F(FixtureMinterTest, SignStakeBlockRefusesAnEarlyCoinStake)
{
    int64_t nEarliest;
    {
        LOCK(cs_main);
        nEarliest = EarliestBlockTime(pBestEntry);
    }
    std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true);

    // A minute before that time for which the wallet has a coinstake.
    int64_t nNow = nEarliest - 1;
    for (;; nNow -= 60) {
        ASSERT_GT(nNow, nEarliest - 6000);
        CTransaction txCoinStake;
        txCoinStake.nTime = static_cast<uint32_t>(nNow);
        CKey key;
        if (wallet.CreateCoinStake(wallet, pblock->nBits, 60, 0, txCoinStake, key))
            break;
    }
    SetFixedTime(nNow);
    nLastStakeSearchTime = nNow - 60;
    EXPECT_FALSE(SignStakeBlock(*pblock, wallet, 0));
    EXPECT_FALSE(pblock->IsProofOfStake());
    EXPECT_EQ(nLastStakeSearchSpan, 60);
    EXPECT_EQ(nLastStakeSearchTime, nNow);
}

// A signed block whose parent is no longer the best block is stale; one
// that the chain refuses is not accepted.
TEST_F(FixtureMinterTest, CheckStakeRefusesStaleAndRefusedBlocks)
{
    std::unique_ptr<CBlock> pblockFirst, pblockSecond;
    ASSERT_TRUE(SignedTemplate(pblockFirst));
    ASSERT_TRUE(SignedTemplate(pblockSecond));

    // Its signature broken after the stake check's reach: the chain refuses it.
    CBlock blockBroken = *pblockSecond;
    blockBroken.vchBlockSig.back() ^= 1;
    {
        CLogTail log;
        EXPECT_FALSE(CheckStake(blockBroken, wallet));
        EXPECT_NE(log.Text().find("ERROR: CheckStake() : ProcessBlock, block not accepted\n"), std::string::npos);
        EXPECT_EQ(hashBestChain, FixtureTipHash());
    }

    ASSERT_TRUE(CheckStake(*pblockSecond, wallet));
    EXPECT_EQ(hashBestChain, pblockSecond->GetHash());
    CLogTail log;
    EXPECT_FALSE(CheckStake(*pblockFirst, wallet));
    EXPECT_NE(log.Text().find("ERROR: CheckStake() : generated block is stale\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("ProcessBlock"), std::string::npos);
    EXPECT_EQ(hashBestChain, pblockSecond->GetHash());
}

// A block write that fails loses that attempt only: the minter logs the
// refusal, goes on, and submits the block again once the file takes writes.
TEST_F(FixtureMinterTest, GoesOnAfterAFailedBlockWrite)
{
    // New blocks go to a file of their own that refuses every write.
    uint32_t nFull;
    {
        LOCK(cs_main);
        nFull = ++nCurrentBlockFile;
    }
    boost::filesystem::create_symlink("/dev/full", BlockFilePath(nFull));
    AddPeers(3);
    CLogTail log;
    CTickingClock clock(FIXTURE_TIP_HEIGHT + 1);
    StartMinter(wallet);
    ASSERT_TRUE(Eventually([&] {
        return log.Text().find("ERROR: CheckStake() : ProcessBlock, block not accepted\n") != std::string::npos;
    }));
    EXPECT_NE(log.Text().find("AcceptBlock() : WriteToDisk failed"), std::string::npos);
    EXPECT_TRUE(BestHeightIs(FIXTURE_TIP_HEIGHT));
    EXPECT_EQ(runningThreadCounts[ROLE_STAKE_MINER], 1);

    boost::filesystem::remove(BlockFilePath(nFull));
    ASSERT_TRUE(Eventually([] { return BestHeightIs(FIXTURE_TIP_HEIGHT + 1); }));
    EXPECT_TRUE(StopMinter());
    EXPECT_NE(log.Text().find("ThreadStakeMiner exiting, 0 threads remaining\n"), std::string::npos);
}

// The chain's notices to the wallet, with the first notice of a changed
// coin generation failing once as a wallet write can fail.
class CFailingOnceHooks : public CWalletHooks
{
public:
    CFailingOnceHooks() : pinner(WalletHooks()) { SetWalletHooks(this); }
    ~CFailingOnceHooks() override { SetWalletHooks(pinner); }

    void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fConnect) override
    {
        pinner->NotifyWalletsOfTx(tx, pblock, fUpdate, fConnect);
    }
    void NotifyTransactionUpdated(const uint256& hashTx) override
    {
        pinner->NotifyTransactionUpdated(hashTx);
        if (!fFailed) {
            fFailed = true;
            throw std::runtime_error("wallet write failed");
        }
    }
    void StoreBestBlockLocator(const CChainLocator& locator) override { pinner->StoreBestBlockLocator(locator); }
    void LogBlockOwnership(const CBlock& block) override { pinner->LogBlockOwnership(block); }

private:
    CWalletHooks* pinner;
    bool fFailed = false;
};

// A submission that throws ends that round, not the minter: it is logged
// and the next rounds mint on.
TEST_F(FixtureMinterTest, GoesOnAfterASubmissionThrows)
{
    CFailingOnceHooks hooks;
    AddPeers(3);
    CLogTail log;
    {
        CTickingClock clock(FIXTURE_TIP_HEIGHT + 2);
        StartMinter(wallet);
        ASSERT_TRUE(Eventually([&] {
            return log.Text().find("ERROR: RunStakeMiner() : wallet write failed\n") != std::string::npos;
        }));
        ASSERT_TRUE(Eventually([] { return BestHeightIs(FIXTURE_TIP_HEIGHT + 2); }));
        EXPECT_TRUE(StopMinter());
    }
    const std::string strLog = log.Text();
    EXPECT_EQ(strLog.find("ThreadStakeMiner()"), std::string::npos);
    EXPECT_NE(strLog.find("ThreadStakeMiner exiting, 0 threads remaining\n"), std::string::npos);
}

}  // namespace
