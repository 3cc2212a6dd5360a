/*
 * Answers the peer messages that announce, request and deliver blocks, transactions, checkpoints
 * and alerts. ProcessInventoryMessage picks the handler by command; the handlers need cs_main held
 * and return a status that can carry a penalty. Two markers on the peer link block batches across
 * messages: hashBatchEnd, set by a full "inv" and cleared once that block joins the main chain,
 * and hashGetBlocksResume, set by a cut-off "getblocks" and cleared when that block is requested.
 * Requested items wait in the peer's vGetDataBacklog, which ServeGetDataBacklog drains as far as
 * the send buffer allows, so the rest needs a later call.
 */
#include "node/inventorymessages.h"

#include "chain/blockindex.h"
#include "chain/blockprocess.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/nodestatusfeed.h"
#include "chain/orphans.h"
#include "chain/synccheckpoint.h"
#include "chain/txdb-leveldb.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/alert.h"
#include "net/getdataschedule.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "net/relaycache.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "wallet/attachedwallets.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace
{

// Used in both directions: it caps our own "getblocks" answers, and ProcessInv takes an
// announcement with at least this many blocks for a peer's full answer. Changing it therefore also
// changes when a follow-up batch is expected.
constexpr int GETBLOCKS_LIMIT = 500;
constexpr int GETHEADERS_LIMIT = 2000;

size_t SendStreamSize(CPeer* pfrom)
{
    // The lock ends with the return, so the size is a snapshot that may be outdated when the
    // caller compares it.
    LOCK(pfrom->cs_vSend);
    return pfrom->vSend.size();
}

// The locator's first MAX_LOCATOR_HASHES hashes: a well-formed locator
// never holds more, and later ones would only cost lookups.
CBlockIndexEntry* FindLocatorStart(CChainLocator& locator) REQUIRES(cs_main)
{
    if (locator.vHave.size() > MAX_LOCATOR_HASHES)
        locator.vHave.resize(MAX_LOCATOR_HASHES);
    return locator.FindBestChainEntry();
}

CMessageStatus ProcessInv(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    std::vector<CInv> vInv;
    vRecv >> vInv;
    if (vInv.size() > MAX_INV_ITEMS)
        return CMessageStatus::Refused(20, FormatText("message inv size() = %zu", vInv.size()));

    // Starts one past the last index, so without a block item no i ever equals it. For a
    // transaction followed by two blocks, nLastBlock ends at 2 and nBlockItems at 2.
    size_t nLastBlock = vInv.size();
    size_t nBlockItems = 0;
    for (size_t i = 0; i < vInv.size(); i++)
        if (vInv[i].type == MSG_BLOCK) {
            nLastBlock = i;
            nBlockItems++;
        }

    CTxDB txdb("r");
    for (size_t i = 0; i < vInv.size(); i++) {
        const CInv& inv = vInv[i];
        if (fShuttingDown)
            return CMessageStatus::Done();
        pfrom->AddKnownInventory(inv);
        const bool fHave = HaveInventory(txdb, inv);
        if (fDebugOutput)
            WriteLog("  got inventory: %s  %s\n", inv.ToString().c_str(), fHave ? "have" : "new");

        if (!fHave) {
            pfrom->ScheduleGetData(inv);
            // A full "getblocks" answer: more follows its last block.
            if (i == nLastBlock && nBlockItems >= size_t(GETBLOCKS_LIMIT))
                pfrom->hashBatchEnd = inv.hash;
        } else if (inv.type == MSG_BLOCK && mapOrphanBlockPool.count(inv.hash)) {
            // The block is parked without its parent, so the request runs from our best entry to
            // the root of its orphan chain, which covers the gap rather than the block itself.
            SendGetBlocks(*pfrom, pBestEntry, FindOrphanRoot(mapOrphanBlockPool[inv.hash].get()));
        } else if (i == nLastBlock) {
            // Ask for what follows the newest block the peer announced.
            SendGetBlocks(*pfrom, mapBlockIndex.find(inv.hash)->second, uint256());
            if (fDebugOutput)
                WriteLog("force request: %s\n", inv.ToString().c_str());
        }
        // Reached for known and new items alike; only a shutdown leaves the loop early.
        NotifyWalletsOfRequest(inv.hash);
    }
    return CMessageStatus::Done();
}

// Sends one requested item the node has: a block from disk, a transaction
// from the relay cache or the pool; nothing for anything else.
void ServeItem(CPeer* pfrom, const CInv& inv) REQUIRES(cs_main)
{
    if (inv.type == MSG_BLOCK) {
        auto it = mapBlockIndex.find(inv.hash);
        if (it != mapBlockIndex.end()) {
            CBlock block;
            if (ReadFromDisk(block, it->second))
                pfrom->SendMessage("block", block);
            if (inv.hash == pfrom->hashGetBlocksResume) {
                // The peer has the last block of a cut-off "getblocks"
                // answer: point it at our newest proof-of-work block so that
                // it asks for the rest.
                const CBlockIndexEntry* pentry = FindLastIndexEntryOfKind(pBestEntry, false);
                pfrom->SendMessage("inv", std::vector<CInv>{CInv(MSG_BLOCK, pentry->GetBlockHash())});
                // Cleared so that the pointer to our newest block goes out once per cut-off
                // answer.
                pfrom->hashGetBlocksResume = uint256();
            }
        }
    } else if (inv.type == MSG_TX) {
        // Copied out, then sent: neither the cache's nor the pool's lock is
        // held while the peer's send lock is waited for. A payment takes
        // both holding cs_wallet, and the message loop takes cs_wallet
        // holding a peer's send lock.
        std::optional<CDataStream> cached;
        {
            LOCK(cs_mapRelay);
            auto it = mapRelay.find(inv);
            if (it != mapRelay.end())
                cached = it->second;
        }
        if (cached) {
            pfrom->SendMessage(inv.GetCommand(), *cached);
        } else {
            std::optional<CTransaction> pooled;
            {
                LOCK(mempool.cs);
                auto it = mempool.mapPoolTx.find(inv.hash);
                if (it != mempool.mapPoolTx.end())
                    pooled = it->second;
            }
            if (pooled)
                pfrom->SendMessage("tx", *pooled);
        }
    }
    // The wallets hear of the request even when nothing was found to send.
    NotifyWalletsOfRequest(inv.hash);
}

CMessageStatus ProcessGetData(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    std::vector<CInv> vInv;
    vRecv >> vInv;
    if (vInv.size() > MAX_INV_ITEMS)
        return CMessageStatus::Refused(20, FormatText("message getdata size() = %zu", vInv.size()));
    if (fDebugNetOutput || vInv.size() != 1)
        WriteLog("received getdata (%zu invsz)\n", vInv.size());
    if (fDebugNetOutput || vInv.size() == 1)
        for (const CInv& inv : vInv)
            WriteLog("received getdata for: %s\n", inv.ToString().c_str());

    // Earlier requests are served first; what does not fit into the
    // backlog is dropped.
    ServeGetDataBacklog(pfrom);
    std::deque<CInv>& vBacklog = pfrom->vGetDataBacklog;
    // The min keeps the unsigned subtraction from wrapping if the backlog is ever at or above the
    // limit. With room for 30 and 50 items asked for, the first 30 are queued in order and 20 are
    // dropped.
    const size_t nRoom = MAX_INV_ITEMS - std::min(MAX_INV_ITEMS, vBacklog.size());
    if (vInv.size() > nRoom)
        WriteLog("getdata backlog of %s full, %zu items dropped\n", pfrom->addrName.c_str(), vInv.size() - nRoom);
    vBacklog.insert(vBacklog.end(), vInv.begin(), vInv.begin() + std::min(nRoom, vInv.size()));
    // Sends at once what the buffer takes; whatever remains stays queued on the peer.
    ServeGetDataBacklog(pfrom);
    return CMessageStatus::Done();
}

CMessageStatus ProcessGetBlocks(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CChainLocator locator;
    uint256 hashStop;
    vRecv >> locator >> hashStop;

    const CBlockIndexEntry* pentry = FindLocatorStart(locator);
    // The found entry is one the peer already has, so the answer starts at its successor. If that
    // entry is our tip, pentry becomes null and nothing is announced.
    if (pentry)
        pentry = pentry->pnextBest;
    WriteLog("getblocks %d to %s limit %d\n", pentry ? pentry->nHeight : -1, ShortHash(hashStop).c_str(),
             GETBLOCKS_LIMIT);

    {
        // A peer that asks faster than its announcements go out gets no
        // more of them queued.
        LOCK(pfrom->cs_inventory);
        if (pfrom->vInventoryQueue.size() >= MAX_INV_ITEMS) {
            WriteLog("getblocks of %s ignored: its announcements are not sent yet\n", pfrom->addrName.c_str());
            return CMessageStatus::Done();
        }
    }

    int nLimit = GETBLOCKS_LIMIT;
    for (; pentry; pentry = pentry->pnextBest) {
        // The stop block itself is not announced, because this test comes before the queueing. The
        // tip is added only when the stop block is less than nMinStakeAge older than the tip; a
        // peer stopping further back gets no such hint.
        if (pentry->GetBlockHash() == hashStop) {
            WriteLog("  getblocks stopping at %d %s\n", pentry->nHeight, ShortHash(pentry->GetBlockHash()).c_str());
            // A peer that stops just short of our tip may not see the
            // newest blocks as worth asking for: announce the tip too.
            if (hashStop != hashBestChain &&
                pentry->GetBlockTime() + int64_t(NetParams().nMinStakeAge) > pBestEntry->GetBlockTime())
                pfrom->QueueInventory(CInv(MSG_BLOCK, hashBestChain));
            break;
        }
        pfrom->QueueInventory(CInv(MSG_BLOCK, pentry->GetBlockHash()));
        // Starting at height 1001 with no stop block in reach, heights 1001 to 1500 are queued,
        // and the block at 1500 becomes the resume mark. When the peer requests that one,
        // ServeItem announces a newer block to keep it asking.
        if (--nLimit <= 0) {
            WriteLog("  getblocks stopping at limit %d %s\n", pentry->nHeight,
                     ShortHash(pentry->GetBlockHash()).c_str());
            pfrom->hashGetBlocksResume = pentry->GetBlockHash();
            break;
        }
    }
    return CMessageStatus::Done();
}

CMessageStatus ProcessGetHeaders(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CChainLocator locator;
    uint256 hashStop;
    vRecv >> locator >> hashStop;

    const CBlockIndexEntry* pentry = nullptr;
    // Without a locator, hashStop names the one header wanted: the loop below adds it and stops at
    // once, since its hash equals hashStop. An unknown hash gets no reply at all.
    if (locator.vHave.empty()) {
        auto it = mapBlockIndex.find(hashStop);
        if (it == mapBlockIndex.end())
            return CMessageStatus::Done();
        pentry = it->second;
    } else {
        pentry = FindLocatorStart(locator);
        if (pentry)
            pentry = pentry->pnextBest;
    }
    WriteLog("getheaders %d to %s\n", pentry ? pentry->nHeight : -1, ShortHash(hashStop).c_str());

    std::vector<CBlock> vHeaders;
    for (; pentry; pentry = pentry->pnextBest) {
        vHeaders.push_back(pentry->GetBlockHeader());
        // Tested after the push, so unlike in "getblocks" the stop block is part of the answer. If
        // the peer is already at our tip, the list is empty and is still sent.
        if (vHeaders.size() >= GETHEADERS_LIMIT || pentry->GetBlockHash() == hashStop)
            break;
    }
    pfrom->SendMessage("headers", vHeaders);
    return CMessageStatus::Done();
}

// An admitted transaction: offered to the wallets, relayed, no longer
// awaited.
void RelayAdmittedTx(const CTransaction& tx, const uint256& hash) REQUIRES(cs_main)
{
    NotifyWalletsOfTx(tx, nullptr, true);
    BroadcastTransaction(tx, hash);
    // With the entry gone, the transaction no longer counts as asked for from some peer.
    lastAskedForTime.erase(CInv(MSG_TX, hash));
}

// Admits the parked orphans that spend the outputs of hash, then those that
// spend theirs, in that order; drops the admitted and the invalid ones.
void ReleaseOrphans(CTxDB& txdb, const uint256& hash) REQUIRES(cs_main)
{
    // vWork is a queue that grows while it is read, hence the index: push_back would invalidate an
    // iterator. If the new transaction frees B and C, and B frees D, they are admitted as B, C, D.
    // The start hash is also in setErase, so a parked copy of it is dropped as well.
    std::vector<uint256> vWork{hash};
    std::set<uint256> setErase{hash};
    for (size_t i = 0; i < vWork.size(); i++) {
        auto itByPrev = mapOrphanTxPoolByPrev.find(vWork[i]);
        if (itByPrev == mapOrphanTxPoolByPrev.end())
            continue;
        const std::set<uint256> setSpenders = itByPrev->second;
        for (const uint256& hashOrphan : setSpenders) {
            auto itOrphan = mapOrphanTxPool.find(hashOrphan);
            // An orphan that spends outputs of several admitted transactions turns up more than
            // once; setErase keeps it from being tried again after it was admitted or found
            // invalid.
            if (itOrphan == mapOrphanTxPool.end() || setErase.count(hashOrphan))
                continue;
            CTransaction tx = itOrphan->second;
            bool fMissingInputs = false;
            if (mempool.accept(txdb, tx, true, &fMissingInputs)) {
                WriteLog("   accepted orphan tx %s\n", ShortHash(hashOrphan, 10).c_str());
                RelayAdmittedTx(tx, hashOrphan);
                vWork.push_back(hashOrphan);
                setErase.insert(hashOrphan);
            } else if (!fMissingInputs) {
                // Only a definite rejection lands here. An orphan that still lacks inputs stays
                // parked and may be tried again when another parent arrives.
                setErase.insert(hashOrphan);
                WriteLog("   removed invalid orphan tx %s\n", ShortHash(hashOrphan, 10).c_str());
            }
        }
    }
    // Dropped after the walk, so the orphan maps keep their entries while the loops above look
    // things up in them.
    for (const uint256& hashErase : setErase)
        DropOrphanTx(hashErase);
}

CMessageStatus ProcessTx(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CTransaction tx;
    vRecv >> tx;
    const uint256 hash = tx.GetHash();
    pfrom->AddKnownInventory(CInv(MSG_TX, hash));

    CTxDB txdb("r");
    bool fMissingInputs = false;
    if (mempool.accept(txdb, tx, true, &fMissingInputs)) {
        RelayAdmittedTx(tx, hash);
        ReleaseOrphans(txdb, hash);
    } else if (fMissingInputs) {
        // Stored first and trimmed afterwards, so the limit holds again once this message is done.
        // A transaction refused for any other reason is not parked.
        StoreOrphanTx(tx);
        const uint32_t nDropped = TrimOrphanTxs(ORPHAN_TX_LIMIT);
        if (nDropped > 0)
            WriteLog("mapOrphan overflow, removed %u tx\n", nDropped);
    }
    return CMessageStatus::Done(tx.nPenalty);
}

CMessageStatus ProcessBlockMessage(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CBlock block;
    vRecv >> block;
    const uint256 hash = block.GetHash();
    WriteLog("received block %s\n", ShortHash(hash).c_str());

    const CInv inv(MSG_BLOCK, hash);
    pfrom->AddKnownInventory(inv);
    // Set before the block is checked, so a refused block counts too.
    pfrom->nLastBlockTime = CurrentTime();
    if (ProcessBlock(pfrom, &block)) {
        lastAskedForTime.erase(inv);
        // The last block of a batch is in: the next batch is asked for now,
        // not after the peer's pointer to its newest block has gone round.
        if (hash == pfrom->hashBatchEnd) {
            auto it = mapBlockIndex.find(hash);
            // ProcessBlock can succeed without the block joining the main chain. The mark then
            // stays, and no follow-up is sent from a best entry that has not reached the end of
            // the batch.
            if (it != mapBlockIndex.end() && it->second->IsInMainChain()) {
                pfrom->hashBatchEnd = uint256();
                SendGetBlocks(*pfrom, pBestEntry, uint256());
            }
        }
    }
    return CMessageStatus::Done(block.nPenalty);
}

CMessageStatus ProcessMemPool(CPeer* pfrom) REQUIRES(cs_main)
{
    std::vector<uint256> vHashes;
    mempool.ListTxHashes(vHashes);
    std::vector<CInv> vInv;
    // Hashes beyond MAX_INV_ITEMS are left out rather than sent in a second message. An empty pool
    // sends nothing.
    for (size_t i = 0; i < vHashes.size() && i < MAX_INV_ITEMS; i++)
        vInv.push_back(CInv(MSG_TX, vHashes[i]));
    if (!vInv.empty())
        pfrom->SendMessage("inv", vInv);
    return CMessageStatus::Done();
}

CMessageStatus ProcessCheckpoint(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CSyncCheckpoint checkpoint;
    vRecv >> checkpoint;
    if (checkpoint.ProcessSyncCheckpoint(pfrom)) {
        // Recorded and relayed only after acceptance; a refused checkpoint costs the peer nothing
        // here.
        pfrom->hashKnownCheckpoint = checkpoint.hashCheckpoint;
        LOCK(cs_vNodes);
        for (CPeer* pnode : vNodes)
            checkpoint.RelayTo(pnode);
    }
    return CMessageStatus::Done();
}

CMessageStatus ProcessAlert(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    CAlert alert;
    vRecv >> alert;
    const uint256 hash = alert.GetHash();
    // A repeat from the same peer ends here without a penalty. The set is per peer, so the same
    // alert from another peer is still processed.
    if (pfrom->setKnownAlerts.count(hash))
        return CMessageStatus::Done();
    const bool fAccepted = alert.ProcessReceived(true);
    // Taken in or not, alerts may have expired or been cancelled.
    RefreshNodeStatus();
    // A refused alert is not added to the known set, so sending it again is penalised with 10
    // again.
    if (!fAccepted)
        return CMessageStatus::Done(10);
    pfrom->setKnownAlerts.insert(hash);
    LOCK(cs_vNodes);
    for (CPeer* pnode : vNodes)
        (void)alert.RelayToPeer(*pnode);  // not every peer is due the alert
    return CMessageStatus::Done();
}

}  // namespace

// An unknown command is answered with Done, without a penalty and with its payload unread.
CMessageStatus ProcessInventoryMessage(CPeer* pfrom, const std::string& strCommand, CDataStream& vRecv)
{
    if (strCommand == "inv")
        return ProcessInv(pfrom, vRecv);
    if (strCommand == "getdata")
        return ProcessGetData(pfrom, vRecv);
    if (strCommand == "getblocks")
        return ProcessGetBlocks(pfrom, vRecv);
    if (strCommand == "getheaders")
        return ProcessGetHeaders(pfrom, vRecv);
    if (strCommand == "tx")
        return ProcessTx(pfrom, vRecv);
    if (strCommand == "block")
        return ProcessBlockMessage(pfrom, vRecv);
    if (strCommand == "mempool")
        return ProcessMemPool(pfrom);
    if (strCommand == "checkpoint")
        return ProcessCheckpoint(pfrom, vRecv);
    if (strCommand == "alert")
        return ProcessAlert(pfrom, vRecv);
    return CMessageStatus::Done();
}

// True means the backlog is empty; false means items remain, because of a full send buffer or a
// shutdown.
bool ServeGetDataBacklog(CPeer* pfrom)
{
    std::deque<CInv>& vBacklog = pfrom->vGetDataBacklog;
    const size_t nLimit = SendBufferLimit();
    while (!vBacklog.empty()) {
        if (fShuttingDown)
            return false;
        // An empty send stream takes one item whatever the limit.
        const size_t nSendSize = SendStreamSize(pfrom);
        // The limit is tested before an item, not after, so one item may overshoot it: with a
        // limit of 1000 and 999 bytes waiting, a whole block is still added.
        if (nSendSize > 0 && nSendSize >= nLimit)
            return false;
        // Copied, because pop_front destroys the element a reference would point to.
        const CInv inv = vBacklog.front();
        vBacklog.pop_front();
        ServeItem(pfrom, inv);
    }
    return true;
}

bool HaveInventory(CTxDB& txdb, const CInv& inv)
{
    switch (inv.type) {
    case MSG_TX:
        // Parked orphans count as had, so they are not requested again while they wait for their
        // inputs. The in-memory lookups come first and spare the database read when they hit.
        if (mempool.Contains(inv.hash) || mapOrphanTxPool.count(inv.hash))
            return true;
        return txdb.HasTxIndex(inv.hash);
    case MSG_BLOCK:
        return mapBlockIndex.count(inv.hash) || mapOrphanBlockPool.count(inv.hash);
    default:
        // Other types count as had, so ProcessInv never requests an item it could not handle.
        return true;
    }
}
