/*
 * Ties a transaction to a block by hash, index and merkle branch, and turns that anchor into a
 * depth on the best chain. SetMerkleBranch fills the anchor; the depth queries then find the
 * block's entry through a cached map lookup, check the branch against its merkle root until that
 * succeeds once, and subtract heights from the tip. The free functions at the end work from the
 * transaction index and the block files instead. Chain state is read under cs_main, which
 * LookupTransaction takes itself.
 */
#include "chain/anchoredtx.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "crypto/hash.h"
#include "primitives/block.h"
#include "support/log.h"

#include <algorithm>

uint256 CAnchoredTx::VerifyMerkleBranch(uint256 hash, const std::vector<uint256>& vBranch, int nIndex)
{
    if (nIndex == -1)
        return uint256();
    for (const uint256& hashSibling : vBranch) {
        // The lowest bit left in nIndex tells the side at this level. For index 2 (binary 10) the
        // first sibling is joined on the right, the second on the left.
        if (nIndex & 1)
            hash = DoubleSha256Bytes(hashSibling.begin(), 32, hash.begin(), 32);
        else
            hash = DoubleSha256Bytes(hash.begin(), 32, hashSibling.begin(), 32);
        nIndex >>= 1;
    }
    return hash;
}

// The entry of the block with that hash when it is on the best chain.
static const CBlockIndexEntry* BestChainEntry(const uint256& hashBlock) REQUIRES(cs_main)
{
    auto it = mapBlockIndex.find(hashBlock);
    if (it == mapBlockIndex.end() || !it->second || !it->second->IsInMainChain())
        return nullptr;
    return it->second;
}

int CAnchoredTx::SetMerkleBranch(const CBlock* pblock)
{
    CBlock blockRead;
    if (!pblock) {
        CTxDB txdb("r");
        CTxIndexEntry txindex;
        if (!txdb.ReadTxIndex(GetHash(), txindex))
            return 0;
        if (!ReadFromDisk(blockRead, txindex.pos.nFile, txindex.pos.nBlockPos, true))
            return 0;
        pblock = &blockRead;
    }

    // The hash stays set even when the search below fails; the index of -1 is then what keeps
    // ChainDepthRaw at 0.
    hashBlock = pblock->GetHash();
    const CTransaction& txThis = *this;
    auto it = std::find(pblock->vtx.begin(), pblock->vtx.end(), txThis);
    if (it == pblock->vtx.end()) {
        vBranch.clear();
        nIndexInBlock = -1;
        WriteLog("ERROR: SetMerkleBranch() : couldn't find tx in block\n");
        return 0;
    }
    nIndexInBlock = static_cast<int32_t>(it - pblock->vtx.begin());
    vBranch = pblock->GetMerkleBranch(nIndexInBlock);

    const CBlockIndexEntry* pindex = BestChainEntry(hashBlock);
    if (!pindex)
        return 0;
    // Both ends count: with the tip at height 100, a block at 98 gives 3.
    return pBestEntry->nHeight - pindex->nHeight + 1;
}

const CBlockIndexEntry* CAnchoredTx::AnchorEntryInBestChain() const
{
    // An entry, once in the map, stays there under its hash until the epoch
    // changes; a hash not found yet may be found later.
    if (pindexAnchor == nullptr || pindexAnchorHash != hashBlock || nAnchorEpoch != BlockIndexEpoch()) {
        auto it = mapBlockIndex.find(hashBlock);
        pindexAnchor = it == mapBlockIndex.end() ? nullptr : it->second;
        pindexAnchorHash = hashBlock;
        nAnchorEpoch = BlockIndexEpoch();
    }
    // Only the lookup is cached. Whether the entry is on the best chain is asked on each call,
    // since a reorganization can change that while the entry stays the same.
    return pindexAnchor != nullptr && pindexAnchor->IsInMainChain() ? pindexAnchor : nullptr;
}

// pindexRet is written only on the last path; after an early 0 it holds whatever the caller put
// there.
int CAnchoredTx::ChainDepthRaw(const CBlockIndexEntry*& pindexRet) const
{
    if (hashBlock == 0 || nIndexInBlock == -1)
        return 0;
    const CBlockIndexEntry* pindex = AnchorEntryInBestChain();
    if (!pindex)
        return 0;
    // Hashing the branch is paid for until it matches once. A mismatch is not remembered, so the
    // next query tries again.
    if (!fBranchChecked) {
        if (VerifyMerkleBranch(GetHash(), vBranch, nIndexInBlock) != pindex->hashMerkleRoot)
            return 0;
        fBranchChecked = true;
    }
    pindexRet = pindex;
    return pBestEntry->nHeight - pindex->nHeight + 1;
}

int CAnchoredTx::ChainDepth(const CBlockIndexEntry*& pindexRet) const
{
    const int nDepth = ChainDepthRaw(pindexRet);
    if (nDepth == 0 && !mempool.Contains(GetHash()))
        return -1;
    return nDepth;
}

int CAnchoredTx::BlocksToMaturity() const
{
    if (!IsCoinBase() && !IsCoinStake())
        return 0;
    // A generation neither on the best chain nor pooled has depth -1, and so gives one more than
    // nGenerationMaturity + 20.
    return std::max(0, nGenerationMaturity + 20 - ChainDepth());
}

bool CAnchoredTx::SubmitToMemPool(CTxDB& txdb, bool fVerifyInputs)
{
    return mempool.accept(txdb, *this, fVerifyInputs, nullptr);
}

bool CAnchoredTx::SubmitToMemPool()
{
    CTxDB txdb("r");
    return SubmitToMemPool(txdb, true);
}

int ChainDepth(const CTxIndexEntry& txindex)
{
    CBlock block;
    if (!ReadFromDisk(block, txindex.pos.nFile, txindex.pos.nBlockPos, false))
        return 0;
    const CBlockIndexEntry* pindex = BestChainEntry(block.GetHash());
    if (!pindex)
        return 0;
    return 1 + nBestHeight - pindex->nHeight;
}

bool LookupTransaction(const uint256& hash, CTransaction& tx, uint256& hashBlock)
{
    LOCK(cs_main);
    {
        // The inner scope releases the pool lock before the disk reads below.
        LOCK(mempool.cs);
        auto it = mempool.mapPoolTx.find(hash);
        if (it != mempool.mapPoolTx.end()) {
            tx = it->second;
            return true;
        }
    }
    CTxDB txdb("r");
    CTxIndexEntry txindex;
    if (!ReadFromDisk(tx, txdb, COutPoint(hash, 0), txindex))
        return false;
    CBlock block;
    if (ReadFromDisk(block, txindex.pos.nFile, txindex.pos.nBlockPos, false))
        hashBlock = block.GetHash();
    return true;
}
