/*
 * Exercises a stream over a stdio FILE*: records written and read back, the text of its failures,
 * and who closes the handle. A test record names its fields once in SerializeFields, and that list
 * serves writing, reading and sizing alike; the type bits of the stream decide which fields take
 * part. The raw FILE* is often kept beside the CAutoFile, so that rewind and ftell can move and
 * check the position underneath it. The stream closes its handle unless release() gave it back, so
 * a test calls fclose only after a release.
 */
#include "support/autofile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives the text of the stream failure f throws, or an empty string when f returns normally. Other
// exception types pass through to the test framework.
template <typename F>
std::string FailureText(F f)
{
    try {
        f();
    } catch (const std::ios_base::failure& e) {
        return e.what();
    }
    return "";
}

struct CTestTx {
    int32_t nVersion = 1;
    std::vector<unsigned char> vchScript;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(vchScript);
    }
};

// A block-like record: an 80-byte header, then transactions and a signature
// that the hash and header-only forms leave out (and clear when reading).
struct CTestBlock {
    int32_t nVersion = 1;
    uint256 hashPrevBlock;
    uint256 hashMerkleRoot;
    uint32_t nTime = 0;
    uint32_t nBits = 0;
    uint32_t nNonce = 0;
    std::vector<CTestTx> vtx;
    std::vector<unsigned char> vchBlockSig;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        // The six fields up to nNonce make the 80 bytes: 4 + 32 + 32 + 4 + 4 + 4.
        field(nVersion);
        field(hashPrevBlock);
        field(hashMerkleRoot);
        field(nTime);
        field(nBits);
        field(nNonce);
        // Either bit is enough to leave out the body. Clearing is tied to fReading, since writing
        // or sizing a block must not change it.
        if (!(s.nType & (STREAM_HASH | STREAM_HEADER_ONLY))) {
            field(vtx);
            field(vchBlockSig);
        } else if (Fields::fReading) {
            vtx.clear();
            vchBlockSig.clear();
        }
    }
};

CTestBlock SampleBlock()
{
    CTestBlock block;
    block.nVersion = 6;
    block.hashPrevBlock = uint256(0xabcdef);
    block.nTime = 1400000000;
    block.nNonce = 42;
    CTestTx tx;
    tx.vchScript = {0x51, 0x52};
    block.vtx = {tx, tx};
    block.vchBlockSig = {0x30, 0x44};
    return block;
}

}  // namespace

TEST(AutoFile, BlockRoundTripAndHeaderOnlyRead)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    CAutoFile file(f, STREAM_DISK, CLIENT_NUMBER);
    CTestBlock block = SampleBlock();
    file << block;
    // The file began empty, so the position is the byte count: 80 for the header, 1 + 2 * 7 for
    // the transactions and 1 + 2 for the signature make 98.
    long nFullSize = ftell(f);
    EXPECT_EQ(size_t(nFullSize), SerializedSize(block, STREAM_DISK, CLIENT_NUMBER));

    // C requires a repositioning call between writing and reading the same stream.
    rewind(f);
    CTestBlock full;
    file >> full;
    EXPECT_EQ(full.nNonce, 42u);
    EXPECT_EQ(full.hashPrevBlock, block.hashPrevBlock);
    ASSERT_EQ(full.vtx.size(), 2u);
    EXPECT_EQ(full.vtx[1].vchScript, block.vtx[1].vchScript);
    EXPECT_EQ(full.vchBlockSig, block.vchBlockSig);

    // Header only: exactly 80 bytes, and what the block held is cleared.
    rewind(f);
    file.nType = STREAM_DISK | STREAM_HEADER_ONLY;
    EXPECT_EQ(file.nType, 0x20002);
    // Starts with a full body and a nonce of 0, so the read must both set the nonce and empty the
    // body.
    CTestBlock header = SampleBlock();
    header.nNonce = 0;
    file >> header;
    EXPECT_EQ(ftell(f), 80);
    EXPECT_EQ(header.nNonce, 42u);
    EXPECT_TRUE(header.vtx.empty());
    EXPECT_TRUE(header.vchBlockSig.empty());

    // Writing with the bit writes only the header.
    CAutoFile out(tmpfile(), STREAM_DISK | STREAM_HEADER_ONLY, CLIENT_NUMBER);
    out << block;
    EXPECT_EQ(ftell(out.Get()), 80);
    EXPECT_TRUE(file.good());
}

TEST(AutoFile, ShortReadsAndWritesFailWithTheirTexts)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // Three bytes against a read of four gives a short read at the end of the file.
    fwrite("abc", 1, 3, f);
    rewind(f);
    CAutoFile file(f, STREAM_DISK, CLIENT_NUMBER);
    char buf[4];
    EXPECT_EQ(FailureText([&] { file.read(buf, 4); }), "CAutoFile::read : end of file");
    EXPECT_EQ(file.rdstate() & std::ios_base::failbit, std::ios_base::failbit);

    // A handle open only for writing: the read fails without end of file.
    std::string strPath = testing::TempDir() + "autofile_write_only";
    CAutoFile writeOnly(fopen(strPath.c_str(), "wb"), STREAM_DISK, CLIENT_NUMBER);
    ASSERT_FALSE(writeOnly.IsNull());
    EXPECT_EQ(FailureText([&] { writeOnly.read(buf, 1); }), "CAutoFile::read : fread failed");
    writeOnly.close();
    remove(strPath.c_str());

    // A full device, unbuffered so the write fails at once.
    FILE* fFull = fopen("/dev/full", "wb");
    ASSERT_NE(fFull, nullptr);
    // With a buffer, fwrite would accept the 4 bytes and the error would show only at a flush. The
    // mode must be set before any other use of the stream.
    setvbuf(fFull, nullptr, _IONBF, 0);
    CAutoFile full(fFull, STREAM_DISK, CLIENT_NUMBER);
    EXPECT_EQ(FailureText([&] { full << uint32_t(1); }), "CAutoFile::write : write failed");
    EXPECT_FALSE(full.good());
}

TEST(AutoFile, NullHandleFailsWithoutStateChange)
{
    CAutoFile file(nullptr, STREAM_DISK, CLIENT_NUMBER);
    EXPECT_TRUE(file.IsNull());
    char buf[4];
    uint32_t n = 0;
    EXPECT_EQ(FailureText([&] { file.read(buf, 4); }), "CAutoFile::read : file handle is NULL");
    EXPECT_EQ(FailureText([&] { file.write(buf, 4); }), "CAutoFile::write : file handle is NULL");
    EXPECT_EQ(FailureText([&] { file << n; }), "CAutoFile::operator<< : file handle is NULL");
    EXPECT_EQ(FailureText([&] { file >> n; }), "CAutoFile::operator>> : file handle is NULL");
    // A missing handle shows only in the exception; a short read also sets failbit.
    EXPECT_EQ(file.rdstate(), 0);
}

TEST(AutoFile, CloseSparesStandardStreamsAndReleaseKeepsTheFileOpen)
{
    {
        // One stream is closed by hand and the other by its destructor, so both ways are covered.
        CAutoFile out(stdout, STREAM_DISK, CLIENT_NUMBER);
        out.close();
        EXPECT_TRUE(out.IsNull());
        CAutoFile err(stderr, STREAM_DISK, CLIENT_NUMBER);
    }
    // fcntl gives -1 for a closed descriptor.
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);
    EXPECT_EQ(fflush(stdout), 0);

    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    {
        CAutoFile file(f, STREAM_DISK, CLIENT_NUMBER);
        file << uint32_t(7);
        EXPECT_EQ(file.release(), f);
        EXPECT_TRUE(file.IsNull());
    }
    // Still open at its position.
    EXPECT_EQ(ftell(f), 4);
    // After release() the test owns the handle again and must close it itself.
    EXPECT_EQ(fclose(f), 0);
}

TEST(AutoFile, ByteVectorsFromAFileGrowInChunks)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    CAutoFile file(f, STREAM_DISK, CLIENT_NUMBER);
    PutCompactSize(file, 12000000);
    std::vector<char> data(6000000, 'q');
    file.write(data.data(), data.size());
    rewind(f);
    std::vector<unsigned char> vch;
    EXPECT_EQ(FailureText([&] { file >> vch; }), "CAutoFile::read : end of file");
    // Chunks are 5,000,000 bytes. The first is filled; the second is allocated, finds only
    // 1,000,000 bytes and fails, so 10,000,000 are reserved and not the announced 12,000,000.
    EXPECT_EQ(vch.capacity(), 10000000u);

    // A count above MAX_SIZE is refused before anything is allocated.
    rewind(f);
    PutCompactSize(file, MAX_SIZE + 1);
    rewind(f);
    std::vector<CTestTx> vtx;
    EXPECT_EQ(FailureText([&] { file >> vtx; }), "ReadCompactSize() : size too large");
    EXPECT_EQ(vtx.capacity(), 0u);
}
