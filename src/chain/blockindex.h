// The block index: one in-memory entry for every block stored in the block
// files, on the best chain or not, and the stored form of an entry.
//
// Entries form a tree through pprev; along the best chain each entry also
// points to its successor (pnextBest). mapBlockIndex (chain/main.h) owns the
// entries for the life of the process. Everything here reads or changes
// chain state and expects the caller to hold cs_main; nothing takes a lock.
#ifndef QUORVELLA_CHAIN_BLOCKINDEX_H
#define QUORVELLA_CHAIN_BLOCKINDEX_H

#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>
#include <vector>

// nFlags bits of an entry.
enum : uint32_t {
    ENTRY_PROOF_OF_STAKE = 1,  // the block is proof-of-stake
    ENTRY_STAKE_ENTROPY = 2,   // bit 0 of the block hash is 1
    ENTRY_STAKE_MODIFIER = 4,  // a new stake modifier was generated here
};

class CBlockIndexEntry
{
public:
    const uint256* phashBlock;     // the key of this entry's slot in mapBlockIndex
    CBlockIndexEntry* pprev;       // null only for the genesis entry
    CBlockIndexEntry* pnextBest;   // successor on the best chain, else null
    uint32_t nFile;                // block file number
    uint32_t nBlockPos;            // offset of the block's header in that file
    uint256 chainTrust;            // the parent's chainTrust plus ComputeTrust()
    int32_t nHeight;
    int64_t nMint;                 // units created, set when connected
    int64_t nMoneySupply;          // set when connected
    uint32_t nFlags;               // ENTRY_* bits
    uint64_t nStakeModifier;
    uint32_t nStakeModifierChecksum;  // not stored; recomputed at load
    COutPoint prevoutStake;        // proof-of-stake: the coinstake's first out-point
    uint32_t nStakeTime;           // proof-of-stake: the coinstake's nTime
    uint256 hashProof;             // proof-of-stake: the kernel proof hash
    // An earlier ancestor, for long walks back (StepBackEntries); derived
    // from pprev and the heights by LinkSkipEntry, never stored. Null where
    // the entry's chain does not fall by one height a step to a genesis at
    // height 0: walks there go through pprev alone.
    const CBlockIndexEntry* pskip;

    // The header, less hashPrevBlock (pprev's hash).
    int32_t nVersion;
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;
    uint32_t nNonce;

    // Every field zero, pointers null, prevoutStake null.
    CBlockIndexEntry();
    // The entry of a block stored at (nFileIn, nBlockPosIn): its header
    // fields and, for a proof-of-stake block, the flag and the stake it
    // spends. Links, height, trust and the other stake fields stay zero.
    CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block);

    const uint256& GetBlockHash() const { return *phashBlock; }
    int64_t GetBlockTime() const { return static_cast<int64_t>(nTime); }

    bool IsProofOfStake() const { return (nFlags & ENTRY_PROOF_OF_STAKE) != 0; }
    bool IsProofOfWork() const { return !IsProofOfStake(); }
    unsigned int GetStakeEntropyBit() const { return (nFlags & ENTRY_STAKE_ENTROPY) ? 1 : 0; }
    bool GeneratedStakeModifier() const { return (nFlags & ENTRY_STAKE_MODIFIER) != 0; }

    // On the best chain: it has a successor there, or it is pBestEntry.
    bool IsInMainChain() const REQUIRES(cs_main);

    // This block's own trust: 2^256 / (target + 1) for the target of nBits,
    // 0 when the target is zero or negative.
    uint256 ComputeTrust() const;

    // The median of the block times of this entry and up to ten ancestors:
    // the element at count / 2 of the sorted times.
    int64_t GetMedianTimePast() const;

    // The six header fields as a block without transactions; hashPrevBlock
    // is pprev's hash, or 0 for the genesis.
    CBlock GetBlockHeader() const;
};

// The stored form of an entry: every field of the entry, then the block's
// own hash and the hashes of the two neighbours. Serialized (little-endian,
// no counts) as the stream version (left out for hashing), hashNext, nFile,
// nBlockPos, nHeight, nMint, nMoneySupply, nFlags, nStakeModifier, for a
// proof-of-stake entry only prevoutStake, nStakeTime and hashProof, then
// nVersion, hashPrev, hashMerkleRoot, nTime, nBits, nNonce, blockHash: 188
// bytes for proof of work, 260 for proof of stake. The pointers, chainTrust
// and nStakeModifierChecksum are not stored.
class CBlockIndexRecord : public CBlockIndexEntry
{
public:
    uint256 blockHash;  // cached hash of the block; 0 until computed
    uint256 hashPrev;
    uint256 hashNext;

    CBlockIndexRecord() {}
    // A copy of the entry with its neighbours' hashes (0 where there is
    // none) and blockHash 0.
    explicit CBlockIndexRecord(const CBlockIndexEntry& entry);

    // The cached hash when fUseFastIndex is set, the block is more than a
    // day older than the network time and the cache is not 0; otherwise the
    // hash of the header, which then fills the cache.
    uint256 GetBlockHash();

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(hashNext);
        field(nFile);
        field(nBlockPos);
        field(nHeight);
        field(nMint);
        field(nMoneySupply);
        field(nFlags);
        field(nStakeModifier);
        if (nFlags & ENTRY_PROOF_OF_STAKE) {
            field(prevoutStake);
            field(nStakeTime);
            field(hashProof);
        } else if (Fields::fReading) {
            prevoutStake.SetNull();
            nStakeTime = 0;
            hashProof = uint256();
        }
        field(nVersion);
        field(hashPrev);
        field(hashMerkleRoot);
        field(nTime);
        field(nBits);
        field(nNonce);
        field(blockHash);
    }
};

// The entry of the hash in mapBlockIndex (chain/main.h), created (every
// field zero) and inserted when absent; its phashBlock points at the map's
// key.
CBlockIndexEntry* InsertBlockIndexEntry(const uint256& hash) REQUIRES(cs_main);

// The best-chain entry at nHeight, which the caller keeps within
// 0..nBestHeight. Walks from the nearest of the genesis, the best entry and
// the previous result, and remembers the result.
CBlockIndexEntry* FindBlockIndexEntryByHeight(int nHeight) REQUIRES(cs_main);
// Forgets the previous result; called whenever the best chain changes.
void ClearHeightCache() REQUIRES(cs_main);

// How many times entries were erased from mapBlockIndex and freed: a
// pointer to an entry kept since a lower count may dangle. Whatever frees
// entries calls ForgetBlockIndexEntries afterwards.
uint64_t BlockIndexEpoch() REQUIRES(cs_main);
void ForgetBlockIndexEntries() REQUIRES(cs_main);

// The entry itself when it is of the wanted kind or has no parent, else its
// nearest such ancestor; null for null.
const CBlockIndexEntry* FindLastIndexEntryOfKind(const CBlockIndexEntry* pentry,
                                                 bool fProofOfStake);

// Sets the entry's pskip: the ancestor at the entry's height with its lowest
// set bit cleared, when the entry stands one height above pprev and pprev
// is a genesis at height 0 or has its own pskip; else null. Called once
// pprev and nHeight are set, parents before children; an entry keeps its
// pskip, as it keeps pprev, across changes of the best chain.
void LinkSkipEntry(CBlockIndexEntry* pentry);

// The entry nSteps back through pprev (itself for 0 or fewer), null when
// the chain ends before: the walk through pprev, taking pskip where it
// falls no further than the steps left.
const CBlockIndexEntry* StepBackEntries(const CBlockIndexEntry* pentry, int64_t nSteps);

// A chain as a peer sees it: block hashes, newest first. Serialized as the
// stream version (left out for hashing) and the hash vector.
class CChainLocator
{
public:
    std::vector<uint256> vHave;

    CChainLocator() {}
    // The twelve newest hashes from the entry back, then hashes at
    // distances doubling from each other, then the current network's genesis
    // hash (also when the walk already ended on it). From null only the
    // genesis hash.
    explicit CChainLocator(const CBlockIndexEntry* pentry);

    // The entry of the first hash that is indexed and on the best chain;
    // pGenesisEntry when there is none.
    CBlockIndexEntry* FindBestChainEntry() const REQUIRES(cs_main);

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(vHave);
    }
};

class CPeer;  // net/peer.h

// CPeer::SendGetBlocks from an entry (null: from none): the entry's locator
// and the stop hash, unless they repeat the last such request to the peer.
void SendGetBlocks(CPeer& peer, const CBlockIndexEntry* pentry, const uint256& hashStop);

// Reads the entry's block. Without transactions the block is the entry's
// header and the block files are not touched. With them it is read from the
// entry's position and must hash to the entry's hash ("CBlock::ReadFromDisk()
// : GetHash() doesn't match index").
[[nodiscard]] bool ReadFromDisk(CBlock& block, const CBlockIndexEntry* pentry, bool fReadTransactions = true);

#endif  // QUORVELLA_CHAIN_BLOCKINDEX_H
