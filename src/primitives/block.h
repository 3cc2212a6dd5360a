// The block record: the 80-byte header, the transactions and the block
// signature, with the block hash and the merkle tree over the transactions.
//
// The header (nVersion through nNonce) lies in memory exactly as it is
// serialized, with no gap, so the block hash is taken straight over those 80
// bytes. Serialized form: the header (nVersion 4, hashPrevBlock 32,
// hashMerkleRoot 32, nTime 4, nBits 4, nNonce 4, little-endian), then,
// unless the stream type has STREAM_HASH or STREAM_HEADER_ONLY, vtx (a
// compact-size count and the transactions) and vchBlockSig (a byte vector).
// Reading with either bit reads the header only and leaves vtx and
// vchBlockSig empty.
#ifndef QUORVELLA_PRIMITIVES_BLOCK_H
#define QUORVELLA_PRIMITIVES_BLOCK_H

#include "primitives/transaction.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>
#include <utility>
#include <vector>

class CBlock
{
public:
    // The header.
    int32_t nVersion;
    uint256 hashPrevBlock;
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;   // target in compact form
    uint32_t nNonce;  // proof-of-work nonce

    // The coin generation first; in a proof-of-stake block the coinstake
    // second.
    std::vector<CTransaction> vtx;
    // The block signature; empty for proof-of-work blocks.
    std::vector<unsigned char> vchBlockSig;

    // In memory only: the merkle tree of vtx as BuildMerkleTree left it (the
    // transaction ids, then each level up to the root). Code that changes vtx
    // builds it again.
    mutable std::vector<uint256> vMerkleTree;
    // In memory only: each transaction's legacy signature operations, as
    // the block check counted them last (chain/blockcheck.h); connecting
    // the block, which checks it first, sums them again.
    std::vector<uint32_t> vLegacySigOps;
    // In memory only: misbehaviour points for the sender.
    int32_t nPenalty;

    // Version 6, everything else zero or empty.
    CBlock() { SetNull(); }
    void SetNull();

    // The block hash: Hash11Chain over the 80 header bytes.
    uint256 GetHash() const;

    // Rebuilds vMerkleTree and returns the root (0 for no transactions).
    // Each parent is the double SHA-256 of its two children's 64 bytes; an odd
    // last node is paired with itself.
    uint256 BuildMerkleTree() const;
    // The sibling hashes from the transaction at nIndex up to the root,
    // building the tree first when vMerkleTree is empty.
    std::vector<uint256> GetMerkleBranch(int nIndex) const;

    // More than one transaction, and the second is a coinstake.
    bool IsProofOfStake() const;
    bool IsProofOfWork() const { return !IsProofOfStake(); }
    // For a proof-of-stake block the out-point the coinstake stakes and the
    // coinstake's time; otherwise (null out-point, 0).
    std::pair<COutPoint, uint32_t> GetProofOfStake() const;
    // The latest nTime among the transactions; 0 when there are none.
    int64_t GetMaxTransactionTime() const;

    // Writes the block, its transactions and the cached tree to the log.
    void print() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        field(nVersion);
        field(hashPrevBlock);
        field(hashMerkleRoot);
        field(nTime);
        field(nBits);
        field(nNonce);
        if (Fields::fReading)
        {
            vMerkleTree.clear();  // a cached tree of the block read over would be wrong
            vLegacySigOps.clear();
        }
        if (!(s.nType & (STREAM_HASH | STREAM_HEADER_ONLY))) {
            field(vtx);
            field(vchBlockSig);
        } else if (Fields::fReading) {
            vtx.clear();
            vchBlockSig.clear();
        }
    }
};

#endif  // QUORVELLA_PRIMITIVES_BLOCK_H
