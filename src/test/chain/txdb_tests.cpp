/*
 * The transaction index database is checked from both sides: through CTxDB accessors and through
 * LevelDB opened directly on the same directory. Accessors share one open handle, and LevelDB lets
 * a directory be opened once at a time, so the raw helpers close that handle first. The tests
 * cover the exact bytes of the records, the version rule at opening, damaged and missing records,
 * reads within an open batch, and blocks found again through stored positions. The last test
 * compares random batch operations with a simple replay. The fixture deletes the index and the
 * low-numbered block files before and after each test.
 */
#include "chain/txdb-leveldb.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "common/datadir.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Keys and values are both hex. Two digits per byte, in lower case, sort just as the bytes do, so
// walking the map follows LevelDB's own order.
typedef std::map<std::string, std::string> RawMap;

fs::path IndexDirectory()
{
    return DataDirectory(true) / "txleveldb";
}

std::string Hex(const std::string& str)
{
    return BytesToHex(str.begin(), str.end());
}
std::string Unhex(const std::string& strHex)
{
    std::vector<unsigned char> v = HexToBytes(strHex);
    return std::string(v.begin(), v.end());
}
// The hex of a text's bytes, as a key holds them after its length byte.
std::string TextHex(const std::string& str)
{
    return Hex(str);
}

// The database opened by LevelDB itself, while no accessor holds it.
std::unique_ptr<leveldb::DB> OpenRaw()
{
    leveldb::Options options;
    // Lets a test put records in place before any accessor has created the database.
    options.create_if_missing = true;
    fs::create_directories(IndexDirectory());
    leveldb::DB* pdb = nullptr;
    leveldb::Status status = leveldb::DB::Open(options, IndexDirectory().string(), &pdb);
    // If opening fails the test is marked as failed and the returned pointer is null.
    EXPECT_TRUE(status.ok()) << status.ToString();
    return std::unique_ptr<leveldb::DB>(pdb);
}

// Every record, keys and values as hex.
RawMap RawRecords()
{
    CTxDB::CloseShared();
    std::unique_ptr<leveldb::DB> db = OpenRaw();
    RawMap mapRecords;
    // Declared after the database so that it is destroyed first, as LevelDB requires of its
    // iterators.
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next())
        mapRecords[Hex(it->key().ToString())] = Hex(it->value().ToString());
    return mapRecords;
}

void RawPut(const RawMap& mapRecords)
{
    // The shared handle has to go before LevelDB can open the directory again. The raw handle is
    // closed on return, which leaves the way free for the next accessor.
    CTxDB::CloseShared();
    std::unique_ptr<leveldb::DB> db = OpenRaw();
    for (const auto& item : mapRecords)
        ASSERT_TRUE(db->Put(leveldb::WriteOptions(), Unhex(item.first), Unhex(item.second)).ok());
}

void MakeFile(const fs::path& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The content doesn't matter, as the tests that use these files look at whether they still
    // exist.
    fputs("dummy", file);
    fclose(file);
}

// A key is the length of its name in one byte, then the name: 07 for the 7 letters of version, 0d
// for the 13 of hashBestChain.
const std::string strVersionKey = "07" + TextHex("version");
const std::string strOtherKey = "0d" + TextHex("hashBestChain");
// 64 hex digits are 32 bytes, the size of a hash. The record stands for data that a wipe removes
// and other openings must keep.
const std::string strOtherValue = std::string(64, '7');

class TxDBTest : public ChainStateTest
{
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        Wipe();
    }
    void TearDown() override
    {
        Wipe();
        ChainStateTest::TearDown();
    }
    static void Wipe()
    {
        // The database must be closed before its files are deleted, or the open handle would go on
        // working with files that are gone.
        CTxDB::CloseShared();
        fs::remove_all(IndexDirectory());
        // Covers the file numbers the tests create themselves, the highest being 4, and the first
        // file that real block writes go to.
        for (uint32_t n = 1; n <= 5; n++)
            fs::remove(BlockFilePath(n));
    }
};

CTxIndexEntry SampleTxIndex(uint32_t nTxPos)
{
    // The transaction position doubles as a label: tests pass different numbers and can tell from
    // a read which write it saw. The 2 is the number of outputs.
    return CTxIndexEntry(CDiskTxPos(1, 8, nTxPos), 2);
}

template <typename T>
std::string Serialized(const T& value)
{
    // Uses the disk stream type and client number, so the bytes can be compared with those in the
    // database.
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << value;
    return ss.str();
}

// The reference for reads inside a batch: the whole batch replayed, in the
// order of its operations, for one key; the last operation on it decides.
class CBatchReplay : public leveldb::WriteBatch::Handler
{
public:
    explicit CBatchReplay(const std::string& strKeyIn) : strKey(strKeyIn) {}
    void Put(const leveldb::Slice& key, const leveldb::Slice& value) override
    {
        if (key.ToString() == strKey) {
            fFound = true;
            // A put after an erase brings the key back, so the erased mark of an earlier operation
            // is taken off.
            fErased = false;
            strValue = value.ToString();
        }
    }
    void Delete(const leveldb::Slice& key) override
    {
        if (key.ToString() == strKey) {
            fFound = true;
            // The value of an earlier put is left in strValue. Callers must look at fErased before
            // using it.
            fErased = true;
        }
    }

    // The one key this replay follows; operations on other keys are passed over.
    const std::string strKey;
    bool fFound = false;
    bool fErased = false;
    std::string strValue;
};

}  // namespace

TEST_F(TxDBTest, FreshDirectoryGetsTheVersion)
{
    CLogTail tail;
    {
        CTxDB txdb("cr+");
        int nVersion = 0;
        EXPECT_TRUE(txdb.ReadVersion(nVersion));
        // A new database is given the required version at opening, and the accessor can read it
        // back at once.
        EXPECT_EQ(nVersion, TXDB_REQUIRED_VERSION);
    }
    // Comparing the full text also shows that a fresh directory brings no message about an old
    // version.
    EXPECT_EQ(tail.Text(), "Opening LevelDB in " + IndexDirectory().string() + "\nOpened LevelDB successfully\n");

    CLogTail tailShared;
    CTxDB txdbShared("r");  // shares the open handle: no log, no version check
    EXPECT_EQ(tailShared.Text(), "");
}

// Fixes the stored bytes, so a change to a key name, a field order or a number's width fails here
// before it makes existing databases unreadable.
TEST_F(TxDBTest, KeysAndValuesByHand)
{
    CBlockIndexRecord record;
    record.nFile = 1;
    record.nBlockPos = 8;
    record.nTime = 1470831818;
    record.nBits = 0x1e0fffff;
    // Taken from a copy, so the record passed to WriteBlockIndex still has its blockHash as
    // constructed.
    uint256 hashBlock = CBlockIndexRecord(record).GetBlockHash();
    {
        CTxDB txdb("cr+");
        EXPECT_TRUE(txdb.UpdateTxIndex(FilledHash(0x01), SampleTxIndex(89)));
        EXPECT_TRUE(txdb.WriteBlockIndex(record));
        EXPECT_TRUE(txdb.WriteHashBestChain(FilledHash(0x02)));
        EXPECT_TRUE(txdb.WriteSyncCheckpoint(FilledHash(0x03)));
        EXPECT_TRUE(txdb.WriteCheckpointPubKey("04ab"));
        EXPECT_TRUE(txdb.WriteBestInvalidTrust(CBigNum(300)));
    }
    CBlockIndexRecord recordStored(record);
    // The stored record carries its own hash. It is set by hand here, and the comparison shows
    // that WriteBlockIndex does the same.
    recordStored.blockHash = hashBlock;
    CDataStream ssRecord(STREAM_DISK, CLIENT_NUMBER);
    ssRecord << recordStored;

    const std::string strHashBlock = BytesToHex(hashBlock.begin(), hashBlock.end());
    RawMap mapRecords = RawRecords();
    // Numbers are little-endian: 59000000 is the transaction position 89 and 6c130100 is 70508.
    // The 02 counts the spent positions, and each null one takes 12 bytes. The big number 300 is
    // 0x012c, stored as a length of 2 and the bytes 2c 01. Keys start with their length, so
    // shorter names sort first whatever their letters.
    std::vector<std::pair<std::string, std::string>> vExpected = {
        {"02" + TextHex("tx") + Hex(std::string(32, '\x01')),
         "40420f00" "01000000" "08000000" "59000000" "02" "ffffffff0000000000000000" "ffffffff0000000000000000"},
        {"07" + TextHex("version"), "6c130100"},
        {"0a" + TextHex("blockindex") + strHashBlock, Hex(ssRecord.str())},
        {"0d" + TextHex("hashBestChain"), Hex(std::string(32, '\x02'))},
        {"12" + TextHex("bnBestInvalidTrust"), "022c01"},
        {"12" + TextHex("hashSyncCheckpoint"), Hex(std::string(32, '\x03'))},
        {"13" + TextHex("strCheckpointPubKey"), "04" + TextHex("04ab")},
    };
    // LevelDB's bytewise order is the order above.
    std::vector<std::pair<std::string, std::string>> vStored(mapRecords.begin(), mapRecords.end());
    EXPECT_EQ(vStored, vExpected);
    EXPECT_EQ(ssRecord.size(), 188u);
}

// Each write uses another position, from 100 to 500, so a read shows whether it was answered by
// the database or by the batch, and by which operation.
TEST_F(TxDBTest, BatchReadsItsOwnWrites)
{
    const uint256 hashB = FilledHash(0xb2);
    CTransaction txA;  // erased by its id
    txA.vout.resize(1);
    // EraseTxIndex takes a transaction and works out the key from its hash, so the entry has to be
    // stored under that same hash.
    const uint256 hashTxA = txA.GetHash();
    CTxDB txdb("cr+");
    ASSERT_TRUE(txdb.UpdateTxIndex(hashTxA, SampleTxIndex(100)));

    CTxIndexEntry txindex;
    ASSERT_TRUE(txdb.TxnBegin());
    EXPECT_TRUE(txdb.UpdateTxIndex(hashTxA, SampleTxIndex(200)));
    ASSERT_TRUE(txdb.ReadTxIndex(hashTxA, txindex));
    EXPECT_EQ(txindex.pos.nTxPos, 200u);
    {
        // Invisible to every other accessor until committed.
        CTxDB txdbOther("r");
        ASSERT_TRUE(txdbOther.ReadTxIndex(hashTxA, txindex));
        EXPECT_EQ(txindex.pos.nTxPos, 100u);
    }

    // Put, then erase: absent, although the database holds a value, and the
    // existence test agrees with the read.
    EXPECT_TRUE(txdb.EraseTxIndex(txA));
    // The erase in the batch must hide the 100 still in the database. A lookup that fell through
    // to the database after finding no value in the batch would return it.
    EXPECT_FALSE(txdb.ReadTxIndex(hashTxA, txindex));
    EXPECT_TRUE(txindex.pos.IsNull());
    EXPECT_TRUE(txindex.vSpent.empty());
    EXPECT_FALSE(txdb.HasTxIndex(hashTxA));

    // Erase, then put: the new value.
    EXPECT_TRUE(txdb.UpdateTxIndex(hashTxA, SampleTxIndex(300)));
    ASSERT_TRUE(txdb.ReadTxIndex(hashTxA, txindex));
    EXPECT_EQ(txindex.pos.nTxPos, 300u);
    EXPECT_TRUE(txdb.HasTxIndex(hashTxA));

    // A key only the batch knows.
    EXPECT_TRUE(txdb.UpdateTxIndex(hashB, SampleTxIndex(400)));
    EXPECT_TRUE(txdb.HasTxIndex(hashB));

    // All operations of the batch are dropped, so the entry is back at 100 and the key that
    // existed in the batch alone is gone.
    txdb.TxnAbort();
    ASSERT_TRUE(txdb.ReadTxIndex(hashTxA, txindex));
    EXPECT_EQ(txindex.pos.nTxPos, 100u);
    EXPECT_FALSE(txdb.HasTxIndex(hashB));

    // Committed: every accessor sees it.
    ASSERT_TRUE(txdb.TxnBegin());
    EXPECT_TRUE(txdb.EraseTxIndex(txA));
    EXPECT_TRUE(txdb.UpdateTxIndex(hashB, SampleTxIndex(500)));
    // The erase and the put arrive together, as the new accessor below sees both.
    EXPECT_TRUE(txdb.TxnCommit());
    CTxDB txdbAfter("r");
    EXPECT_FALSE(txdbAfter.HasTxIndex(hashTxA));
    ASSERT_TRUE(txdbAfter.ReadTxIndex(hashB, txindex));
    EXPECT_EQ(txindex.pos.nTxPos, 500u);

    // Erasing what is not there succeeds; a new batch may begin.
    EXPECT_TRUE(txdb.EraseTxIndex(txA));
    EXPECT_TRUE(txdb.TxnBegin());
}

TEST_F(TxDBTest, MissingTransactionReadsAsNull)
{
    CTxDB txdb("cr+");
    // Filled in beforehand, so the checks below prove that a failed read clears what the caller
    // passed in.
    CTxIndexEntry txindex = SampleTxIndex(1);
    EXPECT_FALSE(txdb.ReadTxIndex(FilledHash(0x44), txindex));
    EXPECT_TRUE(txindex.pos.IsNull());
    EXPECT_TRUE(txindex.vSpent.empty());

    CTransaction tx;
    // The same for a whole transaction: its two inputs and its lock time must be gone after the
    // failed read.
    tx.vin.resize(2);
    tx.nLockTime = 9;
    EXPECT_FALSE(txdb.ReadTxViaIndex(FilledHash(0x44), tx));
    EXPECT_TRUE(tx.vin.empty());
    EXPECT_EQ(tx.nLockTime, 0u);
}

// A record that does not read as its type is absent to the caller, and the
// log says so; a missing one is absent without a word.
TEST_F(TxDBTest, DamagedRecordReadsAsAbsentWithALogLine)
{
    {
        // Creates the database with its version record. The accessor is gone before RawPut closes
        // the shared handle.
        CTxDB txdb("cr+");
    }
    // Two bytes where a hash needs 32, so the value runs out while it is being read.
    RawPut({{strOtherKey, "0707"}});
    CTxDB txdb("r");
    uint256 hashBest;
    CLogTail log;
    EXPECT_FALSE(txdb.ReadHashBestChain(hashBest));
    EXPECT_NE(log.Text().find("ERROR: CTxDB::Read() : damaged record ("), std::string::npos) << log.Text();

    // A second log capture, so the line about the damaged record is not counted against the
    // missing one.
    CLogTail logMissing;
    uint256 hashCheckpoint;
    EXPECT_FALSE(txdb.ReadSyncCheckpoint(hashCheckpoint));
    EXPECT_EQ(logMissing.Text(), "");
}

// An index older than the required version is deleted along with the block files, since its
// positions refer to them. The new database starts with just the version record.
TEST_F(TxDBTest, OldVersionWipesIndexAndNumberedBlockFiles)
{
    RawPut({{strVersionKey, "6b130100"}, {strOtherKey, strOtherValue}});  // 70507
    // Number 3 is left out on purpose. Deleting counts up from 1 and stops at the first missing
    // file.
    for (uint32_t n : {1, 2, 4})
        MakeFile(BlockFilePath(n));

    CLogTail tail;
    {
        CTxDB txdb("cr+");
    }
    std::string strLog = tail.Text();
    EXPECT_NE(strLog.find("Transaction index version is 70507\n"
                          "Required index version is 70508, removing old database\n"),
              std::string::npos)
        << strLog;
    EXPECT_FALSE(fs::exists(BlockFilePath(1)));
    EXPECT_FALSE(fs::exists(BlockFilePath(2)));
    EXPECT_TRUE(fs::exists(BlockFilePath(4)));  // after the gap: kept
    // The other record is gone too, so the old database was removed and not merely given a new
    // version number.
    EXPECT_EQ(RawRecords(), (RawMap{{strVersionKey, "6c130100"}}));
}

// A version that can't be read is not treated as an old one. Opening fails, and the records and
// block files stay as they are.
TEST_F(TxDBTest, UnreadableVersionFailsTheOpenAndDeletesNothing)
{
    // The version value has two bytes where four are needed.
    const RawMap mapBefore = {{strVersionKey, "6b13"}, {strOtherKey, strOtherValue}};
    RawPut(mapBefore);
    MakeFile(BlockFilePath(1));
    CTxDB::CloseShared();

    for (int i = 0; i < 2; i++) {  // every later accessor meets the same record
        EXPECT_THROW(CTxDB("cr+"), std::runtime_error);
        // The shared pointer must be null after the failure. If it kept the handle, the second
        // accessor would share it and skip the version check.
        EXPECT_EQ(txIndexDb, nullptr);
    }
    EXPECT_TRUE(fs::exists(BlockFilePath(1)));
    EXPECT_EQ(RawRecords(), mapBefore);
}

TEST_F(TxDBTest, VersionRuleKeepsCurrentAndMissingVersions)
{
    // Each row gives the stored version, the opening mode and the version expected afterwards. A
    // missing version is written by the creating mode and left missing by the others.
    struct Case {
        const char* pszVersion;  // nullptr: no version record
        const char* pszMode;
        const char* pszVersionAfter;
    } cases[] = {
        {"6c130100", "cr+", "6c130100"},  // 70508
        {"6d130100", "cr+", "6d130100"},  // 70509: newer is accepted
        {nullptr, "r", nullptr},          // opened unchanged, nothing written
        {nullptr, "r+", nullptr},
        {nullptr, "cr+", "6c130100"},
    };
    for (const Case& c : cases) {
        // Rows share one directory, so each starts by removing what the last one left.
        Wipe();
        RawMap mapBefore = {{strOtherKey, strOtherValue}};
        if (c.pszVersion)
            mapBefore[strVersionKey] = c.pszVersion;
        RawPut(mapBefore);
        MakeFile(BlockFilePath(1));
        CTxDB::CloseShared();
        {
            CTxDB txdb(c.pszMode);
        }
        // The other record is expected in every row, and the block file too: none of these
        // openings may set off the wipe for old versions.
        RawMap mapAfter = {{strOtherKey, strOtherValue}};
        if (c.pszVersionAfter)
            mapAfter[strVersionKey] = c.pszVersionAfter;
        EXPECT_EQ(RawRecords(), mapAfter) << c.pszMode << " " << (c.pszVersion ? c.pszVersion : "none");
        EXPECT_TRUE(fs::exists(BlockFilePath(1)));
    }
}

TEST_F(TxDBTest, ReadOnlyAccessorRefusesWrites)
{
    {
        CTxDB txdb("cr+");
    }
    CTxDB txdb("r");
    // The write ends the process, so it is tried in a death test, which runs it in a child process
    // and matches the message printed there. The (void) drops a result that is never reached.
    EXPECT_DEATH((void)txdb.WriteHashBestChain(uint256()), "Write called on database in read-only mode");
    EXPECT_DEATH((void)txdb.EraseTxIndex(CTransaction()), "Erase called on database in read-only mode");
}

// Stores a small chain as the node would, closes the database and checks that positions and links
// lead back to the same transactions and blocks.
TEST_F(TxDBTest, BlocksAndIndexReadBackAfterReopening)
{
    CChangedNetParams easyWork;
    // The limit is raised to the largest 256-bit number, so that the very easy target below is
    // within it.
    easyWork.params.bnWorkLimit = CBigNum(~uint256());
    fUseFastIndex = true;
    // Puts the clock 100 days after the first block, so the blocks are old enough for the stored
    // hash to be used in place of a computed one.
    SetFixedTime(1470831818 + 100 * 86400);

    // Three blocks, each holding two transactions, on one chain.
    std::vector<CBlock> vBlocks;
    std::vector<CBlockIndexEntry*> vEntries;
    std::vector<std::pair<uint256, CDiskTxPos>> vTxPositions;
    {
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.TxnBegin());
        CBlockIndexEntry* pprev = nullptr;
        for (int i = 0; i < 3; i++) {
            CBlock block;
            block.hashPrevBlock = pprev ? pprev->GetBlockHash() : uint256();
            block.nTime = 1470831818 + 60 * i;
            // The compact form stands for 0xffff * 2^240, a target that nearly every hash meets,
            // so no nonce has to be searched for.
            block.nBits = 0x2100ffff;
            for (int j = 0; j < 2; j++) {
                CTransaction tx;
                tx.nTime = block.nTime;
                // The fill byte i * 2 + j runs from 0 to 5, so the six transactions differ and
                // each gets its own index key.
                tx.vin.push_back(CTxIn(FilledHash(static_cast<unsigned char>(i * 2 + j)), j));
                tx.vout.push_back(CTxOut(1000 + j, ScriptFromHex("51")));
                block.vtx.push_back(tx);
            }
            // The root is part of the header, so it must be set before the block is written and
            // before its hash is taken.
            block.hashMerkleRoot = block.BuildMerkleTree();
            uint32_t nFile = 0, nPos = 0;
            ASSERT_TRUE(WriteToDisk(block, nFile, nPos));

            CBlockIndexEntry* pentry = InsertBlockIndexEntry(block.GetHash());
            // The assignment that follows replaces the whole entry, including the pointer to its
            // hash in the map. It is kept here and put back, or GetBlockHash would have nothing to
            // read.
            const uint256* phash = pentry->phashBlock;
            *pentry = CBlockIndexEntry(nFile, nPos, block);
            pentry->phashBlock = phash;
            pentry->pprev = pprev;
            pentry->nHeight = pprev ? pprev->nHeight + 1 : 0;
            pentry->nMint = 31 * i;
            pentry->nStakeModifier = 0x1234 + i;
            if (pprev)
                pprev->pnextBest = pentry;

            // The first transaction follows the 80-byte header and the count of transactions,
            // which takes one byte for two. Each further position is the last one plus that
            // transaction's serialized size.
            uint32_t nTxPos = nPos + 80 + 1;
            for (const CTransaction& tx : block.vtx) {
                CDiskTxPos pos(nFile, nPos, nTxPos);
                ASSERT_TRUE(txdb.UpdateTxIndex(tx.GetHash(), CTxIndexEntry(pos, tx.vout.size())));
                vTxPositions.push_back({tx.GetHash(), pos});
                nTxPos += tx.SerializedSize();
            }
            vBlocks.push_back(block);
            vEntries.push_back(pentry);
            pprev = pentry;
        }
        // Written after the loop, because a block learns its successor when the next one is built.
        // Written earlier, the records would lack their hashNext.
        for (CBlockIndexEntry* pentry : vEntries)
            ASSERT_TRUE(txdb.WriteBlockIndex(CBlockIndexRecord(*pentry)));
        ASSERT_TRUE(txdb.WriteHashBestChain(vEntries.back()->GetBlockHash()));
        ASSERT_TRUE(txdb.TxnCommit());
    }
    // Closes the shared handle, so the reads below come from a database opened afresh.
    CTxDB::CloseShared();

    CTxDB txdb("r");
    uint256 hashBest;
    ASSERT_TRUE(txdb.ReadHashBestChain(hashBest));
    EXPECT_EQ(hashBest, vEntries.back()->GetBlockHash());
    for (const auto& item : vTxPositions) {
        CTransaction tx;
        CTxIndexEntry txindex;
        ASSERT_TRUE(txdb.ReadTxViaIndex(item.first, tx, txindex));
        EXPECT_EQ(tx.GetHash(), item.first);
        EXPECT_EQ(txindex.pos, item.second);
        // One spent position for the single output of each transaction.
        EXPECT_EQ(txindex.vSpent.size(), 1u);
    }

    // The block records, in their key range, give back every stored field
    // and, through their positions, the same block bytes.
    RawMap mapRecords = RawRecords();
    const std::string strPrefix = "0a" + TextHex("blockindex");
    size_t nRecords = 0;
    for (const auto& item : mapRecords) {
        // The prefix holds the length byte and the name, so transaction entries and single records
        // are passed over.
        if (item.first.compare(0, strPrefix.size(), strPrefix) != 0)
            continue;
        nRecords++;
        std::vector<unsigned char> vch = HexToBytes(item.second);
        CDataStream ss(vch.begin(), vch.end(), STREAM_DISK, CLIENT_NUMBER);
        CBlockIndexRecord record;
        ss >> record;
        EXPECT_EQ(strPrefix + BytesToHex(record.blockHash.begin(), record.blockHash.end()), item.first);
        // Looks the hash up in the index still held in memory, which serves as the reference for
        // the stored fields. An unknown hash would throw.
        const CBlockIndexEntry* pentry = mapBlockIndex.at(record.blockHash);
        EXPECT_EQ(record.hashPrev, pentry->pprev ? pentry->pprev->GetBlockHash() : uint256());
        EXPECT_EQ(record.hashNext, pentry->pnextBest ? pentry->pnextBest->GetBlockHash() : uint256());
        EXPECT_EQ(record.nHeight, pentry->nHeight);
        EXPECT_EQ(record.nMint, pentry->nMint);
        EXPECT_EQ(record.nStakeModifier, pentry->nStakeModifier);
        EXPECT_EQ(record.nFile, pentry->nFile);
        EXPECT_EQ(record.nBlockPos, pentry->nBlockPos);
        EXPECT_EQ(record.GetBlockHash(), pentry->GetBlockHash());  // old enough: the stored hash

        CBlock block;
        ASSERT_TRUE(ReadFromDisk(block, record.nFile, record.nBlockPos));
        // Heights run from 0 to 2 in the order of building, so the height is also the place in the
        // list.
        const CBlock& blockWritten = vBlocks[pentry->nHeight];
        CDataStream ssRead(STREAM_DISK, CLIENT_NUMBER), ssWritten(STREAM_DISK, CLIENT_NUMBER);
        ssRead << block;
        ssWritten << blockWritten;
        EXPECT_EQ(ssRead.str(), ssWritten.str());
        EXPECT_EQ(block.GetHash(), pentry->GetBlockHash());
    }
    // Without this count the test would pass if no key matched the prefix and the loop checked
    // nothing.
    EXPECT_EQ(nRecords, 3u);
}

// Random puts, erases, reads and existence tests through an accessor with a
// batch open, each answer held to the replay of the same operations in a
// batch of the test's own over what the database holds; each batch ends
// committed or abandoned, and the database then holds what applying the
// replayed batch gives.
TEST_F(TxDBTest, BatchLookupsAgreeWithTheReplay)
{
    std::vector<CTransaction> vtx(6);
    std::vector<std::string> vKeys;
    for (size_t i = 0; i < vtx.size(); i++) {
        // The lock time is the one difference between these transactions, and it is enough to give
        // each its own hash.
        vtx[i].nLockTime = static_cast<uint32_t>(i);
        // Builds the key as the accessor does: a length byte of 2, the letters tx and the 32 bytes
        // of the hash.
        vKeys.push_back(Serialized(std::make_pair(std::string("tx"), vtx[i].GetHash())));
    }
    std::map<std::string, std::string> mapStored;  // what the database holds
    CTxDB txdb("cr+");
    // Three keys start out stored and three absent, so both kinds meet the batches from the start.
    for (size_t i = 0; i < 3; i++) {
        ASSERT_TRUE(txdb.UpdateTxIndex(vtx[i].GetHash(), SampleTxIndex(static_cast<uint32_t>(i))));
        mapStored[vKeys[i]] = Serialized(SampleTxIndex(static_cast<uint32_t>(i)));
    }

    // A fixed seed makes a failure repeatable; the trace line then names the batch, operation and
    // key.
    std::mt19937 rng(20261227);
    for (int nBatch = 0; nBatch < 150; nBatch++) {
        ASSERT_TRUE(txdb.TxnBegin());
        leveldb::WriteBatch batchReplayed;
        // From 0 to 39 operations on six keys, so most batches touch a key repeatedly, and empty
        // batches can occur.
        const int nOps = static_cast<int>(rng() % 40);
        for (int nOp = 0; nOp < nOps; nOp++) {
            const size_t nKey = rng() % vtx.size();
            const uint256 hash = vtx[nKey].GetHash();
            // The expectation is worked out before the operation is drawn, from the operations so
            // far. A found key is present unless erased last; otherwise what the database holds
            // decides.
            CBatchReplay replay(vKeys[nKey]);
            ASSERT_TRUE(batchReplayed.Iterate(&replay).ok());
            auto itStored = mapStored.find(vKeys[nKey]);
            const bool fExpected = replay.fFound ? !replay.fErased : itStored != mapStored.end();
            // After an erase this may be the value of an earlier put. It does no harm, because
            // fExpected is then false and the string is not used.
            const std::string strExpected = replay.fFound ? replay.strValue : fExpected ? itStored->second : "";
            SCOPED_TRACE(testing::Message() << "batch " << nBatch << ", operation " << nOp << ", key " << nKey);
            switch (rng() % 4) {
            case 0: {
                const CTxIndexEntry txindex = SampleTxIndex(rng() % 1000);
                ASSERT_TRUE(txdb.UpdateTxIndex(hash, txindex));
                // Each change is made twice, in the accessor's batch and in the test's own, so
                // both hold the same operations in the same order.
                batchReplayed.Put(vKeys[nKey], Serialized(txindex));
                break;
            }
            case 1:
                ASSERT_TRUE(txdb.EraseTxIndex(vtx[nKey]));
                batchReplayed.Delete(vKeys[nKey]);
                break;
            case 2: {
                CTxIndexEntry txindex;
                ASSERT_EQ(txdb.ReadTxIndex(hash, txindex), fExpected);
                // On a miss the entry must equal a default one, so a failed read may not leave an
                // old value in it.
                EXPECT_EQ(Hex(Serialized(txindex)), Hex(fExpected ? strExpected : Serialized(CTxIndexEntry())));
                break;
            }
            case 3:
                ASSERT_EQ(txdb.HasTxIndex(hash), fExpected);
                break;
            }
        }
        // About one batch in three is abandoned. mapStored is then left alone, and the replayed
        // batch goes out of scope with the loop turn.
        if (rng() % 3 == 0) {
            txdb.TxnAbort();
        } else {
            ASSERT_TRUE(txdb.TxnCommit());
            for (const std::string& strKey : vKeys) {
                CBatchReplay replay(strKey);
                ASSERT_TRUE(batchReplayed.Iterate(&replay).ok());
                // A key the batch did not touch keeps its stored value, so the map changes just
                // where the replay found an operation.
                if (replay.fFound && replay.fErased)
                    mapStored.erase(strKey);
                else if (replay.fFound)
                    mapStored[strKey] = replay.strValue;
            }
        }
        CTxDB txdbOther("r");  // sees the database alone
        for (size_t i = 0; i < vtx.size(); i++) {
            CTxIndexEntry txindex;
            auto itStored = mapStored.find(vKeys[i]);
            // All six keys are compared after each batch, so a difference is caught in the batch
            // that caused it and not carried into the next.
            ASSERT_EQ(txdbOther.ReadTxIndex(vtx[i].GetHash(), txindex), itStored != mapStored.end()) << nBatch;
            if (itStored != mapStored.end()) {
                EXPECT_EQ(Hex(Serialized(txindex)), Hex(itStored->second)) << nBatch;
            }
        }
    }
}
