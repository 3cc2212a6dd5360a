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
#include "net/net.h"
#include "net/threadcounts.h"
#include "primitives/amount.h"
#include "support/sync.h"
#include "test/chain/chainbuilder.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"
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

// Polls the condition for up to 30 s; whether it came true.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
        std::ifstream file(std::string("/proc/self/task/") + pentry->d_name + "/stat");
        std::string strStat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t nEnd = strStat.rfind(')');
        if (nEnd == std::string::npos)
            continue;
        // After the name: state, then fields 4 to 19, the nice value last.
        std::istringstream fields(strStat.substr(nEnd + 2));
        std::string strField;
        for (int i = 3; i <= 19 && fields >> strField; i++) {
        }
        nCount += strField == std::to_string(nNice);
    }
    if (pdir)
        closedir(pdir);
    return nCount;
}

// The minter thread on a wallet beside a chain that is not in its initial
// sync, with stand-in peers that have no sockets.
class MinterThreadTest : public MinedBlockTest
{
protected:
    std::vector<std::unique_ptr<CPeer>> vPeers;
    std::future<void> minter;

    void TearDown() override
    {
        StopMinter();
        RemovePeers();
        nLastStakeSearchTime = 0;
        nLastStakeSearchSpan = 0;
        MinedBlockTest::TearDown();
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
    };
    CWallet walletLocked(NewWalletFile());
    ASSERT_TRUE(walletLocked.EncryptWithPassphrase("minter words"));
    for (const Case& c : {Case{"locked wallet", true, 3}, Case{"no peer", false, 0}, Case{"one peer", false, 1}}) {
        SCOPED_TRACE(c.pszName);
        RemovePeers();
        AddPeers(c.nPeers);
        nLastStakeSearchSpan = 77;
        const int nLowestBefore = ThreadsAtNice(19);
        CLogTail log;
        StartMinter(c.fLocked ? walletLocked : wallet);
        ASSERT_TRUE(Eventually([] { return runningThreadCounts[ROLE_STAKE_MINER] == 1; }));
        ASSERT_TRUE(Eventually([&] { return ThreadsAtNice(19) == nLowestBefore + 1; }));
        if (c.nPeers == 0 || c.fLocked) {
            EXPECT_TRUE(Eventually([] { return nLastStakeSearchSpan == 0; }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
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

}  // namespace
