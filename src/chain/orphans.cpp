/*
 * Keeps two parking pools in memory, one for transactions and one for blocks, each with a second
 * map keyed by the parent. The store and drop functions update both maps of a pool together, and
 * for blocks the seen stakes and the byte total as well, so removals must go through them.
 * Trimming picks its victims with a random hash. The two finders at the end follow hashPrevBlock
 * from one parked block to the next.
 */
#include "chain/orphans.h"

#include "crypto/random.h"
#include "support/log.h"
#include "support/serialize.h"

#include <utility>

std::map<uint256, CTransaction> mapOrphanTxPool;
std::map<uint256, std::set<uint256>> mapOrphanTxPoolByPrev;
std::map<uint256, std::unique_ptr<CBlock>> mapOrphanBlockPool;
std::multimap<uint256, CBlock*> mapOrphanBlockPoolByPrev;
std::set<std::pair<COutPoint, uint32_t>> setSeenOrphanStakes;
size_t nOrphanBlockBytes = 0;

bool StoreOrphanTx(const CTransaction& tx)
{
    const uint256 hash = tx.GetHash();
    if (mapOrphanTxPool.count(hash))
        return false;

    // Bounds what a peer can tie up with made-up parents: at most
    // ORPHAN_TX_LIMIT orphans of at most this size.
    const size_t nSize = tx.SerializedSize();
    if (nSize > ORPHAN_TX_MAX_BYTES) {
        WriteLog("ignoring large orphan tx (size: %zu, hash: %s)\n", nSize, ShortHash(hash, 10).c_str());
        return false;
    }

    mapOrphanTxPool[hash] = tx;
    // Two inputs spending from the same parent leave a single entry, since the ids form a set.
    for (const CTxIn& txin : tx.vin)
        mapOrphanTxPoolByPrev[txin.prevout.hash].insert(hash);

    WriteLog("stored orphan tx %s (mapsz %zu)\n", ShortHash(hash, 10).c_str(), mapOrphanTxPool.size());
    return true;
}

void DropOrphanTx(const uint256& hash)
{
    auto it = mapOrphanTxPool.find(hash);
    if (it == mapOrphanTxPool.end())
        return;
    for (const CTxIn& txin : it->second.vin) {
        auto itPrev = mapOrphanTxPoolByPrev.find(txin.prevout.hash);
        if (itPrev == mapOrphanTxPoolByPrev.end())
            continue;  // a second input spending from the same parent
        itPrev->second.erase(hash);
        if (itPrev->second.empty())
            mapOrphanTxPoolByPrev.erase(itPrev);
    }
    // Must come last: the loop above reads this element's inputs, and hash may itself refer to the
    // key freed here, as it does when TrimOrphanTxs calls.
    mapOrphanTxPool.erase(it);
}

uint32_t TrimOrphanTxs(uint32_t nLimit)
{
    uint32_t nDropped = 0;
    while (mapOrphanTxPool.size() > nLimit) {
        // Takes the first id not below a random one, wrapping at the end: among ids 10, 40 and 90,
        // a draw of 50 picks 90 and a draw of 95 picks 10.
        auto it = mapOrphanTxPool.lower_bound(RandomUint256());
        if (it == mapOrphanTxPool.end())
            it = mapOrphanTxPool.begin();
        DropOrphanTx(it->first);
        nDropped++;
    }
    return nDropped;
}

CBlock* StoreOrphanBlock(const CBlock& block)
{
    auto owned = std::make_unique<CBlock>(block);
    CBlock* pblock = owned.get();
    const uint256 hash = pblock->GetHash();
    mapOrphanBlockPool[hash] = std::move(owned);
    // The pointer stays valid because moving the unique_ptr does not move the block.
    mapOrphanBlockPoolByPrev.insert(std::make_pair(pblock->hashPrevBlock, pblock));
    if (pblock->IsProofOfStake())
        setSeenOrphanStakes.insert(pblock->GetProofOfStake());
    // DropOrphanBlock subtracts the size computed with the same arguments; the two must stay alike
    // or the total drifts.
    nOrphanBlockBytes += SerializedSize(*pblock, STREAM_NETWORK, CLIENT_NUMBER);

    while (mapOrphanBlockPool.size() > ORPHAN_BLOCK_LIMIT || nOrphanBlockBytes > ORPHAN_BLOCK_MAX_BYTES) {
        auto it = mapOrphanBlockPool.lower_bound(RandomUint256());
        if (it == mapOrphanBlockPool.end())
            it = mapOrphanBlockPool.begin();
        // Steps past the new block: with keys 10, 40 and 90, if 40 is new and drawn, 90 goes; if
        // 90 is new and drawn, the search wraps to 10.
        if (it->first == hash && ++it == mapOrphanBlockPool.end())
            it = mapOrphanBlockPool.begin();
        WriteLog("dropping orphan block %s (mapsz %zu)\n", ShortHash(it->first).c_str(),
                 mapOrphanBlockPool.size());
        DropOrphanBlock(it->first);
    }
    return pblock;
}

void DropOrphanBlock(const uint256& hash)
{
    auto it = mapOrphanBlockPool.find(hash);
    if (it == mapOrphanBlockPool.end())
        return;
    const CBlock* pblock = it->second.get();
    auto range = mapOrphanBlockPoolByPrev.equal_range(pblock->hashPrevBlock);
    // Several parked blocks can share a parent, so the entry is matched by pointer and its
    // siblings stay. Erasing invalidates the iterator, hence the break.
    for (auto itPrev = range.first; itPrev != range.second; ++itPrev) {
        if (itPrev->second == pblock) {
            mapOrphanBlockPoolByPrev.erase(itPrev);
            break;
        }
    }
    setSeenOrphanStakes.erase(pblock->GetProofOfStake());
    nOrphanBlockBytes -= SerializedSize(*pblock, STREAM_NETWORK, CLIENT_NUMBER);
    mapOrphanBlockPool.erase(it);  // frees the block
}

// The earliest parked block in pblock's chain of parked ancestors.
static const CBlock* WalkToEarliestParked(const CBlock* pblock) REQUIRES(cs_main)
{
    // If C follows B, B follows A, and A's parent P is not parked, the walk from C ends at A:
    // FindOrphanRoot gives A's hash and FindOrphanMissingAncestor gives P's.
    for (;;) {
        auto it = mapOrphanBlockPool.find(pblock->hashPrevBlock);
        if (it == mapOrphanBlockPool.end())
            return pblock;
        pblock = it->second.get();
    }
}

uint256 FindOrphanRoot(const CBlock* pblock)
{
    return WalkToEarliestParked(pblock)->GetHash();
}

uint256 FindOrphanMissingAncestor(const CBlock* pblock)
{
    return WalkToEarliestParked(pblock)->hashPrevBlock;
}
