// The wallet following the chain: recording what concerns it, keeping the
// spent flags right, rescans, the start-up re-acceptance and the repair of
// spent flags against the transaction index.
#include "wallet/wallet.h"

#include "chain/blockindex.h"
#include "chain/blockfile.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "primitives/amount.h"
#include "primitives/block.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/accountentry.h"
#include "wallet/ismine.h"
#include "wallet/walletsettings.h"
#include "wallet/writescope.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// How far after the received time a history item may lie and still bound a
// new entry's smart time.
const int64_t SMART_TIME_TOLERANCE = 300;
// How long before the first key's creation a rescan still reads blocks.
const int64_t FIRST_KEY_TIME_SLACK = 7200;

}  // namespace

// A wallet without a file has nothing to write and reports success. Otherwise the record goes
// through the database handle the wallet already has open, if there is one, or through a temporary
// one for this single write.
bool CWalletTx::SaveToWalletFile()
{
    ALWAYS_ASSERT(pwallet != nullptr);
    if (!pwallet->fHasFile)
        return true;
    CWalletDB* pdb = pwallet->ScopedWalletDB();
    if (pdb ? pdb->WriteTx(GetHash(), *this) : CWalletDB(pwallet->strFileName).WriteTx(GetHash(), *this))
        return true;
    return LogError("CWalletTx::SaveToWalletFile() : writing \"tx\" %s failed", GetHash().ToHex().c_str());
}

bool CWallet::AddToWallet(const CWalletTx& wtxIn)
{
    const uint256 hash = wtxIn.GetHash();
    LOCK(cs_wallet);
    // try_emplace leaves an entry already there untouched, so the fields of a known transaction
    // change only through the merge below.
    auto ret = mapWallet.try_emplace(hash, wtxIn);
    CWalletTx& wtx = ret.first->second;
    const bool fNew = ret.second;
    wtx.BindWallet(this);
    bool fUpdated = false;

    if (fNew) {
        wtx.nReceivedTime = static_cast<uint32_t>(NetworkTime());
        wtx.nOrderPosition = NextOrderPosition();
        mapTxsByOrder.emplace(std::make_pair(wtx.nOrderPosition, hash), &wtx);
        // The received time stands as the smart time unless the block is in the index and the
        // history reads without error.
        wtx.nSmartTime = wtx.nReceivedTime;
        if (wtxIn.hashBlock != 0) {
            auto mi = mapBlockIndex.find(wtxIn.hashBlock);
            if (mi == mapBlockIndex.end()) {
                WriteLog("AddToWallet() : found %s in block %s not in index\n", ShortHash(hash, 10).c_str(),
                         wtxIn.hashBlock.ToHex().c_str());
            } else {
                const int64_t nReceived = wtx.nReceivedTime;
                const int64_t nTolerated = nReceived + SMART_TIME_TOLERANCE;
                int64_t nLatestNow = nReceived;
                int64_t nLatestEntry = 0;
                // An accounting entry that does not read leaves the received
                // time; the transaction is recorded all the same.
                try {
                    int64_t nTime;
                    if (LatestHistoryTimeUpTo(nTolerated, &wtx, nTime)) {
                        nLatestEntry = nTime;
                        nLatestNow = std::max(nLatestNow, nTime);
                    }
                    const int64_t nBlockTime = mi->second->GetBlockTime();
                    // The block time, held between the latest history entry and nLatestNow.
                    // Received at 1000 with a block time of 900 and an entry at 950, the result is
                    // 950. With a block time of 1500 and an entry at 1200, which the tolerance up
                    // to 1300 lets in, it is 1200.
                    wtx.nSmartTime = static_cast<uint32_t>(std::max(nLatestEntry, std::min(nBlockTime, nLatestNow)));
                } catch (const std::exception& e) {
                    WriteLog("AddToWallet() : no smart time for %s: %s\n", ShortHash(hash, 10).c_str(), e.what());
                }
            }
        }
    } else {
        // The merge only adds knowledge: a copy without a block does not erase the block already
        // recorded. fBranchChecked is reset here and below because an earlier check of the Merkle
        // branch says nothing about the new block or branch.
        if (wtxIn.hashBlock != 0 && wtxIn.hashBlock != wtx.hashBlock) {
            wtx.hashBlock = wtxIn.hashBlock;
            wtx.fBranchChecked = false;
            fUpdated = true;
        }
        // An index of -1 marks a copy that brings no Merkle branch, so the recorded branch is
        // kept.
        if (wtxIn.nIndexInBlock != -1 &&
            (wtxIn.vBranch != wtx.vBranch || wtxIn.nIndexInBlock != wtx.nIndexInBlock)) {
            wtx.vBranch = wtxIn.vBranch;
            wtx.nIndexInBlock = wtxIn.nIndexInBlock;
            wtx.fBranchChecked = false;
            fUpdated = true;
        }
        // The flag can only be turned on here; a copy that lacks it does not clear it.
        if (wtxIn.fFromWallet && wtxIn.fFromWallet != wtx.fFromWallet) {
            wtx.fFromWallet = wtxIn.fFromWallet;
            fUpdated = true;
        }
        if (wtx.MergeSpentFlags(wtxIn.vSpentFlags))
            fUpdated = true;
    }

    WriteLog("AddToWallet %s  %s%s\n", ShortHash(hash, 10).c_str(), fNew ? "new" : "", fUpdated ? "update" : "");

    // An unchanged transaction is not written again. When the write fails, the entry stays in
    // mapWallet, but the spent flags are not updated and no notification goes out.
    if ((fNew || fUpdated) && !wtx.SaveToWalletFile())
        return false;

    // The entry is in mapWallet by now, as the in-block half of WalletUpdateSpent asserts. The
    // test is on wtxIn, not on the merged entry: a copy without a block skips that half even if
    // the block is already known.
    WalletUpdateSpent(wtx, wtxIn.hashBlock != 0);
    // Sent also when nothing changed, then as CT_UPDATED; the notify command runs in that case
    // too.
    NotifyTransactionChanged(this, hash, fNew ? CT_NEW : CT_UPDATED);

    const std::string& strCommand = WalletSettings().strWalletNotify;
    if (!strCommand.empty())
        RunNotifyCommand(strCommand, hash);
    return true;
}

bool CWallet::RecordIfRelevant(const CTransaction& tx, const CBlock* pblock, bool fUpdate)
{
    LOCK(cs_wallet);
    const bool fKnown = mapWallet.count(tx.GetHash()) != 0;
    // With fUpdate false a known transaction is neither merged nor counted, which lets RescanChain
    // report new ones only.
    if (fKnown && !fUpdate)
        return false;
    // Recorded when already known, when it pays the wallet, or when it spends the wallet's coins.
    if (fKnown || IsMine(tx) || GetDebit(tx) > 0) {
        CWalletTx wtx(this, tx);
        if (pblock)
            wtx.SetMerkleBranch(pblock);
        return AddToWallet(wtx);
    }
    // The transaction is not recorded, but its inputs are still matched against the wallet's
    // outputs. The flag must be false even for a transaction from a block, because the in-block
    // half asserts that the transaction is in mapWallet.
    WalletUpdateSpent(tx, false);
    return false;
}

// Works in two halves: first the outputs that tx spends are marked spent in their own wallet
// entries; then, for a transaction in a block, the flags of its own outputs are checked against
// spenders that still count.
void CWallet::WalletUpdateSpent(const CTransaction& tx, bool fInBlock)
{
    LOCK(cs_wallet);
    for (const CTxIn& txin : tx.vin) {
        auto mi = mapWallet.find(txin.prevout.hash);
        if (mi == mapWallet.end())
            continue;
        CWalletTx& wtxPrev = mi->second;
        const unsigned int n = txin.prevout.n;
        // The out-point comes from the spending transaction, so its index may lie beyond the
        // outputs and must be tested before IsSpent and vout use it.
        if (n >= wtxPrev.vout.size()) {
            WriteLog("WalletUpdateSpent: bad wtx %s\n", wtxPrev.GetHash().ToHex().c_str());
        } else if (!wtxPrev.IsSpent(n) && ::IsMine(*this, wtxPrev.vout[n].scriptPubKey)) {
            WriteLog("WalletUpdateSpent found spent coin %s SUM %s\n", AmountToText(wtxPrev.GetCredit()).c_str(),
                     wtxPrev.GetHash().ToHex().c_str());
            wtxPrev.MarkSpent(n);
            wtxPrev.SaveToWalletFile();
            NotifyTransactionChanged(this, wtxPrev.GetHash(), CT_UPDATED);
        }
    }

    if (!fInBlock)
        return;
    const uint256 hash = tx.GetHash();
    auto mi = mapWallet.find(hash);
    ALWAYS_ASSERT(mi != mapWallet.end());
    CWalletTx& wtx = mi->second;
    std::optional<CTxDB> txdb;  // opened for the first spent output
    for (unsigned int i = 0; i < wtx.vout.size(); i++) {
        if (!::IsMine(*this, wtx.vout[i].scriptPubKey))
            continue;
        // A spender that is still in the best chain or in the pool keeps the
        // output spent: clearing the flag would offer the coin again.
        if (wtx.IsSpent(i)) {
            if (!txdb)
                txdb.emplace("r");
            if (!HasLiveSpender(COutPoint(hash, i), *txdb))
                wtx.MarkUnspent(i);
        }
        // Runs for each own output, whether or not its flag changed, so a transaction with two own
        // outputs is saved and announced twice.
        wtx.SaveToWalletFile();
        NotifyTransactionChanged(this, hash, CT_UPDATED);
    }
}

// Asks the pool first, then the transaction index. A spender counts only if the wallet itself
// holds it and it is not in conflict; one unknown to the wallet does not keep the output spent.
bool CWallet::HasLiveSpender(const COutPoint& prevout, CTxDB& txdb) const
{
    // A wallet transaction at depth 0 or more that spends the out-point is
    // either pooled, and the pool names it, or in the best chain, and the
    // index names its position.
    auto isLive = [this](const uint256& hashSpender) REQUIRES(cs_main, cs_wallet) {
        auto mi = mapWallet.find(hashSpender);
        return mi != mapWallet.end() && mi->second.ChainDepth() >= 0;
    };
    uint256 hashPooled;
    {
        // Only the hash is copied out under mempool.cs: the pool's pointer is not used after the
        // lock is released, and the wallet lookup and depth check run without it. A hash left at
        // zero means that the pool has no spender.
        LOCK(mempool.cs);
        auto mi = mempool.mapPoolSpends.find(prevout);
        if (mi != mempool.mapPoolSpends.end())
            hashPooled = mi->second.ptx->GetHash();
    }
    if (hashPooled != 0 && isLive(hashPooled))
        return true;
    CTxIndexEntry txindex;
    // No index entry, an output beyond its list or an empty position all mean that no spender in a
    // block is known.
    if (!txdb.ReadTxIndex(prevout.hash, txindex) || prevout.n >= txindex.vSpent.size() ||
        txindex.vSpent[prevout.n].IsNull())
        return false;
    CTransaction txSpender;
    // A spender that cannot be read from disk counts as none.
    return ReadFromDisk(txSpender, txindex.vSpent[prevout.n]) && isLive(txSpender.GetHash());
}

void CWallet::NotifyTransactionUpdated(const uint256& hashTx)
{
    LOCK(cs_wallet);
    if (mapWallet.count(hashTx))
        NotifyTransactionChanged(this, hashTx, CT_UPDATED);
}

bool CWallet::LookupWalletTx(const uint256& hashTx, CWalletTx& wtxRet) const
{
    LOCK(cs_wallet);
    auto mi = mapWallet.find(hashTx);
    if (mi == mapWallet.end())
        return false;
    // The caller gets a copy, which it can go on using after cs_wallet is released.
    wtxRet = mi->second;
    return true;
}

// Follows the best chain from pindexStart to its tip and counts the transactions recorded; a null
// start gives 0. With fUpdate true, known transactions that are merged again are counted as well.
int CWallet::RescanChain(const CBlockIndexEntry* pindexStart, bool fUpdate)
{
    int nCount = 0;
    LOCK(cs_wallet);
    // Declared after the lock, so it ends before cs_wallet is released.
    CWalletWriteScope writes(*this);
    for (const CBlockIndexEntry* pindex = pindexStart; pindex; pindex = pindex->pnextBest) {
        // With a first key time of 100000, blocks timed before 92800 are passed over. A time of 0
        // turns the test off and every block is read. Skipping goes on to the next block instead
        // of ending the walk.
        if (nFirstKeyTime != 0 && pindex->GetBlockTime() < nFirstKeyTime - FIRST_KEY_TIME_SLACK)
            continue;
        // A block that cannot be read offers what was read of it: nothing
        // when its file does not open.
        CBlock block;
        (void)ReadFromDisk(block, pindex, true);
        for (const CTransaction& tx : block.vtx) {
            if (RecordIfRelevant(tx, &block, fUpdate))
                nCount++;
        }
    }
    return nCount;
}

void CWallet::ReacceptWalletTransactions()
{
    CTxDB txdb("r");
    // Another pass is made only if this one set a spent flag and the rescan then recorded a
    // transaction that was new to the wallet. A rescan that adds nothing ends the loop.
    bool fRepeat = true;
    while (fRepeat) {
        fRepeat = false;
        // Taken anew for each pass, so other threads can get the locks between two passes.
        LOCK2(cs_main, cs_wallet);
        bool fFoundSpent = false;
        for (auto& item : mapWallet) {
            CWalletTx& wtx = item.second;
            if ((wtx.IsCoinBase() && wtx.IsSpent(0)) || (wtx.IsCoinStake() && wtx.IsSpent(1)))
                continue;
            CTxIndexEntry txindex;
            if (txdb.ReadTxIndex(wtx.GetHash(), txindex)) {
                // The loop below uses one index for both lists, so entries of different length are
                // left alone.
                if (txindex.vSpent.size() != wtx.vout.size()) {
                    WriteLog("ERROR: ReacceptWalletTransactions() : txindex.vSpent.size() %zu != wtx.vout.size() %zu\n",
                             txindex.vSpent.size(), wtx.vout.size());
                    continue;
                }
                bool fMarked = false;
                for (unsigned int i = 0; i < txindex.vSpent.size(); i++) {
                    // Flags are only set here, not cleared: a coin marked spent that the index
                    // shows as unspent is a matter for FixSpentCoins.
                    if (wtx.IsSpent(i) || txindex.vSpent[i].IsNull() || !::IsMine(*this, wtx.vout[i].scriptPubKey))
                        continue;
                    wtx.MarkSpent(i);
                    fMarked = true;
                }
                if (fMarked) {
                    fFoundSpent = true;
                    WriteLog("ReacceptWalletTransactions found spent coin %s SUM %s\n",
                             AmountToText(wtx.GetCredit()).c_str(), wtx.GetHash().ToHex().c_str());
                    wtx.ClearCaches();
                    wtx.SaveToWalletFile();
                }
            } else if (!wtx.IsCoinBase() && !wtx.IsCoinStake()) {
                (void)wtx.SubmitWithAncestors(txdb, true);  // a refused one stays as it is
            }
        }
        // The spenders the index named may be own transactions the wallet
        // has not recorded yet.
        if (fFoundSpent && RescanChain(pGenesisEntry, false) != 0)
            fRepeat = true;
    }
}

// Compares the spent flag of each own output with the index in two passes. Both results start from
// zero on every call and are filled in the same way with fCheckOnly, which only leaves out the
// repair.
void CWallet::FixSpentCoins(int& nMismatchFound, int64_t& nBalanceInQuestion, bool fCheckOnly)
{
    nMismatchFound = 0;
    nBalanceInQuestion = 0;
    LOCK(cs_wallet);
    std::vector<CWalletTx*> vCoins;
    for (auto& item : mapWallet)
        vCoins.push_back(&item.second);
    CTxDB txdb("r");
    // The index knows only spenders in blocks: a coin that an own
    // transaction not yet in a block spends (pooled, or waiting to be
    // resent) is spent all the same.
    std::set<COutPoint> setPendingSpends;
    // This pass must be complete before the next begins, since a coin can come before its spender
    // in vCoins.
    for (CWalletTx* pcoin : vCoins) {
        if (txdb.HasTxIndex(pcoin->GetHash()))
            continue;
        for (const CTxIn& txin : pcoin->vin)
            setPendingSpends.insert(txin.prevout);
    }
    for (CWalletTx* pcoin : vCoins) {
        CTxIndexEntry txindex;
        // A coin that is not in the index has nothing to be compared with and is left as it is.
        if (!txdb.ReadTxIndex(pcoin->GetHash(), txindex))
            continue;
        for (unsigned int n = 0; n < pcoin->vout.size(); n++) {
            if (!::IsMine(*this, pcoin->vout[n].scriptPubKey))
                continue;
            const bool fIndexSpent = n < txindex.vSpent.size() && !txindex.vSpent[n].IsNull();
            const bool fPendingSpent = setPendingSpends.count(COutPoint(pcoin->GetHash(), n)) != 0;
            // Flag set, but neither the index nor a pending transaction spends the coin: lost, so
            // the flag is cleared. Flag clear, but the index names a spender: the flag is set. A
            // coin with a clear flag that only a pending transaction spends is not reported or
            // changed.
            const bool fLost = pcoin->IsSpent(n) && !fIndexSpent && !fPendingSpent;
            if (!fLost && (pcoin->IsSpent(n) || !fIndexSpent))
                continue;
            WriteLog(fLost ? "FixSpentCoins found lost coin %s SUM %s[%d], %s\n"
                           : "FixSpentCoins found spent coin %s SUM %s[%d], %s\n",
                     AmountToText(pcoin->vout[n].nValue).c_str(), pcoin->GetHash().ToHex().c_str(), int(n),
                     fCheckOnly ? "repair not attempted" : "repairing");
            nMismatchFound++;
            nBalanceInQuestion += pcoin->vout[n].nValue;
            if (fCheckOnly)
                continue;
            if (fLost)
                pcoin->MarkUnspent(n);
            else
                pcoin->MarkSpent(n);
            pcoin->SaveToWalletFile();
        }
    }
}

void CWallet::LogBlockOwnership(const CBlock& block)
{
    LOCK(cs_wallet);
    // A block that could not be read has no transactions to look up.
    if (!block.vtx.empty()) {
        const bool fProofOfStake = block.IsProofOfStake();
        // A proof-of-stake block has its coinstake second, after the coinbase; in other blocks the
        // coinbase itself is what the miner earned.
        const CTransaction& tx = fProofOfStake ? block.vtx[1] : block.vtx[0];
        auto mi = mapWallet.find(tx.GetHash());
        if (mi != mapWallet.end()) {
            const CWalletTx& wtx = mi->second;
            WriteLog(fProofOfStake ? "    stake: %d  %d  %lld" : "    mine:  %d  %d  %lld", wtx.ChainDepth(),
                     wtx.BlocksToMaturity(), static_cast<long long>(wtx.GetCredit()));
        }
    }
    // Ends the line the ownership text began, and is written even when the block is empty or not
    // the wallet's.
    WriteLog("\n");
}
