// The address table: every peer address the node has heard of, and the
// choice of addresses for outbound connections.
//
// Addresses only heard of live in 256 new buckets, addresses the node has
// connected to with success in 64 tried buckets, at most 64 each. The buckets
// an address may occupy are fixed by a keyed hash of its address group and
// of the group of the peer that told us about it, so that one source or one
// network range cannot fill the table and no one else can predict where an
// address goes: an address group reaches at most 4 tried buckets, a source
// group at most 32 new buckets, and one address sits in at most 4 new buckets.
//
// Every public operation holds the table's lock cs for its whole run. While
// holding it the table calls out only to its random source, its clock and the
// log: it never takes cs_main or a peer lock, so callers holding them may use
// it. Times are seconds of the table's clock (NetworkTime for the node).
#ifndef QUORVELLA_NET_PEERADDRESSTABLE_H
#define QUORVELLA_NET_PEERADDRESSTABLE_H

#include "net/netaddress.h"
#include "net/protocol.h"
#include "support/serialize.h"
#include "support/sync.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Where a table draws its random numbers and reads the time: the node's
// table from the random pool and NetworkTime, a test's from a seeded source
// and a clock of its own.
class CAddressTableSource
{
public:
    virtual ~CAddressTableSource() = default;
    // Uniform in [0, n); 0 when n is 0.
    virtual int RandomIntBelow(int n) = 0;
    // A fresh 32-byte bucket key.
    virtual std::vector<unsigned char> RandomKey() = 0;
    // Now, in seconds.
    virtual int64_t Now() = 0;
};

// The random pool (RandomIntBelow, GetRandomBytes) and NetworkTime.
CAddressTableSource& NodeAddressTableSource();

// One known address with what the table keeps about it. The stored form
// (62 bytes) is the disk form of the address with 0 in its version field,
// then the source's 16 bytes, nLastGoodTime and nAttemptCount.
class CPeerAddressEntry : public CPeerAddress
{
public:
    CNetAddr addrSource;    // the peer that told us the address
    int64_t nLastGoodTime;  // our last successful connection; 0: never
    int nAttemptCount;      // connection attempts since the last success
    int nRefCount;          // new buckets holding the entry; 0 while tried
    bool fTried;            // the entry is in a tried bucket
    int nRandomIndex;       // its position in the table's vRandom

    CPeerAddressEntry();
    // A new entry of the address, last try 0.
    CPeerAddressEntry(const CPeerAddress& addr, const CNetAddr& addrSourceIn);

    // The tried bucket of the service, and the new bucket of the address as
    // told by the source (by default its own source).
    int GetTriedBucket(const std::vector<unsigned char>& vchKey) const;
    int GetNewBucket(const std::vector<unsigned char>& vchKey, const CNetAddr& src) const;
    int GetNewBucket(const std::vector<unsigned char>& vchKey) const { return GetNewBucket(vchKey, addrSource); }

    // Whether the entry is not worth keeping at nNow: seen too long ago or in
    // the future, or failed too often.
    bool IsTerrible(int64_t nNow) const;
    // Its relative chance of being chosen at nNow: lower for an address seen
    // long ago, tried in the last ten minutes, or that failed before (each
    // failed attempt up to MAX_CHANCE_ATTEMPTS divides it by 1.5).
    double GetChance(int64_t nNow) const;
    static constexpr int MAX_CHANCE_ATTEMPTS = 1000;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        SerializeForm(s, field, 0);
        field(addrSource);
        field(nLastGoodTime);
        field(nAttemptCount);
    }
};

class CPeerAddressTable
{
public:
    static constexpr int TRIED_BUCKET_COUNT = 64;
    static constexpr int TRIED_BUCKET_SIZE = 64;
    static constexpr int TRIED_BUCKETS_PER_GROUP = 4;
    static constexpr int TRIED_VICTIM_CANDIDATES = 4;
    static constexpr int NEW_BUCKET_COUNT = 256;
    static constexpr int NEW_BUCKET_SIZE = 64;
    static constexpr int NEW_BUCKETS_PER_SOURCE_GROUP = 32;
    static constexpr int NEW_BUCKETS_PER_ADDRESS = 4;
    static constexpr int GETADDR_PERCENT = 23;
    static constexpr int GETADDR_MAX = 2500;

    // An empty table with a fresh key from the source.
    explicit CPeerAddressTable(CAddressTableSource& sourceIn = NodeAddressTableSource());
    CPeerAddressTable(const CPeerAddressTable&) = delete;
    CPeerAddressTable& operator=(const CPeerAddressTable&) = delete;

    // The number of entries.
    int Size() const;

    // Adds the address as told by the source, its time moved back by the
    // penalty; whether a new entry was made. Addresses that are not publicly
    // routable are refused; a known one has its time and services merged
    // and may get one more new bucket.
    bool Add(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty = 0);
    // The same for each address; whether any new entry was made.
    bool Add(const std::vector<CPeerAddress>& vAddr, const CNetAddr& source, int64_t nTimePenalty = 0);
    // We connected to the service: it becomes a tried entry. Only an entry of
    // exactly this service (address and port) is touched, here and below.
    void Good(const CService& addr, int64_t nTime);
    void Good(const CService& addr);
    // We are about to try the service.
    void Attempt(const CService& addr, int64_t nTime);
    void Attempt(const CService& addr);
    // The service was seen in use: its time is refreshed every 20 minutes.
    void Connected(const CService& addr, int64_t nTime);
    void Connected(const CService& addr);

    // An address to try, a tried one or a new one by the bias (0 to 100: the
    // share in percent given to new entries), weighed by GetChance; the
    // default address (not valid) when the table is empty.
    CPeerAddress Select(int nBias);
    // A random 23 % of the entries, at most 2,500, without repetition.
    std::vector<CPeerAddress> GetAddr();

    // The table's invariants: empty when they hold, else the first broken.
    std::string CheckConsistency() const;

    // The table's part of the peers file. Reading replaces the table with
    // one that keeps the invariants Add keeps: a file that cannot be read,
    // or that holds a bucket index outside its new entries, a negative
    // count, a new entry in no bucket, an address stored twice or (in our
    // bucket layout) a bucket of more than NEW_BUCKET_SIZE entries, leaves
    // the table empty with a fresh key and throws CStreamFailure. A file of
    // another layout puts each new entry in its source's bucket, dropping
    // the entries that find it full, as it drops tried ones.
    void Serialize(CDataStream& s) const;
    void Unserialize(CDataStream& s);

private:
    mutable CReentrantMutex cs;
    CAddressTableSource& source;

    std::vector<unsigned char> vchBucketKey GUARDED_BY(cs);
    int nNextId GUARDED_BY(cs);  // ids are never reused while the table lives
    std::map<int, CPeerAddressEntry> mapInfo GUARDED_BY(cs);
    // By the 16 address bytes: one entry per address, whatever its port.
    std::map<CNetAddr, int> mapIdByAddress GUARDED_BY(cs);
    std::vector<int> vRandom GUARDED_BY(cs);  // every id once, in shuffled order
    int nTriedCount GUARDED_BY(cs);
    std::array<std::vector<int>, TRIED_BUCKET_COUNT> vvTried GUARDED_BY(cs);  // in insertion order
    int nNewCount GUARDED_BY(cs);
    std::array<std::set<int>, NEW_BUCKET_COUNT> vvNew GUARDED_BY(cs);

    // Empty, with the key.
    void Reset(const std::vector<unsigned char>& vchKey) REQUIRES(cs);
    // The entry of the address (any port) and its id; null when none.
    CPeerAddressEntry* Find(const CNetAddr& addr, int* pnId) REQUIRES(cs);
    // The entry of exactly the service; null when none.
    CPeerAddressEntry* FindService(const CService& addr, int* pnId) REQUIRES(cs);
    CPeerAddressEntry& Create(const CPeerAddress& addr, const CNetAddr& addrSource, int* pnId) REQUIRES(cs);
    void SwapRandom(size_t i, size_t j) REQUIRES(cs);
    // Takes the id out of the new bucket; an entry in no bucket leaves the table.
    void DropFromNewBucket(int nBucket, int nId) REQUIRES(cs);
    // Frees one place of the full new bucket: a terrible entry, else the
    // oldest of four random picks.
    void ShrinkNew(int nBucket) REQUIRES(cs);
    // The position in the full tried bucket of the entry to evict.
    size_t SelectTriedVictim(int nBucket) REQUIRES(cs);
    // Moves the entry from the new buckets (one of them nOrigin) to its tried
    // bucket, evicting an entry to a new bucket when that is full.
    void MakeTried(CPeerAddressEntry& info, int nId, int nOrigin) REQUIRES(cs);
    bool AddLocked(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty) REQUIRES(cs);
};

inline void Serialize(CDataStream& s, const CPeerAddressTable& table) { table.Serialize(s); }
inline void Deserialize(CDataStream& s, CPeerAddressTable& table) { table.Unserialize(s); }

// The node's table.
extern CPeerAddressTable peerAddressTable;

#endif  // QUORVELLA_NET_PEERADDRESSTABLE_H
