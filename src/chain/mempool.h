// The memory pool: transactions this node accepted that are not yet in a
// block of the best chain. They enter through CTxMemPool::accept (from
// peers, the wallet and the RPC server, and back from disconnected blocks)
// and leave when a block of the best chain holds them or a transaction that
// conflicts with them. The pool has no size limit and nothing expires: the
// minimum fee is what makes flooding it costly.
//
// Lock order: cs_main, then cs_wallet where both are held, then the pool's
// own cs ("mempool.cs"). Every change happens with cs held; admission and
// removal also run under cs_main.
#ifndef QUORVELLA_CHAIN_MEMPOOL_H
#define QUORVELLA_CHAIN_MEMPOOL_H

#include "common/chainlock.h"
#include "primitives/transaction.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CTxDB;

// Which pooled transaction spends an out-point: a pointer to the pooled copy
// (stable while it stays pooled) and the index of the spending input.
struct CSpenderRef {
    const CTransaction* ptx;
    uint32_t n;
};

class CTxMemPool
{
public:
    mutable CReentrantMutex cs;
    // Pooled transactions by id; the pool owns these copies.
    std::map<uint256, CTransaction> mapPoolTx GUARDED_BY(cs);
    // For every input of every pooled transaction, the out-point it spends.
    std::map<COutPoint, CSpenderRef> mapPoolSpends GUARDED_BY(cs);

    // Admits tx after every test, in a fixed order: the context-free checks
    // and the relay policy, then the silent refusals of a known, indexed or
    // conflicting transaction, then (with fVerifyInputs) its inputs, fee and
    // signatures. fVerifyInputs is false only for transactions put back from
    // disconnected blocks. *pfMissingParent, when given, tells whether the
    // only fault was an unknown parent (the caller may park it as an
    // orphan). Failed checks add their points to tx.nPenalty.
    bool accept(CTxDB& txdb, CTransaction& tx, bool fVerifyInputs, bool* pfMissingParent) REQUIRES(cs_main);

    // Adds without tests; the caller holds cs.
    bool insert(const uint256& hash, const CTransaction& tx) REQUIRES(cs_main, cs);
    // Removes tx if pooled; with fRecursive first every pooled transaction
    // that spends its outputs, and theirs, depth first.
    bool removeTx(const CTransaction& tx, bool fRecursive = false) REQUIRES(cs_main);
    // The same, for a caller that knows the id (tx.GetHash()) already.
    bool removeTx(const CTransaction& tx, const uint256& hash, bool fRecursive) REQUIRES(cs_main);
    // Removes, recursively, every pooled transaction other than tx itself
    // that spends one of tx's out-points.
    bool dropConflicting(const CTransaction& tx) REQUIRES(cs_main);

    // Every pooled id in ascending order.
    void ListTxHashes(std::vector<uint256>& vHashes) const;
    size_t size() const;
    bool Contains(const uint256& hash) const;
    // A copy of the pooled transaction; the null transaction when absent.
    CTransaction Lookup(const uint256& hash) const;
};

extern CTxMemPool mempool;

// CTxMemPool::accept on mempool (the RPC command that sends a raw
// transaction).
[[nodiscard]] bool SubmitToMemPool(CTransaction& tx, CTxDB& txdb, bool fVerifyInputs, bool* pfMissingParent) REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_MEMPOOL_H
