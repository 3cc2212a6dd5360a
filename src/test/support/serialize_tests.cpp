/*
 * Checks the serializer against a stream in memory. Many expected bytes are spelled out by hand,
 * so a change of format shows up even when writing and reading still agree with each other. Other
 * tests look at the stream itself: where its read position stands, what a failed read leaves
 * behind, and how inserting and erasing use the room already read. The rest checks that a count
 * read from the data is held to MAX_SIZE and that memory grows in steps of at most MAX_READ_AHEAD
 * bytes, so a false count cannot reserve its full size at once.
 */
#include "support/serialize.h"

#include "support/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Cuts each int to its low byte; an empty list gives an empty vector.
std::vector<unsigned char> Bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

CDataStream StreamOf(const std::vector<unsigned char>& v)
{
    return CDataStream(v.begin(), v.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
}

// Copies from the read position to the end and leaves the position where it is.
std::vector<unsigned char> Unread(const CDataStream& ss)
{
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

// The text of the stream failure f throws ("" when it throws none).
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

// A record with a field left out of hashes, a string map and nested vectors.
struct CTestRecord {
    int32_t nVersion = 1;
    uint256 hash;
    std::vector<unsigned char> vchSig;
    std::map<std::string, std::string> mapValue;
    std::vector<std::pair<std::string, std::string>> vOrderForm;
    std::set<int32_t> setCancel;
    bool fFlag = false;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        field(nVersion);
        field(hash);
        // The stream's type decides, not the record, so one field list gives both forms.
        if (!(s.nType & STREAM_HASH))
            field(vchSig);
        field(mapValue);
        field(vOrderForm);
        field(setCancel);
        field(fFlag);
    }
};

// One byte on the wire, 40 bytes in memory: shows the vector's growth steps.
struct CWideRecord {
    unsigned char n = 0;
    unsigned char padding[39] = {};

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(n);
    }
};
static_assert(sizeof(CWideRecord) == 40, "the step table below assumes 40 bytes");

// Records the size of every allocation made through it.
template <typename T>
struct CRecordingAllocator {
    typedef T value_type;
    // Points to a list the test owns, which must outlive the vector. Containers copy their
    // allocator, and the copies all record into this one list.
    std::vector<size_t>* pvSizes;

    explicit CRecordingAllocator(std::vector<size_t>* p) : pvSizes(p) {}
    // Lets a container turn the allocator into one for another element type without losing the
    // list.
    template <typename U>
    CRecordingAllocator(const CRecordingAllocator<U>& other) : pvSizes(other.pvSizes) {}
    T* allocate(size_t n)
    {
        // Counts elements, not bytes: a step of 125,000 records appears as 125000.
        pvSizes->push_back(n);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    template <typename U>
    bool operator==(const CRecordingAllocator<U>& o) const { return pvSizes == o.pvSizes; }
    template <typename U>
    bool operator!=(const CRecordingAllocator<U>& o) const { return pvSizes != o.pvSizes; }
};

}  // namespace

TEST(Serialize, CompactSizeWritesShortestFormAtEveryBoundary)
{
    struct Case {
        uint64_t n;
        std::vector<unsigned char> vch;
    };
    // Up to 252 the number is its own single byte. From 253 on, a first byte of 0xfd, 0xfe or 0xff
    // announces 2, 4 or 8 bytes, lowest first, so 253 becomes fd fd 00.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {252, Bytes({0xfc})},
        {253, Bytes({0xfd, 0xfd, 0x00})},
        {0xFFFF, Bytes({0xfd, 0xff, 0xff})},
        {0x10000, Bytes({0xfe, 0x00, 0x00, 0x01, 0x00})},
        {0x02000000, Bytes({0xfe, 0x00, 0x00, 0x00, 0x02})},
        {0xFFFFFFFF, Bytes({0xfe, 0xff, 0xff, 0xff, 0xff})},
        {0x100000000ULL, Bytes({0xff, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})},
        {~uint64_t(0), Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
    };
    for (const Case& c : cases) {
        CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
        PutCompactSize(ss, c.n);
        EXPECT_EQ(Unread(ss), c.vch) << c.n;
        EXPECT_EQ(CompactSizeLength(c.n), c.vch.size()) << c.n;
        // The counter takes the same writes but only adds up their lengths, so it must agree with
        // the real bytes.
        CSizeCounter counter(STREAM_DISK, CLIENT_NUMBER);
        PutCompactSize(counter, c.n);
        EXPECT_EQ(counter.nSize, c.vch.size()) << c.n;
        // Writing has no limit, but reading does: 0x02000000 is the last row that can be read
        // back.
        if (c.n <= MAX_SIZE) {
            EXPECT_EQ(ReadCompactSize(ss), c.n);
            EXPECT_TRUE(ss.empty());
        } else {
            EXPECT_EQ(FailureText([&] { ReadCompactSize(ss); }), "ReadCompactSize() : size too large")
                << c.n;
        }
    }
}

TEST(Serialize, ReadCompactSizeTable)
{
    struct Case {
        std::vector<unsigned char> vch;
        uint64_t n;           // when pszFailure is empty
        const char* pszFailure;
    };
    const char* pszTooLarge = "ReadCompactSize() : size too large";
    const char* pszEnd = "CDataStream::read() : end of data";
    // The limit applies to the value, not to the form: 0x02000000 passes even in the nine-byte
    // form, while fe 01 00 00 02 is 0x02000001 and fails. Input that stops inside the number fails
    // as end of data.
    const Case cases[] = {
        {Bytes({0xfd, 0x00, 0x00}), 0, ""},              // longer form than needed
        {Bytes({0xfe, 0x05, 0x00, 0x00, 0x00}), 5, ""},
        {Bytes({0xfd, 0xff, 0xff}), 0xFFFF, ""},
        {Bytes({0xfe, 0x00, 0x00, 0x00, 0x02}), 0x02000000, ""},  // MAX_SIZE itself
        {Bytes({0xff, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}), 0x02000000, ""},
        {Bytes({0xfe, 0x01, 0x00, 0x00, 0x02}), 0, pszTooLarge},
        {Bytes({0xfe, 0xff, 0xff, 0xff, 0xff}), 0, pszTooLarge},
        {Bytes({0xff, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}), 0, pszTooLarge},
        {Bytes({0xfd, 0x00}), 0, pszEnd},
        {Bytes({0xff, 0x00, 0x00, 0x00}), 0, pszEnd},
        {Bytes({}), 0, pszEnd},
    };
    for (const Case& c : cases) {
        CDataStream ss = StreamOf(c.vch);
        // An empty failure text marks a row that must be read without an exception.
        if (*c.pszFailure == '\0') {
            EXPECT_EQ(ReadCompactSize(ss), c.n) << BytesToHex(c.vch);
        } else {
            EXPECT_EQ(FailureText([&] { ReadCompactSize(ss); }), c.pszFailure) << BytesToHex(c.vch);
        }
    }
}

TEST(Serialize, IntegersAndFixedWidthAreRawLittleEndianBytes)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << int32_t(-2) << uint16_t(0x0102) << int64_t(0x0102030405060708LL) << uint8_t(0xab) << true;
    // One literal per value: -2 is fe ff ff ff, and 0x0102 puts its low byte 02 first.
    EXPECT_EQ(BytesToHex(ss), "feffffff" "0201" "0807060504030201" "ab" "01");

    uint256 one(1);
    Digest160 d;
    d.begin()[0] = 0x11;
    CDataStream ss2(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss2 << one << d;
    // 32 bytes and 20 bytes, with no length in front of either.
    EXPECT_EQ(ss2.size(), 52u);
    EXPECT_EQ(BytesToHex(ss2), "01" + std::string(62, '0') + "11" + std::string(38, '0'));

    int32_t n32;
    uint16_t n16;
    int64_t n64;
    uint8_t n8;
    bool f;
    ss >> n32 >> n16 >> n64 >> n8 >> f;
    EXPECT_EQ(n32, -2);
    EXPECT_EQ(n16, 0x0102);
    EXPECT_EQ(n64, 0x0102030405060708LL);
    EXPECT_EQ(n8, 0xab);
    EXPECT_TRUE(f);
    uint256 oneRead;
    Digest160 dRead;
    ss2 >> oneRead >> dRead;
    EXPECT_EQ(oneRead, one);
    EXPECT_EQ(dRead, d);
}

TEST(Serialize, ReadEndingExactlyAtTheEndEmptiesTheStream)
{
    CDataStream ss = StreamOf(Bytes({1, 2, 3, 4, 5, 6}));
    char buf[4];
    ss.read(buf, 2);
    EXPECT_EQ(ss.size(), 4u);
    ss.read(buf, 4);
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(ss.size(), 0u);
    EXPECT_TRUE(ss.good());
    // The read position is back at 0: new bytes are the whole unread part.
    ss.write("\x07\x08", 2);
    EXPECT_EQ(Unread(ss), Bytes({7, 8}));

    ss.ignore(2);
    EXPECT_TRUE(ss.empty());
    // Reading nothing from an empty stream is not a failure.
    ss.read(buf, 0);
    EXPECT_TRUE(ss.good());
}

TEST(Serialize, ShortReadThrowsEndOfDataAndKeepsTheBuffer)
{
    CDataStream ss = StreamOf(Bytes({1, 2, 3}));
    // The nines show whether a failed read has copied anything: it must fail before it touches the
    // buffer.
    char buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(FailureText([&] { ss.read(buf, 4); }), "CDataStream::read() : end of data");
    EXPECT_EQ(ss.rdstate() & std::ios_base::failbit, std::ios_base::failbit);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(Unread(ss), Bytes({1, 2, 3}));
    // The bit stays set; the bytes can still be read.
    ss.read(buf, 3);
    EXPECT_FALSE(ss.good());
    EXPECT_EQ(buf[2], 3);

    CDataStream ss2 = StreamOf(Bytes({1, 2, 3}));
    EXPECT_EQ(FailureText([&] { ss2.ignore(4); }), "CDataStream::ignore() : end of data");
    EXPECT_FALSE(ss2.good());
    // The failed ignore left the position alone, so this one skips the byte 1.
    ss2.ignore(1);
    EXPECT_EQ(Unread(ss2), Bytes({2, 3}));

    int32_t n;
    CDataStream ss3 = StreamOf(Bytes({1, 2, 3}));
    // An integer needs 4 bytes and fails through the same read(), hence the same text.
    EXPECT_EQ(FailureText([&] { ss3 >> n; }), "CDataStream::read() : end of data");
}

TEST(Serialize, EraseAndInsertAtTheReadPosition)
{
    std::vector<unsigned char> v(100);
    for (int i = 0; i < 100; i++)
        v[i] = static_cast<unsigned char>(i);

    CDataStream ss = StreamOf(v);
    ss.ignore(30);
    // ss[0] is the byte at the read position, now 30, so going back 30 gives the start of the
    // buffer.
    const char* pBuffer = &ss[0] - 30;
    // 24 bytes fit into the 30 already read, which leaves the read position at 30 - 24 = 6.
    std::vector<char> header(24, 'h');
    ss.insert(ss.begin(), header.begin(), header.end());
    // The bytes went into the room before the read position: read position 6.
    EXPECT_EQ(&ss[0], pBuffer + 6);
    EXPECT_EQ(ss.size(), 94u);
    EXPECT_EQ(ss.str().substr(0, 25), std::string(24, 'h') + char(30));

    // More bytes than the read position: a real insert.
    std::vector<char> big(10, 'x');
    // Ten bytes do not fit into the 6 left in front. The buffer may move here, so addresses are no
    // longer compared.
    ss.insert(ss.begin(), big.begin(), big.end());
    EXPECT_EQ(ss.size(), 104u);
    EXPECT_EQ(ss.str().substr(0, 11), std::string(10, 'x') + 'h');

    // Erasing from the read position moves it; up to the end empties.
    ss.erase(ss.begin(), ss.begin() + 34);
    // The 34 erased bytes were the 10 x and the 24 h; the 70 original bytes from value 30 on
    // remain.
    EXPECT_EQ(ss.size(), 70u);
    EXPECT_EQ(ss[0], 30);
    ss.erase(ss.begin(), ss.end());
    EXPECT_TRUE(ss.empty());
    ss.write("ab", 2);
    EXPECT_EQ(ss.str(), "ab");

    // Any other range is removed from the buffer.
    CDataStream ss2 = StreamOf(Bytes({1, 2, 3, 4, 5}));
    ss2.erase(ss2.begin() + 1, ss2.begin() + 3);
    EXPECT_EQ(Unread(ss2), Bytes({1, 4, 5}));
}

TEST(Serialize, RecordRoundTripAndHashForm)
{
    CTestRecord rec;
    rec.nVersion = 7;
    rec.hash = uint256(0x1234);
    rec.vchSig = Bytes({0xde, 0xad});
    // Given out of key order, so that the byte check below shows the sorting.
    rec.mapValue = {{"b", "2"}, {"a", "1"}};
    rec.vOrderForm = {{"k", "v"}, {"", ""}};
    rec.setCancel = {5, -1};
    rec.fFlag = true;

    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << rec;
    EXPECT_EQ(ss.size(), SerializedSize(rec, STREAM_DISK, CLIENT_NUMBER));
    // Map in key order, set in order.
    std::string str = ss.str();
    // The literal is split because a hex escape would otherwise swallow the letter or digit after
    // it. The length is passed since the next literal holds zero bytes, at which a plain C string
    // would end.
    EXPECT_NE(str.find(std::string("\x02\x01" "a\x01" "1\x01" "b\x01" "2", 9)), std::string::npos);
    EXPECT_NE(str.find(std::string("\x02\xff\xff\xff\xff\x05\x00\x00\x00", 9)), std::string::npos);

    CTestRecord back;
    // Holds an old value that the read must replace, not extend.
    back.vchSig = Bytes({1});
    ss >> back;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(back.nVersion, 7);
    EXPECT_EQ(back.hash, rec.hash);
    EXPECT_EQ(back.vchSig, rec.vchSig);
    EXPECT_EQ(back.mapValue, rec.mapValue);
    EXPECT_EQ(back.vOrderForm, rec.vOrderForm);
    EXPECT_EQ(back.setCancel, rec.setCancel);
    EXPECT_TRUE(back.fFlag);

    // The hash form leaves out the signature: 2 bytes + its compact size.
    EXPECT_EQ(SerializedSize(rec, STREAM_HASH, 0) + 3, SerializedSize(rec, STREAM_DISK, CLIENT_NUMBER));
}

TEST(Serialize, MapKeepsFirstValueAndSetDropsRepeats)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    // Written by hand as a count and pairs, since a real map could not hold the key "k" twice.
    PutCompactSize(ss, 3);
    ss << std::string("k") << std::string("first") << std::string("a") << std::string("x")
       << std::string("k") << std::string("second");
    std::map<std::string, std::string> m = {{"old", "entry"}};
    ss >> m;
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m["k"], "first");
    // Reading replaces the contents: the old entry is gone and not merged with the new ones.
    EXPECT_EQ(m.count("old"), 0u);

    PutCompactSize(ss, 3);
    ss << std::string("b") << std::string("a") << std::string("b");
    std::set<std::string> set = {"old"};
    ss >> set;
    EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(ss.empty());
}

TEST(Serialize, VectorGrowsInStepsOfTheElementSize)
{
    // 5,000,000 / 40 = 125,000 elements per step.
    const size_t nStep = MAX_READ_AHEAD / sizeof(CWideRecord);
    ASSERT_EQ(nStep, 125000u);

    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    PutCompactSize(ss, 300000);
    std::vector<char> data(300000, 'z');
    ss.write(data.data(), data.size());

    std::vector<size_t> vSizes;
    CRecordingAllocator<CWideRecord> alloc(&vSizes);
    std::vector<CWideRecord, CRecordingAllocator<CWideRecord>> v(alloc);
    ss >> v;
    // Each step adds up to 125,000 elements, and the last stops at the count: 300,000 and not
    // 375,000. The vector's usual doubling would have asked for 500,000.
    EXPECT_EQ(vSizes, (std::vector<size_t>{125000, 250000, 300000}));
    ASSERT_EQ(v.size(), 300000u);
    EXPECT_EQ(v[299999].n, 'z');
    EXPECT_TRUE(ss.empty());
}

TEST(Serialize, HostileCountsAllocateOnlyOneStepAhead)
{
    // A vector of uint256 claiming MAX_SIZE elements with three present.
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    // Taken at its word, this count would need 0x02000000 * 32 bytes, which is 1 GiB.
    PutCompactSize(ss, MAX_SIZE);
    ss << uint256(1) << uint256(2) << uint256(3);
    std::vector<uint256> v;
    EXPECT_EQ(FailureText([&] { ss >> v; }), "CDataStream::read() : end of data");
    // One step is at most 5,000,000 / 32 = 156,250 elements.
    EXPECT_LE(v.capacity() * sizeof(uint256), MAX_READ_AHEAD);

    // A byte vector announced as 12,000,000 bytes with 6,000,000 present
    // fails in the second chunk, having allocated 10,000,000 bytes.
    std::vector<char> data(6000000, 'b');
    CDataStream ss2(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    PutCompactSize(ss2, 12000000);
    ss2.write(data.data(), data.size());
    std::vector<unsigned char> vch;
    EXPECT_EQ(FailureText([&] { ss2 >> vch; }), "CDataStream::read() : end of data");
    // The vector is enlarged before its chunk is read, so after the failure it has the size of two
    // chunks although only 6,000,000 bytes were there.
    EXPECT_EQ(vch.size(), 10000000u);
    EXPECT_EQ(vch.capacity(), 10000000u);

    // A string claiming MAX_SIZE (32 MiB) with a few bytes present: no
    // allocation of the claimed length before its bytes arrive.
    CDataStream ss3(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    PutCompactSize(ss3, MAX_SIZE);
    ss3.write("abc", 3);
    std::string str;
    EXPECT_EQ(FailureText([&] { ss3 >> str; }), "CDataStream::read() : end of data");
    EXPECT_LE(str.capacity(), MAX_READ_AHEAD);
}

TEST(Serialize, LongByteVectorsAndStringsRoundTripInChunks)
{
    std::vector<unsigned char> vch(12000000);
    // The pattern differs between chunks: byte 0 is 0 and byte 5,000,000 is 192, so a chunk put in
    // the wrong place is noticed.
    for (size_t i = 0; i < vch.size(); i++)
        vch[i] = static_cast<unsigned char>(i * 7);
    // One byte more than a chunk, so the last chunk is the single "e".
    std::string str(MAX_READ_AHEAD + 1, 's');
    str.back() = 'e';

    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << vch << str;
    std::vector<unsigned char> vchBack;
    std::string strBack;
    ss >> vchBack >> strBack;
    EXPECT_TRUE(vchBack == vch);
    // The last step reserves exactly the 2,000,000 bytes still needed and leaves no spare room.
    EXPECT_EQ(vchBack.capacity(), vch.size());
    EXPECT_TRUE(strBack == str);
    EXPECT_TRUE(ss.empty());
}

TEST(Serialize, StreamStartsCleanAndCopiesItsRange)
{
    const char bytes[] = {'a', 'b', 'c'};
    CDataStream ss(bytes, bytes + 3, STREAM_DISK, CLIENT_NUMBER);
    EXPECT_EQ(ss.nType, STREAM_DISK);
    EXPECT_EQ(ss.nVersion, CLIENT_NUMBER);
    EXPECT_EQ(ss.rdstate(), 0);
    EXPECT_EQ(ss.str(), "abc");
    ss.reserve(10000);
    ss << std::string("de");
    // Reserving room changes no contents. The string brings its length byte 02, and the literal is
    // split so that "de" is not read as hex digits.
    EXPECT_EQ(ss.str(), std::string("abc\x02" "de"));
}

TEST(Serialize, FailuresWriteTheBannerFirst)
{
    // Sends the log to stdout, where the test framework can capture it.
    fLogToConsole = true;
    testing::internal::CaptureStdout();
    CDataStream ss = StreamOf(Bytes({0xfe, 0xff, 0xff, 0xff, 0xff}));
    std::string strFailure = FailureText([&] { ReadCompactSize(ss); });
    std::string strLog = testing::internal::GetCapturedStdout();
    // Switched off before the checks, so later tests log to the file again whatever the result.
    fLogToConsole = false;
    EXPECT_EQ(strFailure, "ReadCompactSize() : size too large");
    // The log holds the banner alone; the failure's text travels only in the exception.
    EXPECT_EQ(strLog, "\n\n******* exception encountered *******\n");
}
