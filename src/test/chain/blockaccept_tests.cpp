#include "chain/blockaccept.h"

#include "chain/blockfile.h"
#include "test/chain/chainbuilder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

struct AcceptBlockCase {
    const char* pszName;
    // Changes a block on the genesis (time one spacing later); the block is
    // mined again after it.
    std::function<void(CBlock&)> change;
    int nPoints;
    const char* pszText;  // empty: accepted
};

class AcceptBlockTest : public BlockChainTest
{
};

TEST_F(AcceptBlockTest, RulesWithPointsAndTexts)
{
    const int64_t nGenesisTime = TestChainBuilder::nGenesisTime;
    const std::vector<AcceptBlockCase> vCases = {
        {"unknown parent", [](CBlock& b) { b.hashPrevBlock = FilledHash(8); }, 10, "prev block not found"},
        {"proof of stake below 3,000",
         [](CBlock& b) {
             b.vtx[0].vout[0] = CTxOut();
             b.vtx.push_back(TestCoinStake(COutPoint(FilledHash(4), 0), 50));
         },
         100, "reject proof-of-stake at height 1"},
        {"easier target", [](CBlock& b) { b.nBits = 0x2000ffff; }, 100, "incorrect proof-of-work"},
        {"time at the median past", [&](CBlock& b) { b.nTime = b.vtx[0].nTime = uint32_t(nGenesisTime); }, 0,
         "block's timestamp is too early"},
        {"a second after the median past", [&](CBlock& b) { b.nTime = b.vtx[0].nTime = uint32_t(nGenesisTime + 1); },
         0, ""},
        {"locked until height 2",
         [](CBlock& b) {
             CTransaction tx = TestTx({COutPoint(FilledHash(5), 0)}, {1000});
             tx.nLockTime = 2;
             tx.vin[0].nSequence = 0;
             b.vtx.push_back(tx);
         },
         10, "contains a non-final transaction"},
        {"height 2 in the coin generation",
         [](CBlock& b) { b.vtx[0].vin[0].scriptSig = CScript().AppendInteger(2).AppendInteger(0); }, 100,
         "block height mismatch in coinbase"},
    };
    for (const AcceptBlockCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CBlock block = builder->Make(GenesisHash(), {}, static_cast<uint32_t>(&c - &vCases[0]));
        c.change(block);
        TestChainBuilder::Mine(block);
        CLogTail log;
        EXPECT_EQ(AcceptBlock(block), *c.pszText == '\0');
        EXPECT_EQ(block.nPenalty, c.nPoints);
        if (*c.pszText) {
            EXPECT_NE(log.Text().find(std::string("ERROR: AcceptBlock() : ") + c.pszText), std::string::npos)
                << log.Text();
            EXPECT_FALSE(mapBlockIndex.count(block.GetHash()));
        }
    }
}

TEST_F(AcceptBlockTest, KnownBlockIsRefusedWithoutPoints)
{
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    CLogTail log;
    EXPECT_FALSE(AcceptBlock(block));
    EXPECT_EQ(block.nPenalty, 0);
    EXPECT_NE(log.Text().find("AcceptBlock() : block already in mapBlockIndex"), std::string::npos);
}

// A block file that cannot take the block: a large block makes the write
// throw, a small one fails when the file's buffer is flushed. Either way
// the acceptance fails and the index is unchanged.
TEST_F(AcceptBlockTest, FailingBlockWriteIsAFailure)
{
    boost::filesystem::create_directories(BlockFilePath(1).parent_path());
    for (uint32_t nPadding : {0u, 100000u}) {
        SCOPED_TRACE(nPadding);
        boost::filesystem::remove(BlockFilePath(1));
        boost::filesystem::create_symlink("/dev/full", BlockFilePath(1));
        std::vector<CTransaction> vtx;
        if (nPadding) {
            vtx.push_back(TestTx({COutPoint(FilledHash(5), 0)}, {1000}));
            PadToSize(vtx[0], nPadding);
        }
        CBlock block = builder->Make(GenesisHash(), vtx, nPadding);
        bool fAccepted = true;
        CLogTail log;
        EXPECT_NO_THROW(fAccepted = AcceptBlock(block));
        EXPECT_FALSE(fAccepted);
        EXPECT_NE(log.Text().find("AcceptBlock() : WriteToDisk failed"), std::string::npos);
        EXPECT_FALSE(mapBlockIndex.count(block.GetHash()));
    }
    boost::filesystem::remove(BlockFilePath(1));
}

}  // namespace
