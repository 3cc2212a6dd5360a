/*
 * Checks the hash functions in two ways: against fixed published digests, and against each other.
 * The double SHA-256 is first pinned to known values, and the later tests then use it as the
 * yardstick for hashing two ranges, for hashing a serialized object and for the incremental
 * writer. A fault in DoubleSha256 can therefore show up in several tests at once, and the
 * published values are the ones to look at first. MurmurHash3 stands apart, with its own table of
 * seeds and inputs.
 */
#include "crypto/hash.h"

#include "support/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& str)
{
    return std::vector<unsigned char>(str.begin(), str.end());
}

// Digest bytes in output order (byte 0 first).
template <typename T>
std::string DigestHex(const T& hash)
{
    return BytesToHex(hash.begin(), hash.end());
}

// A small serializable type: fixed-width integers around a nested vector. SerializeFields passes
// its members on in a set order, and that order is the order of the bytes that get hashed.
struct CTestTx {
    int32_t nVersion = 1;
    uint32_t nTime = 0;
    std::vector<std::vector<unsigned char>> vScripts;
    uint32_t nLockTime = 0;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(nTime);
        field(vScripts);
        field(nLockTime);
    }
};

}  // namespace

TEST(Hash, DoubleSha256PublishedValues)
{
    std::string strEmpty, strAbc = "abc";
    uint256 hashEmpty = DoubleSha256(strEmpty.begin(), strEmpty.end());
    EXPECT_EQ(DigestHex(hashEmpty), "5df6e0e2761359d30a8275058e299fcc0381534545f55cf43e41983f5d4c9456");
    uint256 hashAbc = DoubleSha256(strAbc.begin(), strAbc.end());
    EXPECT_EQ(DigestHex(hashAbc), "4f8b42c22dd3729b519ba6f68d2da7cc5b2d606d05daed5ad5128cc03e6c6358");
    // The first digest byte is byte 0, so the hex text is reversed.
    EXPECT_EQ(hashAbc.ToHex(), "58636c3ec08c12d55aedda056d602d5bcca72d8df6a69b519b72d32dc2428b4f");

    // Raw pointers must work as iterators too, and p to p is an empty range that hashes like the
    // empty string.
    const unsigned char* p = reinterpret_cast<const unsigned char*>("abc");
    EXPECT_EQ(DoubleSha256(p, p + 3), hashAbc);
    EXPECT_EQ(DoubleSha256(p, p), hashEmpty);
}

TEST(Hash, DoubleSha256OfTwoRangesIsOfTheirConcatenation)
{
    uint256 a(0x1111), b(0x2222);
    std::vector<unsigned char> vConcat(a.begin(), a.end());
    vConcat.insert(vConcat.end(), b.begin(), b.end());
    EXPECT_EQ(DoubleSha256(a.begin(), a.end(), b.begin(), b.end()),
              DoubleSha256(vConcat.begin(), vConcat.end()));
    // An empty first range must add nothing, not even a length or a separator.
    std::vector<unsigned char> vEmpty;
    EXPECT_EQ(DoubleSha256(vEmpty.begin(), vEmpty.end(), vConcat.begin(), vConcat.end()),
              DoubleSha256(vConcat.begin(), vConcat.end()));
}

TEST(Hash, Hash160PublishedValues)
{
    std::vector<unsigned char> vEmpty;
    EXPECT_EQ(DigestHex(Hash160(vEmpty.begin(), vEmpty.end())), "b472a266d0bd89c13706a4132ccfb16f7c3b9fcb");
    // The compressed public key of secret 1 and its well-known key hash.
    std::vector<unsigned char> vchPubKey =
        HexToBytes("0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
    EXPECT_EQ(DigestHex(Hash160(vchPubKey.begin(), vchPubKey.end())), "751e76e8199196d454941c45d1b3a323f1433bd6");
}

TEST(Hash, SerializeHashEqualsHashOfTheSerializedBytes)
{
    CTestTx tx;
    tx.nTime = 1700000000;
    // One ordinary script, one empty, and one of 300 bytes, whose length no longer fits in a
    // single byte.
    tx.vScripts = {Bytes("script one"), {}, std::vector<unsigned char>(300, 0x51)};
    tx.nLockTime = 9;

    CDataStream ss(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    ss << tx;
    EXPECT_EQ(SerializeHash(tx), DoubleSha256(ss.begin(), ss.end()));

    // Compact sizes and byte vectors through the writer; an empty vector
    // feeds only its length.
    CDoubleShaWriter writer(STREAM_HASH, 0);
    // 0x10000 is the first size that needs the marker fe and four bytes, lowest byte first: 00 00
    // 01 00. The last expected byte, 00, is the length of the empty vector.
    PutCompactSize(writer, 0x10000);
    writer << std::vector<unsigned char>();
    const unsigned char expected[] = {0xfe, 0x00, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(writer.GetHash(), DoubleSha256(expected, expected + 6));
}

// The writer buffers small writes: however a message is cut into writes,
// around and across the buffer's size, it hashes as the whole.
TEST(Hash, WriterHashesAnySplitOfAMessageAsTheWhole)
{
    std::vector<unsigned char> vMessage(1500);
    for (size_t i = 0; i < vMessage.size(); i++)
        vMessage[i] = static_cast<unsigned char>(i * 31 + 7);
    const std::vector<std::vector<size_t>> vSplits = {
        {1}, {255, 1}, {256}, {257}, {100, 300}, {3, 250, 7, 600}, {1500}};
    for (const std::vector<size_t>& vSizes : vSplits) {
        // Length 0 makes no write at all, so GetHash must also work on an untouched writer.
        for (size_t nLen : {size_t(0), size_t(64), size_t(256), size_t(1500)}) {
            CDoubleShaWriter writer(STREAM_HASH, 0);
            for (size_t nDone = 0, i = 0; nDone < nLen; i++) {
                // The sizes are used in turn, and the last write is cut to what is left: {100,
                // 300} over 256 bytes writes 100 and then 156.
                size_t n = std::min(vSizes[i % vSizes.size()], nLen - nDone);
                writer.write(reinterpret_cast<const char*>(&vMessage[nDone]), n);
                nDone += n;
            }
            EXPECT_EQ(writer.GetHash(), DoubleSha256(vMessage.begin(), vMessage.begin() + nLen))
                << vSizes.size() << " sizes from " << vSizes[0] << ", " << nLen << " bytes";
        }
    }
}

TEST(Hash, MurmurHash3PublishedVectors)
{
    struct Case {
        uint32_t nSeed;
        std::vector<unsigned char> vData;
        uint32_t nHash;
    };
    // MurmurHash3 reads blocks of four bytes and then a tail of up to three. The inputs of one to
    // three bytes test the tail alone, those of four a single block, and the 13-byte greeting
    // three blocks and a tail of one. The empty inputs show the effect of the seed by itself.
    const Case cases[] = {
        {0x00000000, {}, 0x00000000},
        {0x00000001, {}, 0x514E28B7},
        {0xffffffff, {}, 0x81F16F39},
        {0x00000000, {0x00}, 0x514E28B7},
        {0x00000000, {0x00, 0x00}, 0x30F4C306},
        {0x00000000, {0x00, 0x00, 0x00}, 0x85F0B427},
        {0x00000000, {0x00, 0x00, 0x00, 0x00}, 0x2362F9DE},
        {0x00000000, {0xff, 0xff, 0xff, 0xff}, 0x76293B50},
        {0x00000000, {0x21}, 0x72661CF4},
        {0x00000000, {0x21, 0x43}, 0xA0F7B07A},
        {0x00000000, {0x21, 0x43, 0x65}, 0x7E4A8634},
        {0x00000000, {0x21, 0x43, 0x65, 0x87}, 0xF55B516B},
        {0x5082EDEE, {0x21, 0x43, 0x65, 0x87}, 0x2362F9DE},
        {0x9747b28c, Bytes("a"), 0x7FA09EA6},
        {0x9747b28c, Bytes("ab"), 0x74875592},
        {0x9747b28c, Bytes("abc"), 0xC84A62DD},
        {0x9747b28c, Bytes("abcd"), 0xF0478627},
        {0x9747b28c, Bytes("aaaa"), 0x5A97808A},
        {0x9747b28c, Bytes("Hello, world!"), 0x24884CBA},
        {0x000004d2, Bytes("Hello, world!"), 0xFAF6CDB3},
        {0x9747b28c, Bytes("The quick brown fox jumps over the lazy dog"), 0x2FA826CD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash3(c.nSeed, c.vData), c.nHash) << BytesToHex(c.vData) << " seed " << c.nSeed;
}
