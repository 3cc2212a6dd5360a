/*
 * Hashes a block's header, builds the merkle tree over its transactions and answers questions
 * about its proof-of-stake form. The tree is kept level by level in the mutable vMerkleTree, which
 * GetMerkleBranch reuses, so a change to vtx must be followed by BuildMerkleTree before a branch
 * is taken. The header hash reads the members directly from memory and sees the transactions only
 * through hashMerkleRoot.
 */
#include "primitives/block.h"

#include "crypto/hash.h"
#include "hashes/hash11chain.h"
#include "support/log.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

// The block hash reads the header where it lies.
static_assert(std::is_standard_layout_v<CBlock>, "the header's layout must be fixed");
// 4 + 32 + 32 + 4 + 4 + 4 bytes; padding or a reordered member would change every block hash.
static_assert(offsetof(CBlock, nNonce) + sizeof(uint32_t) - offsetof(CBlock, nVersion) == 80,
              "the header must be 80 bytes without a gap");

void CBlock::SetNull()
{
    nVersion = 6;
    hashPrevBlock = uint256();
    hashMerkleRoot = uint256();
    nTime = 0;
    nBits = 0;
    nNonce = 0;
    vtx.clear();
    vchBlockSig.clear();
    vMerkleTree.clear();
    vLegacySigOps.clear();
    nPenalty = 0;
}

uint256 CBlock::GetHash() const
{
    const unsigned char* pbegin = reinterpret_cast<const unsigned char*>(&nVersion);
    return Hash11Chain(pbegin, pbegin + 80);
}

uint256 CBlock::BuildMerkleTree() const
{
    vMerkleTree.clear();
    for (const CTransaction& tx : vtx)
        vMerkleTree.push_back(tx.GetHash());
    size_t j = 0;
    // j is where the current level starts. Three transactions give levels of 3, 2 and 1 hashes
    // starting at 0, 3 and 5, six entries in all.
    for (size_t nSize = vtx.size(); nSize > 1; nSize = (nSize + 1) / 2) {
        for (size_t i = 0; i < nSize; i += 2) {
            size_t i2 = std::min(i + 1, nSize - 1);
            uint256 hashLeft = vMerkleTree[j + i];
            uint256 hashRight = vMerkleTree[j + i2];
            vMerkleTree.push_back(
                DoubleSha256(hashLeft.begin(), hashLeft.end(), hashRight.begin(), hashRight.end()));
        }
        j += nSize;
    }
    return vMerkleTree.empty() ? uint256() : vMerkleTree.back();
}

std::vector<uint256> CBlock::GetMerkleBranch(int nIndex) const
{
    if (vMerkleTree.empty())
        BuildMerkleTree();
    std::vector<uint256> vMerkleBranch;
    size_t j = 0;
    for (int nSize = static_cast<int>(vtx.size()); nSize > 1; nSize = (nSize + 1) / 2) {
        // Flipping the lowest bit gives the sibling; the clamp pairs an odd last node with itself.
        // With three transactions, index 2 yields entry 2, then index 1 of the next level yields
        // entry 3.
        int i = std::min(nIndex ^ 1, nSize - 1);
        vMerkleBranch.push_back(vMerkleTree[j + i]);
        nIndex >>= 1;
        j += nSize;
    }
    return vMerkleBranch;
}

bool CBlock::IsProofOfStake() const
{
    return vtx.size() > 1 && vtx[1].IsCoinStake();
}

std::pair<COutPoint, uint32_t> CBlock::GetProofOfStake() const
{
    // The test comes first because it proves that vtx[1] exists.
    if (IsProofOfStake())
        return std::make_pair(vtx[1].vin[0].prevout, vtx[1].nTime);
    return std::make_pair(COutPoint(), 0u);
}

int64_t CBlock::GetMaxTransactionTime() const
{
    int64_t nMaxTime = 0;
    for (const CTransaction& tx : vtx)
        nMaxTime = std::max(nMaxTime, int64_t(tx.nTime));
    return nMaxTime;
}

void CBlock::print() const
{
    std::string str = FormatText(
        "CBlock(hash=%s, ver=%d, hashPrevBlock=%s, hashMerkleRoot=%s, nTime=%u, nBits=%08x, "
        "nNonce=%u, vtx=%zu, vchBlockSig=%s)\n",
        GetHash().ToHex().c_str(), nVersion, hashPrevBlock.ToHex().c_str(),
        hashMerkleRoot.ToHex().c_str(), nTime, nBits, nNonce, vtx.size(),
        BytesToHex(vchBlockSig).c_str());
    for (const CTransaction& tx : vtx)
        str += "  " + tx.ToString();
    str += "  vMerkleTree: ";
    for (const uint256& hash : vMerkleTree)
        str += ShortHash(hash, 10) + " ";
    str += "\n";
    WriteLog("%s", str.c_str());
}
