/*
 * Checks a block's byte forms, its hash, its merkle tree, its proof-of-stake queries and its log
 * text against values written out by hand. Small helpers build blocks with fixed fields, so one
 * sample block and its expected hex serve several tests. The merkle tests compare the tree and the
 * branches kept in vMerkleTree with nodes hashed separately, and also check that this cache does
 * not survive reading another block into the same object.
 */
#include "primitives/block.h"

#include "crypto/hash.h"
#include "hashes/hash11chain.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A transaction told apart by its time.
CTransaction NumberedTx(uint32_t nTime)
{
    // Everything but the time is fixed, so equal times give equal hashes and a transaction can be
    // rebuilt wherever its hash is needed.
    CTransaction tx;
    tx.nTime = nTime;
    tx.vin.push_back(CTxIn(FilledHash(0xab), 5, ScriptFromHex("5152")));
    tx.vout.push_back(CTxOut(100000000, ScriptFromHex("51")));
    return tx;
}

// In order: version, time, input count, previous hash and index, script with its length, sequence,
// output count, value, script and lock time. Integers are little-endian, so the time 0x12345678 is
// written 78563412 and the value 100000000, or 0x05f5e100, starts 00e1f505.
const std::string strTxHex =
    "01000000" "78563412" "01" "abababababababababababababababababababababababababababababababab"
    "05000000" "025152" "ffffffff" "01" "00e1f50500000000" "0151" "00000000";

// 4 + 32 + 32 + 4 + 4 + 4 = 80 bytes, the size that the header-only reads below must consume.
const std::string strHeaderHex =
    "06000000"                                                          // nVersion
    "0101010101010101010101010101010101010101010101010101010101010101"  // hashPrevBlock
    "0202020202020202020202020202020202020202020202020202020202020202"  // hashMerkleRoot
    "0000005f"                                                          // nTime
    "ffff001d"                                                          // nBits
    "07000000";                                                         // nNonce

CBlock SampleBlock()
{
    CBlock block;
    block.hashPrevBlock = FilledHash(1);
    // A filler, not the root of the block's one transaction, so this sample suits only tests that
    // do not compare the two.
    block.hashMerkleRoot = FilledHash(2);
    block.nTime = 0x5f000000;
    block.nBits = 0x1d00ffff;
    block.nNonce = 7;
    block.vtx.push_back(NumberedTx(0x12345678));
    block.vchBlockSig = {0x30, 0x44};
    return block;
}

std::string SerializedHex(const CBlock& block, int nType)
{
    // The stream type alone selects the form: the full block or just the header.
    CDataStream ss(nType, CLIENT_NUMBER);
    ss << block;
    return BytesToHex(ss.begin(), ss.end());
}

uint256 Node(const uint256& a, const uint256& b)
{
    // Hashes the 64 bytes of both children, left one first; swapping the arguments gives a
    // different node.
    return DoubleSha256(a.begin(), a.end(), b.begin(), b.end());
}

TEST(Block, Defaults)
{
    CBlock block;
    EXPECT_EQ(block.nVersion, 6);
    EXPECT_EQ(block.hashPrevBlock, uint256());
    EXPECT_EQ(block.hashMerkleRoot, uint256());
    // The OR is zero only if all three fields are zero.
    EXPECT_EQ(block.nTime | block.nBits | block.nNonce, 0u);
    EXPECT_TRUE(block.vtx.empty() && block.vchBlockSig.empty() && block.vMerkleTree.empty());
    EXPECT_EQ(block.nPenalty, 0);
}

TEST(Block, FullAndHeaderOnlyForms)
{
    CBlock block = SampleBlock();
    // Stops here if the hand-written transaction has the wrong length, before it confuses the
    // comparisons of whole blocks.
    ASSERT_EQ(strTxHex.size(), NumberedTx(0x12345678).SerializedSize() * 2);
    // "01" is the transaction count, and "023044" is the signature's length followed by its two
    // bytes.
    const std::string strFullHex = strHeaderHex + "01" + strTxHex + "023044";
    EXPECT_EQ(SerializedHex(block, STREAM_DISK), strFullHex);
    EXPECT_EQ(SerializedHex(block, STREAM_NETWORK), strFullHex);
    EXPECT_EQ(SerializedHex(block, STREAM_HASH), strHeaderHex);
    EXPECT_EQ(SerializedHex(block, STREAM_DISK | STREAM_HEADER_ONLY), strHeaderHex);

    std::vector<unsigned char> vch = HexToBytes(strFullHex);
    CDataStream ss(vch.begin(), vch.end(), STREAM_DISK, CLIENT_NUMBER);
    CBlock read;
    ss >> read;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(SerializedHex(read, STREAM_DISK), strFullHex);
    ASSERT_EQ(read.vtx.size(), 1u);
    EXPECT_EQ(read.vtx[0], block.vtx[0]);
    EXPECT_EQ(read.vchBlockSig, block.vchBlockSig);

    // A header-only read of the stored block: the header, and what the
    // block held before is cleared.
    for (int nType : {int(STREAM_DISK | STREAM_HEADER_ONLY), int(STREAM_HASH)}) {
        CDataStream ssHeader(vch.begin(), vch.end(), nType, CLIENT_NUMBER);
        // Starts from a filled block so that clearing can be seen, while the previous hash is
        // blanked so that the read has to restore it.
        CBlock header = SampleBlock();
        header.hashPrevBlock = uint256();
        ssHeader >> header;
        // The transactions and the signature stay unread in the stream, so a caller that needs the
        // next block must skip them.
        EXPECT_EQ(ssHeader.size(), vch.size() - 80);
        EXPECT_TRUE(header.vtx.empty());
        EXPECT_TRUE(header.vchBlockSig.empty());
        EXPECT_EQ(header.hashPrevBlock, block.hashPrevBlock);
        EXPECT_EQ(header.nNonce, 7u);
        EXPECT_EQ(header.GetHash(), block.GetHash());
    }
}

TEST(Block, HashIsTheChainOverTheSerializedHeader)
{
    CBlock block = SampleBlock();
    std::vector<unsigned char> vchHeader = HexToBytes(strHeaderHex);
    EXPECT_EQ(block.GetHash(), Hash11Chain(vchHeader.data(), vchHeader.data() + vchHeader.size()));

    // Only the header counts.
    CBlock other = block;
    other.vtx.clear();
    other.vchBlockSig.clear();
    other.nPenalty = 5;
    EXPECT_EQ(other.GetHash(), block.GetHash());
    // The nonce is part of the header, so one step of it changes the hash.
    other.nNonce++;
    EXPECT_NE(other.GetHash(), block.GetHash());
}

TEST(Block, MerkleRootsAndBranches)
{
    std::vector<uint256> h;
    for (uint32_t i = 0; i < 7; i++)
        h.push_back(NumberedTx(i).GetHash());

    // The trees written out by hand; an odd last node pairs with itself.
    uint256 n01 = Node(h[0], h[1]), n23 = Node(h[2], h[3]), n45 = Node(h[4], h[5]);
    uint256 n22 = Node(h[2], h[2]), n66 = Node(h[6], h[6]);
    // The tree is stored level by level, leaves first and root last. Three transactions take 3 + 2
    // + 1 = 6 entries and seven take 7 + 4 + 2 + 1 = 14.
    struct {
        size_t nTx;
        uint256 root;
        size_t nTreeSize;
    } cases[] = {
        {1, h[0], 1},
        {2, n01, 3},
        {3, Node(n01, n22), 6},
        {7, Node(Node(n01, n23), Node(n45, n66)), 14},
    };
    for (const auto& c : cases) {
        CBlock block;
        for (size_t i = 0; i < c.nTx; i++)
            block.vtx.push_back(NumberedTx(i));
        EXPECT_EQ(block.BuildMerkleTree(), c.root) << c.nTx;
        EXPECT_EQ(block.vMerkleTree.size(), c.nTreeSize);
        EXPECT_EQ(block.vMerkleTree.back(), c.root);

        // Every branch leads from its transaction to the root.
        for (size_t k = 0; k < c.nTx; k++) {
            CBlock fresh = block;
            fresh.vMerkleTree.clear();  // built on demand
            std::vector<uint256> vBranch = fresh.GetMerkleBranch(int(k));
            uint256 hash = h[k];
            size_t nIndex = k;
            for (const uint256& hashSibling : vBranch) {
                // The low bit of the index tells on which side the running hash stands; an odd
                // index has its sibling on the left. For transaction 2 of 3, index 2 gives
                // Node(h[2], h[2]), then index 1 gives Node(n01, n22), the root.
                hash = (nIndex & 1) ? Node(hashSibling, hash) : Node(hash, hashSibling);
                nIndex >>= 1;
            }
            EXPECT_EQ(hash, c.root) << c.nTx << " " << k;
        }
    }

    CBlock block3;
    for (uint32_t i = 0; i < 3; i++)
        block3.vtx.push_back(NumberedTx(i));
    EXPECT_EQ(block3.GetMerkleBranch(2), (std::vector<uint256>{h[2], n01}));
    EXPECT_EQ(block3.GetMerkleBranch(0), (std::vector<uint256>{h[1], n22}));

    CBlock block7;
    for (uint32_t i = 0; i < 7; i++)
        block7.vtx.push_back(NumberedTx(i));
    // Transaction 6 is the odd one out, so its first sibling is its own hash; then the index goes
    // 3, 1 and picks n45 and the left half.
    EXPECT_EQ(block7.GetMerkleBranch(6), (std::vector<uint256>{h[6], n45, Node(n01, n23)}));
    EXPECT_EQ(block7.GetMerkleBranch(3), (std::vector<uint256>{h[2], n01, Node(n45, n66)}));
    // With no transactions there is no leaf to start from, so the branch is empty, and below the
    // root is zero.
    EXPECT_TRUE(CBlock().GetMerkleBranch(0).empty());

    CBlock empty;
    EXPECT_EQ(empty.BuildMerkleTree(), uint256());
    EXPECT_TRUE(empty.vMerkleTree.empty());
}

TEST(Block, ReadingOverABlockDropsItsCachedTree)
{
    CBlock block7;
    for (uint32_t i = 0; i < 7; i++)
        block7.vtx.push_back(NumberedTx(i));
    CBlock block2;
    // Times 10 and 11 are not used in block7, so the two blocks share no leaf.
    for (uint32_t i = 10; i < 12; i++)
        block2.vtx.push_back(NumberedTx(i));
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << block2;

    // A block object reused for another block must not answer from the old tree.
    CBlock reused = block7;
    reused.BuildMerkleTree();
    ss >> reused;
    // The branch is asked for first, because BuildMerkleTree fills the tree itself and could hide
    // a stale one.
    EXPECT_EQ(reused.GetMerkleBranch(0), block2.GetMerkleBranch(0));
    EXPECT_EQ(reused.BuildMerkleTree(), block2.BuildMerkleTree());
}

TEST(Block, StakeAndTimes)
{
    CTransaction coinbase;
    coinbase.nTime = 100;
    coinbase.vin.push_back(CTxIn());
    coinbase.vout.push_back(CTxOut());
    CTransaction coinstake;
    coinstake.nTime = 90;
    // What makes this a coinstake is an input that spends a real output, together with an empty
    // first output followed by another one.
    coinstake.vin.push_back(CTxIn(FilledHash(9), 3));
    coinstake.vout.push_back(CTxOut());
    coinstake.vout.push_back(CTxOut(5, ScriptFromHex("51")));

    CBlock block;
    EXPECT_FALSE(block.IsProofOfStake());
    EXPECT_EQ(block.GetMaxTransactionTime(), 0);
    block.vtx.push_back(coinbase);
    EXPECT_TRUE(block.IsProofOfWork());
    // Without a coinstake the answer is an empty outpoint and time zero.
    EXPECT_EQ(block.GetProofOfStake(), std::make_pair(COutPoint(), 0u));

    block.vtx.push_back(coinstake);
    EXPECT_TRUE(block.IsProofOfStake());
    EXPECT_FALSE(block.IsProofOfWork());
    EXPECT_EQ(block.GetProofOfStake(), std::make_pair(COutPoint(FilledHash(9), 3), 90u));
    EXPECT_EQ(block.GetMaxTransactionTime(), 100);

    // Above the signed 32-bit range: compared as a signed 32-bit number it would be -16 and lose
    // to 100.
    block.vtx.push_back(NumberedTx(0xFFFFFFF0));
    EXPECT_EQ(block.GetMaxTransactionTime(), 0xFFFFFFF0);

    // A coinstake in the wrong place does not count.
    std::swap(block.vtx[1], block.vtx[2]);
    EXPECT_TRUE(block.IsProofOfWork());
}

TEST(Block, PrintWritesTheBlockToTheLog)
{
    CBlock block = SampleBlock();
    // Built before printing so that the vMerkleTree part has an entry; with one transaction that
    // is its hash, cut to ten digits.
    block.BuildMerkleTree();
    CLogTail tail;
    block.print();
    std::string strExpected =
        "CBlock(hash=" + block.GetHash().ToHex() + ", ver=6, hashPrevBlock=" + FilledHash(1).ToHex() +
        ", hashMerkleRoot=" + FilledHash(2).ToHex() +
        ", nTime=1593835520, nBits=1d00ffff, nNonce=7, vtx=1, vchBlockSig=3044)\n"
        "  " + block.vtx[0].ToString() +
        "  vMerkleTree: " + block.vMerkleTree[0].ToHex().substr(0, 10) + " \n";
    EXPECT_EQ(tail.Text(), strExpected);
}

}  // namespace
