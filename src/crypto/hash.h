// The hashes built on SHA-256 and RIPEMD-160 (the block hash is elsewhere):
// double SHA-256 of byte ranges and of records serialized straight into the
// hash, Hash160 behind key and script ids, and MurmurHash3 for the peers'
// bloom filters.
//
// A digest goes into a uint256 or Digest160 in output order: its first byte
// becomes byte 0, the least significant. The hex text of an id therefore
// shows the digest bytes last to first.
#ifndef QUORVELLA_CRYPTO_HASH_H
#define QUORVELLA_CRYPTO_HASH_H

#include "support/serialize.h"
#include "support/uint256.h"

#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The routines over (pointer, byte count); the range forms below call these.
uint256 DoubleSha256Bytes(const void* p, size_t n);
uint256 DoubleSha256Bytes(const void* p1, size_t n1, const void* p2, size_t n2);
Digest160 Hash160Bytes(const void* p, size_t n);

// Byte count and start of a range of pointers or contiguous iterators.
template <typename It>
size_t RangeBytes(It itbegin, It itend)
{
    return static_cast<size_t>(itend - itbegin) * sizeof(*itbegin);
}
template <typename It>
const void* RangeStart(It itbegin, It itend)
{
    return itbegin == itend ? nullptr : static_cast<const void*>(&*itbegin);
}

// SHA-256 of SHA-256 of the range; the empty range hashes the empty message.
template <typename It>
uint256 DoubleSha256(It itbegin, It itend)
{
    return DoubleSha256Bytes(RangeStart(itbegin, itend), RangeBytes(itbegin, itend));
}

// Double SHA-256 of the first range followed by the second.
template <typename It1, typename It2>
uint256 DoubleSha256(It1 it1begin, It1 it1end, It2 it2begin, It2 it2end)
{
    return DoubleSha256Bytes(RangeStart(it1begin, it1end), RangeBytes(it1begin, it1end),
                             RangeStart(it2begin, it2end), RangeBytes(it2begin, it2end));
}

// RIPEMD-160 of SHA-256 of the range.
template <typename It>
Digest160 Hash160(It itbegin, It itend)
{
    return Hash160Bytes(RangeStart(itbegin, itend), RangeBytes(itbegin, itend));
}

// A write-only serialization sink whose result is double SHA-256 of what was
// written. Records write field by field, so small writes gather in a buffer
// and reach SHA-256 in larger pieces. GetHash is called once, after all
// writes.
class CDoubleShaWriter
{
private:
    SHA256_CTX ctx;
    unsigned char buf[256];
    size_t nBuffered = 0;

    // Hashes the buffer, then the bytes or, when few, buffers them.
    void WriteThrough(const char* pch, size_t n);

public:
    int nType;
    int nVersion;

    CDoubleShaWriter(int nTypeIn, int nVersionIn);

    void write(const char* pch, size_t n)
    {
        if (n <= sizeof(buf) - nBuffered) {
            memcpy(buf + nBuffered, pch, n);
            nBuffered += n;
        } else {
            WriteThrough(pch, n);
        }
    }
    uint256 GetHash();

    template <typename T>
    CDoubleShaWriter& operator<<(const T& obj)
    {
        Serialize(*this, obj);
        return *this;
    }
};

// Double SHA-256 of the value serialized with the given type and version
// (the transaction id uses the defaults).
template <typename T>
uint256 SerializeHash(const T& obj, int nType = STREAM_HASH, int nVersion = PEER_PROTOCOL_NUMBER)
{
    CDoubleShaWriter writer(nType, nVersion);
    writer << obj;
    return writer.GetHash();
}

// MurmurHash3, 32-bit x86 variant.
uint32_t MurmurHash3(uint32_t nSeed, const std::vector<unsigned char>& vData);

#endif  // QUORVELLA_CRYPTO_HASH_H
