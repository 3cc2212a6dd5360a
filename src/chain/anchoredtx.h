// Anchored transactions: a transaction with the hash of the block that holds
// it, its merkle branch and its index in that block, so that its depth in
// the best chain follows from the block index in memory without reading
// blocks again. The wallet's transaction record derives from it.
//
// Stored form: the transaction, then hashBlock (32 bytes), vBranch (compact
// count and 32 bytes per hash) and nIndexInBlock (int32). fBranchChecked is
// not stored: a loaded record verifies its branch again on first use.
//
// Depth queries read the block index and the best-chain state: callers hold
// cs_main.
#ifndef QUORVELLA_CHAIN_ANCHOREDTX_H
#define QUORVELLA_CHAIN_ANCHOREDTX_H

#include "common/chainlock.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <vector>

class CBlock;
class CBlockIndexEntry;
class CTxDB;

class CAnchoredTx : public CTransaction
{
public:
    uint256 hashBlock;             // 0: not anchored
    std::vector<uint256> vBranch;  // from the transaction to the block's merkle root
    int32_t nIndexInBlock;         // position in the block's vtx; -1: not anchored
    // In memory only: the branch was verified against the block index.
    mutable bool fBranchChecked;
    // In memory only: the index entry of pindexAnchorHash as looked up in
    // the block index epoch nAnchorEpoch (chain/blockindex.h), null when
    // none was found; the depth queries ask the map only when the hash or
    // the epoch changed.
    mutable const CBlockIndexEntry* pindexAnchor;
    mutable uint256 pindexAnchorHash;
    mutable uint64_t nAnchorEpoch;

    CAnchoredTx() { ClearAnchor(); }
    explicit CAnchoredTx(const CTransaction& tx) : CTransaction(tx) { ClearAnchor(); }

    // Anchors the transaction in pblock, or, when null, in the block where
    // the transaction index says it lies; the depth in the best chain (0
    // when not anchored or off the best chain).
    int SetMerkleBranch(const CBlock* pblock = nullptr) REQUIRES(cs_main);

    // Folds hash with the branch from position nIndex; 0 for index -1. The
    // result must equal the block's merkle root.
    static uint256 VerifyMerkleBranch(uint256 hash, const std::vector<uint256>& vBranch, int nIndex);

    // The depth in the best chain (1 in the best block), or 0; sets pindexRet
    // to the block's entry when it is on the best chain.
    int ChainDepthRaw(const CBlockIndexEntry*& pindexRet) const REQUIRES(cs_main);
    int ChainDepthRaw() const REQUIRES(cs_main)
    {
        const CBlockIndexEntry* pindex;
        return ChainDepthRaw(pindex);
    }
    // ChainDepthRaw, but -1 when that is 0 and the pool does not hold the
    // transaction either: >= 1 on the best chain, 0 pooled, -1 otherwise.
    int ChainDepth(const CBlockIndexEntry*& pindexRet) const REQUIRES(cs_main);
    int ChainDepth() const REQUIRES(cs_main)
    {
        const CBlockIndexEntry* pindex;
        return ChainDepth(pindex);
    }

    // Blocks until a coin generation's or coinstake's outputs count as
    // mature for the wallet (nGenerationMaturity + 20 deep); 0 for others.
    int BlocksToMaturity() const REQUIRES(cs_main);

    // CTxMemPool::accept on the node's pool, without a missing-parent flag.
    [[nodiscard]] bool SubmitToMemPool(CTxDB& txdb, bool fVerifyInputs) REQUIRES(cs_main);
    // The same through a read-only index of its own, verifying inputs.
    [[nodiscard]] bool SubmitToMemPool() REQUIRES(cs_main);

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        CTransaction::SerializeFields(s, field);
        field(hashBlock);
        field(vBranch);
        field(nIndexInBlock);
    }

private:
    void ClearAnchor()
    {
        hashBlock = uint256();
        vBranch.clear();
        nIndexInBlock = -1;
        fBranchChecked = false;
        pindexAnchor = nullptr;
        pindexAnchorHash = uint256();
        nAnchorEpoch = 0;
    }
    // The entry of hashBlock when it is on the best chain, else null.
    const CBlockIndexEntry* AnchorEntryInBestChain() const REQUIRES(cs_main);
};

// The depth in the best chain of the block that holds the indexed
// transaction, from that block's header alone; 0 when the header cannot be
// read or the block is off the best chain.
int ChainDepth(const CTxIndexEntry& txindex) REQUIRES(cs_main);

// The transaction with that id from the pool, or else from the block files
// with the hash of its block (hashBlock is left alone for a pooled one).
// Takes cs_main, then the pool lock.
bool LookupTransaction(const uint256& hash, CTransaction& tx, uint256& hashBlock);

#endif  // QUORVELLA_CHAIN_ANCHOREDTX_H
