/*
 * Builds the in-memory tree of block entries and answers questions about it: ancestors, best-chain
 * membership, trust, median time and locators. InsertBlockIndexEntry creates the entries, the
 * caller fills in pprev and nHeight, and LinkSkipEntry then adds the long jumps that
 * StepBackEntries and the locator walk with. Walks towards the genesis follow pprev or pskip and
 * work on any branch, while walks upwards need pnextBest and so work only on the best chain. The
 * lookup by height keeps its last result in shared state, which must be dropped when the best
 * chain changes or entries are freed.
 */
#include "chain/blockindex.h"

#include "chain/blockfile.h"
#include "chain/main.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "net/peer.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cstdlib>

CBlockIndexEntry::CBlockIndexEntry()
    : phashBlock(nullptr), pprev(nullptr), pnextBest(nullptr), nFile(0), nBlockPos(0), nHeight(0),
      nMint(0), nMoneySupply(0), nFlags(0), nStakeModifier(0), nStakeModifierChecksum(0),
      nStakeTime(0), pskip(nullptr), nVersion(0), nTime(0), nBits(0), nNonce(0)
{
}

CBlockIndexEntry::CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block)
    : CBlockIndexEntry()
{
    nFile = nFileIn;
    nBlockPos = nBlockPosIn;
    if (block.IsProofOfStake()) {
        nFlags = ENTRY_PROOF_OF_STAKE;
        std::pair<COutPoint, uint32_t> stake = block.GetProofOfStake();
        prevoutStake = stake.first;
        nStakeTime = stake.second;
    }
    nVersion = block.nVersion;
    hashMerkleRoot = block.hashMerkleRoot;
    nTime = block.nTime;
    nBits = block.nBits;
    nNonce = block.nNonce;
}

bool CBlockIndexEntry::IsInMainChain() const
{
    // The best entry has no successor, so pnextBest alone would miss it.
    return pnextBest != nullptr || this == pBestEntry;
}

uint256 CBlockIndexEntry::ComputeTrust() const
{
    CBigNum bnTarget;
    bnTarget.FromCompact(nBits);
    if (bnTarget <= 0)
        return uint256();
    // The + 1 keeps the quotient within 256 bits: a target of 1 gives 2^255, a target of 3 gives
    // 2^254. A smaller target thus means more trust.
    return ((CBigNum(1) << 256) / (bnTarget + 1)).ToUint256();
}

int64_t CBlockIndexEntry::GetMedianTimePast() const
{
    int64_t times[11];
    int n = 0;
    for (const CBlockIndexEntry* p = this; p != nullptr && n < 11; p = p->pprev)
        times[n++] = p->GetBlockTime();
    std::sort(times, times + n);
    // Near the genesis fewer than eleven times are gathered, but always at least this entry's own.
    // For an even count this is the upper of the two middle values: with 4 times, the third
    // smallest.
    return times[n / 2];
}

CBlock CBlockIndexEntry::GetBlockHeader() const
{
    CBlock block;
    block.nVersion = nVersion;
    if (pprev != nullptr)
        block.hashPrevBlock = pprev->GetBlockHash();
    block.hashMerkleRoot = hashMerkleRoot;
    block.nTime = nTime;
    block.nBits = nBits;
    block.nNonce = nNonce;
    return block;
}

// Pointers mean nothing once stored, so the neighbours are kept by hash.
CBlockIndexRecord::CBlockIndexRecord(const CBlockIndexEntry& entry) : CBlockIndexEntry(entry)
{
    if (entry.pprev != nullptr)
        hashPrev = entry.pprev->GetBlockHash();
    if (entry.pnextBest != nullptr)
        hashNext = entry.pnextBest->GetBlockHash();
}

// The header is rebuilt from hashPrev, not pprev, so a record just read from storage can be hashed
// before its links exist.
uint256 CBlockIndexRecord::GetBlockHash()
{
    if (fUseFastIndex && GetBlockTime() < NetworkTime() - 86400 && blockHash != 0)
        return blockHash;
    CBlock header;
    header.nVersion = nVersion;
    header.hashPrevBlock = hashPrev;
    header.hashMerkleRoot = hashMerkleRoot;
    header.nTime = nTime;
    header.nBits = nBits;
    header.nNonce = nNonce;
    blockHash = header.GetHash();
    return blockHash;
}

CBlockIndexEntry* InsertBlockIndexEntry(const uint256& hash)
{
    auto it = mapBlockIndex.find(hash);
    if (it != mapBlockIndex.end())
        return it->second;
    CBlockIndexEntry* pentry = new CBlockIndexEntry();
    it = mapBlockIndex.emplace(hash, pentry).first;
    // Set only after the insertion, since the pointer must name the key inside the map.
    // GetBlockHash dereferences it, so it stays valid only while that slot exists.
    pentry->phashBlock = &it->first;
    return pentry;
}

namespace {

// The previous result of FindBlockIndexEntryByHeight.
CBlockIndexEntry* pHeightCache = nullptr;
uint64_t nBlockIndexEpoch = 0;

}  // namespace

// With the best height at 1000, a search for 400 starts from the genesis, 400 steps away, unless
// the previous result is nearer, say at 450. The upward walk relies on the starting entry being on
// the best chain: elsewhere pnextBest is null.
CBlockIndexEntry* FindBlockIndexEntryByHeight(int nHeight)
{
    CBlockIndexEntry* pentry = nHeight < nBestHeight / 2 ? pGenesisEntry : pBestEntry;
    if (pHeightCache != nullptr &&
        std::abs(nHeight - pHeightCache->nHeight) < std::abs(nHeight - pentry->nHeight))
        pentry = pHeightCache;
    while (pentry->nHeight > nHeight)
        pentry = pentry->pprev;
    while (pentry->nHeight < nHeight)
        pentry = pentry->pnextBest;
    pHeightCache = pentry;
    return pentry;
}

void ClearHeightCache()
{
    pHeightCache = nullptr;
}

uint64_t BlockIndexEpoch()
{
    return nBlockIndexEpoch;
}

void ForgetBlockIndexEntries()
{
    // The remembered entry may be among those freed, so it goes together with the count that tells
    // other holders of pointers.
    pHeightCache = nullptr;
    nBlockIndexEpoch++;
}

const CBlockIndexEntry* FindLastIndexEntryOfKind(const CBlockIndexEntry* pentry, bool fProofOfStake)
{
    while (pentry != nullptr && pentry->pprev != nullptr && pentry->IsProofOfStake() != fProofOfStake)
        pentry = pentry->pprev;
    return pentry;
}

void LinkSkipEntry(CBlockIndexEntry* pentry)
{
    pentry->pskip = nullptr;
    const CBlockIndexEntry* pprev = pentry->pprev;
    if (pprev == nullptr || int64_t(pentry->nHeight) != int64_t(pprev->nHeight) + 1)
        return;
    // The genesis itself has no pskip, so it needs this exception. Above it, a missing pskip in
    // the parent is passed on to each descendant linked later, which keeps the rule that every
    // jump spans heights falling one by one.
    const bool fGenesisBelow = pprev->pprev == nullptr && pprev->nHeight == 0;
    if (!fGenesisBelow && pprev->pskip == nullptr)
        return;
    // nHeight >= 1 here; the target lies 1 to nHeight below the entry.
    const int32_t nTarget = pentry->nHeight & (pentry->nHeight - 1);
    // Height 12 clears to 8: from the parent at 11 the walk takes 3 steps, through the skips 11 to
    // 10 and 10 to 8. This is why parents must be linked first.
    pentry->pskip = StepBackEntries(pprev, int64_t(pprev->nHeight) - nTarget);
}

const CBlockIndexEntry* StepBackEntries(const CBlockIndexEntry* pentry, int64_t nSteps)
{
    while (pentry != nullptr && nSteps > 0) {
        // Below an entry with pskip every height is one step, so the height
        // difference counts the pprev steps that the jump stands for.
        const int64_t nSkip = pentry->pskip ? int64_t(pentry->nHeight) - pentry->pskip->nHeight : 0;
        // A jump that would overshoot is replaced by one pprev step. From height 12, 5 steps back
        // jump to 8 with 1 left; the skip from 8 to 0 is too long, so the walk ends at 7.
        if (nSkip > 0 && nSkip <= nSteps) {
            nSteps -= nSkip;
            pentry = pentry->pskip;
        } else {
            nSteps--;
            pentry = pentry->pprev;
        }
    }
    return pentry;
}

CChainLocator::CChainLocator(const CBlockIndexEntry* pentry)
{
    // 64 bits: the step doubles once more after the walk has passed the genesis.
    int64_t nStep = 1;
    while (pentry != nullptr) {
        vHave.push_back(pentry->GetBlockHash());
        pentry = StepBackEntries(pentry, nStep);
        // The size is tested after the step is taken, so the distances from the start run 0 to 11,
        // then 13, 17, 25 and so on.
        if (vHave.size() > 10)
            nStep *= 2;
    }
    vHave.push_back(GenesisHash());
}

void SendGetBlocks(CPeer& peer, const CBlockIndexEntry* pentry, const uint256& hashStop)
{
    peer.SendGetBlocks(pentry ? pentry->GetBlockHash() : uint256(), CChainLocator(pentry), hashStop);
}

CBlockIndexEntry* CChainLocator::FindBestChainEntry() const
{
    // The hashes run newest first, so the first match is the latest listed block that is also on
    // our best chain.
    for (const uint256& hash : vHave) {
        auto it = mapBlockIndex.find(hash);
        if (it != mapBlockIndex.end() && it->second->IsInMainChain())
            return it->second;
    }
    return pGenesisEntry;
}

bool ReadFromDisk(CBlock& block, const CBlockIndexEntry* pentry, bool fReadTransactions)
{
    if (!fReadTransactions) {
        block = pentry->GetBlockHeader();
        return true;
    }
    if (!ReadFromDisk(block, pentry->nFile, pentry->nBlockPos, true))
        return false;
    // A well-formed record at the position could still hold another block; only the hash ties it
    // to this entry. On a mismatch the caller's block has already been overwritten.
    if (block.GetHash() != pentry->GetBlockHash())
        return LogError("CBlock::ReadFromDisk() : GetHash() doesn't match index");
    return true;
}
