/*
 * Searches for a coinstake among the wallet's coins and submits the blocks completed with it.
 * ThreadStakeMiner keeps the thread count around RunStakeMiner, whose rounds pass a fresh template
 * to SignStakeBlock and, once signed, to CheckStake. nLastStakeSearchTime carries the search
 * window from round to round, so an attempt starts where the last unsuccessful one ended.
 * CheckWork stands outside the loop; like CheckStake it compares the parent with the best block
 * and submits under one hold of cs_main.
 */
#include "wallet/stakeminer.h"

#include "chain/blockindex.h"
#include "chain/blockprocess.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/miner.h"
#include "chain/status.h"
#include "common/shutdown.h"
#include "crypto/bignum.h"
#include "crypto/key.h"
#include "net/peerlist.h"
#include "net/threadcounts.h"
#include "primitives/amount.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"
#include "support/threads.h"
#include "wallet/keypool.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

std::atomic<int64_t> nLastStakeSearchTime{0};
std::atomic<int64_t> nLastStakeSearchSpan{0};
std::atomic<int> nMinterSleepMs{500};
bool (*pfnMinterSleepMs)(int64_t nMs) = SleepUnlessShutdown;

bool SleepUnlessShutdown(int64_t nMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    while (!fShuttingDown) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        // Naps of at most 50 ms bound how late a shutdown is noticed: 120 ms are slept as about
        // 50, 50 and 20. The steady clock keeps a change of the system time from stretching the
        // wait.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(50)));
    }
    return false;
}

namespace {

// The loop's pauses, in milliseconds.
constexpr int64_t WAIT_STEP_MS = 1000;
constexpr int64_t SYNC_WAIT_MS = 60000;
constexpr int64_t SIGNED_PAUSE_MS = 500;
// The peers that the first check after a wait asks for.
constexpr size_t MIN_SYNC_PEERS = 3;

size_t ConnectedPeers()
{
    LOCK(cs_vNodes);
    return vNodes.size();
}

}  // namespace

bool SignStakeBlock(CBlock& block, CWallet& wallet, int64_t nFees)
{
    // A proof-of-stake template leaves the first output of its coinbase empty; a filled one means
    // proof-of-work.
    if (!block.vtx[0].vout[0].IsEmpty())
        return false;
    if (block.IsProofOfStake())
        return true;

    if (nLastStakeSearchTime == 0)
        nLastStakeSearchTime = NetworkTime();

    CKey key;
    CTransaction txCoinStake;
    txCoinStake.nTime = static_cast<uint32_t>(NetworkTime());
    const int64_t nSearchTime = txCoinStake.nTime;
    // Within the same second, or after the clock went back, there is nothing new to search and the
    // window stays. With the last search at 1000 and now at 1016, the interval below is 16
    // seconds.
    if (nSearchTime <= nLastStakeSearchTime)
        return false;

    const int64_t nSearchInterval = nSearchTime - nLastStakeSearchTime;
    if (wallet.CreateCoinStake(wallet, block.nBits, nSearchInterval, nFees, txCoinStake, key)) {
        int64_t nEarliest;
        {
            LOCK(cs_main);
            nEarliest = EarliestBlockTime(pBestEntry);
        }
        // The coinstake claims the fees of the whole template, but the
        // transactions later than it leave the block: it is made again for
        // the fees of those that stay, or this attempt ends.
        int64_t nLateFees = 0;
        bool fFeesKept = txCoinStake.nTime >= nEarliest && FeesOfTransactionsAfter(block, txCoinStake.nTime, nLateFees);
        if (fFeesKept && nLateFees != 0) {
            // The second search gets the same start time and interval, with an emptied transaction
            // and key, so that it can find the same kernel. Another time would change which
            // transactions are late and make the reduced fees wrong. Of 500 in fees with 200 late,
            // it claims 300.
            const uint32_t nStakeTime = txCoinStake.nTime;
            txCoinStake = CTransaction();
            txCoinStake.nTime = static_cast<uint32_t>(nSearchTime);
            key = CKey();
            fFeesKept = wallet.CreateCoinStake(wallet, block.nBits, nSearchInterval, nFees - nLateFees, txCoinStake,
                                               key) &&
                        txCoinStake.nTime == nStakeTime;
        }
        if (fFeesKept) {
            // The coinbase takes the new time before the removal below, or it could itself count
            // as later than the block and be erased.
            block.nTime = txCoinStake.nTime;
            block.vtx[0].nTime = txCoinStake.nTime;
            block.vtx.erase(std::remove_if(block.vtx.begin(), block.vtx.end(),
                                           [&](const CTransaction& tx) { return tx.nTime > block.nTime; }),
                            block.vtx.end());
            // The coinstake belongs at index 1, where CheckStake reads it. The Merkle root follows
            // once the list is final, and the signature comes last because it is made over the
            // block hash, which covers that root.
            block.vtx.insert(block.vtx.begin() + 1, txCoinStake);
            block.hashMerkleRoot = block.BuildMerkleTree();
            return key.SignDer(block.GetHash(), block.vchBlockSig);
        }
    }
    // Reached when no coinstake was kept. The span is taken before the start moves, or it would be
    // 0. A signed block returns above and leaves the window as it was.
    nLastStakeSearchSpan = nSearchTime - nLastStakeSearchTime;
    nLastStakeSearchTime = nSearchTime;
    return false;
}

bool CheckStake(CBlock& block, CWallet& wallet)
{
    const uint256 hash = block.GetHash();
    if (!block.IsProofOfStake())
        return LogError("CheckStake() : %s is not a proof-of-stake block", hash.ToHex().c_str());

    // The kernel check reads the block index.
    LOCK(cs_main);
    uint256 hashProof, target;
    if (!CheckProofOfStake(block.vtx[1], block.nBits, hashProof, target))
        return LogError("CheckStake() : proof-of-stake checking failed");

    WriteLog("CheckStake() : new proof-of-stake block found  \n  hash: %s \nproofhash: %s  \ntarget: %s\n",
             hash.ToHex().c_str(), hashProof.ToHex().c_str(), target.ToHex().c_str());
    block.print();
    WriteLog("out %s\n", AmountToText(block.vtx[1].GetValueOut()).c_str());

    // cs_main stays held through ProcessBlock, so the best block cannot change between this test
    // and the submission.
    if (block.hashPrevBlock != hashBestChain)
        return LogError("CheckStake() : generated block is stale");
    {
        LOCK(wallet.cs_wallet);
        wallet.mapPeerRequestCounts[hash] = 0;
    }
    if (!ProcessBlock(nullptr, &block))
        return LogError("CheckStake() : ProcessBlock, block not accepted");
    return true;
}

bool CheckWork(CBlock& block, CWallet& wallet, CReserveKey& reservekey)
{
    const uint256 hash = block.GetHash();
    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    const uint256 target = bnTarget.ToUint256();

    if (block.IsProofOfStake())
        return LogError("CheckWork() : %s is not a proof-of-work block", hash.ToHex().c_str());
    if (hash > target)
        return LogError("CheckWork() : proof-of-work not meeting target");

    WriteLog("CheckWork() : new proof-of-work block found  \n  hash: %s  \ntarget: %s\n", hash.ToHex().c_str(),
             target.ToHex().c_str());
    block.print();
    WriteLog("generated %s\n", AmountToText(block.vtx[0].vout[0].nValue).c_str());

    LOCK(cs_main);
    if (block.hashPrevBlock != hashBestChain)
        return LogError("CheckWork() : generated block is stale");
    // The block's reward already uses this key, so it is kept even if ProcessBlock then refuses
    // the block.
    reservekey.KeepReservedKey();
    {
        LOCK(wallet.cs_wallet);
        wallet.mapPeerRequestCounts[hash] = 0;
    }
    if (!ProcessBlock(nullptr, &block))
        return LogError("CheckWork() : ProcessBlock, block not accepted");
    return true;
}

void RunStakeMiner(CWallet& wallet)
{
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    NameThread("Quorvella-miner");
    bool fTryToSync = true;
    while (!fShuttingDown) {
        if (wallet.IsLocked()) {
            nLastStakeSearchSpan = 0;
            pfnMinterSleepMs(WAIT_STEP_MS);
            continue;
        }

        bool fStop = false;
        while (ConnectedPeers() == 0 || IsInitialSync()) {
            nLastStakeSearchSpan = 0;
            fTryToSync = true;
            if (!pfnMinterSleepMs(WAIT_STEP_MS)) {
                // The break leaves just the inner loop; fStop carries the shutdown to the outer
                // one.
                fStop = true;
                break;
            }
        }
        if (fStop)
            break;

        if (fTryToSync) {
            // Cleared before the check, so the long wait comes once per spell of waiting: the next
            // round goes on to mint even if peers are still few or the chain is still behind.
            fTryToSync = false;
            bool fBehind;
            {
                LOCK(cs_main);
                fBehind = nBestHeight < GetPeerMedianHeight();
            }
            if (ConnectedPeers() < MIN_SYNC_PEERS || fBehind) {
                pfnMinterSleepMs(SYNC_WAIT_MS);
                continue;
            }
        }

        int64_t nFees = 0;
        std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true, &nFees);
        if (SignStakeBlock(*pblock, wallet, nFees)) {
            SetThreadPriority(THREAD_PRIORITY_NORMAL);
            try {
                // The result is not needed, since CheckStake logs its refusals itself.
                CheckStake(*pblock, wallet);
            } catch (const std::exception& e) {
                // A block or wallet write that failed: this block is lost,
                // the minter is not.
                LogError("RunStakeMiner() : %s", e.what());
            }
            SetThreadPriority(THREAD_PRIORITY_LOWEST);
            pfnMinterSleepMs(SIGNED_PAUSE_MS);
        } else if (nMinterSleepMs != 0) {
            pfnMinterSleepMs(nMinterSleepMs);
        }
    }
}

void ThreadStakeMiner(void* parg)
{
    CWallet* pwallet = static_cast<CWallet*>(parg);
    WriteLog("ThreadStakeMiner started\n");
    // Raised before the loop and lowered once on each way out, by return or by exception, so that
    // the count does not keep a thread that has ended.
    runningThreadCounts[ROLE_STAKE_MINER]++;
    NoteThreadCounted();
    try {
        RunStakeMiner(*pwallet);
    } catch (const std::exception& e) {
        runningThreadCounts[ROLE_STAKE_MINER]--;
        ReportException(&e, "ThreadStakeMiner()");
        return;
    } catch (...) {
        runningThreadCounts[ROLE_STAKE_MINER]--;
        ReportException(nullptr, "ThreadStakeMiner()");
        return;
    }
    // The result of the decrement itself is logged, as another thread may change the count before
    // a second read.
    const int nRemaining = --runningThreadCounts[ROLE_STAKE_MINER];
    WriteLog("ThreadStakeMiner exiting, %d threads remaining\n", nRemaining);
}
