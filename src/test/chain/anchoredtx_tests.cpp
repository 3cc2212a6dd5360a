#include "chain/anchoredtx.h"

#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "support/serialize.h"
#include "test/chain/txfixtures.h"
#include "test/chain/txindexfixture.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AnchoredTxTest : public TxIndexTest
{
protected:
    CBlock block;               // a coin generation, a coinstake and the two below
    CTransaction txPayment;     // block.vtx[2]
    CTransaction txOther;       // block.vtx[3]
    std::vector<CBlockIndexEntry*> vChain;
    CBlockIndexEntry* pentryBlock = nullptr;

    void SetUp() override
    {
        TxIndexTest::SetUp();
        const unsigned char c = FreshSalt();
        txPayment = TestTx({COutPoint(TestHash(c), 0)}, {5});
        txOther = TestTx({COutPoint(TestHash(c), 1)}, {6});
        StoreInBlock({txPayment, txOther}, block);
        vChain = MakeChain(3);
    }

    // Indexes the block on top of the best chain, then nChildren more blocks.
    void Attach(int nChildren, bool fBest = true)
    {
        pentryBlock = InsertBlockIndexEntry(block.GetHash());
        pentryBlock->pprev = vChain.back();
        pentryBlock->nHeight = vChain.back()->nHeight + 1;
        pentryBlock->hashMerkleRoot = block.hashMerkleRoot;
        if (!fBest)
            return;
        vChain.back()->pnextBest = pentryBlock;
        SetBest(pentryBlock);
        if (nChildren > 0)
            MakeChain(nChildren, true, pentryBlock, 5000);
    }
};

TEST_F(AnchoredTxTest, VerifyMerkleBranch)
{
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(CAnchoredTx::VerifyMerkleBranch(block.vtx[i].GetHash(), block.GetMerkleBranch(i), i),
                  block.hashMerkleRoot);
    EXPECT_NE(CAnchoredTx::VerifyMerkleBranch(block.vtx[2].GetHash(), block.GetMerkleBranch(2), 3),
              block.hashMerkleRoot);
    EXPECT_EQ(CAnchoredTx::VerifyMerkleBranch(block.vtx[2].GetHash(), block.GetMerkleBranch(2), -1), uint256());

    // The only transaction of a block is its own merkle root.
    CBlock blockOne;
    blockOne.vtx.push_back(txPayment);
    EXPECT_EQ(CAnchoredTx::VerifyMerkleBranch(txPayment.GetHash(), {}, 0), blockOne.BuildMerkleTree());
}

TEST_F(AnchoredTxTest, DepthOnTheBestChain)
{
    Attach(0);
    CAnchoredTx tx(txOther);
    EXPECT_EQ(tx.SetMerkleBranch(&block), 1);  // in the best block
    EXPECT_EQ(tx.nIndexInBlock, 3);
    EXPECT_EQ(tx.hashBlock, block.GetHash());
    EXPECT_FALSE(tx.fBranchChecked);
    const CBlockIndexEntry* pentry = nullptr;
    EXPECT_EQ(tx.ChainDepthRaw(pentry), 1);
    EXPECT_EQ(pentry, pentryBlock);
    EXPECT_TRUE(tx.fBranchChecked);

    MakeChain(1, true, pentryBlock, 5000);
    EXPECT_EQ(tx.ChainDepth(), 2);  // in the best block's parent
    EXPECT_EQ(tx.BlocksToMaturity(), 0);

    // Anchored through the index and the block files.
    CAnchoredTx txRead(txOther);
    EXPECT_EQ(txRead.SetMerkleBranch(), 2);
    EXPECT_EQ(txRead.vBranch, tx.vBranch);
    CTxIndexEntry txindex;
    ASSERT_TRUE(CTxDB("r").ReadTxIndex(txOther.GetHash(), txindex));
    EXPECT_EQ(ChainDepth(txindex), 2);
}

TEST_F(AnchoredTxTest, OffTheBestChainOrNotAnchored)
{
    CAnchoredTx tx(txPayment);
    EXPECT_EQ(tx.ChainDepthRaw(), 0);
    EXPECT_EQ(tx.ChainDepth(), -1);

    Attach(0, false);  // indexed, but on a branch
    EXPECT_EQ(tx.SetMerkleBranch(&block), 0);
    EXPECT_EQ(tx.nIndexInBlock, 2);
    EXPECT_EQ(tx.ChainDepthRaw(), 0);
    EXPECT_EQ(tx.ChainDepth(), -1);
    CTxIndexEntry txindex;
    ASSERT_TRUE(CTxDB("r").ReadTxIndex(txPayment.GetHash(), txindex));
    EXPECT_EQ(ChainDepth(txindex), 0);
    {
        LOCK(mempool.cs);
        mempool.insert(tx.GetHash(), tx);
    }
    EXPECT_EQ(tx.ChainDepth(), 0);  // back in the pool

    // A block that does not hold the transaction.
    CBlock blockOther;
    blockOther.vtx.push_back(txOther);
    CAnchoredTx txMissing(txPayment);
    CLogTail tail;
    EXPECT_EQ(txMissing.SetMerkleBranch(&blockOther), 0);
    EXPECT_EQ(tail.Text(), "ERROR: SetMerkleBranch() : couldn't find tx in block\n");
    EXPECT_EQ(txMissing.hashBlock, blockOther.GetHash());
    EXPECT_TRUE(txMissing.vBranch.empty());
    EXPECT_EQ(txMissing.nIndexInBlock, -1);
    EXPECT_EQ(txMissing.ChainDepthRaw(), 0);

    // Not in the index at all.
    CAnchoredTx txUnknown(TestTx({COutPoint(TestHash(0x61), 0)}, {1}));
    EXPECT_EQ(txUnknown.SetMerkleBranch(), 0);
}

// The depth keeps following the index after the first lookup: the block
// indexed only after the transaction was anchored, leaving the best chain
// and coming back, the anchor moved to another block, and the index freed
// and built again with the block at another height.
TEST_F(AnchoredTxTest, TheDepthFollowsTheIndexAfterTheFirstLookup)
{
    CAnchoredTx tx(txOther);
    tx.hashBlock = block.GetHash();
    tx.vBranch = block.GetMerkleBranch(3);
    tx.nIndexInBlock = 3;
    EXPECT_EQ(tx.ChainDepthRaw(), 0) << "not indexed yet";
    Attach(1);
    EXPECT_EQ(tx.ChainDepthRaw(), 2);

    CBlockIndexEntry* pentryParent = vChain.back();
    pentryParent->pnextBest = nullptr;
    SetBest(pentryParent);
    EXPECT_EQ(tx.ChainDepthRaw(), 0) << "off the best chain";
    pentryParent->pnextBest = pentryBlock;
    SetBest(pentryBlock->pnextBest);
    EXPECT_EQ(tx.ChainDepthRaw(), 2) << "back on it";

    CAnchoredTx txMoved(tx);
    txMoved.hashBlock = vChain[1]->GetBlockHash();
    txMoved.fBranchChecked = false;
    EXPECT_EQ(txMoved.ChainDepthRaw(), 0) << "the branch does not lead to that block";

    ResetChainState();
    vChain = MakeChain(5);
    Attach(0);
    EXPECT_EQ(tx.ChainDepthRaw(), 1) << "the index built again";
}

TEST_F(AnchoredTxTest, ATamperedBranchNeverCounts)
{
    Attach(2);
    CAnchoredTx tx(txPayment);
    ASSERT_EQ(tx.SetMerkleBranch(&block), 3);
    tx.vBranch[0] = TestHash(0x62);
    EXPECT_EQ(tx.ChainDepthRaw(), 0);
    EXPECT_EQ(tx.ChainDepthRaw(), 0);
    EXPECT_FALSE(tx.fBranchChecked);
}

TEST_F(AnchoredTxTest, BlocksToMaturity)
{
    struct MaturityCase {
        int nChildren;  // blocks on top of the coinstake's block
        int nBlocks;
    };
    for (const MaturityCase& c : std::vector<MaturityCase>{{9, 20}, {28, 1}, {29, 0}, {40, 0}}) {
        SCOPED_TRACE(c.nChildren);
        ResetChainState();
        vChain = MakeChain(3);
        Attach(c.nChildren);
        CAnchoredTx txStake(block.vtx[1]);
        txStake.SetMerkleBranch(&block);
        EXPECT_EQ(txStake.BlocksToMaturity(), c.nBlocks);
        CAnchoredTx txGen(block.vtx[0]);
        txGen.SetMerkleBranch(&block);
        EXPECT_EQ(txGen.BlocksToMaturity(), c.nBlocks);
    }
    // Off the chain: depth -1.
    EXPECT_EQ(CAnchoredTx(block.vtx[1]).BlocksToMaturity(), 31);
    EXPECT_EQ(CAnchoredTx(txPayment).BlocksToMaturity(), 0);
}

TEST_F(AnchoredTxTest, StoredForm)
{
    Attach(0);
    CAnchoredTx tx(txOther);
    tx.SetMerkleBranch(&block);
    tx.ChainDepthRaw();
    ASSERT_TRUE(tx.fBranchChecked);

    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << tx;
    CDataStream ssExpected(STREAM_DISK, CLIENT_NUMBER);
    ssExpected << static_cast<const CTransaction&>(tx) << tx.hashBlock << tx.vBranch << tx.nIndexInBlock;
    EXPECT_EQ(std::vector<unsigned char>(ss.begin(), ss.end()),
              std::vector<unsigned char>(ssExpected.begin(), ssExpected.end()));
    // The transaction, 32 bytes of block hash, a count and two hashes, 4 bytes of index.
    EXPECT_EQ(ss.size(), txOther.SerializedSize() + 32 + 1 + 64 + 4);

    CAnchoredTx txRead;
    ss >> txRead;
    EXPECT_EQ(static_cast<const CTransaction&>(txRead), txOther);
    EXPECT_EQ(txRead.hashBlock, tx.hashBlock);
    EXPECT_EQ(txRead.vBranch, tx.vBranch);
    EXPECT_EQ(txRead.nIndexInBlock, 3);
    EXPECT_FALSE(txRead.fBranchChecked);
    EXPECT_EQ(txRead.ChainDepth(), 1);
}

TEST_F(AnchoredTxTest, LookupTransaction)
{
    const uint256 hashUnset = TestHash(0x63);
    uint256 hashBlock = hashUnset;
    CTransaction tx;
    EXPECT_TRUE(LookupTransaction(txPayment.GetHash(), tx, hashBlock));
    EXPECT_EQ(tx, txPayment);
    EXPECT_EQ(hashBlock, block.GetHash());

    const CTransaction txPooled = TestTx({COutPoint(TestHash(0x64), 0)}, {7});
    {
        LOCK(mempool.cs);
        mempool.insert(txPooled.GetHash(), txPooled);
    }
    hashBlock = hashUnset;
    EXPECT_TRUE(LookupTransaction(txPooled.GetHash(), tx, hashBlock));
    EXPECT_EQ(tx, txPooled);
    EXPECT_EQ(hashBlock, hashUnset);

    EXPECT_FALSE(LookupTransaction(TestHash(0x65), tx, hashBlock));
}

TEST_F(AnchoredTxTest, SubmitToMemPool)
{
    CAnchoredTx txIndexed(txPayment);
    EXPECT_FALSE(txIndexed.SubmitToMemPool());  // its own index: already there
    CAnchoredTx txNew(TestTx({COutPoint(TestHash(0x66), 0)}, {7}));
    CTxDB txdb("r");
    EXPECT_TRUE(txNew.SubmitToMemPool(txdb, false));  // as put back from a block
    EXPECT_TRUE(mempool.Contains(txNew.GetHash()));
}

}  // namespace
