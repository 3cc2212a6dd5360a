// The round-trip property of the record readers: whatever the bytes, a read
// either fails with the stream failure or gives a record that writes back to
// bytes that read back to the same record.
#ifndef QUORVELLA_TEST_FUZZ_ROUNDTRIP_H
#define QUORVELLA_TEST_FUZZ_ROUNDTRIP_H

#include "support/serialize.h"
#include "test/fuzz/fuzz.h"

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>

// Reads one record from the bytes; false on the stream failure.
template <typename T>
bool ReadRecord(const uint8_t* data, size_t size, int nType, int nVersion, T& obj)
{
    CDataStream ss(data, data + size, nType, nVersion);
    try {
        ss >> obj;
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return true;
}

// Written, read back and written again: the same record and the same bytes.
template <typename T>
void CheckRoundTrip(const T& obj, int nType, int nVersion)
{
    CDataStream ss(nType, nVersion);
    ss << obj;
    std::string strBytes = ss.str();
    FUZZ_CHECK(strBytes.size() == SerializedSize(obj, nType, nVersion));
    T read;
    ss >> read;
    FUZZ_CHECK(ss.empty());
    CDataStream ss2(nType, nVersion);
    ss2 << read;
    FUZZ_CHECK(ss2.str() == strBytes);
}

#endif  // QUORVELLA_TEST_FUZZ_ROUNDTRIP_H
