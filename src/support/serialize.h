// The one byte form of every record the node stores, sends or hashes.
//
// A stream carries a type (STREAM_* bits saying what the bytes are for) and a
// version; a record may look at both to leave fields out. Integers are their
// bytes, least significant first; uint256 and Digest160 their raw bytes; a
// string or byte vector is a compact size of its length, then the bytes; a
// vector, map or set a compact size of its count, then the elements in order;
// a pair its first, then its second.
//
// A record lists its fields once, in one member template:
//
//     template <typename Stream, typename Fields>
//     void SerializeFields(Stream& s, Fields& field)
//     {
//         field(nVersion);
//         field(hashPrevBlock);
//         if (!(s.nType & STREAM_HASH))
//             field(vchBlockSig);
//     }
//
// and the same list writes it (Fields::fReading false), reads it (true) and,
// written into a CSizeCounter, measures it. A type with another form
// overloads Serialize and Deserialize next to its own declaration.
//
// A stream is anything with public nType and nVersion and write(const char*,
// size_t) or read(char*, size_t): CDataStream here, CAutoFile (autofile.h),
// CDoubleShaWriter (hash.h), CSizeCounter.
//
// Counts read from outside never allocate far ahead of the data actually
// present: every count is capped by MAX_SIZE, vectors grow in steps of about
// MAX_READ_AHEAD bytes of elements, byte vectors and strings in chunks of at
// most MAX_READ_AHEAD bytes.
#ifndef QUORVELLA_SUPPORT_SERIALIZE_H
#define QUORVELLA_SUPPORT_SERIALIZE_H

#include "support/uint256.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Stream type bits.
enum {
    STREAM_NETWORK = 1,             // bytes exchanged with peers
    STREAM_DISK = 2,                // stored records
    STREAM_HASH = 4,                // bytes fed to a hash
    STREAM_HEADER_ONLY = 0x20000,   // a block without its transactions and signature
};

// The version of every disk stream.
constexpr int CLIENT_NUMBER = 1000000;
// The version of network streams and of the transaction id.
constexpr int PEER_PROTOCOL_NUMBER = 60013;

// The largest count or length a compact size may announce when read.
constexpr uint64_t MAX_SIZE = 0x02000000;
// Bytes a reader allocates ahead of the data it has read.
constexpr size_t MAX_READ_AHEAD = 5000000;

// The stream failure: the standard input/output failure, whose what() is
// exactly the text it was made with ("CDataStream::read() : end of data").
class CStreamFailure : public std::ios_base::failure
{
public:
    explicit CStreamFailure(const std::string& str) : std::ios_base::failure(str), strMessage(str) {}
    const char* what() const noexcept override { return strMessage.c_str(); }

private:
    std::string strMessage;
};

// Writes the exception banner to the log, then throws CStreamFailure(pszMessage).
[[noreturn]] void FailStream(const char* pszMessage);

// A standard allocator that overwrites a block with zeros, over its full
// capacity, before freeing it. A vector on it leaves no copy of its bytes in
// freed memory when it grows, shrinks or dies.
template <typename T>
class ZeroOnFreeAllocator
{
public:
    typedef T value_type;

    ZeroOnFreeAllocator() noexcept {}
    template <typename U>
    ZeroOnFreeAllocator(const ZeroOnFreeAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept
    {
        if (p != nullptr)
            OPENSSL_cleanse(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const ZeroOnFreeAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const ZeroOnFreeAllocator<U>&) const noexcept { return false; }
};

//
// Compact size: the count before every vector and string.
//
// value              bytes
// 0 to 252           the value
// 253 to 0xFFFF      253, then 2 bytes
// to 0xFFFFFFFF      254, then 4 bytes
// above              255, then 8 bytes     (all little-endian)
//

inline unsigned int CompactSizeLength(uint64_t n)
{
    if (n < 253)
        return 1;
    if (n <= 0xFFFF)
        return 3;
    if (n <= 0xFFFFFFFF)
        return 5;
    return 9;
}

template <typename Stream>
void PutCompactSize(Stream& s, uint64_t n)
{
    unsigned char buf[9];
    unsigned int nLen = CompactSizeLength(n);
    if (nLen == 1) {
        buf[0] = static_cast<unsigned char>(n);
    } else {
        buf[0] = nLen == 3 ? 253 : nLen == 5 ? 254 : 255;
        for (unsigned int i = 1; i < nLen; i++)
            buf[i] = static_cast<unsigned char>(n >> (8 * (i - 1)));
    }
    s.write(reinterpret_cast<const char*>(buf), nLen);
}

// Reads any of the four forms (a longer form than needed is accepted). A
// count above MAX_SIZE fails with "ReadCompactSize() : size too large".
template <typename Stream>
uint64_t ReadCompactSize(Stream& s)
{
    unsigned char buf[8] = {};
    s.read(reinterpret_cast<char*>(buf), 1);
    unsigned int nLen = buf[0] < 253 ? 0 : buf[0] == 253 ? 2 : buf[0] == 254 ? 4 : 8;
    if (nLen == 0)
        return buf[0];
    s.read(reinterpret_cast<char*>(buf), nLen);
    uint64_t n = 0;
    for (unsigned int i = 0; i < nLen; i++)
        n |= uint64_t(buf[i]) << (8 * i);
    if (nLen == 2)
        return n;
    if (n > MAX_SIZE)
        FailStream("ReadCompactSize() : size too large");
    return n;
}

//
// Writers and readers of the common types. All are declared before any is
// defined, so that nested containers find each other.
//

template <typename T>
constexpr bool IsByteType = std::is_same_v<T, unsigned char> || std::is_same_v<T, char>;

// Integers of 8 to 64 bits: their bytes, least significant first.
template <typename Stream, typename T,
          std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
void Serialize(Stream& s, T n)
{
    s.write(reinterpret_cast<const char*>(&n), sizeof(n));
}
template <typename Stream, typename T,
          std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
void Deserialize(Stream& s, T& n)
{
    s.read(reinterpret_cast<char*>(&n), sizeof(n));
}

// A flag: one byte, 0 or 1; any non-zero byte reads as true.
template <typename Stream>
void Serialize(Stream& s, bool f)
{
    char c = f ? 1 : 0;
    s.write(&c, 1);
}
template <typename Stream>
void Deserialize(Stream& s, bool& f)
{
    char c = 0;  // a failed read throws; the compiler cannot see that
    s.read(&c, 1);
    f = c != 0;
}

template <typename Stream, unsigned int WORDS>
void Serialize(Stream& s, const CFixedWidth<WORDS>& n);
template <typename Stream, unsigned int WORDS>
void Deserialize(Stream& s, CFixedWidth<WORDS>& n);

template <typename Stream>
void Serialize(Stream& s, const std::string& str);
template <typename Stream>
void Deserialize(Stream& s, std::string& str);

template <typename Stream, typename T, typename A>
void Serialize(Stream& s, const std::vector<T, A>& v);
template <typename Stream, typename T, typename A>
void Deserialize(Stream& s, std::vector<T, A>& v);

template <typename Stream, typename K, typename V>
void Serialize(Stream& s, const std::pair<K, V>& item);
template <typename Stream, typename K, typename V>
void Deserialize(Stream& s, std::pair<K, V>& item);

template <typename Stream, typename K, typename V, typename C, typename A>
void Serialize(Stream& s, const std::map<K, V, C, A>& m);
template <typename Stream, typename K, typename V, typename C, typename A>
void Deserialize(Stream& s, std::map<K, V, C, A>& m);

template <typename Stream, typename K, typename C, typename A>
void Serialize(Stream& s, const std::set<K, C, A>& set);
template <typename Stream, typename K, typename C, typename A>
void Deserialize(Stream& s, std::set<K, C, A>& set);

// Records: the field list of SerializeFields.
template <typename Stream>
struct CWriteFields {
    static constexpr bool fReading = false;
    Stream& s;
    template <typename T>
    void operator()(const T& obj) { Serialize(s, obj); }
};
template <typename Stream>
struct CReadFields {
    static constexpr bool fReading = true;
    Stream& s;
    template <typename T>
    void operator()(T& obj) { Deserialize(s, obj); }
};

// The leading field of the stored records that carry the writer's stream
// version: an int32 of s.nVersion, left out when hashing and ignored when
// read.
template <typename Stream, typename Fields>
void StreamVersionField(Stream& s, Fields& field)
{
    if (!(s.nType & STREAM_HASH)) {
        int32_t nStreamVersion = s.nVersion;
        field(nStreamVersion);
    }
}

template <typename Stream, typename T>
auto Serialize(Stream& s, const T& obj)
    -> decltype(std::declval<T&>().SerializeFields(s, std::declval<CWriteFields<Stream>&>()))
{
    CWriteFields<Stream> fields{s};
    // Writing only reads the fields; the one list serves both directions.
    const_cast<T&>(obj).SerializeFields(s, fields);
}
template <typename Stream, typename T>
auto Deserialize(Stream& s, T& obj)
    -> decltype(obj.SerializeFields(s, std::declval<CReadFields<Stream>&>()))
{
    CReadFields<Stream> fields{s};
    obj.SerializeFields(s, fields);
}

//
// Definitions.
//

template <typename Stream, unsigned int WORDS>
void Serialize(Stream& s, const CFixedWidth<WORDS>& n)
{
    s.write(reinterpret_cast<const char*>(n.begin()), n.size());
}
template <typename Stream, unsigned int WORDS>
void Deserialize(Stream& s, CFixedWidth<WORDS>& n)
{
    s.read(reinterpret_cast<char*>(n.begin()), n.size());
}

// Reads n bytes into a byte container (string or byte vector) that grows in
// chunks of at most MAX_READ_AHEAD bytes, each read at once, so a large
// announced length allocates only as far as the data goes.
template <typename Stream, typename Bytes>
void ReadBytesInChunks(Stream& s, Bytes& bytes, uint64_t n)
{
    size_t nRead = 0;
    while (nRead < n) {
        size_t nChunk = static_cast<size_t>(std::min<uint64_t>(n - nRead, MAX_READ_AHEAD));
        bytes.reserve(nRead + nChunk);
        bytes.resize(nRead + nChunk);
        s.read(reinterpret_cast<char*>(&bytes[nRead]), nChunk);
        nRead += nChunk;
    }
}

template <typename Stream>
void Serialize(Stream& s, const std::string& str)
{
    PutCompactSize(s, str.size());
    if (!str.empty())
        s.write(str.data(), str.size());
}
template <typename Stream>
void Deserialize(Stream& s, std::string& str)
{
    str.clear();
    ReadBytesInChunks(s, str, ReadCompactSize(s));
}

// The vector reader: the vector grows by a step of MAX_READ_AHEAD divided by
// the element's in-memory size, and each step is read before the next is
// allocated; a short stream fails after at most one step's allocation.
template <typename Stream, typename T, typename A>
void DeserializeVector(Stream& s, std::vector<T, A>& v)
{
    v.clear();
    uint64_t n = ReadCompactSize(s);
    const size_t nStep = std::max<size_t>(1, MAX_READ_AHEAD / sizeof(T));
    size_t i = 0;
    while (i < n) {
        size_t nMid = static_cast<size_t>(std::min<uint64_t>(i + nStep, n));
        v.reserve(nMid);
        v.resize(nMid);
        for (; i < nMid; i++)
            Deserialize(s, v[i]);
    }
}

template <typename Stream, typename T, typename A>
void Serialize(Stream& s, const std::vector<T, A>& v)
{
    PutCompactSize(s, v.size());
    if constexpr (IsByteType<T>) {
        if (!v.empty())
            s.write(reinterpret_cast<const char*>(v.data()), v.size());
    } else {
        for (const T& x : v)
            Serialize(s, x);
    }
}
template <typename Stream, typename T, typename A>
void Deserialize(Stream& s, std::vector<T, A>& v)
{
    if constexpr (IsByteType<T>) {
        v.clear();
        ReadBytesInChunks(s, v, ReadCompactSize(s));
    } else {
        DeserializeVector(s, v);
    }
}

template <typename Stream, typename K, typename V>
void Serialize(Stream& s, const std::pair<K, V>& item)
{
    Serialize(s, item.first);
    Serialize(s, item.second);
}
template <typename Stream, typename K, typename V>
void Deserialize(Stream& s, std::pair<K, V>& item)
{
    Deserialize(s, item.first);
    Deserialize(s, item.second);
}

template <typename Stream, typename K, typename V, typename C, typename A>
void Serialize(Stream& s, const std::map<K, V, C, A>& m)
{
    PutCompactSize(s, m.size());
    for (const auto& item : m) {
        Serialize(s, item.first);
        Serialize(s, item.second);
    }
}

// Clears the map and reads count entries, each inserted with the previous
// insert position as hint; a key that comes twice keeps its first value.
template <typename Stream, typename K, typename V, typename C, typename A>
void DeserializeMap(Stream& s, std::map<K, V, C, A>& m)
{
    m.clear();
    uint64_t n = ReadCompactSize(s);
    auto itHint = m.begin();
    for (uint64_t i = 0; i < n; i++) {
        std::pair<K, V> item;
        Deserialize(s, item.first);
        Deserialize(s, item.second);
        itHint = m.insert(itHint, std::move(item));
    }
}
template <typename Stream, typename K, typename V, typename C, typename A>
void Deserialize(Stream& s, std::map<K, V, C, A>& m)
{
    DeserializeMap(s, m);
}

template <typename Stream, typename K, typename C, typename A>
void Serialize(Stream& s, const std::set<K, C, A>& set)
{
    PutCompactSize(s, set.size());
    for (const K& key : set)
        Serialize(s, key);
}

// Clears the set and reads count members; repeated members are dropped.
template <typename Stream, typename K, typename C, typename A>
void DeserializeSet(Stream& s, std::set<K, C, A>& set)
{
    set.clear();
    uint64_t n = ReadCompactSize(s);
    auto itHint = set.begin();
    for (uint64_t i = 0; i < n; i++) {
        K key;
        Deserialize(s, key);
        itHint = set.insert(itHint, std::move(key));
    }
}
template <typename Stream, typename K, typename C, typename A>
void Deserialize(Stream& s, std::set<K, C, A>& set)
{
    DeserializeSet(s, set);
}

// A write-only stream that only counts: the measured size of what is
// written into it.
class CSizeCounter
{
public:
    int nType;
    int nVersion;
    size_t nSize = 0;

    CSizeCounter(int nTypeIn, int nVersionIn) : nType(nTypeIn), nVersion(nVersionIn) {}
    void write(const char*, size_t n) { nSize += n; }
    template <typename T>
    CSizeCounter& operator<<(const T& obj)
    {
        Serialize(*this, obj);
        return *this;
    }
};

// The serialized size of a value, without writing it.
template <typename T>
size_t SerializedSize(const T& obj, int nType, int nVersion)
{
    CSizeCounter counter(nType, nVersion);
    Serialize(counter, obj);
    return counter.nSize;
}

// A write-only stream that appends to a string: for records that hold no
// secret (the index's keys and values), which need neither the wiped buffer
// nor the read position of CDataStream.
class CStringWriter
{
public:
    int nType;
    int nVersion;
    std::string& str;

    CStringWriter(std::string& strOut, int nTypeIn, int nVersionIn) : nType(nTypeIn), nVersion(nVersionIn), str(strOut) {}
    void write(const char* pch, size_t n) { str.append(pch, n); }
    template <typename T>
    CStringWriter& operator<<(const T& obj)
    {
        Serialize(*this, obj);
        return *this;
    }
};

// A read-only stream over bytes the caller keeps alive, read in place. A
// read past the end throws as CDataStream's does ("CBytesReader::read() :
// end of data").
class CBytesReader
{
public:
    int nType;
    int nVersion;

    CBytesReader(const char* pchBegin, size_t nSize, int nTypeIn, int nVersionIn)
        : nType(nTypeIn), nVersion(nVersionIn), pch(pchBegin), nLeft(nSize)
    {
    }
    size_t size() const { return nLeft; }
    void read(char* pchOut, size_t n)
    {
        if (n > nLeft)
            FailStream("CBytesReader::read() : end of data");
        if (n != 0)
            memcpy(pchOut, pch, n);
        pch += n;
        nLeft -= n;
    }
    template <typename T>
    CBytesReader& operator>>(T& obj)
    {
        Deserialize(*this, obj);
        return *this;
    }

private:
    const char* pch;
    size_t nLeft;
};

// The in-memory serialization stream: a byte buffer wiped when released and
// a read position. Size, emptiness, begin/end and indexing refer to the
// unread part. A read past the end sets the fail bit and throws
// "CDataStream::read() : end of data"; a read that takes exactly the rest
// empties the buffer and puts the read position back to 0.
class CDataStream
{
public:
    typedef std::vector<char, ZeroOnFreeAllocator<char>> vector_type;
    typedef vector_type::size_type size_type;
    typedef vector_type::iterator iterator;
    typedef vector_type::const_iterator const_iterator;
    typedef vector_type::value_type value_type;

private:
    vector_type vch;
    size_type nReadPos;  // as wide as the buffer: a stream read for long never wraps it
    short state;
    short exceptmask;

public:
    int nType;
    int nVersion;

    CDataStream(int nTypeIn, int nVersionIn)
        : nReadPos(0), state(0), exceptmask(std::ios_base::badbit | std::ios_base::failbit),
          nType(nTypeIn), nVersion(nVersionIn)
    {
    }
    // A copy of the bytes [first, last).
    template <typename It>
    CDataStream(It first, It last, int nTypeIn, int nVersionIn)
        : vch(first, last), nReadPos(0), state(0),
          exceptmask(std::ios_base::badbit | std::ios_base::failbit), nType(nTypeIn),
          nVersion(nVersionIn)
    {
    }

    // The unread part.
    iterator begin() { return vch.begin() + nReadPos; }
    iterator end() { return vch.end(); }
    const_iterator begin() const { return vch.begin() + nReadPos; }
    const_iterator end() const { return vch.end(); }
    size_type size() const { return vch.size() - nReadPos; }
    bool empty() const { return vch.size() == nReadPos; }
    char& operator[](size_type i) { return vch[nReadPos + i]; }
    const char& operator[](size_type i) const { return vch[nReadPos + i]; }
    std::string str() const { return std::string(begin(), end()); }

    // Room for n more bytes after the read position.
    void reserve(size_type n) { vch.reserve(nReadPos + n); }

    // Erasing from the read position moves it instead of moving bytes; up to
    // the end it empties the buffer. Any other range is removed.
    iterator erase(iterator first, iterator last)
    {
        if (first == begin()) {
            if (last == vch.end()) {
                nReadPos = 0;
                vch.clear();
                return vch.begin();
            }
            nReadPos = static_cast<size_type>(last - vch.begin());
            return last;
        }
        return vch.erase(first, last);
    }

    // Inserting at the read position, when the bytes fit in front of it,
    // copies them there and moves the read position back; otherwise the
    // bytes are inserted into the buffer.
    template <typename It>
    void insert(iterator it, It first, It last)
    {
        size_t n = static_cast<size_t>(last - first);
        if (it == begin() && n <= nReadPos) {
            nReadPos -= n;
            std::copy(first, last, vch.begin() + nReadPos);
            return;
        }
        vch.insert(it, first, last);
    }

    // Drops the bytes already read, so that a stream read a little at a
    // time does not keep them.
    void Compact()
    {
        vch.erase(vch.begin(), vch.begin() + nReadPos);
        nReadPos = 0;
    }
    // The bytes already read that the buffer still holds.
    size_type ReadBytesHeld() const { return nReadPos; }
    // The bytes the buffer has room for, read ones included.
    size_type capacity() const { return vch.capacity(); }
    // Drops the bytes already read and gives back the room beyond the rest.
    void ReleaseUnusedMemory()
    {
        Compact();
        vch.shrink_to_fit();
    }

    void write(const char* pch, size_t n) { vch.insert(vch.end(), pch, pch + n); }

    void read(char* pch, size_t n)
    {
        size_t nLeft = vch.size() - nReadPos;
        if (n > nLeft) {
            SetFailure("CDataStream::read() : end of data");
            return;
        }
        if (n != 0)
            memcpy(pch, vch.data() + nReadPos, n);
        Consume(n, nLeft);
    }

    // Skips n unread bytes under the rules of read.
    void ignore(size_t n)
    {
        size_t nLeft = vch.size() - nReadPos;
        if (n > nLeft) {
            SetFailure("CDataStream::ignore() : end of data");
            return;
        }
        Consume(n, nLeft);
    }

    // State bits: bad 1, end of file 2, fail 4; never cleared.
    short rdstate() const { return state; }
    bool good() const { return state == 0; }

    template <typename T>
    CDataStream& operator<<(const T& obj)
    {
        Serialize(*this, obj);
        return *this;
    }
    template <typename T>
    CDataStream& operator>>(T& obj)
    {
        Deserialize(*this, obj);
        return *this;
    }

private:
    void Consume(size_t n, size_t nLeft)
    {
        if (n == nLeft) {
            vch.clear();
            nReadPos = 0;
        } else {
            nReadPos += n;
        }
    }
    void SetFailure(const char* pszMessage)
    {
        state |= std::ios_base::failbit;
        if (state & exceptmask)
            FailStream(pszMessage);
    }
};

#endif  // QUORVELLA_SUPPORT_SERIALIZE_H
