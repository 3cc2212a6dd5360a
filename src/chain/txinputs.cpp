/*
 * Resolves the transactions that one transaction spends from, then spends from them. FetchInputs
 * fills a map from each spent id to its index entry and transaction; ConnectInputs works on that
 * same map, so it has to follow a successful fetch, and an id that was not fetched makes its
 * lookup throw. Spent markers go into the entries in memory and, for a block or template, into the
 * pending map, where the fetch for the next transaction finds them ahead of the index.
 * DisconnectInputs works on the index itself, through txdb.
 */
#include "chain/txinputs.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/checkpoints.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "primitives/amount.h"
#include "script/sign.h"
#include "support/log.h"

#include <stdexcept>
#include <string>

bool FetchInputs(CTransaction& tx, CTxDB& txdb, const PendingIndexMap& mapPendingIndex, bool fConnectingBlock,
                 bool fBuildingTemplate, FetchedInputs& inputs, bool& fMalformed, ReadTxCache* pReadCache)
{
    fMalformed = false;
    if (tx.IsCoinBase())
        return true;

    const bool fBlockOrTemplate = fConnectingBlock || fBuildingTemplate;
    for (const CTxIn& txin : tx.vin) {
        const uint256 hashPrev = txin.prevout.hash;
        // The slot is made before anything is looked up, and its mere presence counts as fetched.
        // So inputs must not be reused after a failed call: the half-filled slot left in it would
        // be skipped here.
        auto itNew = inputs.try_emplace(hashPrev);
        if (!itNew.second)
            continue;  // fetched once however many inputs spend from it
        CTxIndexEntry& txindex = itNew.first->second.first;
        CTransaction& txPrev = itNew.first->second.second;

        bool fFound;
        auto itPending = mapPendingIndex.find(hashPrev);
        // A pending entry carries the markers of earlier transactions in the same block or
        // template, which the index does not show yet. Were the index read first, two transactions
        // of one block could spend the same output. Pool admission passes over the map.
        if (fBlockOrTemplate && itPending != mapPendingIndex.end()) {
            txindex = itPending->second;
            fFound = true;
        } else {
            fFound = txdb.ReadTxIndex(hashPrev, txindex);
        }

        // In a block or template an id in neither place is final: the pool is not asked. Only pool
        // admission goes on from here with fFound false.
        if (!fFound && fBlockOrTemplate) {
            if (fBuildingTemplate)
                return false;
            return LogError("FetchInputs() : %s prev tx %s index entry not found", ShortHash(tx.GetHash(), 10).c_str(),
                            ShortHash(hashPrev, 10).c_str());
        }

        // Two cases take the transaction from the pool: no index entry at all (pool admission), or
        // an entry at posInMemPool, which names no place in a block file.
        if (!fFound || txindex.pos == posInMemPool) {
            {
                LOCK(mempool.cs);
                auto itPool = mempool.mapPoolTx.find(hashPrev);
                if (itPool == mempool.mapPoolTx.end())
                    return LogError("FetchInputs() : %s mempool Tx prev not found %s",
                                    ShortHash(tx.GetHash(), 10).c_str(), ShortHash(hashPrev, 10).c_str());
                // Assigned into the slot in inputs, so it stays usable after the lock is released.
                txPrev = itPool->second;
            }
            // A transaction with no index entry has no markers yet, so it gets one per output:
            // three outputs give a vSpent of size 3. Without this every prevout.n would fail the
            // range test below.
            if (!fFound)
                txindex.vSpent.resize(txPrev.vout.size());
        } else {
            const auto keyRead = std::make_pair(txindex.pos.nFile, txindex.pos.nTxPos);
            // Without a cache this is only a placeholder iterator; the null test that comes first
            // below keeps it from being compared.
            auto itRead = pReadCache != nullptr ? pReadCache->find(keyRead) : ReadTxCache::iterator();
            if (pReadCache != nullptr && itRead != pReadCache->end()) {
                txPrev = itRead->second;
            } else {
                if (!ReadFromDisk(txPrev, txindex.pos))
                    return LogError("FetchInputs() : %s ReadFromDisk prev tx %s failed",
                                    ShortHash(tx.GetHash(), 10).c_str(), ShortHash(hashPrev, 10).c_str());
                if (pReadCache != nullptr)
                    pReadCache->emplace(keyRead, txPrev);
            }
        }
    }

    // A second pass, because the first skips inputs whose id was already fetched, while each input
    // names its own output. With two outputs, prevout.n may be 0 or 1, and 2 is refused. The
    // markers must cover the index as well.
    for (const CTxIn& txin : tx.vin) {
        const COutPoint& prevout = txin.prevout;
        const auto& fetched = inputs[prevout.hash];
        const CTxIndexEntry& txindex = fetched.first;
        const CTransaction& txPrev = fetched.second;
        if (prevout.n >= txPrev.vout.size() || prevout.n >= txindex.vSpent.size()) {
            fMalformed = true;
            tx.nPenalty += 100;
            return LogError("FetchInputs() : %s prevout.n out of range %d %zu %zu prev tx %s\n%s",
                            ShortHash(tx.GetHash(), 10).c_str(), static_cast<int>(prevout.n), txPrev.vout.size(),
                            txindex.vSpent.size(), ShortHash(prevout.hash, 10).c_str(), txPrev.ToString().c_str());
        }
    }
    return true;
}

bool ConnectInputs(CTransaction& tx, FetchedInputs& inputs, PendingIndexMap& mapPendingIndex,
                   const CDiskTxPos& posThisTx, const CBlockIndexEntry* pindexBlock, bool fConnectingBlock,
                   bool fBuildingTemplate)
{
    if (tx.IsCoinBase())
        return true;

    // The cheap tests of every input first, so that no signature is
    // verified for a transaction that fails one of them. Each value and each
    // running sum is tested before the next addition.
    int64_t nValueIn = 0;
    for (const CTxIn& txin : tx.vin) {
        const COutPoint& prevout = txin.prevout;
        const auto& fetched = inputs.at(prevout.hash);
        const CTxIndexEntry& txindex = fetched.first;
        const CTransaction& txPrev = fetched.second;

        // Tested here again because both loops index vout and vSpent directly; the second loop
        // relies on this test and makes none of its own.
        if (prevout.n >= txPrev.vout.size() || prevout.n >= txindex.vSpent.size()) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : %s prevout.n out of range %d %zu %zu prev tx %s\n%s",
                            ShortHash(tx.GetHash(), 10).c_str(), static_cast<int>(prevout.n), txPrev.vout.size(),
                            txindex.vSpent.size(), ShortHash(prevout.hash, 10).c_str(), txPrev.ToString().c_str());
        }

        // Walks back from pindexBlock along pprev, so depth is counted on that block's own branch,
        // and looks for the block that holds the spent transaction. From height 100 it visits 100
        // down to 91: a generation at 91 has depth 9 and is refused, one at 90 is not reached and
        // passes. A null pindexBlock skips the test.
        if (pindexBlock && (txPrev.IsCoinBase() || txPrev.IsCoinStake())) {
            for (const CBlockIndexEntry* pindex = pindexBlock;
                 pindex && pindexBlock->nHeight - pindex->nHeight < nGenerationMaturity; pindex = pindex->pprev) {
                if (pindex->nFile == txindex.pos.nFile && pindex->nBlockPos == txindex.pos.nBlockPos)
                    return LogError("ConnectInputs() : tried to spend %s at depth %d",
                                    txPrev.IsCoinBase() ? "coinbase" : "coinstake",
                                    pindexBlock->nHeight - pindex->nHeight);
            }
        }

        // Equal timestamps pass; the spent transaction just may not be the newer one.
        if (txPrev.nTime > tx.nTime) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : transaction timestamp earlier than input transaction");
        }

        if (!AddMoney(nValueIn, txPrev.vout[prevout.n].nValue)) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : txin values out of range");
        }
    }

    // Measured by the current best height, not by that of the block being connected. With the last
    // hard checkpoint at 5000, signatures are skipped while the best height is 4999 or less and
    // verified from 5000 on. The other tests still run, and pool admission and templates do not
    // skip signatures.
    const bool fSkipSignatures = fConnectingBlock && nBestHeight < Checkpoints::LastHardCheckpointHeight();
    // Whether each spent transaction's id is the one its inputs name, worked
    // out once however many inputs spend from it.
    std::map<uint256, bool> mapIdMatches;
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        const COutPoint& prevout = tx.vin[i].prevout;
        auto& fetched = inputs.at(prevout.hash);
        CTxIndexEntry& txindex = fetched.first;
        const CTransaction& txPrev = fetched.second;

        // This has to sit in the marking loop: when two inputs of tx name the same output, the
        // second finds the marker the first has just set. A template drops such a transaction
        // without logging.
        if (!txindex.vSpent[prevout.n].IsNull()) {
            if (fBuildingTemplate)
                return false;
            return LogError("ConnectInputs() : %s prev tx already used at %s", ShortHash(tx.GetHash(), 10).c_str(),
                            txindex.vSpent[prevout.n].ToString().c_str());
        }

        // VerifySignature's tests, with the id compared once per spent
        // transaction (the output index was tested above), then its script
        // pair.
        bool fVerified = true;
        if (!fSkipSignatures) {
            auto itMatch = mapIdMatches.find(prevout.hash);
            if (itMatch == mapIdMatches.end())
                itMatch = mapIdMatches.emplace(prevout.hash, txPrev.GetHash() == prevout.hash).first;
            // An id mismatch fails here without running the scripts.
            fVerified = itMatch->second && VerifyScriptPair(tx.vin[i].scriptSig, txPrev.vout[prevout.n].scriptPubKey,
                                                            tx, i, 0);
        }
        if (!fVerified) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : %s VerifySignature failed", ShortHash(tx.GetHash(), 10).c_str());
        }

        // Set only after the signature has passed, and through a reference into inputs, so later
        // inputs see it. The whole entry is copied to the pending map each time: after inputs
        // spending outputs 0 and 2 of one transaction, the last copy holds both markers.
        txindex.vSpent[prevout.n] = posThisTx;
        if (fConnectingBlock || fBuildingTemplate)
            mapPendingIndex[prevout.hash] = txindex;
    }

    // A coinstake's reward is tested by the block connection.
    if (!tx.IsCoinStake()) {
        const int64_t nValueOut = tx.GetValueOut();
        // Tested before the subtraction, so the fee below cannot be negative.
        if (nValueIn < nValueOut) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : %s value in < value out", ShortHash(tx.GetHash(), 10).c_str());
        }
        const int64_t nFee = nValueIn - nValueOut;
        const int64_t nRequiredFee = ComputeMinFee(1, 0);
        // With 500 in, 480 out and a required fee of 30, the fee of 20 falls short: pool admission
        // and templates just decline, while in a block being connected it costs 100 points.
        if (nFee < nRequiredFee) {
            if (!fConnectingBlock)
                return false;
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : %s not paying required fee=%s, paid=%s",
                            ShortHash(tx.GetHash(), 10).c_str(), AmountToText(nRequiredFee).c_str(),
                            AmountToText(nFee).c_str());
        }
    }
    return true;
}

// Within a block, a transaction that spends an output of an earlier one must be undone before it:
// undoing the earlier one erases the record that is read here. A coinbase has no markers to clear
// and only loses its own record.
bool DisconnectInputs(const CTransaction& tx, CTxDB& txdb)
{
    if (!tx.IsCoinBase()) {
        for (const CTxIn& txin : tx.vin) {
            const COutPoint& prevout = txin.prevout;
            CTxIndexEntry txindex;
            // Read and written back once per input. When two inputs spend from the same
            // transaction, this read must see the previous write, or the second write would bring
            // the first marker back.
            if (!txdb.ReadTxIndex(prevout.hash, txindex))
                return LogError("DisconnectInputs() : ReadTxIndex failed");
            if (prevout.n >= txindex.vSpent.size())
                return LogError("DisconnectInputs() : prevout.n out of range");
            txindex.vSpent[prevout.n].SetNull();
            if (!txdb.UpdateTxIndex(prevout.hash, txindex))
                return LogError("DisconnectInputs() : UpdateTxIndex failed");
        }
    }
    // A duplicate of this transaction may already have removed the record,
    // which erases nothing and is no failure.
    if (!txdb.EraseTxIndex(tx))
        return LogError("DisconnectInputs() : EraseTxIndex failed");
    return true;
}

// txindexRet may already be filled when the result is false, so it means something only on
// success.
bool ReadFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout, CTxIndexEntry& txindexRet)
{
    tx.SetNull();
    if (!txdb.ReadTxIndex(prevout.hash, txindexRet))
        return false;
    if (!ReadFromDisk(tx, txindexRet.pos))
        return false;
    if (prevout.n >= tx.vout.size()) {
        // By now the transaction has been read, so it is nulled again to keep failure uniform for
        // the caller.
        tx.SetNull();
        return false;
    }
    return true;
}
