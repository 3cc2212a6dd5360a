// Compact sizes from arbitrary bytes. The reader agrees, count by count and
// failure by failure, with the plain reading of the four forms written here;
// every count it gives writes back in its shortest form, which reads back to
// the same count. Any 64-bit count writes in the length CompactSizeLength
// names.
#include "support/serialize.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

enum PlainResult { PLAIN_OK, PLAIN_SHORT, PLAIN_TOO_LARGE };

// The marker byte: below 253 the count itself; 253, 254, 255 announce 2, 4
// or 8 little-endian bytes. A 4- or 8-byte count above MAX_SIZE is refused.
PlainResult PlainCompactSize(const uint8_t* p, size_t n, size_t& nUsed, uint64_t& nCount)
{
    if (n == 0)
        return PLAIN_SHORT;
    if (p[0] < 253) {
        nUsed = 1;
        nCount = p[0];
        return PLAIN_OK;
    }
    const size_t nBytes = p[0] == 253 ? 2 : p[0] == 254 ? 4 : 8;
    if (n < 1 + nBytes)
        return PLAIN_SHORT;
    nCount = 0;
    for (size_t i = nBytes; i > 0; i--)
        nCount = nCount * 256 + p[i];
    nUsed = 1 + nBytes;
    return nBytes > 2 && nCount > MAX_SIZE ? PLAIN_TOO_LARGE : PLAIN_OK;
}

void CheckShortestForm(uint64_t nCount)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    PutCompactSize(ss, nCount);
    const size_t nLength = CompactSizeLength(nCount);
    FUZZ_CHECK(ss.size() == nLength);
    FUZZ_CHECK(nLength == (nCount < 253 ? 1u : nCount <= 0xFFFF ? 3u : nCount <= 0xFFFFFFFF ? 5u : 9u));
    size_t nUsed = 0;
    uint64_t nPlain = 0;
    const PlainResult result =
        PlainCompactSize(reinterpret_cast<const uint8_t*>(&ss[0]), ss.size(), nUsed, nPlain);
    FUZZ_CHECK(result != PLAIN_SHORT && nUsed == nLength && nPlain == nCount);
    if (result == PLAIN_OK) {
        FUZZ_CHECK(ReadCompactSize(ss) == nCount);
        FUZZ_CHECK(ss.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDataStream ss(data, data + size, STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    size_t nPos = 0;
    for (;;) {
        size_t nUsed = 0;
        uint64_t nPlain = 0;
        const PlainResult result = PlainCompactSize(data + nPos, size - nPos, nUsed, nPlain);
        try {
            const uint64_t nCount = ReadCompactSize(ss);
            FUZZ_CHECK(result == PLAIN_OK && nCount == nPlain);
            nPos += nUsed;
            FUZZ_CHECK(ss.size() == size - nPos);
            CheckShortestForm(nCount);
        } catch (const CStreamFailure& e) {
            FUZZ_CHECK(result != PLAIN_OK);
            FUZZ_CHECK(strcmp(e.what(), result == PLAIN_SHORT ? "CDataStream::read() : end of data"
                                                              : "ReadCompactSize() : size too large") == 0);
            break;
        }
    }

    // Any count, beyond the reading limit too, writes in the named length.
    CFuzzBytes bytes(data, size);
    CheckShortestForm(bytes.TakeUint64());
    return 0;
}
