#include "chain/blockprocess.h"

#include "chain/orphans.h"
#include "chain/synccheckpoint.h"
#include "net/peer.h"
#include "support/clock.h"
#include "test/chain/chainbuilder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <iterator>

#include <string>
#include <vector>

namespace {

class ProcessBlockTest : public BlockChainTest
{
};

TEST_F(ProcessBlockTest, ChildrenFirstAttachInOrderThroughTheQueue)
{
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 3);
    CPeer peer("peer");

    EXPECT_TRUE(ProcessBlock(&peer, &vBlocks[2]));
    EXPECT_EQ(peer.hashLastGetBlocksStop, vBlocks[2].GetHash());
    EXPECT_TRUE(ProcessBlock(&peer, &vBlocks[1]));
    EXPECT_EQ(peer.hashLastGetBlocksStop, vBlocks[1].GetHash());  // the earliest parked block
    EXPECT_EQ(mapOrphanBlockPool.size(), 2u);
    EXPECT_EQ(nBestHeight, 0);
    // Each time the parent of the earliest parked block was scheduled from
    // the sender.
    ASSERT_EQ(peer.mapGetDataSchedule.size(), 2u);
    EXPECT_EQ(peer.mapGetDataSchedule.begin()->second.hash, vBlocks[1].GetHash());
    EXPECT_EQ(std::prev(peer.mapGetDataSchedule.end())->second.hash, vBlocks[0].GetHash());

    CLogTail log;
    EXPECT_TRUE(ProcessBlock(&peer, &vBlocks[0]));
    EXPECT_EQ(hashBestChain, vBlocks[2].GetHash());
    EXPECT_EQ(nBestHeight, 3);
    EXPECT_TRUE(mapOrphanBlockPool.empty());
    EXPECT_TRUE(mapOrphanBlockPoolByPrev.empty());
    EXPECT_EQ(nOrphanBlockBytes, 0u);
    // Accepted in order: heights 1, 2, 3.
    const std::string strLog = log.Text();
    size_t nPos = 0;
    for (int nHeight = 1; nHeight <= 3; nHeight++) {
        nPos = strLog.find("height=" + std::to_string(nHeight), nPos);
        EXPECT_NE(nPos, std::string::npos) << nHeight;
    }
}

TEST_F(ProcessBlockTest, KnownBlocksAreRefused)
{
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 2);
    ASSERT_TRUE(ProcessBlock(nullptr, &vBlocks[1]));  // parked, asking no one
    ASSERT_TRUE(ProcessBlock(nullptr, &vBlocks[0]));
    CBlock orphan = builder->MakeChain(GenesisHash(), 2, 5)[1];  // its parent never comes
    ASSERT_TRUE(ProcessBlock(nullptr, &orphan));

    const struct {
        CBlock* pblock;
        std::string strText;
    } vCases[] = {
        {&vBlocks[0], "already have block 1 " + vBlocks[0].GetHash().ToHex().substr(0, 20)},
        {&vBlocks[1], "already have block 2 "},
        {&orphan, "already have block (orphan) " + orphan.GetHash().ToHex().substr(0, 20)},
    };
    for (const auto& c : vCases) {
        CLogTail log;
        EXPECT_FALSE(ProcessBlock(nullptr, c.pblock));
        EXPECT_EQ(c.pblock->nPenalty, 0);
        EXPECT_NE(log.Text().find("ProcessBlock() : " + c.strText), std::string::npos) << log.Text();
    }
}

// The repeated tail keeps the block hash: refusing it must not keep the
// honest block with that hash out.
TEST_F(ProcessBlockTest, ForgedRepeatedTailDoesNotBlockTheHonestBlock)
{
    const CTransaction tx1 = TestTx({COutPoint(FilledHash(5), 0)}, {1000});
    const CTransaction tx2 = TestTx({COutPoint(FilledHash(6), 0)}, {1000});
    // An orphan, so that no input is connected.
    CBlock honest = builder->Make(builder->Make(GenesisHash()).GetHash(), {tx1, tx2});
    CBlock forged = honest;
    forged.vtx.push_back(forged.vtx.back());
    ASSERT_EQ(forged.GetHash(), honest.GetHash());

    EXPECT_FALSE(ProcessBlock(nullptr, &forged));
    EXPECT_EQ(forged.nPenalty, 100);
    EXPECT_TRUE(ProcessBlock(nullptr, &honest));
    EXPECT_EQ(mapOrphanBlockPool.count(honest.GetHash()), 1u);
    EXPECT_EQ(mapOrphanBlockPool.at(honest.GetHash())->vtx.size(), 3u);
}

TEST_F(ProcessBlockTest, RepeatedStakes)
{
    const COutPoint stake(FilledHash(4), 0);
    CBlock first = builder->StakeBlock(FilledHash(8), stake, 1);
    CBlock second = builder->StakeBlock(FilledHash(8), stake, 2);
    ASSERT_TRUE(ProcessBlock(nullptr, &first));
    CLogTail log;
    EXPECT_FALSE(ProcessBlock(nullptr, &second));
    EXPECT_NE(log.Text().find("duplicate proof-of-stake (" + stake.ToString() + ", " +
                              std::to_string(second.vtx[1].nTime) + ") for orphan block " +
                              second.GetHash().ToHex()),
              std::string::npos)
        << log.Text();

    // A stake already indexed: refused, unless a parked block waits for
    // this one (which also lifts the rule among orphans).
    setSeenStakes.insert(second.GetProofOfStake());
    EXPECT_FALSE(ProcessBlock(nullptr, &second));
    EXPECT_NE(log.Text().find(") for block " + second.GetHash().ToHex()), std::string::npos);
    builder->mapHeight[second.GetHash()] = 1;
    CBlock child = builder->Make(second.GetHash());
    ASSERT_TRUE(ProcessBlock(nullptr, &child));
    EXPECT_TRUE(ProcessBlock(nullptr, &second));  // parked beside the first
    EXPECT_EQ(mapOrphanBlockPool.size(), 3u);
}

// A block off the best chain must carry as much work as the sync
// checkpoint allows for the time since it: a block on the genesis beside a
// checkpoint of harder target is refused, with 100 points for its sender.
// Exempt are a block on the best block and one the pending checkpoint
// waits for.
TEST_F(ProcessBlockTest, TooLittleWorkAgainstTheSyncCheckpoint)
{
    std::vector<CBlock> vChain = builder->MakeChain(GenesisHash(), 2);
    for (CBlock& block : vChain)
        ASSERT_TRUE(ProcessBlock(nullptr, &block));
    CBlockIndexEntry* pentryCheckpoint = mapBlockIndex.at(vChain[0].GetHash());
    Checkpoints::hashSyncCheckpoint = vChain[0].GetHash();
    const uint32_t nBitsBefore = pentryCheckpoint->nBits;
    pentryCheckpoint->nBits = 0x1d00ffff;
    CPeer peer("peer");
    {
        CBlock block = builder->Make(GenesisHash(), {}, 1);
        CLogTail log;
        EXPECT_FALSE(ProcessBlock(&peer, &block));
        EXPECT_EQ(block.nPenalty, 100);
        EXPECT_NE(log.Text().find("ERROR: ProcessBlock() : block with too little proof-of-work\n"),
                  std::string::npos)
            << log.Text();
        EXPECT_EQ(mapBlockIndex.count(block.GetHash()), 0u);
        EXPECT_EQ(mapOrphanBlockPool.count(block.GetHash()), 0u);
    }
    {
        // The pending checkpoint's block.
        CBlock block = builder->Make(GenesisHash(), {}, 2);
        Checkpoints::hashPendingSyncCheckpoint = block.GetHash();
        EXPECT_TRUE(ProcessBlock(&peer, &block));
        EXPECT_EQ(block.nPenalty, 0);
        EXPECT_EQ(mapBlockIndex.count(block.GetHash()), 1u);
        Checkpoints::hashPendingSyncCheckpoint = uint256();
    }
    pentryCheckpoint->nBits = nBitsBefore;
    {
        // On the best block, with the checkpoint's target as hard: the test
        // does not apply.
        pentryCheckpoint->nBits = 0x1d00ffff;
        CBlock block = builder->Make(vChain[1].GetHash(), {}, 3);
        const bool fProcessed = ProcessBlock(&peer, &block);
        pentryCheckpoint->nBits = nBitsBefore;
        EXPECT_TRUE(fProcessed);
        EXPECT_EQ(block.nPenalty, 0);
        EXPECT_EQ(hashBestChain, block.GetHash());
    }
    // The points are the message handler's to give.
    EXPECT_EQ(peer.nBanScore, 0);
    Checkpoints::hashSyncCheckpoint = uint256();
}

}  // namespace
