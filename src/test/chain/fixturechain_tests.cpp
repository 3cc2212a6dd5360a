/*
 * Checks the fixture chain at three levels: the committed file parsed as raw records, its first
 * blocks mined again and compared byte for byte, and the whole file imported and then reloaded
 * from the index. The first two work on the bytes from FixtureFileBytes and need no chain state.
 * The import runs under BlockChainTest, whose builder selects the test network, and clears disk
 * and memory afterwards.
 */
#include "test/chain/fixturechain.h"

#include "chain/main.h"
#include "chain/startup.h"
#include "chain/synccheckpoint.h"
#include "common/netparams.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/fixturechainmaker.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr int64_t COIN = 100000000;

std::string FixtureFileBytes()
{
    std::ifstream file(FixtureChainPath(), std::ios::binary);
    EXPECT_TRUE(file.good()) << FixtureChainPath();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file's records, read back to back: start bytes, size, block.
std::vector<CBlock> ReadRecords(const std::string& strFile)
{
    std::vector<CBlock> vBlocks;
    CDataStream ss(strFile.data(), strFile.data() + strFile.size(), STREAM_DISK, CLIENT_NUMBER);
    while (!ss.empty()) {
        char pchStart[4];
        uint32_t nSize;
        ss.read(pchStart, 4);
        ss >> nSize;
        EXPECT_EQ(std::string(pchStart, 4), std::string(reinterpret_cast<const char*>(networkMagic), 4));
        // Taken after the start bytes and the size are read, as the size field counts the block
        // alone.
        const size_t nBefore = ss.size();
        vBlocks.emplace_back();
        ss >> vBlocks.back();
        EXPECT_EQ(nBefore - ss.size(), nSize);
    }
    return vBlocks;
}

}  // namespace

// The committed file, checked without validation: one record per height,
// linked, at the fixed times, every coin generation paying its subsidy to
// the fixture key, the last block the pinned tip.
TEST(FixtureChainFile, HoldsTheChainUpToThePinnedTip)
{
    const std::vector<CBlock> vBlocks = ReadRecords(FixtureFileBytes());
    ASSERT_EQ(vBlocks.size(), size_t(FIXTURE_TIP_HEIGHT));
    const CScript scriptKey = KeyScript(FixtureKey());
    uint256 hashPrev = hashGenesisBlockTestNet;
    for (int nHeight = 1; nHeight <= FIXTURE_TIP_HEIGHT; nHeight++) {
        const CBlock& block = vBlocks[nHeight - 1];
        SCOPED_TRACE(nHeight);
        ASSERT_EQ(block.hashPrevBlock, hashPrev);
        ASSERT_EQ(block.nTime, FixtureBlockTime(nHeight));
        ASSERT_EQ(block.vtx.size(), 1u);
        ASSERT_EQ(block.vtx[0].vout.size(), 1u);
        ASSERT_EQ(block.vtx[0].vout[0].scriptPubKey, scriptKey);
        ASSERT_EQ(block.vtx[0].vout[0].nValue, nHeight == 1 ? 3000000 * COIN : 31 * COIN);
        hashPrev = nHeight == FIXTURE_TIP_HEIGHT ? block.GetHash() : vBlocks[nHeight].hashPrevBlock;
    }
    EXPECT_EQ(hashPrev, FixtureTipHash());
}

// The maker gives the committed bytes again, searching with one thread and
// with several.
TEST(FixtureChainFile, MakerReproducesTheFirstBlocks)
{
    const std::string strFile = FixtureFileBytes();
    size_t nPos = 0;
    uint256 hashPrev = hashGenesisBlockTestNet;
    for (int nHeight = 1; nHeight <= 4; nHeight++) {
        SCOPED_TRACE(nHeight);
        CBlock block;
        // Heights 1 and 2 use one thread, 3 and 4 use four. The smallest nonce wins either way, so
        // the bytes do not depend on the thread count.
        ASSERT_TRUE(MakeFixtureBlock(hashPrev, nHeight, nHeight <= 2 ? 1 : 4, block));
        const std::string strRecord = BlockFileRecord(block);
        ASSERT_EQ(strFile.compare(nPos, strRecord.size(), strRecord), 0);
        nPos += strRecord.size();
        hashPrev = block.GetHash();
    }
}

namespace
{

class FixtureChainImport : public BlockChainTest
{
protected:
    // Runs before BlockChainTest::TearDown, whose builder.reset() puts fTestNet back, so the files
    // are removed while the network of the import is still selected.
    void TearDown() override
    {
        RemoveIndexAndBlockFiles();
        RestartChainState();
        BlockChainTest::TearDown();
    }
};

}  // namespace

// A new data directory imports the whole chain; a restart loads the same
// best chain from the index.
TEST_F(FixtureChainImport, ReachesThePinnedTipAndReloadsIt)
{
    CLogTail log;
    ASSERT_TRUE(ImportFixtureChain());
    LOCK(cs_main);
    // The genesis is not counted, since LoadBlockIndex made it before the import.
    EXPECT_NE(log.Text().find("Loaded 2999 blocks from external file in "), std::string::npos);
    EXPECT_EQ(nBestHeight, FIXTURE_TIP_HEIGHT);
    EXPECT_EQ(hashBestChain, FixtureTipHash());
    // 3,000,000 coins from block 1 and 2998 * 31 = 92,938 from the others, 3,092,938 in all; the
    // genesis adds nothing.
    EXPECT_EQ(pBestEntry->nMoneySupply, 3000000 * COIN + (FIXTURE_TIP_HEIGHT - 1) * 31 * COIN);
    // Kept as a copy, since the restart sets bestChainTrust to zero.
    const uint256 trustBest = bestChainTrust;

    // Takes cs_main again while this test holds it, so the lock has to be recursive.
    RestartChainState();
    ASSERT_TRUE(LoadBlockIndex(true));
    EXPECT_EQ(mapBlockIndex.size(), size_t(FIXTURE_TIP_HEIGHT + 1));
    EXPECT_EQ(nBestHeight, FIXTURE_TIP_HEIGHT);
    EXPECT_EQ(hashBestChain, FixtureTipHash());
    EXPECT_EQ(bestChainTrust, trustBest);
    // The restart cleared this, so the value comes from LoadBlockIndex.
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, hashGenesisBlockTestNet);
}
