/*
 * Adds blocks to the block index and moves the best chain to a branch with more chain trust.
 * AddToBlockIndex builds and stores an entry, then hands a block that beats the tip to
 * SetBestChain, which records the genesis block, extends the tip through SetBestChainInner or
 * changes branches through Reorganize. ConnectBlock and DisconnectBlock do the work of one block
 * inside the caller's database batch and queue its notifications. Links to the next block in
 * memory, notifications and pool changes follow the commit of that batch, and the tip variables
 * move last.
 */
#include "chain/bestchain.h"

#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/chainsettings.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/reward.h"
#include "chain/status.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/netparams.h"
#include "common/uisignals.h"
#include "crypto/bignum.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/threads.h"

#include <string>
#include <vector>

namespace {

// The id of the coin generation of the block that last became best through
// AddToBlockIndex.
uint256 hashPrevBestCoinBase;

// The block's own trust: its chain trust less its parent's.
uint256 BlockTrust(const CBlockIndexEntry* pindex)
{
    return pindex->pprev ? pindex->chainTrust - pindex->pprev->chainTrust : pindex->chainTrust;
}

std::string BlockDate(const CBlockIndexEntry* pindex)
{
    return FormatUtcTime("%x %H:%M:%S", pindex->GetBlockTime());
}

// Only the record's copy gets the new link; the entry's own pnextBest is left for the caller to
// change after the commit. A zero hashNext cuts the link.
bool WriteRecordWithNext(CTxDB& txdb, const CBlockIndexEntry* pindex, const uint256& hashNext)
{
    CBlockIndexRecord record(*pindex);
    record.hashNext = hashNext;
    return txdb.WriteBlockIndex(record);
}

// Moves the best chain to pindexNew through the fork with the best chain,
// inside the caller's batch, which it commits; then repairs the pool.
bool Reorganize(CTxDB& txdb, CBlockIndexEntry* pindexNew) REQUIRES(cs_main)
{
    WriteLog("REORGANIZE\n");

    // Walks both branches down to their common entry. With the tip at height 10 and the new block
    // at 12, plonger steps to 10; if the two still differ, pfork steps to 9, plonger follows, and
    // they are compared again. A new branch that is shorter but has more trust works too, as pfork
    // then descends alone until it is below plonger.
    CBlockIndexEntry* pfork = pBestEntry;
    CBlockIndexEntry* plonger = pindexNew;
    while (pfork != plonger) {
        while (plonger->nHeight > pfork->nHeight) {
            plonger = plonger->pprev;
            if (plonger == nullptr)
                return LogError("Reorganize() : plonger->pprev is null");
        }
        if (pfork == plonger)
            break;
        pfork = pfork->pprev;
        if (pfork == nullptr)
            return LogError("Reorganize() : pfork->pprev is null");
    }

    // vDisconnect runs from the tip down and vConnect from the fork up. A block can be undone only
    // after the later blocks that spend its outputs, and connected only after the earlier ones it
    // spends from.
    std::vector<CBlockIndexEntry*> vDisconnect;
    for (CBlockIndexEntry* pindex = pBestEntry; pindex != pfork; pindex = pindex->pprev)
        vDisconnect.push_back(pindex);
    std::vector<CBlockIndexEntry*> vConnect;
    for (CBlockIndexEntry* pindex = pindexNew; pindex != pfork; pindex = pindex->pprev)
        vConnect.insert(vConnect.begin(), pindex);

    WriteLog("REORGANIZE: Disconnect %zu blocks; %s..%s\n", vDisconnect.size(),
             ShortHash(pfork->GetBlockHash()).c_str(), ShortHash(pBestEntry->GetBlockHash()).c_str());
    WriteLog("REORGANIZE: Connect %zu blocks; %s..%s\n", vConnect.size(), ShortHash(pfork->GetBlockHash()).c_str(),
             ShortHash(pindexNew->GetBlockHash()).c_str());

    // Collects the notices of both directions. Deliver is called only after the commit, so an
    // error return on the way comes before any delivery.
    CSwitchNotifications notifications;
    std::vector<CTransaction> vResurrect;
    for (CBlockIndexEntry* pindex : vDisconnect) {
        CBlock block;
        if (!ReadFromDisk(block, pindex))
            return LogError("Reorganize() : ReadFromDisk for disconnect failed");
        if (!DisconnectBlock(block, txdb, pindex, notifications))
            return LogError("Reorganize() : DisconnectBlock %s failed", ShortHash(pindex->GetBlockHash()).c_str());
        // Coin generations and coinstakes are valid only within their own block, so they are not
        // offered to the pool again.
        for (const CTransaction& tx : block.vtx) {
            if (!tx.IsCoinBase() && !tx.IsCoinStake())
                vResurrect.push_back(tx);
        }
    }

    std::vector<CTransaction> vDelete;
    for (CBlockIndexEntry* pindex : vConnect) {
        CBlock block;
        if (!ReadFromDisk(block, pindex))
            return LogError("Reorganize() : ReadFromDisk for connect failed");
        if (!ConnectBlock(block, txdb, pindex, notifications))
            return LogError("Reorganize() : ConnectBlock %s failed", ShortHash(pindex->GetBlockHash()).c_str());
        vDelete.insert(vDelete.end(), block.vtx.begin(), block.vtx.end());
    }

    // Part of the same batch as the index changes, so the best hash on disk cannot get ahead of
    // the blocks it stands for.
    if (!txdb.WriteHashBestChain(pindexNew->GetBlockHash()))
        return LogError("Reorganize() : WriteHashBestChain failed");
    if (!txdb.TxnCommit())
        return LogError("Reorganize() : TxnCommit failed");

    // The order of these two loops matters: the first clears the fork entry's pnextBest, the
    // second points it at the new branch. Swapped, the fork would end up with no next block.
    for (CBlockIndexEntry* pindex : vDisconnect) {
        if (pindex->pprev)
            pindex->pprev->pnextBest = nullptr;
    }
    for (CBlockIndexEntry* pindex : vConnect) {
        if (pindex->pprev)
            pindex->pprev->pnextBest = pindex;
    }
    notifications.Deliver();

    // The old branch's transactions are offered before the new branch's are taken out, so that one
    // which sits in both branches, or conflicts with the new one, does not stay in the pool.
    for (CTransaction& tx : vResurrect)
        mempool.accept(txdb, tx, false, nullptr);
    for (const CTransaction& tx : vDelete) {
        mempool.removeTx(tx, false);
        mempool.dropConflicting(tx);
    }

    WriteLog("REORGANIZE: done\n");
    return true;
}

}  // namespace

// True does not mean that the block became best: one with too little trust is only indexed and
// stays on a side branch.
bool AddToBlockIndex(CBlock& block, uint32_t nFile, uint32_t nBlockPos, const uint256& hashProof)
{
    const uint256 hash = block.GetHash();
    if (mapBlockIndex.count(hash))
        return LogError("AddToBlockIndex() : %s already exists", ShortHash(hash).c_str());

    // The header fields, and for a proof-of-stake block its flag and stake.
    CBlockIndexEntry* pindexNew = new CBlockIndexEntry(nFile, nBlockPos, block);
    auto itPrev = mapBlockIndex.find(block.hashPrevBlock);
    if (itPrev != mapBlockIndex.end()) {
        pindexNew->pprev = itPrev->second;
        pindexNew->nHeight = pindexNew->pprev->nHeight + 1;
    }
    LinkSkipEntry(pindexNew);
    // Trust adds up from the root of the chain, so comparing two entries compares their whole
    // branches.
    pindexNew->chainTrust = (pindexNew->pprev ? pindexNew->pprev->chainTrust : uint256()) + pindexNew->ComputeTrust();

    // The lowest bit of the hash's first stored byte: 0x3a gives 0, 0x3b gives 1.
    const unsigned int nEntropyBit = hash.begin()[0] & 1;
    if (fDebugOutput && ChainSettings().fPrintStakeModifier)
        WriteLog("GetStakeEntropyBit: hashBlock=%s nEntropyBit=%u\n", hash.ToHex().c_str(), nEntropyBit);
    if (nEntropyBit)
        pindexNew->nFlags |= ENTRY_STAKE_ENTROPY;
    pindexNew->hashProof = hashProof;

    uint64_t nStakeModifier = 0;
    bool fGeneratedStakeModifier = false;
    // Computed from the parent alone and before the entry enters the map, so on failure deleting
    // the entry is enough.
    if (!ComputeNextStakeModifier(pindexNew->pprev, nStakeModifier, fGeneratedStakeModifier)) {
        delete pindexNew;
        return LogError("AddToBlockIndex() : ComputeNextStakeModifier() failed");
    }
    pindexNew->nStakeModifier = nStakeModifier;
    if (fGeneratedStakeModifier)
        pindexNew->nFlags |= ENTRY_STAKE_MODIFIER;

    // The checksum reads the entry's hash: insert it under its key first.
    auto itNew = mapBlockIndex.insert(std::make_pair(hash, pindexNew)).first;
    // The entry borrows its hash from the map's key, so GetBlockHash depends on that key staying
    // in the map.
    pindexNew->phashBlock = &itNew->first;
    pindexNew->nStakeModifierChecksum = ComputeStakeModifierChecksum(pindexNew);
    if (!MatchesModifierCheckpoint(pindexNew->nHeight, pindexNew->nStakeModifierChecksum)) {
        mapBlockIndex.erase(itNew);
        // Copied for the log message, which is written after the entry is gone.
        const int nHeight = pindexNew->nHeight;
        const uint32_t nChecksum = pindexNew->nStakeModifierChecksum;
        delete pindexNew;
        ForgetBlockIndexEntries();
        return LogError("AddToBlockIndex() : Rejected by stake modifier checkpoint height=%d, modifier=0x%016llx",
                        nHeight, static_cast<unsigned long long>(nChecksum));
    }
    // Recorded only once the checkpoint test can no longer drop the entry.
    if (pindexNew->IsProofOfStake())
        setSeenStakes.insert(std::make_pair(pindexNew->prevoutStake, pindexNew->nStakeTime));

    // The entry is committed in a batch of its own. When SetBestChain later aborts its batch, the
    // record of this block stays on disk.
    CTxDB txdb("r+");
    if (!txdb.TxnBegin())
        return false;
    if (!txdb.WriteBlockIndex(CBlockIndexRecord(*pindexNew))) {
        txdb.TxnAbort();
        return LogError("AddToBlockIndex() : WriteBlockIndex failed");
    }
    if (!txdb.TxnCommit())
        return false;

    // Strictly greater: on equal trust the block that was best first stays best.
    if (pindexNew->chainTrust > bestChainTrust) {
        if (!SetBestChain(block, txdb, pindexNew))
            return false;
    }

    // Holds only when this very block became the tip. The wallets are told of the previous tip's
    // coin generation, whose depth has changed; the hash is replaced after that call, and is still
    // zero on the first one.
    if (pindexNew == pBestEntry) {
        if (CWalletHooks* phooks = WalletHooks())
            phooks->NotifyTransactionUpdated(hashPrevBestCoinBase);
        hashPrevBestCoinBase = block.vtx[0].GetHash();
    }

    uiSignals.ChainChanged();
    return true;
}

// Works inside a batch the caller has begun and neither commits nor aborts it, so after a false
// the caller must abort. The parent must have been connected before, since the money supply builds
// on its figure.
bool ConnectBlock(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex, CSwitchNotifications& notifications)
{
    if (!CheckBlock(block, true, true, false))
        return false;
    // The loop below indexes both vectors by transaction position without further checks. The
    // merkle tree may be longer, as its inner nodes follow the leaves.
    ALWAYS_ASSERT(block.vMerkleTree.size() >= block.vtx.size() && block.vLegacySigOps.size() == block.vtx.size());

    // File position of the first transaction: after the 80 header bytes and the compact count. A
    // block at 1000 with 3 transactions starts them at 1081; with 300 the count takes 3 bytes,
    // giving 1083.
    uint32_t nTxPos = pindex->nBlockPos + 80 + CompactSizeLength(block.vtx.size());

    int64_t nFees = 0;
    int64_t nValueIn = 0;
    int64_t nValueOut = 0;
    int64_t nStakeReward = 0;
    uint32_t nSigOps = 0;
    PendingIndexMap mapPendingIndex;
    ReadTxCache mapReadTx;
    for (size_t nTx = 0; nTx < block.vtx.size(); nTx++) {
        CTransaction& tx = block.vtx[nTx];
        // CheckBlock left the merkle tree, whose leaves are the ids.
        const uint256 hashTx = block.vMerkleTree[nTx];

        // A block may not repeat a transaction whose outputs are not all
        // spent.
        CTxIndexEntry txindexOld;
        if (txdb.ReadTxIndex(hashTx, txindexOld)) {
            for (const CDiskTxPos& pos : txindexOld.vSpent) {
                if (pos.IsNull())
                    return false;
            }
        }

        // CheckBlock counted them.
        nSigOps += block.vLegacySigOps[nTx];
        if (nSigOps > MAX_BLOCK_SIGOPS) {
            block.nPenalty += 100;
            return LogError("ConnectBlock() : too many sigops");
        }

        const CDiskTxPos posThisTx(pindex->nFile, pindex->nBlockPos, nTxPos);
        // Moves on for every transaction, coin generations included, or the positions of all later
        // ones would be off.
        nTxPos += SerializedSize(tx, STREAM_DISK, CLIENT_NUMBER);

        if (tx.IsCoinBase()) {
            nValueOut += tx.GetValueOut();
        } else {
            FetchedInputs inputs;
            bool fMalformed = false;
            // mapPendingIndex carries what this block has changed so far, so a transaction can
            // spend an output created earlier in the same block, which the database does not hold
            // yet.
            if (!FetchInputs(tx, txdb, mapPendingIndex, true, false, inputs, fMalformed, &mapReadTx))
                return false;

            nSigOps += CountScriptHashSigOps(tx, inputs);
            // Tested a second time because script-hash operations can be counted only when the
            // spent outputs are known. The total runs over the whole block, not per transaction.
            if (nSigOps > MAX_BLOCK_SIGOPS) {
                block.nPenalty += 100;
                return LogError("ConnectBlock() : too many sigops");
            }

            // Connecting refuses values and sums outside 0..MAX_MONEY, with
            // the transaction's points, before they are added up here.
            if (!ConnectInputs(tx, inputs, mapPendingIndex, posThisTx, pindex, true, false))
                return false;

            const int64_t nTxValueIn = SumInputValues(tx, inputs);
            const int64_t nTxValueOut = tx.GetValueOut();
            nValueIn += nTxValueIn;
            nValueOut += nTxValueOut;
            // A coinstake pays out more than it takes in, and the surplus is its reward: 100 in
            // and 105 out give 5. For others the shortfall is the fee: 100 in and 99 out give 1.
            if (tx.IsCoinStake())
                nStakeReward = nTxValueOut - nTxValueIn;
            else
                nFees += nTxValueIn - nTxValueOut;
        }
        // Entered only after the transaction's own inputs are connected, so just the later ones
        // find these outputs. The new entry has room for one spending position per output.
        mapPendingIndex[hashTx] = CTxIndexEntry(posThisTx, tx.vout.size());
    }

    // The reward limits depend on the fees of the whole block, so they are tested after the loop.
    if (block.IsProofOfWork()) {
        const int64_t nReward = GetProofOfWorkReward(nFees);
        if (block.vtx[0].GetValueOut() > nReward) {
            block.nPenalty += 50;
            return LogError("ConnectBlock() : coinbase reward exceeded (actual=%lld vs calculated=%lld)",
                            static_cast<long long>(block.vtx[0].GetValueOut()), static_cast<long long>(nReward));
        }
    } else {
        uint64_t nCoinAge = 0;
        if (!ComputeCoinAge(block.vtx[1], txdb, nCoinAge))
            return LogError("ConnectBlock() : %s unable to get coin age for coinstake",
                            ShortHash(block.vtx[1].GetHash(), 10).c_str());
        const int64_t nCalculatedStakeReward = GetProofOfStakeReward(AsSigned(nCoinAge), nFees);
        if (nStakeReward > nCalculatedStakeReward) {
            block.nPenalty += 100;
            return LogError("ConnectBlock() : coinstake pays too much(actual=%lld vs calculated=%lld)",
                            static_cast<long long>(nStakeReward), static_cast<long long>(nCalculatedStakeReward));
        }
    }

    // With a coin generation of 50 and one payment of 100 in and 99 out, nValueOut is 149,
    // nValueIn 100 and nFees 1: nMint is 50, while the money supply grows by 49, because the fee
    // is paid again within the 50.
    pindex->nMint = nValueOut - nValueIn + nFees;
    pindex->nMoneySupply = (pindex->pprev ? pindex->pprev->nMoneySupply : 0) + nValueOut - nValueIn;
    if (!txdb.WriteBlockIndex(CBlockIndexRecord(*pindex)))
        return LogError("Connect() : WriteBlockIndex for pindex failed");

    // Written only now, when each transaction and the reward have passed.
    for (const auto& item : mapPendingIndex) {
        if (!txdb.UpdateTxIndex(item.first, item.second))
            return LogError("ConnectBlock() : UpdateTxIndex failed");
    }

    if (pindex->pprev && !WriteRecordWithNext(txdb, pindex->pprev, pindex->GetBlockHash()))
        return LogError("ConnectBlock() : WriteBlockIndex failed");

    notifications.QueueConnected(block);
    return true;
}

bool DisconnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex, CSwitchNotifications& notifications)
{
    // Last transaction first: a later one may spend outputs of an earlier one in the same block,
    // and that spend has to be undone before the earlier one is.
    for (auto it = block.vtx.rbegin(); it != block.vtx.rend(); ++it) {
        if (!DisconnectInputs(*it, txdb))
            return false;
    }
    if (pindex->pprev && !WriteRecordWithNext(txdb, pindex->pprev, uint256()))
        return LogError("DisconnectBlock() : WriteBlockIndex failed");
    notifications.QueueDisconnected(block);
    return true;
}

// Expects a batch begun by the caller and a block whose parent is the tip the batch builds on. It
// closes the batch itself: a commit on success, an abort when connecting fails.
bool SetBestChainInner(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex)
{
    CSwitchNotifications notifications;
    if (!ConnectBlock(block, txdb, pindex, notifications) || !txdb.WriteHashBestChain(block.GetHash())) {
        // The failed block's writes are dropped first; InvalidChainFound then records the trust
        // through a database handle of its own.
        txdb.TxnAbort();
        InvalidChainFound(pindex);
        return false;
    }
    if (!txdb.TxnCommit())
        return LogError("SetBestChain() : TxnCommit failed");

    if (pindex->pprev)
        pindex->pprev->pnextBest = pindex;
    notifications.Deliver();

    // The ids from the merkle tree that connecting the block left.
    for (size_t nTx = 0; nTx < block.vtx.size(); nTx++)
        mempool.removeTx(block.vtx[nTx], block.vMerkleTree[nTx], false);
    return true;
}

bool SetBestChain(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew)
{
    const uint256 hash = block.GetHash();
    // What the wallets write of this switch, up to their locator, goes
    // through one handle each.
    CWalletWriteRun walletWrites;
    if (!txdb.TxnBegin())
        return LogError("SetBestChain() : TxnBegin failed");

    // The entry the committed index names as best.
    CBlockIndexEntry* pindexBest = pindexNew;
    // The genesis block is not connected: only its hash is written as best, so its outputs do not
    // enter the transaction index here.
    if (pGenesisEntry == nullptr && hash == GenesisHash()) {
        if (!txdb.WriteHashBestChain(hash)) {
            txdb.TxnAbort();
            return LogError("SetBestChain() : WriteHashBestChain failed");
        }
        if (!txdb.TxnCommit())
            return LogError("SetBestChain() : TxnCommit failed");
        pGenesisEntry = pindexNew;
    } else if (block.hashPrevBlock == hashBestChain) {
        if (!SetBestChainInner(block, txdb, pindexNew))
            return LogError("SetBestChain() : SetBestChainInner failed");
    } else {
        // Only the stretch up to the first block that beats the old tip
        // goes into this batch; the rest follows one block at a time.
        std::vector<CBlockIndexEntry*> vDeferred;
        // With the old tip at trust 100 and a branch of 90, 105, 110 and 120, the walk defers 120
        // and 110 and stops at 105, whose parent no longer beats the tip. Reorganize goes to 105;
        // the deferred blocks follow in reverse, 110 before 120.
        CBlockIndexEntry* pindexIntermediate = pindexNew;
        while (pindexIntermediate->pprev && pindexIntermediate->pprev->chainTrust > pBestEntry->chainTrust) {
            vDeferred.push_back(pindexIntermediate);
            pindexIntermediate = pindexIntermediate->pprev;
        }
        if (!vDeferred.empty())
            WriteLog("Postponing %zu reconnects\n", vDeferred.size());

        if (!Reorganize(txdb, pindexIntermediate)) {
            txdb.TxnAbort();
            InvalidChainFound(pindexNew);
            return LogError("SetBestChain() : Reorganize failed");
        }
        pindexBest = pindexIntermediate;

        // A failure here ends the loop but is no error for the caller: the branch already beats
        // the old tip, and pindexBest stays at the last block that was committed.
        for (auto it = vDeferred.rbegin(); it != vDeferred.rend(); ++it) {
            CBlock blockDeferred;
            if (!ReadFromDisk(blockDeferred, *it)) {
                WriteLog("SetBestChain() : ReadFromDisk failed\n");
                break;
            }
            if (!txdb.TxnBegin()) {
                WriteLog("SetBestChain() : TxnBegin 2 failed\n");
                break;
            }
            if (!SetBestChainInner(blockDeferred, txdb, *it))
                break;
            pindexBest = *it;
        }
    }

    // During the initial sync the wallets record how far they have seen the
    // chain only every WALLET_LOCATOR_INTERVAL blocks: a restart after a
    // crash rescans from there.
    const bool fInitialSync = IsInitialSync();
    if (!fInitialSync || pindexBest->nHeight % WALLET_LOCATOR_INTERVAL == 0) {
        if (CWalletHooks* phooks = WalletHooks())
            phooks->StoreBestBlockLocator(CChainLocator(pindexBest));
    }

    // The tip in memory moves only after the commits, so each error return above leaves the old
    // one in place. It follows pindexBest, which lies below pindexNew when a deferred block could
    // not be connected.
    hashBestChain = pindexBest->GetBlockHash();
    pBestEntry = pindexBest;
    ClearHeightCache();
    nBestHeight = pBestEntry->nHeight;
    bestChainTrust = pBestEntry->chainTrust;
    nBestReceivedTime = CurrentTime();
    nTxUpdateCounter++;
    PublishBestChain(pBestEntry->GetBlockTime());

    WriteLog("SetBestChain: new best=%s  height=%d  trust=%s  blocktrust=%lld  date=%s\n",
             ShortHash(hashBestChain).c_str(), nBestHeight, CBigNum(bestChainTrust).ToString().c_str(),
             static_cast<long long>(BlockTrust(pBestEntry).GetLow64()), BlockDate(pBestEntry).c_str());

    if (!fInitialSync) {
        int nUpgraded = 0;
        const CBlockIndexEntry* pindex = pBestEntry;
        // Walks back from the new tip and stops early on a chain of fewer than 100 blocks. The
        // warning needs more than half: 51 newer blocks set it, 50 do not.
        for (int i = 0; i < 100 && pindex != nullptr; i++, pindex = pindex->pprev) {
            if (pindex->nVersion > CBlock().nVersion)
                nUpgraded++;
        }
        if (nUpgraded > 0)
            WriteLog("SetBestChain: %d of last 100 blocks above version %d\n", nUpgraded, CBlock().nVersion);
        if (nUpgraded > 100 / 2)
            strStatusWarning.Set(LocalizeText("Warning: This version is obsolete, upgrade required!"));
    }

    // Runs once per switch with the final tip, however many blocks were connected on the way.
    const std::string& strCommand = ChainSettings().strBlockNotify;
    if (!fInitialSync && !strCommand.empty())
        RunNotifyCommand(strCommand, hashBestChain);
    return true;
}

// Keeps the highest trust seen on a chain that failed. A chain with no more than that is only
// logged, without a write or a signal; a failed write is logged and otherwise ignored.
void InvalidChainFound(const CBlockIndexEntry* pindex)
{
    if (pindex->chainTrust > bnBestInvalidTrust) {
        bnBestInvalidTrust = pindex->chainTrust;
        CTxDB txdb("r+");
        if (!txdb.WriteBestInvalidTrust(CBigNum(bnBestInvalidTrust)))
            LogError("InvalidChainFound() : WriteBestInvalidTrust failed");
        uiSignals.ChainChanged();
    }
    WriteLog("InvalidChainFound: invalid block=%s  height=%d  trust=%s  blocktrust=%lld  date=%s\n",
             ShortHash(pindex->GetBlockHash()).c_str(), pindex->nHeight, CBigNum(pindex->chainTrust).ToString().c_str(),
             static_cast<long long>(BlockTrust(pindex).GetLow64()), BlockDate(pindex).c_str());
    // There is no best entry before the genesis block is recorded.
    if (pBestEntry)
        WriteLog("InvalidChainFound:  current best=%s  height=%d  trust=%s  blocktrust=%lld  date=%s\n",
                 ShortHash(hashBestChain).c_str(), nBestHeight, CBigNum(pBestEntry->chainTrust).ToString().c_str(),
                 static_cast<long long>(BlockTrust(pBestEntry).GetLow64()), BlockDate(pBestEntry).c_str());
}
