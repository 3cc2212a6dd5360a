#include "chain/bestchain.h"

#include "chain/blockaccept.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "common/options.h"
#include "support/clock.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/walletrecorder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace {

class BestChainTest : public BlockChainTest
{
protected:
    void TearDown() override
    {
        mapOptions.erase("-blocknotify");
        BlockChainTest::TearDown();
    }

    // Accepts every block in order; all must pass.
    static void AcceptAll(std::vector<CBlock>& vBlocks)
    {
        for (CBlock& block : vBlocks)
            ASSERT_TRUE(AcceptBlock(block)) << block.GetHash().ToHex();
    }

    static CBlockIndexEntry* Entry(const CBlock& block) { return mapBlockIndex.at(block.GetHash()); }

    static uint256 StoredBest()
    {
        uint256 hash;
        CTxDB txdb("r");
        EXPECT_TRUE(txdb.ReadHashBestChain(hash));
        return hash;
    }
    static bool Spent(const CTransaction& tx, uint32_t n)
    {
        CTxIndexEntry txindex;
        CTxDB txdb("r");
        return txdb.ReadTxIndex(tx.GetHash(), txindex) && !txindex.vSpent.at(n).IsNull();
    }
    static bool Indexed(const CTransaction& tx)
    {
        CTxDB txdb("r");
        return txdb.HasTxIndex(tx.GetHash());
    }

    // Memory and the index name the same best block, linked from the
    // genesis through pnextBest.
    static void ExpectConsistentBest(const CBlock& best)
    {
        EXPECT_EQ(hashBestChain, best.GetHash());
        EXPECT_EQ(pBestEntry, Entry(best));
        EXPECT_EQ(nBestHeight, pBestEntry->nHeight);
        EXPECT_EQ(bestChainTrust, pBestEntry->chainTrust);
        EXPECT_EQ(BestChainSnapshot().pentry, pBestEntry);
        EXPECT_EQ(StoredBest(), best.GetHash());
        EXPECT_EQ(pBestEntry->pnextBest, nullptr);
        const CBlockIndexEntry* pindex = pGenesisEntry;
        while (pindex->pnextBest)
            pindex = pindex->pnextBest;
        EXPECT_EQ(pindex, pBestEntry);
    }
};

TEST_F(BestChainTest, AcceptAndExtend)
{
    CRecordingHooks hooks;
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 3);
    AcceptAll(vBlocks);
    ExpectConsistentBest(vBlocks[2]);
    EXPECT_EQ(nBestHeight, 3);

    // Mint and money supply: the first block's coin generation may take the
    // premine, the others the subsidy.
    EXPECT_EQ(Entry(vBlocks[0])->nMint, TestChainBuilder::nCoinBaseValue);
    EXPECT_EQ(Entry(vBlocks[2])->nMoneySupply, 3 * TestChainBuilder::nCoinBaseValue);
    for (const CBlock& block : vBlocks)
        EXPECT_TRUE(Indexed(block.vtx[0]));

    // Each block: its coin generation, the locator, then the previous best
    // coin generation (first the genesis's) as updated.
    std::vector<std::string> vExpected;
    uint256 hashPrevCoinBase = uint256(std::string(GENESIS_MERKLE_ROOT_HEX));
    for (const CBlock& block : vBlocks) {
        vExpected.push_back("connect " + block.vtx[0].GetHash().ToHex());
        vExpected.push_back("locator " + block.GetHash().ToHex());
        vExpected.push_back("updated " + hashPrevCoinBase.ToHex());
        hashPrevCoinBase = block.vtx[0].GetHash();
    }
    EXPECT_EQ(hooks.vCalls, vExpected);

    // The coin generation starts with the push of the height: 1 is OP_1.
    EXPECT_EQ(vBlocks[0].vtx[0].vin[0].scriptSig[0], 0x51);
}

TEST_F(BestChainTest, EqualTrustDoesNotSwitch)
{
    std::vector<CBlock> vMain = builder->MakeChain(GenesisHash(), 2);
    AcceptAll(vMain);
    CBlock fork = builder->Make(vMain[0].GetHash(), {}, 1);
    ASSERT_TRUE(AcceptBlock(fork));
    EXPECT_EQ(Entry(fork)->chainTrust, Entry(vMain[1])->chainTrust);
    ExpectConsistentBest(vMain[1]);
    EXPECT_FALSE(Entry(fork)->IsInMainChain());
}

// A base chain whose first two coin generations are mature at its tip.
class ReorganizeTest : public BestChainTest
{
protected:
    std::vector<CBlock> vBase;
    void SetUp() override
    {
        BestChainTest::SetUp();
        vBase = builder->MakeChain(GenesisHash(), 11);
        AcceptAll(vBase);
    }
    const uint256 Tip() const { return vBase.back().GetHash(); }
    int64_t TipTime() const { return vBase.back().nTime; }
};

TEST_F(ReorganizeTest, OvertakingForkTakesOverAndRepairsThePool)
{
    // The old branch spends coin generations 1 and 2; the new one spends 1
    // again.
    const CTransaction txA1 = builder->Spend(vBase[0].vtx[0], 0);
    const CTransaction txA2 = builder->Spend(vBase[1].vtx[0], 0);
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    CBlock blockX = builder->Make(Tip(), {txA1, txA2});
    ASSERT_TRUE(AcceptBlock(blockX));
    ExpectConsistentBest(blockX);
    EXPECT_TRUE(Spent(vBase[0].vtx[0], 0));

    CRecordingHooks hooks;
    std::vector<CBlock> vY = {builder->Make(Tip(), {txB}, 1)};
    vY.push_back(builder->Make(vY[0].GetHash(), {}, 1));
    AcceptAll(vY);
    ExpectConsistentBest(vY[1]);
    EXPECT_EQ(Entry(blockX)->pnextBest, nullptr);
    EXPECT_EQ(Entry(vBase.back())->pnextBest, Entry(vY[0]));

    // The index: txA2 and the old coin generation are gone, coin
    // generation 2 is unspent again, txB spends coin generation 1.
    EXPECT_FALSE(Indexed(txA2));
    EXPECT_FALSE(Indexed(blockX.vtx[0]));
    EXPECT_FALSE(Spent(vBase[1].vtx[0], 0));
    EXPECT_TRUE(Indexed(txB));
    EXPECT_TRUE(Spent(vBase[0].vtx[0], 0));

    // The pool got back what still fits: txA2, not the conflicting txA1
    // and not the old coin generation.
    EXPECT_TRUE(mempool.Contains(txA2.GetHash()));
    EXPECT_FALSE(mempool.Contains(txA1.GetHash()));
    EXPECT_EQ(mempool.size(), 1u);

    // The wallets heard the first fork block (not best), then the switch:
    // the disconnected block, then the two connected ones, after the
    // commit.
    std::vector<std::string> vExpected = {
        "disconnect " + blockX.vtx[0].GetHash().ToHex(), "disconnect " + txA1.GetHash().ToHex(),
        "disconnect " + txA2.GetHash().ToHex(),          "connect " + vY[0].vtx[0].GetHash().ToHex(),
        "connect " + txB.GetHash().ToHex(),              "connect " + vY[1].vtx[0].GetHash().ToHex(),
        "locator " + vY[1].GetHash().ToHex(),            "updated " + blockX.vtx[0].GetHash().ToHex(),
    };
    EXPECT_EQ(hooks.vCalls, vExpected);

    // A block that spends coin generation 1 once more, across the fork, is
    // refused when it connects; the best chain stays.
    CBlock blockDouble = builder->Make(vY[1].GetHash(), {txA1}, 1);
    CLogTail log;
    EXPECT_FALSE(AcceptBlock(blockDouble));
    EXPECT_NE(log.Text().find("prev tx already used"), std::string::npos);
    ExpectConsistentBest(vY[1]);
    EXPECT_EQ(bnBestInvalidTrust, Entry(blockDouble)->chainTrust);
}

TEST_F(ReorganizeTest, AbortedSwitchLeavesMemoryIndexAndWalletsAsTheyWere)
{
    const CTransaction txA1 = builder->Spend(vBase[0].vtx[0], 0);
    CBlock blockX = builder->Make(Tip(), {txA1});
    ASSERT_TRUE(AcceptBlock(blockX));

    // The new branch's second block spends what the base chain's... first
    // coin generation already paid on the old branch: it connects only
    // once the old branch is gone, and fails as a double spend of its own
    // first block.
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    const CTransaction txC = builder->Spend(vBase[0].vtx[0], 0, 3 * BASE_FEE_UNITS);
    CBlock blockY1 = builder->Make(Tip(), {txB}, 1);
    CBlock blockY2 = builder->Make(blockY1.GetHash(), {txC}, 1);
    ASSERT_TRUE(AcceptBlock(blockY1));

    CRecordingHooks hooks;
    EXPECT_FALSE(AcceptBlock(blockY2));
    ExpectConsistentBest(blockX);
    EXPECT_EQ(Entry(vBase.back())->pnextBest, Entry(blockX));
    EXPECT_TRUE(Indexed(txA1));
    EXPECT_FALSE(Indexed(txB));
    EXPECT_TRUE(mapBlockIndex.count(blockY2.GetHash()));  // indexed, not best
    EXPECT_EQ(bnBestInvalidTrust, Entry(blockY2)->chainTrust);
    EXPECT_TRUE(hooks.vCalls.empty());
}

// When the later blocks of a reorganisation stop connecting, memory and
// the index both name the last block whose batch committed.
TEST_F(ReorganizeTest, DeferredReconnectsThatStopNameTheLastCommittedBlock)
{
    std::vector<CBlock> vX = builder->MakeChain(Tip(), 4);
    AcceptAll(vX);
    // A branch two blocks shorter, whose third block spends a coin
    // generation twice.
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0);
    const CTransaction txC = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    std::vector<CBlock> vY = {builder->Make(Tip(), {txB}, 1)};
    vY.push_back(builder->Make(vY[0].GetHash(), {}, 1));
    vY.push_back(builder->Make(vY[1].GetHash(), {txC}, 1));
    AcceptAll(vY);
    ExpectConsistentBest(vX[3]);

    // Back to the old branch's first block, as the index load may move it.
    {
        CTxDB txdb("r+");
        ASSERT_TRUE(SetBestChain(vX[0], txdb, Entry(vX[0])));
    }
    ExpectConsistentBest(vX[0]);

    // To the bad block: the stretch up to the first block that beats the
    // tip is one batch, the bad block another, which fails.
    CLogTail log;
    {
        CTxDB txdb("r+");
        EXPECT_TRUE(SetBestChain(vY[2], txdb, Entry(vY[2])));
    }
    EXPECT_NE(log.Text().find("Postponing 1 reconnects"), std::string::npos);
    ExpectConsistentBest(vY[1]);
    EXPECT_TRUE(Indexed(txB));
    EXPECT_FALSE(Indexed(txC));
}

TEST_F(BestChainTest, BlockNotifyRunsWithTheHash)
{
    const boost::filesystem::path path = boost::filesystem::temp_directory_path() /
                                         ("quorvella-blocknotify-" + std::to_string(getpid()));
    mapOptions["-blocknotify"] = "echo %s-%s > " + path.string();
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    EXPECT_EQ(ReadFileOnceWritten(path), block.GetHash().ToHex() + "-" + block.GetHash().ToHex() + "\n");
    boost::filesystem::remove(path);
}

}  // namespace
