/*
 * Writes address tables to peers.dat and reads them back, checking the byte layout, the round
 * trip, the refusal of bad files and the survival of the old file when a write fails or is killed.
 * Bad files are built by TablePart, which encodes whatever counts and lists it is given, and
 * PeersFileOf, which adds start bytes and a matching checksum so that the reader gets as far as
 * the table. The tests share one path in the data directory, which TearDown clears. The last test
 * runs the dump thread against a fixed clock and resets the global clock and shutdown flag.
 */
#include "net/peersfile.h"

#include "common/datadir.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "crypto/hash.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "test/net/addresstablefixture.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <limits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <random>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

const int64_t nNow = 1700000000;

class PeersFileTest : public ::testing::Test
{
protected:
    const fs::path pathFile = DataDirectory(true) / "peers.dat";

    // rfind with position 0 can match only at the start of the name, so this removes peers.dat and
    // each file whose name extends it. Without it a file left by one test would be there for the
    // next.
    void TearDown() override
    {
        // The file and any temporary file left by a killed writer.
        for (fs::directory_iterator it(DataDirectory(true)), end; it != end; ++it)
            if (it->path().filename().string().rfind("peers.dat", 0) == 0)
                fs::remove(it->path());
    }

    // Replaces the whole file, since mode "wb" truncates it. A failed ASSERT here returns from
    // this method only; the calling test goes on with whatever the file then holds.
    void WriteBytes(const std::string& strBytes) const
    {
        FILE* file = fopen(pathFile.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(strBytes.data(), 1, strBytes.size(), file), strBytes.size());
        fclose(file);
    }
};

// A table with new entries (some in several buckets) and tried ones.
void FillTable(CPeerAddressTable& table, int nAddresses)
{
    // The table depends only on nAddresses, so a second call with a larger number repeats the
    // earlier addresses and then goes on with further ones. Each address is added under three
    // sources, which is how one entry can come to stand in up to three buckets.
    for (int n = 0; n < nAddresses; n++) {
        const CService service = NumberedService(uint32_t(n) << 16 | 7);
        for (int nSource = 0; nSource < 3; nSource++)
            table.Add(SeenAt(service, nNow - 3600 + nSource * 600), NumberedService(uint32_t(n + nSource) << 17),
                      7200);
        // Each fifth address is marked good, which makes it a candidate for the tried part: 400
        // addresses give 80 such calls. Each seventh gets an attempt, so that stored attempt
        // counts are not all zero.
        if (n % 5 == 0)
            table.Good(service, nNow - n);
        if (n % 7 == 0)
            table.Attempt(service, nNow);
    }
}

// A peers file: the start bytes, the table part, the checksum.
std::string PeersFileOf(const std::string& strTablePart, const unsigned char* pchMagic = networkMagic)
{
    // The length 4 is given explicitly because the start bytes are no terminated string.
    std::string strData(reinterpret_cast<const char*>(pchMagic), 4);
    strData += strTablePart;
    // The hash covers the start bytes as well as the table part. A file with other start bytes
    // therefore still has a matching checksum and is refused for its start bytes alone.
    const uint256 hash = DoubleSha256(strData.begin(), strData.end());
    return strData + std::string(hash.begin(), hash.end());
}

// The table part of a file with the given counts, entries and bucket lists.
std::string TablePart(int32_t nNew, int32_t nTried, int32_t nBuckets, const std::vector<CPeerAddressEntry>& vEntries,
                      const std::vector<std::vector<int32_t>>& vvBuckets)
{
    // The counts are written as given and never compared with the vectors, so a test can make them
    // disagree with what follows. Entries go in one run, new ones first and tried ones after them;
    // the bucket lists refer to entries by their position in that run.
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    // These fields take 46 bytes: 1 for the format, 1 for the key's length, 32 for the key and 4
    // for each of the three counts.
    ss << static_cast<unsigned char>(0) << std::vector<unsigned char>(32, 0x5a) << nNew << nTried << nBuckets;
    for (const CPeerAddressEntry& entry : vEntries)
        ss << entry;
    for (const std::vector<int32_t>& vBucket : vvBuckets) {
        ss << int32_t(vBucket.size());
        for (int32_t nIndex : vBucket)
            ss << nIndex;
    }
    return ss.str();
}

bool EndsWith(const std::string& str, const std::string& strEnd)
{
    // The size test must come first, because the unsigned subtraction would wrap around for a
    // string shorter than the ending.
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// A file of the project's test data.
std::string ReadFileBytes(const char* pszName)
{
    std::ifstream file(std::string(QUORVELLA_TEST_DATA_DIR) + "/" + pszName, std::ios::binary);
    // A missing file fails the test here but does not stop it; the caller then gets an empty
    // string.
    EXPECT_TRUE(file.good()) << pszName;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::vector<int32_t>> OneEntryInBucket(int32_t nIndex, int nBuckets = 256)
{
    std::vector<std::vector<int32_t>> vvBuckets(nBuckets);
    // Bucket 3 lists the one index and the other buckets stay empty. The index is not checked, so
    // -1 or one past the entries can be passed to make a bad list.
    vvBuckets[3] = {nIndex};
    return vvBuckets;
}

}  // namespace

TEST_F(PeersFileTest, EmptyTableIsExactly1106Bytes)
{
    // The size adds up as 4 start bytes, 46 bytes of table header, 256 empty bucket lists of 4
    // bytes each and a 32-byte checksum: 4 + 46 + 1024 + 32 = 1106.
    CTestTableSource random;
    CPeerAddressTable table(random);
    ASSERT_TRUE(CAddrman().Write(table));
    const std::string strFile = ReadWholeFile(pathFile);
    ASSERT_EQ(strFile.size(), 1106u);
    // Start bytes, format 0, the key as a byte vector, 0 new, 0 tried, 256 buckets.
    std::string strKey;
    for (int i = 0; i < 32; i++)
        strKey += "5a";
    // The numbers are little-endian, so 256 buckets appear as 00010000. The byte 20 is the key's
    // length, 32.
    EXPECT_EQ(BytesToHex(strFile.begin(), strFile.begin() + 50),
              "b2c4d1a3" "00" "20" + strKey + "00000000" "00000000" "00010000");
    // An empty bucket list is just its 4-byte size of zero, so 256 of them fill offsets 50 to 1073
    // and the checksum starts at 1074.
    EXPECT_EQ(strFile.substr(50, 1024), std::string(1024, '\0'));
    const uint256 hash = DoubleSha256(strFile.begin(), strFile.end() - 32);
    EXPECT_EQ(strFile.substr(1074), std::string(hash.begin(), hash.end()));

    // The reading table starts with a key of its own, 0x11 repeated, so finding the written key in
    // it afterwards shows that the key came from the file.
    CTestTableSource randomRead(2);
    randomRead.vchKey.assign(32, 0x11);
    CPeerAddressTable tableRead(randomRead);
    ASSERT_TRUE(CAddrman().Read(tableRead));
    EXPECT_EQ(tableRead.Size(), 0);
    EXPECT_EQ(DumpTable(tableRead).vchKey, random.vchKey);
}

TEST_F(PeersFileTest, RoundTripKeepsEveryEntry)
{
    CTestTableSource random;
    CPeerAddressTable table(random);
    FillTable(table, 400);
    const CTableDump dump = DumpTable(table);
    // Guards the test itself: without enough tried entries the round trip would say little about
    // that part of the file.
    ASSERT_GT(dump.nTried, 50);
    // Taken before the write, since the number of buckets each entry stands in must survive the
    // file even though it is stored only through the bucket lists.
    const std::vector<int> vCounts = dump.BucketCounts();
    ASSERT_NE(std::find(vCounts.begin(), vCounts.end(), 3), vCounts.end());  // an entry in three buckets
    ASSERT_TRUE(CAddrman().Write(table));

    CTestTableSource randomRead(2);
    CPeerAddressTable tableRead(randomRead);
    ASSERT_TRUE(CAddrman().Read(tableRead));
    EXPECT_EQ(tableRead.CheckConsistency(), "");
    EXPECT_EQ(tableRead.Size(), table.Size());
    EXPECT_EQ(StoredBytes(tableRead), StoredBytes(table));
    // Every stored field of every entry came back.
    const CTableDump dumpRead = DumpTable(tableRead);
    ASSERT_EQ(dumpRead.vNew.size(), dump.vNew.size());
    // Compared position by position, so the order of the new entries must survive as well as their
    // contents.
    for (size_t n = 0; n < dump.vNew.size(); n++) {
        EXPECT_EQ(static_cast<const CService&>(dumpRead.vNew[n]), static_cast<const CService&>(dump.vNew[n]));
        EXPECT_EQ(dumpRead.vNew[n].addrSource, dump.vNew[n].addrSource);
        EXPECT_EQ(dumpRead.vNew[n].nAttemptCount, dump.vNew[n].nAttemptCount);
    }
    EXPECT_EQ(dumpRead.BucketCounts(), vCounts);

    // A second write replaces the first.
    FillTable(table, 420);
    ASSERT_TRUE(CAddrman().Write(table));
    // A third table does the second read, so nothing left from the first read can make the
    // comparison succeed.
    CTestTableSource randomAgain(3);
    CPeerAddressTable tableAgain(randomAgain);
    ASSERT_TRUE(CAddrman().Read(tableAgain));
    EXPECT_EQ(StoredBytes(tableAgain), StoredBytes(table));
}

TEST_F(PeersFileTest, DamagedFilesAreRefused)
{
    CTestTableSource random;
    CPeerAddressTable table(random);
    ASSERT_TRUE(CAddrman().Write(table));
    const std::string strGood = ReadWholeFile(pathFile);

    // A flipped byte anywhere (each of the header, the checksum, and a
    // stride through the buckets): the checksum; the table keeps what it held.
    CTestTableSource randomRead(2);
    // This table is filled before the bad reads so that a refused file can be seen to leave its
    // contents alone.
    CPeerAddressTable tableRead(randomRead);
    FillTable(tableRead, 10);
    const std::string strHeld = StoredBytes(tableRead);
    for (size_t n = 0; n < strGood.size(); n += n < 50 || n >= strGood.size() - 32 ? 1 : 37) {
        std::string strBad = strGood;
        strBad[n] ^= 0x01;
        WriteBytes(strBad);
        if (n % 10 == 0 || n == strGood.size() - 1) {
            CLogTail tail;
            EXPECT_FALSE(CAddrman().Read(tableRead)) << n;
            EXPECT_EQ(tail.Text(), "ERROR: CAddrman::Read() : checksum mismatch; data corrupted\n") << n;
        } else {
            EXPECT_FALSE(CAddrman().Read(tableRead)) << n;
        }
    }
    // One comparison after the loop is enough: had any of the refused reads changed the table, the
    // difference would most likely still show here.
    EXPECT_EQ(StoredBytes(tableRead), strHeld);

    // The first two files are shorter than the 32-byte checksum, 31 bytes being the longest such
    // length. The third takes the 1070 bytes between start bytes and checksum, offsets 4 to 1073,
    // and gets a new checksum, so only its start bytes are wrong.
    struct Case {
        const char* pszName;
        std::string strFile;
        const char* pszError;
    } cases[] = {
        {"no bytes", "", "CAddrman::Read() 2 : I/O error or stream data corrupted"},
        {"31 bytes", strGood.substr(0, 31), "CAddrman::Read() 2 : I/O error or stream data corrupted"},
        {"the other start bytes", PeersFileOf(strGood.substr(4, 1070), reinterpret_cast<const unsigned char*>("\xf9\xbe\xb4\xd9")),
         "CAddrman::Read() : invalid network magic number"},
    };
    for (const Case& c : cases) {
        WriteBytes(c.strFile);
        CLogTail tail;
        EXPECT_FALSE(CAddrman().Read(tableRead)) << c.pszName;
        // Only the end of the log is compared, which allows for other text before the error line.
        EXPECT_TRUE(EndsWith(tail.Text(), std::string("ERROR: ") + c.pszError + "\n")) << tail.Text();
        EXPECT_EQ(StoredBytes(tableRead), strHeld) << c.pszName;
    }

    fs::remove(pathFile);
    CLogTail tail;
    EXPECT_FALSE(CAddrman().Read(tableRead));
    EXPECT_EQ(tail.Text(), "ERROR: CAddrman::Read() : open failed\n");
}

TEST_F(PeersFileTest, HostileTablesLeaveAnEmptyTable)
{
    // All of these files carry a right checksum, so reading fails only while the table itself is
    // being decoded. By then the old contents are given up, and the table must end empty instead
    // of keeping what it held.
    const CPeerAddressEntry entry(SeenAt(NumberedService(5 << 16), nNow), NumberedService(6 << 16));
    // The cut case keeps 60 bytes: the 46 of the header and 14 of the entry. The bucket count 16
    // in some cases differs from the table's own 256 and stands for another layout. The appended
    // bytes ff ff ff 7f are a little-endian list size of 0x7fffffff with no indices after it.
    struct Case {
        const char* pszName;
        std::string strTablePart;
    } cases[] = {
        {"cut short", TablePart(1, 0, 256, {entry}, {}).substr(0, 60)},
        {"a negative new count", TablePart(-1, 0, 256, {}, std::vector<std::vector<int32_t>>(256))},
        {"a negative tried count", TablePart(0, -5, 256, {}, std::vector<std::vector<int32_t>>(256))},
        {"more entries counted than stored", TablePart(0x7fffffff, 0, 256, {entry}, {})},
        {"more tried entries counted than stored", TablePart(1, 0x7fffffff, 256, {entry}, OneEntryInBucket(0))},
        {"a bucket index past the new entries", TablePart(1, 0, 256, {entry}, OneEntryInBucket(1))},
        {"a negative bucket index", TablePart(1, 0, 256, {entry}, OneEntryInBucket(-1))},
        {"a bucket index past the entries, other layout", TablePart(1, 0, 16, {entry}, OneEntryInBucket(7, 16))},
        {"a new entry in no bucket", TablePart(1, 0, 256, {entry}, std::vector<std::vector<int32_t>>(256))},
        {"a huge bucket list", TablePart(1, 0, 256, {entry}, {}) + std::string("\xff\xff\xff\x7f", 4)},
        {"a huge bucket count", TablePart(1, 0, 0x7fffffff, {entry}, OneEntryInBucket(0))},
    };
    for (const Case& c : cases) {
        WriteBytes(PeersFileOf(c.strTablePart));
        CTestTableSource random;
        CPeerAddressTable table(random);
        FillTable(table, 10);
        // Changed only after the table was built and filled. Both the table's first key and the
        // key in the file are 0x5a repeated, so a key of 0x77 afterwards can only have been drawn
        // anew when the table was emptied.
        random.vchKey.assign(32, 0x77);
        CLogTail tail;
        EXPECT_FALSE(CAddrman().Read(table)) << c.pszName;
        EXPECT_TRUE(EndsWith(tail.Text(), "ERROR: CAddrman::Read() : I/O error or stream data corrupted\n"))
            << c.pszName << ": " << tail.Text();
        // The table held entries before the read, so a size of 0 shows that they were dropped
        // together with any that had been decoded.
        EXPECT_EQ(table.Size(), 0) << c.pszName;
        EXPECT_EQ(table.CheckConsistency(), "") << c.pszName;
        EXPECT_EQ(DumpTable(table).vchKey, random.vchKey) << c.pszName;  // a fresh key
    }

    // The sound forms of the same records are read, and so are stored
    // values at their extremes, which the table then works with.
    CPeerAddressEntry entryExtreme = entry;
    // Adding one to this count, or subtracting the lowest time below from a positive one, does not
    // fit the signed type. The Attempt and Good calls further down run on these values.
    entryExtreme.nAttemptCount = std::numeric_limits<int32_t>::max();
    entryExtreme.nLastGoodTime = std::numeric_limits<int64_t>::min();
    struct Good {
        const char* pszName;
        std::string strTablePart;
    } goods[] = {
        {"one new entry", TablePart(1, 0, 256, {entry}, OneEntryInBucket(0))},
        {"one new entry, other layout", TablePart(1, 0, 16, {entry}, std::vector<std::vector<int32_t>>(16))},
        {"bytes after the table", TablePart(1, 0, 256, {entry}, OneEntryInBucket(0)) + "more"},
        {"extreme counts and times", TablePart(1, 0, 256, {entryExtreme}, OneEntryInBucket(0))},
    };
    // One new entry in no bucket is refused with 256 buckets but accepted with 16: under another
    // layout the stored lists are not relied on and the entry is given a bucket again.
    for (const Good& g : goods) {
        WriteBytes(PeersFileOf(g.strTablePart));
        CTestTableSource random;
        CPeerAddressTable table(random);
        EXPECT_TRUE(CAddrman().Read(table)) << g.pszName;
        EXPECT_EQ(table.Size(), 1) << g.pszName;
        EXPECT_EQ(table.CheckConsistency(), "") << g.pszName;
        // With a single entry in the table, whatever way the choice is made must lead to that
        // entry.
        const CPeerAddress addr = table.Select(50);
        EXPECT_EQ(static_cast<const CService&>(addr), static_cast<const CService&>(entry)) << g.pszName;
        table.Attempt(addr, nNow);
        table.Good(addr, nNow);
        EXPECT_EQ(table.CheckConsistency(), "") << g.pszName;
    }
}

// Files whose checksum is right but whose table breaks the rules Add keeps:
// each is refused (an empty table, as for a damaged file) or read into a
// table that keeps them, never into one whose entries cannot be found.
TEST_F(PeersFileTest, TablesBreakingTheTableRulesAreRefusedOrBounded)
{
    const CPeerAddressEntry entry(SeenAt(NumberedService(5 << 16), nNow), NumberedService(6 << 16));
    CPeerAddressEntry entryOtherPort = entry;
    // Only the port differs. Both cases that use this entry expect a refusal, so a table may hold
    // an address once, whatever the port.
    entryOtherPort.SetPort(entry.GetPort() + 1);
    CPeerAddressEntry entryTried = entry;
    entryTried.nLastGoodTime = nNow;
    // 65 new entries of one bucket under the key TablePart writes.
    const std::vector<unsigned char> vchKey(32, 0x5a);
    // The first candidate fixes the bucket and later ones are kept only if they fall into the same
    // one. 65 is one more than a bucket holds, as the expected size of 64 below shows. The buckets
    // are computed with the key that goes into the file; with another key the entries would
    // scatter.
    std::vector<CPeerAddressEntry> vOneBucket;
    int nBucket = -1;
    for (uint32_t n = 0; vOneBucket.size() < 65; n++) {
        CPeerAddressEntry entryNew(SeenAt(NumberedService(n << 8 | 1), nNow), NumberedService(9 << 16));
        if (nBucket == -1)
            nBucket = entryNew.GetNewBucket(vchKey);
        if (entryNew.GetNewBucket(vchKey) == nBucket)
            vOneBucket.push_back(entryNew);
    }
    std::vector<std::vector<int32_t>> vvOverfull(256);
    for (int32_t n = 0; n < 65; n++)
        vvOverfull[nBucket].push_back(n);
    // Each of the two entries gets a bucket of its own, so the lists are in order and the repeated
    // address is the only reason to refuse the file.
    std::vector<std::vector<int32_t>> vvTwo(256);
    vvTwo[1] = {0};
    vvTwo[2] = {1};

    struct Case {
        const char* pszName;
        std::string strFile;
        int nSize;  // -1: refused
    } cases[] = {
        {"the 200 copies of one address", ReadFileBytes("peers-duplicate-address.dat"), -1},
        {"70 entries of one bucket, other layout", ReadFileBytes("peers-overfull-bucket.dat"), 64},
        {"one address twice among the new",
         PeersFileOf(TablePart(2, 0, 256, {entry, entryOtherPort}, vvTwo)), -1},
        {"one address twice, other layout",
         PeersFileOf(TablePart(2, 0, 16, {entry, entryOtherPort}, std::vector<std::vector<int32_t>>(16))), -1},
        {"a tried entry of a new address", PeersFileOf(TablePart(1, 1, 256, {entry, entryTried}, OneEntryInBucket(0))),
         -1},
        {"a bucket list of 65 entries", PeersFileOf(TablePart(65, 0, 256, vOneBucket, vvOverfull)), -1},
        {"65 entries of one bucket, other layout",
         PeersFileOf(TablePart(65, 0, 16, vOneBucket, std::vector<std::vector<int32_t>>(16))), 64},
    };
    // A refused file must leave size 0, which max(-1, 0) yields. An overfull bucket is refused if
    // the file lists it in the table's own layout, but under another layout the entries are placed
    // again and the one too many is left out, giving 64 of 65.
    for (const Case& c : cases) {
        WriteBytes(c.strFile);
        CTestTableSource random;
        CPeerAddressTable table(random);
        FillTable(table, 10);
        EXPECT_EQ(CAddrman().Read(table), c.nSize >= 0) << c.pszName;
        EXPECT_EQ(table.CheckConsistency(), "") << c.pszName;
        EXPECT_EQ(table.Size(), std::max(c.nSize, 0)) << c.pszName;
        // Every entry can be handed out, once.
        std::set<CService> setGiven;
        for (const CPeerAddress& addr : table.GetAddr())
            EXPECT_TRUE(setGiven.insert(addr).second) << c.pszName << ": " << addr.ToString();
        if (c.nSize <= 0)
            continue;
        const CTableDump dump = DumpTable(table);
        EXPECT_EQ(dump.nNew, c.nSize) << c.pszName;
        // Expects one bucket for each entry: a vector of 64 ones for the overfull cases.
        EXPECT_EQ(dump.BucketCounts(), std::vector<int>(c.nSize, 1)) << c.pszName;
        // The table goes on working: an entry promoted, more added.
        const CPeerAddress addr = table.Select(50);
        table.Good(addr, nNow);
        // These additions come from the same source as the 65 entries built above, so they press
        // on the part of the table that is already full.
        for (uint32_t n = 0; n < 100; n++)
            table.Add(SeenAt(NumberedService(n << 8 | 2), nNow), NumberedService(9 << 16), 0);
        EXPECT_EQ(table.CheckConsistency(), "") << c.pszName;
    }
}

TEST_F(PeersFileTest, ReadingRenumbersAndDropsWhatDoesNotFit)
{
    // 65 tried entries of one tried bucket (possible only under another key
    // or layout): the last does not fit and is dropped.
    const std::vector<unsigned char> vchKey(32, 0x5a);
    // The same search as for new entries, but by tried bucket. The bucket again depends on the
    // key, so it must be computed with the one TablePart writes.
    std::vector<CPeerAddressEntry> vTried;
    int nBucket = -1;
    for (uint32_t n = 0; vTried.size() < 65; n++) {
        CPeerAddressEntry entry(SeenAt(NumberedService(n), nNow), NumberedService(9 << 16));
        entry.nLastGoodTime = nNow;
        if (nBucket == -1)
            nBucket = entry.GetTriedBucket(vchKey);
        if (entry.GetTriedBucket(vchKey) == nBucket)
            vTried.push_back(entry);
    }
    const CPeerAddressEntry entryNew(SeenAt(NumberedService(200 << 16), nNow), NumberedService(201 << 16));
    // The new entry must come first, as the file tells new from tried by position: index 0 is the
    // new entry, and 1 to 65 are the tried ones, which no bucket list names.
    std::vector<CPeerAddressEntry> vEntries{entryNew};
    vEntries.insert(vEntries.end(), vTried.begin(), vTried.end());
    std::vector<std::vector<int32_t>> vvBuckets(256);
    vvBuckets[10] = {0};
    vvBuckets[20] = {0, 0};  // a repeated index counts once
    vvBuckets[30] = {0};
    WriteBytes(PeersFileOf(TablePart(1, 65, 256, vEntries, vvBuckets)));

    CTestTableSource random;
    CPeerAddressTable table(random);
    ASSERT_TRUE(CAddrman().Read(table));
    EXPECT_EQ(table.CheckConsistency(), "");
    // One new entry and 64 of the 65 tried ones remain, although the file's tried count says 65.
    EXPECT_EQ(table.Size(), 65);
    const CTableDump dump = DumpTable(table);
    EXPECT_EQ(dump.nNew, 1);
    EXPECT_EQ(dump.nTried, 64);
    // The lists name index 0 four times but in three different buckets, so the entry counts three.
    EXPECT_EQ(dump.BucketCounts(), std::vector<int>{3});
    // The last tried entry kept is the 64th of the file, which shows that entries are taken in
    // file order and the 65th is the one dropped.
    EXPECT_EQ(static_cast<const CService&>(dump.vTried.back()), static_cast<const CService&>(vTried[63]));
}

TEST_F(PeersFileTest, FailedWriteKeepsTheOldFile)
{
    CTestTableSource random;
    CPeerAddressTable tableOld(random), tableEmpty(random), tableBig(random);
    FillTable(tableOld, 10);
    FillTable(tableBig, 300);
    ASSERT_TRUE(CAddrman().Write(tableOld));
    const std::string strOld = ReadWholeFile(pathFile);

    // In a child limited to files of 100 bytes, the writes fail: of the
    // empty table only when its buffered bytes are flushed, of the big one
    // at once. The old file stays.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write call fails instead, and Write gets to report it.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Bit 0 is set if the empty table's write succeeded and bit 1 if the big one's did, so
        // status 0 means both failed. The operator | evaluates both sides, so both writes run.
        // _exit ends the child without TearDown, which would delete the file the parent still
        // checks.
        _exit((CAddrman().Write(tableEmpty) ? 1 : 0) | (CAddrman().Write(tableBig) ? 2 : 0));
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    // Even the empty table takes 1106 bytes, well over the limit of 100, so neither write can
    // succeed.
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(ReadWholeFile(pathFile), strOld);
}

TEST_F(PeersFileTest, KilledWriterLeavesOldOrNewFile)
{
    // A child writes two tables in turn, without end; killed at random
    // moments, it leaves one of the two whole files.
    CTestTableSource randomA, randomB(2);
    CPeerAddressTable tableA(randomA), tableB(randomB);
    FillTable(tableA, 300);
    FillTable(tableB, 900);
    const std::string strA = StoredBytes(tableA), strB = StoredBytes(tableB);

    // The fixed seed gives the same sequence of waits in each run, though the moment the kill hits
    // still depends on scheduling.
    std::mt19937 rng(7);
    for (int nRound = 0; nRound < 30; nRound++) {
        int fdReady[2];
        ASSERT_EQ(pipe(fdReady), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fdReady[0]);
            // Table A is written for even n and table B for odd n, so by the end of n = 1 each has
            // been written once and there is a whole file for the parent to find.
            for (int n = 0;; n++) {
                if (!CAddrman().Write(n % 2 ? tableB : tableA))
                    _exit(1);
                if (n == 1)  // both files written once: the parent may kill now
                    (void)!write(fdReady[1], "x", 1);
            }
        }
        // The parent must give up its own write end. Otherwise, if the child ended early, the read
        // below would wait forever instead of returning 0.
        close(fdReady[1]);
        char c;
        ASSERT_EQ(read(fdReady[0], &c, 1), 1);
        close(fdReady[0]);
        // Waits up to 20 ms so that the kill falls at different points of a write. SIGKILL cannot
        // be caught, so the child gets no chance to tidy up.
        usleep(rng() % 20000);
        kill(pid, SIGKILL);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        // An _exit(1) after a failed write would not count as a signal, so this tells a killed
        // writer from one that gave up.
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "the writer stopped by itself";

        CTestTableSource random;
        CPeerAddressTable table(random);
        ASSERT_TRUE(CAddrman().Read(table)) << "round " << nRound;
        // Comparing the whole contents rules out a mixture of the two tables, which a successful
        // read alone would not.
        const std::string strRead = StoredBytes(table);
        EXPECT_TRUE(strRead == strA || strRead == strB) << "round " << nRound;
    }
}

TEST_F(PeersFileTest, DumpThreadWritesAtStartAndEveryTenMinutesOfTheClock)
{
    // The clock is fixed and the log tail opened before the thread starts, so its first write is
    // timed by nNow and its log line is not missed. Until the join only EXPECT checks are used: an
    // ASSERT would return while the thread is still joinable, and destroying it then ends the
    // process.
    SetFixedTime(nNow);
    CLogTail log;
    std::thread dump(ThreadDumpAddressBody);
    // Waits up to 10 s for the file to be written n times.
    const auto waitForWrites = [&log](size_t n) {
        for (int i = 0; i < 1000 && CountOf(log.Text(), "Flushed ") < n; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Returns the count reached even after a timeout, so a missing write shows up as a smaller
        // number in the comparison.
        return CountOf(log.Text(), "Flushed ");
    };
    EXPECT_EQ(waitForWrites(1), 1u);
    EXPECT_TRUE(fs::exists(pathFile));
    // The file is removed before the clock moves on, so its presence afterwards proves that the
    // second write made it again.
    fs::remove(pathFile);
    SetFixedTime(nNow + 600);
    EXPECT_EQ(waitForWrites(2), 2u);
    EXPECT_TRUE(fs::exists(pathFile));
    SetFixedTime(nNow + 1200);
    EXPECT_EQ(waitForWrites(3), 3u);

    // The flag makes the thread's body return; without it the join would not end.
    fShuttingDown = true;
    dump.join();
    EXPECT_EQ(runningThreadCounts[ROLE_ADDRESS_DUMP], 0);
    EXPECT_NE(log.Text().find("Flushed 0 addresses to peers.dat  "), std::string::npos);
    // The flag and the clock are global, so both are put back for the tests that follow.
    fShuttingDown = false;
    SetFixedTime(0);
}
