/*
 * Checks the lookup of fixed checkpoints: which hash a height accepts, and which checkpointed
 * block an index map holds. Both tests rest on a table that holds just the genesis, so height 0 is
 * the one constrained height.
 */
#include "chain/checkpoints.h"

#include "common/datadir.h"
#include "common/netparams.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

class HardCheckpoints : public ChainStateTest
{
protected:
    void TearDown() override
    {
        // The network loop leaves fTestNet true, which would carry over into the next test.
        fTestNet = false;
        ChainStateTest::TearDown();
    }
};

TEST_F(HardCheckpoints, GenesisAtHeightZeroOnEachNetwork)
{
    for (bool fTest : {false, true}) {
        fTestNet = fTest;
        const Checkpoints::MapCheckpoints& table = NetParams().mapHardCheckpoints;
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.begin()->first, 0);
        EXPECT_EQ(table.begin()->second, GenesisHash());

        EXPECT_TRUE(Checkpoints::MatchesHardCheckpoint(0, GenesisHash()));
        EXPECT_FALSE(Checkpoints::MatchesHardCheckpoint(0, FilledHash(0x5a)));
        // A height without a checkpoint accepts a hash that height 0 refuses.
        EXPECT_TRUE(Checkpoints::MatchesHardCheckpoint(1, FilledHash(0x5a)));
        EXPECT_TRUE(Checkpoints::MatchesHardCheckpoint(1000000, GenesisHash()));
        EXPECT_EQ(Checkpoints::LastHardCheckpointHeight(), 0);
    }
}

TEST_F(HardCheckpoints, LastKnownCheckpointIsLookedUpInTheGivenMap)
{
    EXPECT_EQ(Checkpoints::FindLastKnownHardCheckpoint(mapBlockIndex), nullptr);
    std::vector<CBlockIndexEntry*> v = MakeChain(3);
    EXPECT_EQ(Checkpoints::FindLastKnownHardCheckpoint(mapBlockIndex), v[0]);
    // Block 2 without the genesis: the checkpointed hash is missing here although the global index
    // has it.
    BlockIndexMap mapOther;
    mapOther[v[2]->GetBlockHash()] = v[2];
    EXPECT_EQ(Checkpoints::FindLastKnownHardCheckpoint(mapOther), nullptr);
}
