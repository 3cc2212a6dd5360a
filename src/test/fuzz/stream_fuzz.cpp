// Arbitrary bytes read as every record and container kind, chosen by the
// first byte. For each kind:
// - the file stream (over the same bytes in memory) and the memory stream
//   both fail, or both read the same value from the same number of bytes;
// - a value read writes SerializedSize bytes, which read back to an equal
//   value taking all of them and write again to the same bytes.
#include "crypto/bignum.h"
#include "crypto/crypter.h"
#include "crypto/key.h"
#include "primitives/block.h"
#include "primitives/script.h"
#include "primitives/transaction.h"
#include "support/autofile.h"
#include "support/serialize.h"
#include "test/fuzz/fuzz.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Falls back to false; the specialization below wins only where == on two const T compiles.
// CheckKind asks it before comparing values directly.
template <typename T, typename = void>
struct HasEquality : std::false_type {
};
template <typename T>
struct HasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {
};

// Serialized bytes stand in for the value, so kinds without an operator== can still be compared.
template <typename T>
std::string BytesOf(const T& obj, int nType, int nVersion)
{
    CDataStream ss(nType, nVersion);
    ss << obj;
    return ss.str();
}

// The value and how many bytes it took, or false on the stream failure.
template <typename T>
bool ReadFromMemory(const uint8_t* data, size_t size, int nType, int nVersion, T& obj, size_t& nUsed)
{
    CDataStream ss(data, data + size, nType, nVersion);
    try {
        ss >> obj;
    } catch (const std::ios_base::failure&) {
        return false;
    }
    // ss.size() counts the bytes still unread: of 10 bytes with 6 left, 4 were used.
    nUsed = size - ss.size();
    return true;
}

// Needs size > 0, since fmemopen may refuse an empty buffer; CheckKind skips the call then. The
// const_cast only satisfies fmemopen's signature, as mode "rb" never writes to the buffer.
template <typename T>
bool ReadFromFile(const uint8_t* data, size_t size, int nType, int nVersion, T& obj, size_t& nUsed)
{
    CAutoFile file(fmemopen(const_cast<uint8_t*>(data), size, "rb"), nType, nVersion);
    FUZZ_CHECK(!file.IsNull());
    try {
        file >> obj;
    } catch (const std::ios_base::failure&) {
        return false;
    }
    // ftell gives the position of the reader, not how far stdio has buffered ahead, so it compares
    // directly with the memory stream's count.
    nUsed = size_t(ftell(file.Get()));
    return true;
}

// Only std::ios_base::failure counts as a failed read. Any other exception leaves the harness and
// ends the run as a crash.
template <typename T>
void CheckKind(const uint8_t* data, size_t size, int nType, int nVersion)
{
    T obj;
    size_t nUsed = 0;
    const bool fRead = ReadFromMemory(data, size, nType, nVersion, obj, nUsed);
    if (size > 0) {
        T objFile;
        size_t nFileUsed = 0;
        // Compared before the early return below, so that a read failing in one stream and
        // succeeding in the other is caught both ways round.
        FUZZ_CHECK(ReadFromFile(data, size, nType, nVersion, objFile, nFileUsed) == fRead);
        if (fRead) {
            FUZZ_CHECK(nFileUsed == nUsed);
            FUZZ_CHECK(BytesOf(objFile, nType, nVersion) == BytesOf(obj, nType, nVersion));
        }
    }
    if (!fRead)
        return;

    const std::string strBytes = BytesOf(obj, nType, nVersion);
    FUZZ_CHECK(strBytes.size() == SerializedSize(obj, nType, nVersion));
    // Shorter is allowed, longer is not: a set or map holds a repeated key once, so a value can
    // write fewer bytes than it was read from. The checks below therefore start from strBytes, not
    // from the input.
    FUZZ_CHECK(strBytes.size() <= nUsed);
    T objBack;
    size_t nBackUsed = 0;
    FUZZ_CHECK(ReadFromMemory(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), nType,
                              nVersion, objBack, nBackUsed));
    FUZZ_CHECK(nBackUsed == strBytes.size());
    FUZZ_CHECK(BytesOf(objBack, nType, nVersion) == strBytes);
    // Must be if constexpr: for a kind without operator== the comparison would not compile, even
    // in a branch never taken.
    if constexpr (HasEquality<T>::value)
        FUZZ_CHECK(objBack == obj);
}

typedef void (*CheckFunction)(const uint8_t*, size_t);

// Stream type and version are template arguments because a plain function pointer in the table can
// carry no other state.
template <typename T, int nType, int nVersion>
void Check(const uint8_t* data, size_t size)
{
    CheckKind<T>(data, size, nType, nVersion);
}

// Constant expressions, as the template arguments of Check require.
const int NET = STREAM_NETWORK;
const int DISK = STREAM_DISK;
const int HASH = STREAM_HASH;
const int HEADER = STREAM_DISK | STREAM_HEADER_ONLY;
const int NETV = PEER_PROTOCOL_NUMBER;
const int DISKV = CLIENT_NUMBER;

// A kind's position is what an input's first byte selects, so inserting or removing an entry
// changes the meaning of saved inputs. Past 256 entries the later ones could not be reached.
const CheckFunction vChecks[] = {
    // Records.
    Check<CTransaction, NET, NETV>,
    Check<CTransaction, DISK, DISKV>,
    Check<CBlock, NET, NETV>,
    Check<CBlock, DISK, DISKV>,
    Check<CBlock, HEADER, DISKV>,
    Check<CBlock, HASH, NETV>,
    Check<CTxIn, NET, NETV>,
    Check<CTxOut, NET, NETV>,
    Check<COutPoint, NET, NETV>,
    Check<CDiskTxPos, DISK, DISKV>,
    Check<CTxIndexEntry, DISK, DISKV>,
    Check<CTxIndexEntry, HASH, 0>,
    Check<CPublicKey, DISK, DISKV>,
    Check<CMasterKey, DISK, DISKV>,
    Check<CBigNum, DISK, DISKV>,
    Check<CScript, NET, NETV>,
    Check<uint256, NET, NETV>,
    Check<Digest160, NET, NETV>,
    // Containers and plain values.
    Check<std::string, DISK, DISKV>,
    Check<std::vector<unsigned char>, DISK, DISKV>,
    Check<std::vector<char>, DISK, DISKV>,
    Check<std::vector<uint256>, NET, NETV>,
    Check<std::vector<std::string>, DISK, DISKV>,
    Check<std::vector<std::vector<unsigned char>>, DISK, DISKV>,
    Check<std::vector<int32_t>, DISK, DISKV>,
    Check<std::vector<CTransaction>, NET, NETV>,
    Check<std::map<std::string, std::vector<unsigned char>>, DISK, DISKV>,
    Check<std::map<int64_t, std::set<std::string>>, DISK, DISKV>,
    Check<std::set<uint256>, DISK, DISKV>,
    Check<std::set<uint8_t>, DISK, DISKV>,
    Check<std::pair<int32_t, std::string>, DISK, DISKV>,
    Check<std::pair<std::string, std::pair<uint16_t, bool>>, DISK, DISKV>,
    Check<std::vector<std::pair<uint32_t, Digest160>>, DISK, DISKV>,
    Check<bool, DISK, DISKV>,
    Check<int8_t, DISK, DISKV>,
    Check<uint16_t, DISK, DISKV>,
    Check<int32_t, DISK, DISKV>,
    Check<uint64_t, DISK, DISKV>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t nKinds = sizeof(vChecks) / sizeof(vChecks[0]);
    // With 38 kinds a first byte of 40 selects entry 2, the network form of CBlock. A one-byte
    // input passes size 0, for which only the memory stream is tried.
    vChecks[data[0] % nKinds](data + 1, size - 1);
    return 0;
}
