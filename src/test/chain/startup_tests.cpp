#include "chain/startup.h"

#include "chain/bestchain.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "chain/diskspace.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/status.h"
#include "chain/synccheckpoint.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/chainfixture.h"
#include "test/chain/fixturechain.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <leveldb/db.h>

#include <functional>
#include <cstdio>
#include <string>

namespace
{

class ChainStartup : public ChainStateTest
{
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        // A data directory without index and block files, as a new node has:
        // the tests here load the whole index, so none may see another
        // test's records.
        RemoveIndexAndBlockFiles();
    }
    void TearDown() override
    {
        mapOptions.erase("-checklevel");
        mapOptions.erase("-checkblocks");
        Checkpoints::hashSyncCheckpoint = uint256();
        Checkpoints::hashPendingSyncCheckpoint = uint256();
        CTxDB::CloseShared();
        ChainStateTest::TearDown();
    }

    static void Restart() { RestartChainState(); }
};

}  // namespace

TEST_F(ChainStartup, EmptyIndexWithoutAllowNewFailsAndWritesNothing)
{
    LOCK(cs_main);
    EXPECT_FALSE(LoadBlockIndex(false));
    EXPECT_TRUE(mapBlockIndex.empty());
    EXPECT_FALSE(boost::filesystem::exists(BlockFilePath(1)));
    uint256 hash;
    EXPECT_FALSE(CTxDB("r").ReadHashBestChain(hash));
}

TEST_F(ChainStartup, FreshDataDirectoryGetsTheGenesisAsBestBlockAndSyncCheckpoint)
{
    LOCK(cs_main);
    CLogTail log;
    ASSERT_TRUE(LoadBlockIndex(true));
    ASSERT_EQ(mapBlockIndex.size(), 1u);
    ASSERT_NE(pGenesisEntry, nullptr);
    EXPECT_EQ(pGenesisEntry->GetBlockHash(), hashGenesisBlock);
    EXPECT_EQ(pBestEntry, pGenesisEntry);
    EXPECT_EQ(nBestHeight, 0);
    EXPECT_EQ(pGenesisEntry->nFile, 1u);
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, hashGenesisBlock);

    CBlock block;
    ASSERT_TRUE(ReadFromDisk(block, pGenesisEntry));
    EXPECT_EQ(block.GetHash(), hashGenesisBlock);

    std::string strKey;
    uint256 hashStored;
    CTxDB txdb("r");
    EXPECT_TRUE(txdb.ReadCheckpointPubKey(strKey));
    EXPECT_EQ(strKey, CSyncCheckpoint::strCheckpointPubKey);
    EXPECT_TRUE(txdb.ReadSyncCheckpoint(hashStored));
    EXPECT_EQ(hashStored, hashGenesisBlock);
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("block.GetHash() == " + hashGenesisBlock.ToHex() + "\n"), std::string::npos);
    EXPECT_NE(strLog.find("ResetSyncCheckpoint: sync-checkpoint reset to " + hashGenesisBlock.ToHex()),
              std::string::npos);
}

TEST_F(ChainStartup, RestartReloadsTheSameChainAtEveryCheckLevel)
{
    LOCK(cs_main);
    ASSERT_TRUE(LoadBlockIndex(true));
    const uint256 trustBefore = bestChainTrust;
    const uint32_t nChecksumBefore = pGenesisEntry->nStakeModifierChecksum;
    for (int nLevel = 0; nLevel <= 7; nLevel++) {
        SCOPED_TRACE(nLevel);
        Restart();
        mapOptions["-checklevel"] = std::to_string(nLevel);
        mapOptions["-checkblocks"] = "0";
        CLogTail log;
        ASSERT_TRUE(LoadBlockIndex(true));
        EXPECT_EQ(hashBestChain, hashGenesisBlock);
        EXPECT_EQ(nBestHeight, 0);
        EXPECT_EQ(bestChainTrust, trustBefore);
        EXPECT_EQ(pGenesisEntry->nStakeModifierChecksum, nChecksumBefore);
        EXPECT_EQ(Checkpoints::hashSyncCheckpoint, hashGenesisBlock);
        const std::string strLog = log.Text();
        EXPECT_NE(strLog.find("Verifying last 0 blocks at level " + std::to_string(nLevel)), std::string::npos);
        // The stored key is the built-in one: not written again.
        EXPECT_EQ(strLog.find("ResetSyncCheckpoint"), std::string::npos);
        EXPECT_EQ(strLog.find("block.GetHash() =="), std::string::npos);
    }
}

TEST_F(ChainStartup, ChangedMasterKeyIsStoredAndTheCheckpointReset)
{
    LOCK(cs_main);
    ASSERT_TRUE(LoadBlockIndex(true));
    Restart();
    {
        CTxDB txdb("r+");
        ASSERT_TRUE(txdb.WriteCheckpointPubKey("04ab"));
    }
    CLogTail log;
    ASSERT_TRUE(LoadBlockIndex(true));
    std::string strKey;
    EXPECT_TRUE(CTxDB("r").ReadCheckpointPubKey(strKey));
    EXPECT_EQ(strKey, CSyncCheckpoint::strCheckpointPubKey);
    EXPECT_NE(log.Text().find("ResetSyncCheckpoint: sync-checkpoint reset to"), std::string::npos);
}

TEST_F(ChainStartup, StoredBestChainMissingFromTheIndexFailsTheLoad)
{
    LOCK(cs_main);
    ASSERT_TRUE(LoadBlockIndex(true));
    Restart();
    ASSERT_TRUE(CTxDB("r+").WriteHashBestChain(uint256(12345)));
    Restart();
    CLogTail log;
    EXPECT_FALSE(LoadBlockIndex(true));
    EXPECT_NE(log.Text().find("CTxDB::LoadBlockIndex() : hashBestChain not found in the block index"),
              std::string::npos);
}

// In a process of its own, in which nothing has resolved the data directory
// for the main network yet (the chain fixtures do in their set-up).
TEST(ChainStartupTestNetwork, GetsItsOwnGenesisAndParameters)
{
    EXPECT_IN_FRESH_PROCESS([] {
        LOCK(cs_main);
        DataDirectory(false);  // the parent of "testnet"
        fTestNet = true;
        CHILD_CHECK(DataDirectory(true).filename() == "testnet");
        CHILD_CHECK(LoadBlockIndex(true));
        CHILD_CHECK(hashBestChain == hashGenesisBlockTestNet);
        CHILD_CHECK(pGenesisEntry != nullptr && pGenesisEntry->GetBlockHash() == hashGenesisBlockTestNet);
        CHILD_CHECK(Checkpoints::hashSyncCheckpoint == hashGenesisBlockTestNet);
        CHILD_CHECK(NetParams().nMinStakeAge == 1200u);
        CHILD_CHECK(NetParams().bnWorkLimit == CBigNum(~uint256() >> 16));
        CHILD_CHECK(boost::filesystem::exists(DataDirectory(true) / "blk0001.dat"));
        return true;
    });
}

TEST(DiskSpaceGuard, RefusesBelowFiftyMebibytesAndStopsTheNode)
{
    int nMessages = 0, nQuits = 0, nStyle = 0;
    boost::signals2::scoped_connection connMessage = uiSignals.ShowMessage.connect(
        [&](const std::string&, const std::string&, int nStyleIn) { nMessages++; nStyle = nStyleIn; });
    boost::signals2::scoped_connection connQuit = uiSignals.QuitRequested.connect([&] { nQuits++; });

    const uint64_t nFree = boost::filesystem::space(DataDirectory(true)).available;
    ASSERT_GT(nFree, MIN_DISK_SPACE + (uint64_t(256) << 20)) << "the test needs some free space";
    // Other processes write meanwhile: a margin of 256 MiB on either side.
    EXPECT_TRUE(EnsureDiskSpace(0));
    EXPECT_TRUE(EnsureDiskSpace(nFree - MIN_DISK_SPACE - (uint64_t(256) << 20)));
    EXPECT_FALSE(fShuttingDown);
    EXPECT_EQ(nQuits, 0);

    CLogTail log;
    EXPECT_FALSE(EnsureDiskSpace(nFree - MIN_DISK_SPACE + (uint64_t(256) << 20)));
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ(nMessages, 1);
    EXPECT_EQ(nStyle, 0x40104);
    EXPECT_EQ(nQuits, 1);
    EXPECT_EQ(strStatusWarning.Get(), "Warning: Disk space is low!");
    EXPECT_NE(log.Text().find("*** Warning: Disk space is low!\n"), std::string::npos);
    fShuttingDown = false;
    strStatusWarning.Set("");
}

// A volume whose free space cannot be read counts as full, and nothing is
// thrown at the caller (block acceptance writes when the guard passes).
TEST(DiskSpaceGuard, UnknownFreeSpaceCountsAsFull)
{
    EXPECT_IN_FRESH_PROCESS([] {
        const boost::filesystem::path path =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvella-space-%%%%-%%%%");
        boost::filesystem::create_directories(path);
        mapOptions["-datadir"] = path.string();
        CHILD_CHECK(!DataDirectory(true).empty());
        boost::filesystem::remove_all(path);
        bool fEnough = true;
        try {
            fEnough = EnsureDiskSpace(0);
        } catch (const std::exception& e) {
            fprintf(stderr, "EnsureDiskSpace threw: %s\n", e.what());
            return false;
        }
        CHILD_CHECK(!fEnough);
        CHILD_CHECK(fShuttingDown);
        CHILD_CHECK(strStatusWarning.Get() == "Warning: Disk space is low!");
        return true;
    });
}

namespace
{

// A stored chain of real blocks, loaded again as a restart would.
class IndexReload : public BlockChainTest
{
protected:
    std::vector<CBlock> vBlocks;  // heights 1..n

    void SetUp() override
    {
        RemoveIndexAndBlockFiles();
        BlockChainTest::SetUp();
    }

    void TearDown() override
    {
        mapOptions.erase("-checklevel");
        mapOptions.erase("-checkblocks");
        Checkpoints::hashSyncCheckpoint = uint256();
        BlockChainTest::TearDown();
    }

    // nLength blocks on the genesis; the last one spends block 1's coin
    // generation when fSpend.
    void BuildAndStore(int nLength, bool fSpend)
    {
        uint256 hashPrev = GenesisHash();
        for (int nHeight = 1; nHeight <= nLength; nHeight++) {
            std::vector<CTransaction> vtx;
            if (fSpend && nHeight == nLength)
                vtx.push_back(builder->Spend(vBlocks[0].vtx[0], 0));
            vBlocks.push_back(builder->Make(hashPrev, vtx));
            uint32_t nFile, nBlockPos;
            ASSERT_TRUE(WriteToDisk(vBlocks.back(), nFile, nBlockPos));
            ASSERT_TRUE(AddToBlockIndex(vBlocks.back(), nFile, nBlockPos, uint256()));
            hashPrev = vBlocks.back().GetHash();
        }
        ASSERT_EQ(nBestHeight, nLength);
        ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(GenesisHash()));
    }

    static void Restart(int nLevel, int nDepth)
    {
        RestartChainState();
        mapOptions["-checklevel"] = std::to_string(nLevel);
        mapOptions["-checkblocks"] = std::to_string(nDepth);
    }
};

}  // namespace

TEST_F(IndexReload, SameBestChainAtEveryCheckLevel)
{
    LOCK(cs_main);
    BuildAndStore(12, true);
    const uint256 hashBest = hashBestChain;
    const uint256 trustBest = bestChainTrust;
    for (int nLevel = 0; nLevel <= 7; nLevel++) {
        SCOPED_TRACE(nLevel);
        Restart(nLevel, 0);
        CLogTail log;
        ASSERT_TRUE(LoadBlockIndex(true));
        EXPECT_EQ(hashBestChain, hashBest);
        EXPECT_EQ(nBestHeight, 12);
        EXPECT_EQ(bestChainTrust, trustBest);
        EXPECT_EQ(mapBlockIndex.size(), 13u);
        const std::string strLog = log.Text();
        EXPECT_NE(strLog.find("Verifying last 12 blocks at level " + std::to_string(nLevel)), std::string::npos);
        EXPECT_EQ(strLog.find("***"), std::string::npos) << strLog;
    }
}

// The skip entries are set when blocks are indexed and again by the load,
// on both sides of a reorganisation, and always agree with the parents.
TEST_F(IndexReload, SkipEntriesFollowTheParentsAcrossAReorganisationAndTheLoad)
{
    LOCK(cs_main);
    BuildAndStore(8, false);
    uint256 hashPrev = vBlocks[1].GetHash();
    for (int i = 0; i < 10; i++) {
        CBlock block = builder->Make(hashPrev, {}, 1);
        uint32_t nFile, nBlockPos;
        ASSERT_TRUE(WriteToDisk(block, nFile, nBlockPos));
        ASSERT_TRUE(AddToBlockIndex(block, nFile, nBlockPos, uint256()));
        hashPrev = block.GetHash();
    }
    ASSERT_EQ(hashBestChain, hashPrev);
    ASSERT_EQ(nBestHeight, 12);
    ASSERT_FALSE(mapBlockIndex.at(vBlocks[3].GetHash())->IsInMainChain());
    EXPECT_EQ(pBestEntry->pskip->nHeight, 8);
    EXPECT_EQ(mapBlockIndex.at(vBlocks[5].GetHash())->pskip, mapBlockIndex.at(vBlocks[3].GetHash()));
    ExpectSkipsFollowTheParents();

    Restart(1, 0);
    ASSERT_TRUE(LoadBlockIndex(true));
    ASSERT_EQ(hashBestChain, hashPrev);
    ASSERT_EQ(mapBlockIndex.size(), 19u);
    ExpectSkipsFollowTheParents();
}

TEST_F(IndexReload, MislocatedTransactionMovesTheBestChainBack)
{
    LOCK(cs_main);
    BuildAndStore(6, false);
    {
        // Block 4's coin generation indexed at block 2's.
        CTxDB txdb("r+");
        CTxIndexEntry txindex2, txindex4;
        ASSERT_TRUE(txdb.ReadTxIndex(vBlocks[1].vtx[0].GetHash(), txindex2));
        ASSERT_TRUE(txdb.ReadTxIndex(vBlocks[3].vtx[0].GetHash(), txindex4));
        txindex4.pos = txindex2.pos;
        ASSERT_TRUE(txdb.UpdateTxIndex(vBlocks[3].vtx[0].GetHash(), txindex4));
    }
    // Level 1 does not look at the index; level 2 does.
    Restart(1, 0);
    ASSERT_TRUE(LoadBlockIndex(true));
    EXPECT_EQ(nBestHeight, 6);

    Restart(2, 0);
    CLogTail log;
    ASSERT_TRUE(LoadBlockIndex(true));
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("LoadBlockIndex(): *** invalid tx position for " + vBlocks[3].vtx[0].GetHash().ToHex()),
              std::string::npos);
    EXPECT_NE(strLog.find("LoadBlockIndex() : *** moving best chain pointer back to block 3\n"), std::string::npos);
    EXPECT_EQ(nBestHeight, 3);
    EXPECT_EQ(hashBestChain, vBlocks[2].GetHash());
    uint256 hashStored;
    EXPECT_TRUE(CTxDB("r").ReadHashBestChain(hashStored));
    EXPECT_EQ(hashStored, vBlocks[2].GetHash());
}

// A repair that cannot be made fails the load: the node does not start on a
// chain it knows to be bad.
TEST_F(IndexReload, FailedRepairFailsTheLoad)
{
    LOCK(cs_main);
    BuildAndStore(12, true);
    {
        // Block 1's coin generation loses its spender positions: block 12's
        // spend is then found unspent, and disconnecting block 12 fails.
        CTxDB txdb("r+");
        CTxIndexEntry txindex;
        ASSERT_TRUE(txdb.ReadTxIndex(vBlocks[0].vtx[0].GetHash(), txindex));
        txindex.vSpent.clear();
        ASSERT_TRUE(txdb.UpdateTxIndex(vBlocks[0].vtx[0].GetHash(), txindex));
    }
    Restart(5, 0);
    CLogTail log;
    EXPECT_FALSE(LoadBlockIndex(true));
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("LoadBlockIndex(): *** found unspent prevout " + vBlocks[0].vtx[0].GetHash().ToHex() + ":0"),
              std::string::npos);
    EXPECT_NE(strLog.find("moving best chain pointer back to block 11"), std::string::npos);
    EXPECT_NE(strLog.find("ERROR: LoadBlockIndex() : moving the best chain back to block 11 failed"),
              std::string::npos);
}

TEST_F(IndexReload, CheckDepthCountsFromTheBestBlock)
{
    LOCK(cs_main);
    BuildAndStore(5, false);
    struct Case {
        int nDepth;
        const char* pszLogged;
    };
    for (const Case& c : {Case{3, "Verifying last 3 blocks"}, Case{-1, "Verifying last -1 blocks"},
                          Case{-2147483647 - 1, "Verifying last -2147483648 blocks"},
                          Case{50, "Verifying last 5 blocks"}}) {
        SCOPED_TRACE(c.nDepth);
        Restart(1, c.nDepth);
        CLogTail log;
        ASSERT_TRUE(LoadBlockIndex(true));
        EXPECT_NE(log.Text().find(c.pszLogged), std::string::npos);
        EXPECT_EQ(nBestHeight, 5);
    }
    // A block in range that cannot be read fails the load, also at level 0;
    // one out of range does not matter.
    {
        const uint32_t nBlockPos = pBestEntry->pprev->pprev->nBlockPos;  // block 3
        FILE* file = fopen(BlockFilePath(1).string().c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fseek(file, nBlockPos, SEEK_SET), 0);
        const char zeros[80] = {};
        ASSERT_EQ(fwrite(zeros, 1, sizeof(zeros), file), sizeof(zeros));
        fclose(file);
    }
    Restart(0, 1);
    EXPECT_TRUE(LoadBlockIndex(true)) << "blocks 5 and 4 are read";
    Restart(0, 2);
    CLogTail log;
    EXPECT_FALSE(LoadBlockIndex(true));
    EXPECT_NE(log.Text().find("LoadBlockIndex() : block.ReadFromDisk failed"), std::string::npos);
}

namespace
{

class BlockImport : public BlockChainTest
{
protected:
    // A temporary import file with the bytes.
    static FILE* ImportFile(const std::string& strBytes)
    {
        FILE* file = tmpfile();
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(fwrite(strBytes.data(), 1, strBytes.size(), file), strBytes.size());
        rewind(file);
        return file;
    }
    static std::string Magic() { return std::string(reinterpret_cast<const char*>(networkMagic), 4); }
    static std::string Size(uint32_t n)
    {
        return std::string{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
    }
    static std::string BlockBytes(const CBlock& block)
    {
        CDataStream ss(STREAM_DISK, 1000000);
        ss << block;
        return std::string(ss.begin(), ss.end());
    }
    static std::string Record(const CBlock& block)
    {
        const std::string strBlock = BlockBytes(block);
        return Magic() + Size(strBlock.size()) + strBlock;
    }
};

}  // namespace

TEST_F(BlockImport, WellFormedFileLoadsEveryBlock)
{
    LOCK(cs_main);
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 4);
    std::string strFile;
    for (const CBlock& block : vBlocks)
        strFile += Record(block);
    CLogTail log;
    EXPECT_TRUE(LoadExternalBlockFile(ImportFile(strFile)));
    EXPECT_EQ(nBestHeight, 4);
    EXPECT_EQ(hashBestChain, vBlocks.back().GetHash());
    EXPECT_NE(log.Text().find("Loaded 4 blocks from external file in "), std::string::npos);

    // The same file again: every block known, nothing loaded.
    EXPECT_FALSE(LoadExternalBlockFile(ImportFile(strFile)));
}

// Damage of every kind between and inside records: what is bad is skipped,
// every good block is kept.
TEST_F(BlockImport, DamagedFileKeepsEveryGoodBlock)
{
    LOCK(cs_main);
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 6);
    std::string strFile = std::string(100, '\x5a');              // garbage before the first record
    strFile += Record(vBlocks[0]);
    strFile += Magic().substr(0, 3) + "\x01\x02";                 // start bytes cut short
    strFile += Record(vBlocks[1]);
    strFile += Magic() + Size(0);                                 // size 0
    strFile += Magic() + Size(1000001);                           // size above the limit
    const std::string strBlock3 = BlockBytes(vBlocks[2]);
    strFile += Magic() + Size(strBlock3.size() + 500) + strBlock3;  // size past the record
    strFile += Record(vBlocks[3]);
    strFile += Magic() + Size(200) + std::string(80, '\x01') + "\xff\xff\xff\xff\xff" + std::string(115, '\x02');
    strFile += Record(vBlocks[4]);
    const std::string strLast = Record(vBlocks[5]);
    strFile += strLast.substr(0, strLast.size() - 10);            // the last record cut short

    CLogTail log;
    EXPECT_TRUE(LoadExternalBlockFile(ImportFile(strFile)));
    EXPECT_EQ(nBestHeight, 5);
    EXPECT_EQ(hashBestChain, vBlocks[4].GetHash());
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("bool LoadExternalBlockFile(FILE*)() : Deserialize or I/O error caught during load\n"),
              std::string::npos);
    EXPECT_NE(strLog.find("Loaded 5 blocks from external file in "), std::string::npos);
}

// A bootstrap file over 4 GiB: its positions do not wrap, and the block
// behind the first 4 GiB (a hole, taking no space on disk) is found.
TEST_F(BlockImport, ABlockBeyondFourGibibytesIsFound)
{
    LOCK(cs_main);
    const CBlock block = builder->Make(GenesisHash());
    const std::string strRecord = Record(block);
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseeko(file, off_t((uint64_t(1) << 32) + 1000), SEEK_SET), 0);
    ASSERT_EQ(fwrite(strRecord.data(), 1, strRecord.size(), file), strRecord.size());
    rewind(file);
    CLogTail log;
    EXPECT_TRUE(LoadExternalBlockFile(file));
    EXPECT_EQ(hashBestChain, block.GetHash());
    EXPECT_NE(log.Text().find("Loaded 1 blocks from external file in "), std::string::npos);
}

TEST_F(BlockImport, FileOfEightBytesOrFewerLoadsNothing)
{
    LOCK(cs_main);
    for (const std::string& strFile : {std::string(), Magic() + Size(5), std::string("\x01\x02\x03", 3)}) {
        CLogTail log;
        EXPECT_FALSE(LoadExternalBlockFile(ImportFile(strFile)));
        EXPECT_NE(log.Text().find("Loaded 0 blocks from external file in "), std::string::npos);
    }
    EXPECT_EQ(nBestHeight, 0);
}

// After a restart the best chain is published for the threads that read it
// without cs_main: with a recent best block the node is not in its initial
// sync; with one older than a day it is for the 10 s after the load.
TEST_F(IndexReload, TheLoadPublishesTheBestChain)
{
    LOCK(cs_main);
    BuildAndStore(3, false);
    const int64_t nTipTime = vBlocks.back().nTime;
    SetFixedTime(nTipTime + 60);
    Restart(1, 0);
    ASSERT_TRUE(LoadBlockIndex(true));
    EXPECT_EQ(BestChainSnapshot().pentry, pBestEntry);
    EXPECT_EQ(BestChainSnapshot().nHeight, 3);
    EXPECT_FALSE(IsInitialSync());

    SetFixedTime(nTipTime + 2 * 86400);
    Restart(1, 0);
    ASSERT_TRUE(LoadBlockIndex(true));
    EXPECT_TRUE(IsInitialSync());
    SetFixedTime(nTipTime + 2 * 86400 + 10);
    EXPECT_FALSE(IsInitialSync());
}

struct ParentDamageCase {
    const char* pszName;
    int nHeight;                                   // the block whose record is damaged
    std::function<void(CBlockIndexRecord&)> damage;  // given the blocks' hashes by height
};

// Damaged records whose parents do not lead back to the genesis one height
// a step. The cached hashes of old records are trusted (the fast index), so
// a record may name itself or a descendant as its parent; the load refuses
// every such index instead of walking a loop for ever (here the check walk
// would not reach the loop: the load would succeed, and the first walk from
// the best entry never end).
TEST_F(IndexReload, ParentsThatDoNotLeadToTheGenesisFailTheLoad)
{
    LOCK(cs_main);
    BuildAndStore(12, false);
    std::vector<uint256> vHashes{GenesisHash()};
    for (const CBlock& block : vBlocks)
        vHashes.push_back(block.GetHash());
    const std::vector<ParentDamageCase> vCases = {
        {"its own parent", 5, [&](CBlockIndexRecord& r) { r.hashPrev = vHashes[5]; }},
        {"a descendant as parent", 5, [&](CBlockIndexRecord& r) { r.hashPrev = vHashes[8]; }},
        {"the genesis with a parent", 0, [&](CBlockIndexRecord& r) { r.hashPrev = vHashes[3]; }},
        {"a height two above its parent", 7, [&](CBlockIndexRecord& r) { r.nHeight = 8; }},
        {"the genesis not at height 0", 0, [&](CBlockIndexRecord& r) { r.nHeight = -1; }},
    };
    // Every block old enough for its cached hash to be trusted, also when
    // a record is written under its key.
    SetFixedTime(TestChainBuilder::nGenesisTime + 100 * 86400);
    for (const ParentDamageCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        fUseFastIndex = true;
        CBlockIndexRecord recordGood(*mapBlockIndex.at(vHashes[c.nHeight]));
        recordGood.blockHash = vHashes[c.nHeight];
        CBlockIndexRecord record = recordGood;
        c.damage(record);
        ASSERT_TRUE(CTxDB("r+").WriteBlockIndex(record));

        Restart(1, 2);
        fUseFastIndex = true;
        CLogTail log;
        EXPECT_FALSE(LoadBlockIndex(true));
        const std::string strLog = log.Text();
        const size_t nFound = strLog.find("ERROR: CTxDB::LoadBlockIndex() : block ");
        EXPECT_NE(nFound, std::string::npos) << strLog;
        EXPECT_NE(strLog.find(" does not follow its parent\n", nFound), std::string::npos) << strLog;

        Restart(1, 0);
        fUseFastIndex = true;
        ASSERT_TRUE(CTxDB("r+").WriteBlockIndex(recordGood));
        ASSERT_TRUE(LoadBlockIndex(true));
        ASSERT_EQ(nBestHeight, 12);
    }
}

// Table files of the index that LevelDB cannot read: the pass over the
// records ends early, and the load fails instead of taking the index for
// empty (and writing a new genesis block over the chain).
TEST_F(IndexReload, AnIndexThatCannotBeReadFailsTheLoad)
{
    LOCK(cs_main);
    BuildAndStore(3, false);
    txIndexDb->CompactRange(nullptr, nullptr);  // every record into table files
    {
        // The version again, after the tables: the index still opens.
        CTxDB txdb("r+");
        int nVersion = 0;
        ASSERT_TRUE(txdb.ReadVersion(nVersion));
        ASSERT_TRUE(txdb.WriteVersion(nVersion));
    }
    Restart(1, 0);
    CTxDB::CloseShared();
    int nTables = 0;
    for (const boost::filesystem::directory_entry& entry :
         boost::filesystem::directory_iterator(DataDirectory(true) / "txleveldb")) {
        if (entry.path().extension() == ".ldb") {
            boost::filesystem::resize_file(entry.path(), boost::filesystem::file_size(entry.path()) / 2);
            nTables++;
        }
    }
    ASSERT_GT(nTables, 0);
    CLogTail log;
    EXPECT_FALSE(LoadBlockIndex(true));
    EXPECT_NE(log.Text().find("ERROR: CTxDB::LoadBlockIndex() : reading the block records failed: "),
              std::string::npos)
        << log.Text();
    EXPECT_TRUE(mapBlockIndex.empty() || pGenesisEntry == nullptr);
    RemoveIndexAndBlockFiles();
}

// A record that names a successor with no record of its own: the index is
// damaged, and the load says which block is missing instead of going on.
TEST_F(IndexReload, SuccessorWithoutARecordFailsTheLoad)
{
    LOCK(cs_main);
    BuildAndStore(2, false);
    CBlockIndexRecord record(*pBestEntry);
    record.hashNext = uint256(999);
    ASSERT_TRUE(CTxDB("r+").WriteBlockIndex(record));
    Restart(1, 0);
    CLogTail log;
    EXPECT_FALSE(LoadBlockIndex(true));
    EXPECT_NE(log.Text().find("CTxDB::LoadBlockIndex() : no record for block " + uint256(999).ToHex()),
              std::string::npos);
}
