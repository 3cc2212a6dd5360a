/*
 * Writes blocks to numbered block files and reads them back whole, as a header alone, through an
 * index entry, or one transaction at a time. A record is four start bytes, a four-byte size and
 * the block, and the position handed out is that of the block itself, eight bytes into its record.
 * Appending goes by the global nCurrentBlockFile, so tests that remove or fill files set it again
 * before they write. The failure tests damage a written file in place or cut it short, and tell
 * the causes apart by the text in the log.
 */
#include "chain/blockfile.h"

#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "chain/txcheck.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "support/autofile.h"
#include "support/serialize.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A proof-of-work block of three transactions and a signature. Its target
// (0x2100ffff) is met by every hash once the work limit is opened up.
CBlock SampleBlock(uint32_t nNonce = 1)
{
    CBlock block;
    block.hashPrevBlock = FilledHash(0x21);
    block.nTime = 1470831818;
    block.nBits = 0x2100ffff;
    // The nonce is what sets sample blocks apart: their hashes differ while their transactions and
    // their size stay the same.
    block.nNonce = nNonce;
    for (int i = 0; i < 3; i++) {
        CTransaction tx;
        tx.nTime = 1470831818 + i;
        // The first input names no previous output, which makes the first transaction the
        // coinbase.
        tx.vin.push_back(i == 0 ? CTxIn() : CTxIn(FilledHash(0x30 + i), i));
        tx.vin[0].scriptSig = ScriptFromHex(i == 0 ? "00012a" : "51");
        // A pay-to-key-hash script: the 40 hex digits are the 20 bytes that the push in front of
        // them announces.
        tx.vout.push_back(CTxOut(100 * (i + 1), ScriptFromHex("76a914" + std::string(40, 'a') + "88ac")));
        block.vtx.push_back(tx);
    }
    // Has to follow the loop, since the root covers the transactions and goes into the block hash.
    block.hashMerkleRoot = block.BuildMerkleTree();
    // Not empty, so that a header-only read can be seen to leave it out.
    block.vchBlockSig = {0x30, 0x01, 0x02};
    return block;
}

// The block just as a record holds it, without start bytes and size. The tests compare blocks by
// these bytes and take the record's size from their number.
std::string DiskBytes(const CBlock& block)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << block;
    return ss.str();
}

// Overwrites bytes of a block file at an offset.
void Patch(uint32_t nFile, long nOffset, const std::string& strBytes)
{
    // This mode writes in place and keeps the rest of the file. Mode "wb" would empty it first,
    // and "ab" would write at the end in spite of the seek.
    FILE* file = fopen(BlockFilePath(nFile).c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseek(file, nOffset, SEEK_SET), 0);
    ASSERT_EQ(fwrite(strBytes.data(), 1, strBytes.size(), file), strBytes.size());
    fclose(file);
}

// Lowest byte first, as the size stands in a record: 1000001 is 0x000f4241 and becomes 41 42 0f
// 00.
std::string LittleEndian32(uint32_t n)
{
    std::string str(4, '\0');
    for (int i = 0; i < 4; i++)
        str[i] = static_cast<char>(n >> (8 * i));
    return str;
}

// Opens up the work limit for each test, so that SampleBlock passes the proof-of-work check of a
// whole read without being mined.
class BlockFileTest : public ChainStateTest
{
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        // All bits set, the highest value a hash can have, so the sample target does not exceed
        // the limit.
        easyWork.params.bnWorkLimit = CBigNum(~uint256());
    }

    // A member and not a local of SetUp, so that the change lasts through the test body.
    CChangedNetParams easyWork;
};

}  // namespace

TEST_F(BlockFileTest, RecordsBackToBackFromPositionEight)
{
    CBlock block = SampleBlock(1), block2 = SampleBlock(2);
    uint32_t nFile = 0, nPos = 0, nFile2 = 0, nPos2 = 0;
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
    ASSERT_TRUE(WriteToDisk(block2, nFile2, nPos2));
    const std::string strBlock = DiskBytes(block);
    EXPECT_EQ(nFile, 1u);
    EXPECT_EQ(nPos, 8u);
    EXPECT_EQ(nFile2, 1u);
    // The first block's bytes start at 8, and the second record's start bytes and size come
    // between the blocks. With a block of 300 bytes the second would be at 8 + 300 + 8 = 316.
    EXPECT_EQ(nPos2, 8 + strBlock.size() + 8);

    // The file: start bytes, size, block, twice; nothing else.
    std::string strRecord = std::string(reinterpret_cast<const char*>(networkMagic), 4) +
                            LittleEndian32(static_cast<uint32_t>(strBlock.size())) + strBlock;
    // The nonce has a fixed width, so both blocks have the same size and the first one's can stand
    // here.
    std::string strRecord2 = std::string(reinterpret_cast<const char*>(networkMagic), 4) +
                             LittleEndian32(static_cast<uint32_t>(strBlock.size())) + DiskBytes(block2);
    EXPECT_EQ(ReadWholeFile(BlockFilePath(1)), strRecord + strRecord2);
    // The number is padded to four digits but not cut to them, as the next line shows.
    EXPECT_EQ(BlockFilePath(1).filename().string(), "blk0001.dat");
    EXPECT_EQ(BlockFilePath(10000).filename().string(), "blk10000.dat");

    // Read back whole: the same bytes and hash; the header alone: the same
    // hash with no transactions.
    CBlock blockRead;
    ASSERT_TRUE(ReadFromDisk(blockRead, nFile2, nPos2));
    EXPECT_EQ(DiskBytes(blockRead), DiskBytes(block2));
    EXPECT_EQ(blockRead.GetHash(), block2.GetHash());
    // The object still holds the block read before, so the empty lists below also show that a
    // header-only read clears old contents.
    ASSERT_TRUE(ReadFromDisk(blockRead, nFile, nPos, false));
    EXPECT_EQ(blockRead.GetHash(), block.GetHash());
    EXPECT_TRUE(blockRead.vtx.empty());
    EXPECT_TRUE(blockRead.vchBlockSig.empty());

    // Each transaction at its own offset: after the header and the count,
    // behind the transactions before it.
    uint32_t nTxPos = nPos + 80 + 1;
    // A count below 253 takes one byte, so the first transaction lies at 8 + 80 + 1 = 89. The
    // block position is passed as 0 because the read goes by the transaction's own offset.
    for (const CTransaction& tx : block.vtx) {
        CTransaction txRead;
        ASSERT_TRUE(ReadFromDisk(txRead, CDiskTxPos(nFile, 0, nTxPos)));
        EXPECT_EQ(txRead, tx);
        nTxPos += tx.SerializedSize();
    }
}

// The size is compared before the append and without the new block. A file one byte below the
// limit therefore still takes a whole block and ends above it, while one exactly at the limit is
// left alone and file 2 is begun.
TEST_F(BlockFileTest, RolloverBeforeAppendingToAFullFile)
{
    struct Case {
        uint64_t nExistingSize;
        uint32_t nFile;
        uint64_t nPos;
    } cases[] = {
        {MAX_BLOCKFILE_SIZE - 1, 1, MAX_BLOCKFILE_SIZE - 1 + 8},
        {MAX_BLOCKFILE_SIZE, 2, 8},
        {MAX_BLOCKFILE_SIZE + 5000, 2, 8},
    };
    for (const Case& c : cases) {
        // A case that rolls over leaves file 2 behind and the current number at 2, so both are put
        // back before the next one.
        fs::remove(BlockFilePath(1));
        fs::remove(BlockFilePath(2));
        nCurrentBlockFile = 1;
        {
            FILE* file = fopen(BlockFilePath(1).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            // Sets the length without writing the data, which makes a file of the full size cheap.
            ASSERT_EQ(ftruncate(fileno(file), static_cast<off_t>(c.nExistingSize)), 0);  // sparse
            fclose(file);
        }
        CBlock block = SampleBlock();
        uint32_t nFile = 0, nPos = 0;
        ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
        EXPECT_EQ(nFile, c.nFile) << c.nExistingSize;
        EXPECT_EQ(nPos, c.nPos) << c.nExistingSize;
        EXPECT_EQ(nCurrentBlockFile, c.nFile);
        CBlock blockRead;
        ASSERT_TRUE(ReadFromDisk(blockRead, nFile, nPos));
        EXPECT_EQ(blockRead.GetHash(), block.GetHash());
    }
    fs::remove(BlockFilePath(1));
}

TEST_F(BlockFileTest, InvalidFileNumbersOpenNothing)
{
    // Append mode creates a missing file, so an unchanged number of directory entries shows that
    // the refused numbers created none.
    size_t nBefore = std::distance(fs::directory_iterator(DataDirectory(true)), fs::directory_iterator());
    EXPECT_EQ(OpenBlockFile(0, 0, "ab"), nullptr);
    EXPECT_EQ(OpenBlockFile(0xFFFFFFFF, 0, "ab"), nullptr);
    EXPECT_EQ(OpenBlockFile(7, 0, "rb"), nullptr);  // missing
    EXPECT_EQ(std::distance(fs::directory_iterator(DataDirectory(true)), fs::directory_iterator()), nBefore);
    // A value the call has to overwrite: the 0 expected below can then come only from the failed
    // append.
    uint32_t nFile = 99;
    nCurrentBlockFile = 0xFFFFFFFF;
    EXPECT_EQ(AppendBlockFile(nFile), nullptr);
    EXPECT_EQ(nFile, 0u);
}

// Each case breaks one thing the read relies on. Position 8 - 5 = 3 has no room for the eight
// bytes in front of a block, and position 9 finds the start bytes shifted by one. Cutting off one
// byte leaves the stated size larger than the rest of the file, while a size one too small ends
// the read inside the block.
TEST_F(BlockFileTest, DamagedRecordsFailWithTheirText)
{
    CBlock block = SampleBlock();
    const uint32_t nSize = static_cast<uint32_t>(DiskBytes(block).size());
    const std::string strDeserialize =
        "ERROR: bool CBlock::ReadFromDisk(unsigned int, unsigned int, bool)() : deserialize or I/O error\n";
    struct Case {
        const char* pszName;
        uint32_t nFile;      // 0: the written file
        int nPosDelta;       // added to the block position
        long nPatchOffset;   // -1: no patch; else from the record start
        std::string strPatch;
        long nTruncateBy;    // bytes cut off the end of the file
        std::string strError;
    } cases[] = {
        {"missing file", 5, 0, -1, "", 0, "ERROR: CBlock::ReadFromDisk() : OpenBlockFile failed\n"},
        {"no room for a record", 0, -5, -1, "", 0,
         "ERROR: CBlock::ReadFromDisk() : no record header before position 3\n"},
        {"wrong start bytes", 0, 0, 0, "\xb2\xc4\xd1\xa4", 0,
         "ERROR: CBlock::ReadFromDisk() : wrong start bytes before position 8\n"},
        {"position inside the block", 0, 1, -1, "", 0,
         "ERROR: CBlock::ReadFromDisk() : wrong start bytes before position 9\n"},
        {"size above the limit", 0, 0, 4, LittleEndian32(MAX_BLOCK_BYTES + 1), 0,
         "ERROR: CBlock::ReadFromDisk() : block size 1000001 above the limit\n"},
        {"size past the end", 0, 0, -1, "", 1,
         "ERROR: CBlock::ReadFromDisk() : block size " + std::to_string(nSize) + " past the end of the file\n"},
        {"size past the block", 0, 0, 4, LittleEndian32(nSize - 1), 0, strDeserialize},
        {"position past the end", 0, 1000, -1, "", 0, strDeserialize},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that no damage carries over. The block then always lies
        // in file 1 at position 8, which the expected texts count on.
        fs::remove(BlockFilePath(1));
        nCurrentBlockFile = 1;
        uint32_t nFile = 0, nPos = 0;
        ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
        if (c.nPatchOffset >= 0)
            Patch(1, c.nPatchOffset, c.strPatch);
        if (c.nTruncateBy > 0)
            fs::resize_file(BlockFilePath(1), fs::file_size(BlockFilePath(1)) - c.nTruncateBy);
        CLogTail tail;
        CBlock blockRead;
        // The sum is unsigned, and a negative delta wraps round to the right value: 8 and -5 give
        // 3.
        EXPECT_FALSE(ReadFromDisk(blockRead, c.nFile ? c.nFile : nFile, nPos + c.nPosDelta)) << c.pszName;
        std::string strLog = tail.Text();
        EXPECT_NE(strLog.find(c.strError), std::string::npos) << c.pszName << ": " << strLog;
        // A failed read must not leave transactions behind in the caller's block.
        EXPECT_TRUE(blockRead.vtx.empty()) << c.pszName;
    }
}

TEST_F(BlockFileTest, SizeLongerThanTheBlockIsDamage)
{
    CBlock block = SampleBlock();
    const uint32_t nSize = static_cast<uint32_t>(DiskBytes(block).size());
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));  // a second record to read into
    // Offset 4 is the size field of the first record. The block itself still reads in full, but
    // one byte of the stated size is left over, and that byte belongs to the next record.
    Patch(1, 4, LittleEndian32(nSize + 1));
    CLogTail tail;
    CBlock blockRead;
    // The second write replaced nFile and nPos, so the first record is named by its numbers.
    EXPECT_FALSE(ReadFromDisk(blockRead, 1, 8));
    EXPECT_NE(tail.Text().find("block size " + std::to_string(nSize + 1) + " does not match the block"),
              std::string::npos);
    // The header alone still reads: only 80 bytes of the record are needed.
    EXPECT_TRUE(ReadFromDisk(blockRead, 1, 8, false));
}

TEST_F(BlockFileTest, ProofOfWorkCheckedOnWholeReadsOnly)
{
    CBlock block = SampleBlock();
    block.nBits = 0x0300ffff;  // a target no hash of this block meets
    uint32_t nFile = 0, nPos = 0;
    // Writing does not check the target, which is how a block without valid work gets into the
    // file.
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
    CLogTail tail;
    CBlock blockRead;
    EXPECT_FALSE(ReadFromDisk(blockRead, nFile, nPos));
    EXPECT_NE(tail.Text().find("ERROR: CBlock::ReadFromDisk() : errors in block header\n"), std::string::npos);
    EXPECT_TRUE(ReadFromDisk(blockRead, nFile, nPos, false));
    EXPECT_EQ(blockRead.GetHash(), block.GetHash());
}

TEST_F(BlockFileTest, TransactionReadFailures)
{
    CBlock block = SampleBlock();
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
    // Three bytes before the end there is not even room for a transaction's four-byte version, and
    // a position behind the end yields nothing to read. Both give the same text, since the file
    // itself opens.
    uint32_t nEnd = static_cast<uint32_t>(fs::file_size(BlockFilePath(1)));
    struct Case {
        CDiskTxPos pos;
        const char* pszError;
    } cases[] = {
        {CDiskTxPos(3, 0, 8), "ERROR: CTransaction::ReadFromDisk() : OpenBlockFile failed\n"},
        {CDiskTxPos(), "ERROR: CTransaction::ReadFromDisk() : OpenBlockFile failed\n"},
        {CDiskTxPos(1, 0, nEnd - 3),
         "ERROR: bool CTransaction::ReadFromDisk(CDiskTxPos, FILE**)() : deserialize or I/O error\n"},
        {CDiskTxPos(1, 0, nEnd + 100),
         "ERROR: bool CTransaction::ReadFromDisk(CDiskTxPos, FILE**)() : deserialize or I/O error\n"},
    };
    for (const Case& c : cases) {
        CLogTail tail;
        CTransaction tx;
        EXPECT_FALSE(ReadFromDisk(tx, c.pos)) << c.pos.ToString();
        EXPECT_NE(tail.Text().find(c.pszError), std::string::npos) << c.pos.ToString() << ": " << tail.Text();
    }
}

// Transaction reads keep files open between reads; each still sees the
// file as it is: bytes appended, bytes changed in place, the file removed,
// and another file written under its name.
TEST_F(BlockFileTest, TransactionReadsSeeTheFileAsItIs)
{
    // Clears the numbered files up to the first gap, so that the first write and the one after the
    // removal below both begin a new file and give the same position.
    for (uint32_t n = 1; fs::exists(BlockFilePath(n)); n++)
        fs::remove(BlockFilePath(n));
    CBlock block = SampleBlock();
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));
    const CDiskTxPos pos(nFile, nPos, nPos + 80 + 1);
    CTransaction tx;
    ASSERT_TRUE(ReadFromDisk(tx, pos));
    EXPECT_EQ(tx, block.vtx[0]);

    CBlock block2 = SampleBlock(2);
    // A different nonce alone would leave the first transactions of both blocks equal, and the
    // comparisons below could not tell which one was read.
    block2.vtx[0].nTime += 1000;
    uint32_t nFile2 = 0, nPos2 = 0;
    ASSERT_TRUE(WriteToDisk(block2, nFile2, nPos2));
    // This record was added after the file had been read, so it lies behind the end that the
    // earlier read knew.
    ASSERT_TRUE(ReadFromDisk(tx, CDiskTxPos(nFile2, nPos2, nPos2 + 80 + 1)));
    EXPECT_EQ(tx, block2.vtx[0]);

    // The transaction's time, after its 4-byte version.
    Patch(nFile, pos.nTxPos + 4, LittleEndian32(12345));
    ASSERT_TRUE(ReadFromDisk(tx, pos));
    EXPECT_EQ(tx.nTime, 12345u);

    fs::remove(BlockFilePath(nFile));
    // On POSIX systems an open file stays readable after its name is removed. A kept handle must
    // not be used without noticing that, or this read would succeed.
    EXPECT_FALSE(ReadFromDisk(tx, pos));
    ASSERT_TRUE(WriteToDisk(block2, nFile2, nPos2));
    ASSERT_EQ(CDiskTxPos(nFile2, nPos2, nPos2 + 80 + 1), pos);  // a new file under the same name
    // A handle kept on the removed file would still give the old transaction, with the time 12345.
    ASSERT_TRUE(ReadFromDisk(tx, pos));
    EXPECT_EQ(tx, block2.vtx[0]);
}

TEST_F(BlockFileTest, EntryReadsAreCheckedAgainstTheEntryHash)
{
    CBlock block = SampleBlock();
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteToDisk(block, nFile, nPos));

    CBlockIndexEntry* pentry = InsertBlockIndexEntry(block.GetHash());
    // The assignment below overwrites the whole entry, so the pointer to its hash is saved here
    // and put back afterwards.
    const uint256* phash = pentry->phashBlock;
    *pentry = CBlockIndexEntry(nFile, nPos, block);
    pentry->phashBlock = phash;
    // The parent's entry supplies the previous hash when the header is built from the entry, as
    // the last read of this test needs.
    pentry->pprev = InsertBlockIndexEntry(block.hashPrevBlock);

    CBlock blockRead;
    ASSERT_TRUE(ReadFromDisk(blockRead, pentry));
    EXPECT_EQ(DiskBytes(blockRead), DiskBytes(block));

    // An entry whose position holds another block.
    CBlock other = SampleBlock(9);
    uint32_t nFileOther = 0, nPosOther = 0;
    ASSERT_TRUE(WriteToDisk(other, nFileOther, nPosOther));
    // The record there is whole and valid in itself, so the comparison with the entry's hash is
    // what has to catch the mix-up.
    pentry->nBlockPos = nPosOther;
    CLogTail tail;
    EXPECT_FALSE(ReadFromDisk(blockRead, pentry));
    EXPECT_NE(tail.Text().find("ERROR: CBlock::ReadFromDisk() : GetHash() doesn't match index\n"),
              std::string::npos);
    // Without transactions the entry's own header comes back, no file read.
    pentry->nFile = 77;
    ASSERT_TRUE(ReadFromDisk(blockRead, pentry, false));
    EXPECT_EQ(blockRead.GetHash(), block.GetHash());
}
