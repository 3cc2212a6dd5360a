// Admission to the memory pool. It lives apart from the pool's containers
// (mempool.cpp) because it fetches and connects inputs, and fetching in turn
// reads parents from the pool.
#include "chain/mempool.h"

#include "chain/main.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "support/log.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

bool CTxMemPool::accept(CTxDB& txdb, CTransaction& tx, bool fVerifyInputs, bool* pfMissingParent)
{
    if (pfMissingParent)
        *pfMissingParent = false;

    if (!CheckTransaction(tx))
        return LogError("CTxMemPool::accept() : CheckTransaction failed");
    if (tx.IsCoinBase()) {
        tx.nPenalty += 100;
        return LogError("CTxMemPool::accept() : coinbase as individual tx");
    }
    if (tx.IsCoinStake()) {
        tx.nPenalty += 100;
        return LogError("CTxMemPool::accept() : coinstake as individual tx");
    }
    if (tx.nLockTime > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return LogError("CTxMemPool::accept() : not accepting nLockTime beyond 2038 yet");
    if (NetParams().fRequireStandard && !IsRelayStandard(tx))
        return LogError("CTxMemPool::accept() : nonstandard transaction type");

    // The refusals that repeated announcements cause come before any input
    // is fetched, and are silent.
    const uint256 hash = tx.GetHash();
    {
        LOCK(cs);
        if (mapPoolTx.count(hash))
            return false;
    }
    if (fVerifyInputs && txdb.HasTxIndex(hash))
        return false;
    {
        LOCK(cs);
        for (const CTxIn& txin : tx.vin) {
            if (mapPoolSpends.count(txin.prevout))
                return false;  // no replacement of pooled transactions
        }
    }

    if (fVerifyInputs) {
        const std::string strId = ShortHash(hash, 10);
        FetchedInputs inputs;
        PendingIndexMap mapUnused;
        bool fMalformed;
        if (!FetchInputs(tx, txdb, mapUnused, false, false, inputs, fMalformed)) {
            if (fMalformed)
                return LogError("CTxMemPool::accept() : FetchInputs found invalid tx %s", strId.c_str());
            if (pfMissingParent)
                *pfMissingParent = true;
            return false;
        }

        if (NetParams().fRequireStandard && !HasStandardInputs(tx, inputs))
            return LogError("CTxMemPool::accept() : nonstandard transaction input");

        // An input sum outside 0..MAX_MONEY has no fee; ConnectInputs
        // refuses it below, before any signature, with its points.
        bool fValueInRange = true;
        int64_t nValueIn = 0;
        try {
            nValueIn = SumInputValues(tx, inputs);
        } catch (const std::runtime_error&) {
            fValueInRange = false;
        }
        if (fValueInRange) {
            const int64_t nFees = nValueIn - tx.GetValueOut();
            const int64_t nMinFee = ComputeMinFee(1000, tx.SerializedSize());
            if (nFees < nMinFee)
                return LogError("CTxMemPool::accept() : not enough fees %s, %lld < %lld", hash.ToHex().c_str(),
                                static_cast<long long>(nFees), static_cast<long long>(nMinFee));
        }

        // Marks the fetched copies only; they are discarded.
        if (!ConnectInputs(tx, inputs, mapUnused, posInMemPool, pBestEntry, false, false))
            return LogError("CTxMemPool::accept() : ConnectInputs failed %s", strId.c_str());
    }

    size_t nPoolSize;
    {
        LOCK(cs);
        insert(hash, tx);
        nPoolSize = mapPoolTx.size();
    }
    WriteLog("CTxMemPool::accept() : accepted %s (poolsz %zu)\n", ShortHash(hash, 10).c_str(), nPoolSize);
    return true;
}

bool SubmitToMemPool(CTransaction& tx, CTxDB& txdb, bool fVerifyInputs, bool* pfMissingParent)
{
    return mempool.accept(txdb, tx, fVerifyInputs, pfMissingParent);
}
