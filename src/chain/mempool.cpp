/*
 * Keeps two maps in step: transactions by id, and the pooled spender of each out-point. insert
 * fills both, removeTx clears both, and dropConflicting finds what to remove through the second.
 */
#include "chain/mempool.h"

#include "chain/main.h"

CTxMemPool mempool;

bool CTxMemPool::insert(const uint256& hash, const CTransaction& tx)
{
    // The spender entries point at this map-owned copy, not at the caller's tx; std::map never
    // moves its elements.
    CTransaction& txPooled = mapPoolTx[hash];
    txPooled = tx;
    for (uint32_t i = 0; i < txPooled.vin.size(); i++)
        mapPoolSpends[txPooled.vin[i].prevout] = CSpenderRef{&txPooled, i};
    nTxUpdateCounter++;
    return true;
}

bool CTxMemPool::removeTx(const CTransaction& tx, bool fRecursive)
{
    return removeTx(tx, tx.GetHash(), fRecursive);
}

bool CTxMemPool::removeTx(const CTransaction& tx, const uint256& hash, bool fRecursive)
{
    LOCK(cs);
    // tx may be the pooled copy itself: it is read only before it is erased.
    if (!mapPoolTx.count(hash))
        return true;
    // Spenders go first: if B spends A and C spends B, removing A erases C, then B, then A.
    if (fRecursive) {
        for (uint32_t i = 0; i < tx.vout.size(); i++) {
            auto it = mapPoolSpends.find(COutPoint(hash, i));
            if (it != mapPoolSpends.end())
                removeTx(*it->second.ptx, true);
        }
    }
    for (const CTxIn& txin : tx.vin)
        mapPoolSpends.erase(txin.prevout);
    mapPoolTx.erase(hash);
    nTxUpdateCounter++;
    return true;
}

bool CTxMemPool::dropConflicting(const CTransaction& tx)
{
    LOCK(cs);
    for (const CTxIn& txin : tx.vin) {
        // Searched afresh for each input, because one recursive removal may already have erased
        // the spenders of later inputs.
        auto it = mapPoolSpends.find(txin.prevout);
        if (it == mapPoolSpends.end())
            continue;
        const CTransaction& txConflict = *it->second.ptx;
        if (txConflict != tx)
            removeTx(txConflict, true);
    }
    return true;
}

void CTxMemPool::ListTxHashes(std::vector<uint256>& vHashes) const
{
    vHashes.clear();
    LOCK(cs);
    vHashes.reserve(mapPoolTx.size());
    for (const auto& item : mapPoolTx)
        vHashes.push_back(item.first);
}

size_t CTxMemPool::size() const
{
    LOCK(cs);
    return mapPoolTx.size();
}

bool CTxMemPool::Contains(const uint256& hash) const
{
    LOCK(cs);
    return mapPoolTx.count(hash) != 0;
}

CTransaction CTxMemPool::Lookup(const uint256& hash) const
{
    LOCK(cs);
    auto it = mapPoolTx.find(hash);
    // The copy is made before the lock is released, so a later removal cannot affect it.
    return it == mapPoolTx.end() ? CTransaction() : it->second;
}
