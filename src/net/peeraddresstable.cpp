/*
 * Stores the network addresses the node has heard of and draws from them the ones to try next. An
 * address enters on the new side through Add, in up to NEW_BUCKETS_PER_ADDRESS buckets; Good moves
 * it to a single tried bucket, which may push an older entry back to the new side. Buckets come
 * from hashes keyed with vchBucketKey, so the key is saved along with the entries. mapInfo,
 * mapIdByAddress, vRandom, the buckets and the two counts describe the same entries and must
 * change together under cs; CheckConsistency spells out how they have to agree.
 */
#include "net/peeraddresstable.h"

#include "crypto/hash.h"
#include "crypto/random.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

class CNodeAddressTableSource : public CAddressTableSource
{
public:
    // The leading :: picks the global function; without it the method would call itself.
    int RandomIntBelow(int n) override { return ::RandomIntBelow(n); }
    std::vector<unsigned char> RandomKey() override
    {
        std::vector<unsigned char> vchKey(32);
        GetRandomBytes(vchKey.data(), vchKey.size());
        return vchKey;
    }
    int64_t Now() override { return NetworkTime(); }
};

// The first 8 bytes of the double SHA-256 of the fields, little-endian.
template <typename... Args>
uint64_t BucketHash(const Args&... args)
{
    CDoubleShaWriter hasher(STREAM_HASH, 0);
    ((hasher << args), ...);
    return hasher.GetHash().GetLow64();
}

}  // namespace

CAddressTableSource& NodeAddressTableSource()
{
    // Built on the first call, so a table constructed during static initialization already finds
    // its source.
    static CNodeAddressTableSource source;
    return source;
}

CPeerAddressTable peerAddressTable;

CPeerAddressEntry::CPeerAddressEntry()
    : nLastGoodTime(0), nAttemptCount(0), nRefCount(0), fTried(false), nRandomIndex(-1)
{
}

// The entry starts outside every structure: nRandomIndex -1 means no place in vRandom, and
// nRefCount 0 means no new bucket holds it.
CPeerAddressEntry::CPeerAddressEntry(const CPeerAddress& addr, const CNetAddr& addrSourceIn)
    : CPeerAddress(addr), addrSource(addrSourceIn), nLastGoodTime(0), nAttemptCount(0), nRefCount(0),
      fTried(false), nRandomIndex(-1)
{
    // The copied address may carry a try time from elsewhere; here only tries reported through
    // Attempt and Good count.
    nLastTry = 0;
}

// The first hash, over the entry's own key bytes, is cut down to TRIED_BUCKETS_PER_GROUP values,
// and only that small number enters the second hash beside the group. However many addresses one
// group has, they therefore reach at most TRIED_BUCKETS_PER_GROUP tried buckets.
int CPeerAddressEntry::GetTriedBucket(const std::vector<unsigned char>& vchKey) const
{
    const uint64_t nHash1 = BucketHash(vchKey, GetKeyBytes());
    const uint64_t nHash2 =
        BucketHash(vchKey, GetGroupKey(), uint64_t(nHash1 % CPeerAddressTable::TRIED_BUCKETS_PER_GROUP));
    return static_cast<int>(nHash2 % CPeerAddressTable::TRIED_BUCKET_COUNT);
}

// The same two-step hash, with the source's group as the limiting part: everything heard from one
// source group lands in at most NEW_BUCKETS_PER_SOURCE_GROUP buckets. The same address heard from
// another group usually maps to another bucket, which is how an entry comes to be in several.
int CPeerAddressEntry::GetNewBucket(const std::vector<unsigned char>& vchKey, const CNetAddr& src) const
{
    const std::vector<unsigned char> vchSourceGroup = src.GetGroupKey();
    const uint64_t nHash1 = BucketHash(vchKey, GetGroupKey(), vchSourceGroup);
    const uint64_t nHash2 =
        BucketHash(vchKey, vchSourceGroup, uint64_t(nHash1 % CPeerAddressTable::NEW_BUCKETS_PER_SOURCE_GROUP));
    return static_cast<int>(nHash2 % CPeerAddressTable::NEW_BUCKET_COUNT);
}

// Tells ShrinkNew which entries may go without a draw. The order matters: the first test shields
// an entry whose latest try may still be under way, whatever the later tests would say of it.
bool CPeerAddressEntry::IsTerrible(int64_t nNow) const
{
    if (nLastTry != 0 && nLastTry >= nNow - 60)  // tried in the last minute
        return false;
    if (int64_t(nTime) > nNow + 10 * 60)  // in the future
        return true;
    if (nTime == 0 || nNow - int64_t(nTime) > 30 * 86400)  // not seen in a month
        return true;
    if (nLastGoodTime == 0 && nAttemptCount >= 3)  // never reached in three tries
        return true;
    // Good resets nAttemptCount, so it counts tries since the last success. An entry last reached
    // 8 days ago goes at its tenth try and stays at nine; one reached 6 days ago stays either way.
    if (nLastGoodTime < nNow - 7 * 86400 && nAttemptCount >= 10)  // ten failures in a week
        return true;
    return false;
}

// The relative weight of an entry in Select, above 0 and at most 1. An address seen 600 s ago
// starts at 600 / 1200 = 0.5; two attempts, the last over ten minutes ago, divide that by 2.25 to
// about 0.22, and a try within the last ten minutes would leave about 0.0022. A time in the future
// counts as age 0.
double CPeerAddressEntry::GetChance(int64_t nNow) const
{
    double fChance = 600.0 / (600.0 + double(std::max<int64_t>(0, nNow - int64_t(nTime))));
    if (nNow - nLastTry < 600)
        fChance *= 0.01;
    // Divided by 1.5 for every attempt, for at most MAX_CHANCE_ATTEMPTS of
    // them: beyond about 1,840 the chance would round to 0, and a table of
    // only such entries would never end a selection.
    fChance /= std::pow(1.5, std::clamp(nAttemptCount, 0, MAX_CHANCE_ATTEMPTS));
    return fChance;
}

CPeerAddressTable::CPeerAddressTable(CAddressTableSource& sourceIn) : source(sourceIn)
{
    LOCK(cs);
    Reset(source.RandomKey());
}

// Ids start again at 0, which Unserialize relies on to make an entry's id equal to its position in
// the stream. The bucket arrays keep their length; only their contents go.
void CPeerAddressTable::Reset(const std::vector<unsigned char>& vchKey)
{
    vchBucketKey = vchKey;
    nNextId = 0;
    mapInfo.clear();
    mapIdByAddress.clear();
    vRandom.clear();
    nTriedCount = 0;
    for (std::vector<int>& vTried : vvTried)
        vTried.clear();
    nNewCount = 0;
    for (std::set<int>& setNew : vvNew)
        setNew.clear();
}

int CPeerAddressTable::Size() const
{
    LOCK(cs);
    return static_cast<int>(vRandom.size());
}

// Looks up by address alone, the port ignored, so the table has one entry for each address. On a
// miss *pnId is left as it was.
CPeerAddressEntry* CPeerAddressTable::Find(const CNetAddr& addr, int* pnId)
{
    auto it = mapIdByAddress.find(addr);
    if (it == mapIdByAddress.end())
        return nullptr;
    auto itInfo = mapInfo.find(it->second);
    ALWAYS_ASSERT(itInfo != mapInfo.end());
    *pnId = it->second;
    return &itInfo->second;
}

CPeerAddressEntry* CPeerAddressTable::FindService(const CService& addr, int* pnId)
{
    // Find has already set *pnId when only the port differs, so callers must go by the returned
    // pointer and not by the id.
    CPeerAddressEntry* pinfo = Find(addr, pnId);
    if (pinfo == nullptr || static_cast<const CService&>(*pinfo) != addr)
        return nullptr;
    return pinfo;
}

// Enters the address in the two maps and vRandom, but in no bucket and no count: the caller has to
// raise nNewCount and place it in a new bucket under the same lock. The reference stays good while
// other entries are added, as std::map does not move its elements.
CPeerAddressEntry& CPeerAddressTable::Create(const CPeerAddress& addr, const CNetAddr& addrSource, int* pnId)
{
    const int nId = nNextId++;
    CPeerAddressEntry& info = mapInfo[nId] = CPeerAddressEntry(addr, addrSource);
    mapIdByAddress[addr] = nId;
    info.nRandomIndex = static_cast<int>(vRandom.size());
    vRandom.push_back(nId);
    *pnId = nId;
    return info;
}

// Exchanges two places of vRandom and corrects the positions stored in both entries; swapping the
// ids directly would leave nRandomIndex pointing at the wrong places.
void CPeerAddressTable::SwapRandom(size_t i, size_t j)
{
    if (i == j)
        return;
    ALWAYS_ASSERT(i < vRandom.size() && j < vRandom.size());
    std::swap(vRandom[i], vRandom[j]);
    mapInfo.at(vRandom[i]).nRandomIndex = static_cast<int>(i);
    mapInfo.at(vRandom[j]).nRandomIndex = static_cast<int>(j);
}

// Takes the id out of one new bucket that must hold it, since the reference is counted down
// without looking. With the last reference the entry itself is deleted, and references to it
// become invalid.
void CPeerAddressTable::DropFromNewBucket(int nBucket, int nId)
{
    auto it = mapInfo.find(nId);
    ALWAYS_ASSERT(it != mapInfo.end());
    CPeerAddressEntry& info = it->second;
    vvNew[nBucket].erase(nId);
    if (--info.nRefCount > 0)
        return;
    // Moving the entry to the end first lets it be removed without shifting the others: of five
    // entries, the one at index 2 changes places with index 4 and is popped.
    SwapRandom(info.nRandomIndex, vRandom.size() - 1);
    vRandom.pop_back();
    // info lives inside mapInfo, so its address has to be used as a key before the entry is
    // erased.
    mapIdByAddress.erase(info);
    mapInfo.erase(it);
    nNewCount--;
}

// Makes room in a bucket by removing one id: the first terrible entry, otherwise the one with the
// oldest nTime among four random picks. The bucket must not be empty.
void CPeerAddressTable::ShrinkNew(int nBucket)
{
    const std::set<int>& setNew = vvNew[nBucket];
    const int64_t nNow = source.Now();
    for (int nId : setNew) {
        if (mapInfo.at(nId).IsTerrible(nNow)) {
            // The erase changes the very set being walked, so the loop has to be left at once.
            DropFromNewBucket(nBucket, nId);
            return;
        }
    }

    const int nSize = static_cast<int>(setNew.size());
    // The picks may coincide: 3, 17, 17 and 40 compare only three entries. A set has no index, so
    // the walk below counts positions to find them.
    int nPicks[4];
    for (int& nPick : nPicks)
        nPick = source.RandomIntBelow(nSize);
    int nOldest = -1;
    int nPosition = 0;
    for (int nId : setNew) {
        if (std::find(std::begin(nPicks), std::end(nPicks), nPosition) != std::end(nPicks) &&
            (nOldest == -1 || mapInfo.at(nId).nTime < mapInfo.at(nOldest).nTime))
            nOldest = nId;
        nPosition++;
    }
    DropFromNewBucket(nBucket, nOldest);
}

// Shuffles up to TRIED_VICTIM_CANDIDATES distinct entries to the front of the bucket and returns
// the position of the one reached longest ago. The position is valid only for the bucket as
// reordered here, so it must be used before the bucket changes again.
size_t CPeerAddressTable::SelectTriedVictim(int nBucket)
{
    std::vector<int>& vTried = vvTried[nBucket];
    size_t nVictim = 0;
    for (size_t i = 0; i < TRIED_VICTIM_CANDIDATES && i < vTried.size(); i++) {
        // Step i draws from places i onward, so no entry is drawn twice and the best candidate so
        // far, at a lower place, is not moved.
        const size_t j = i + source.RandomIntBelow(static_cast<int>(vTried.size() - i));
        std::swap(vTried[i], vTried[j]);
        if (i == 0 || mapInfo.at(vTried[i]).nLastGoodTime < mapInfo.at(vTried[nVictim]).nLastGoodTime)
            nVictim = i;
    }
    return nVictim;
}

// Moves an entry from the new side to the tried side; nOrigin is a new bucket that holds it. Its
// id and its place in vRandom stay the same, only buckets, flags and counts change.
void CPeerAddressTable::MakeTried(CPeerAddressEntry& info, int nId, int nOrigin)
{
    ALWAYS_ASSERT(vvNew[nOrigin].count(nId) == 1);
    // The entry may be in several new buckets, and a tried entry may be in none, so all are
    // searched and nRefCount has to come down to 0.
    for (std::set<int>& setNew : vvNew) {
        if (setNew.erase(nId) == 1)
            info.nRefCount--;
    }
    nNewCount--;
    ALWAYS_ASSERT(info.nRefCount == 0);

    const int nTriedBucket = info.GetTriedBucket(vchBucketKey);
    std::vector<int>& vTried = vvTried[nTriedBucket];
    if (vTried.size() < TRIED_BUCKET_SIZE) {
        vTried.push_back(nId);
        nTriedCount++;
        info.fTried = true;
        return;
    }

    // The bucket is full: an old entry goes back to a new bucket.
    const size_t nPosition = SelectTriedVictim(nTriedBucket);
    const int nIdEvicted = vTried[nPosition];
    // The evicted entry keeps its history and only changes sides. It returns to a single new
    // bucket, hence one reference.
    CPeerAddressEntry& infoEvicted = mapInfo.at(nIdEvicted);
    infoEvicted.fTried = false;
    infoEvicted.nRefCount = 1;
    std::set<int>& setNew = vvNew[infoEvicted.GetNewBucket(vchBucketKey)];
    if (setNew.size() < NEW_BUCKET_SIZE)
        setNew.insert(nIdEvicted);
    else
        vvNew[nOrigin].insert(nIdEvicted);  // it has room: the promoted entry just left it
    nNewCount++;

    // One entry replaces another in the same place, so nTriedCount stays as it is, and nNewCount,
    // lowered above and raised again, ends where it began.
    vTried[nPosition] = nId;
    info.fTried = true;
}

// Adds an address or refreshes a known one, with cs already held. The result is true only for an
// address new to the table; a further bucket for a known one gives false.
bool CPeerAddressTable::AddLocked(const CPeerAddress& addr, const CNetAddr& addrSource, int64_t nTimePenalty)
{
    if (!addr.IsPubliclyRoutable())
        return false;

    bool fNew = false;
    int nId = -1;
    CPeerAddressEntry* pinfo = Find(addr, &nId);
    if (pinfo != nullptr) {
        // Times are refreshed hourly for an address seen in the last day, daily otherwise.
        const int64_t nUpdateInterval = source.Now() - int64_t(addr.nTime) < 86400 ? 3600 : 86400;
        if (addr.nTime != 0 &&
            (pinfo->nTime == 0 ||
             int64_t(pinfo->nTime) < int64_t(addr.nTime) - nUpdateInterval - nTimePenalty))
            pinfo->nTime = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(addr.nTime) - nTimePenalty));
        // Service bits are only added here, so a later report with fewer bits removes none.
        pinfo->nServices |= addr.nServices;

        // This compares with the time as just refreshed. With no penalty a refreshed entry has the
        // same time as addr and stops here; with one it stays older and may still gain a bucket.
        if (addr.nTime == 0 || (pinfo->nTime != 0 && addr.nTime <= pinfo->nTime))
            return false;
        if (pinfo->fTried || pinfo->nRefCount == NEW_BUCKETS_PER_ADDRESS)
            return false;
        // Each further bucket is half as likely as the one before.
        if (pinfo->nRefCount > 0 && source.RandomIntBelow(1 << pinfo->nRefCount) != 0)
            return false;
    } else {
        pinfo = &Create(addr, addrSource, &nId);
        // The time is held unsigned, so it is kept from going below 0: time 3000 with a penalty of
        // 7200 gives 0, which counts as unknown, not a date far in the future.
        pinfo->nTime = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(addr.nTime) - nTimePenalty));
        nNewCount++;
        fNew = true;
    }

    // The bucket follows the source of this report, not the one stored at creation. A fresh id is
    // in no bucket yet, so a created entry always gets its first reference below.
    const int nBucket = pinfo->GetNewBucket(vchBucketKey, addrSource);
    if (vvNew[nBucket].count(nId) == 0) {
        pinfo->nRefCount++;
        // Room is made before the id goes in, so ShrinkNew cannot pick the entry being added.
        if (vvNew[nBucket].size() == NEW_BUCKET_SIZE)
            ShrinkNew(nBucket);
        vvNew[nBucket].insert(nId);
    }
    return fNew;
}

bool CPeerAddressTable::Add(const CPeerAddress& addr, const CNetAddr& addrSource, int64_t nTimePenalty)
{
    LOCK(cs);
    const bool fNew = AddLocked(addr, addrSource, nTimePenalty);
    if (fNew)
        WriteLog("Added %s from %s: %i tried, %i new\n", addr.ToString().c_str(), addrSource.ToString().c_str(),
                 nTriedCount, nNewCount);
    return fNew;
}

bool CPeerAddressTable::Add(const std::vector<CPeerAddress>& vAddr, const CNetAddr& addrSource,
                            int64_t nTimePenalty)
{
    // One lock covers the whole list, so no other thread sees it half added.
    LOCK(cs);
    int nAdded = 0;
    for (const CPeerAddress& addr : vAddr)
        nAdded += AddLocked(addr, addrSource, nTimePenalty) ? 1 : 0;
    if (nAdded > 0)
        WriteLog("Added %i addresses from %s: %i tried, %i new\n", nAdded, addrSource.ToString().c_str(),
                 nTriedCount, nNewCount);
    return nAdded > 0;
}

// Records a successful connection. Address and port must both match, and an unknown address is not
// added. A new entry is promoted at once; for a tried one only the times and the attempt count
// change.
void CPeerAddressTable::Good(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    int nId = -1;
    CPeerAddressEntry* pinfo = FindService(addr, &nId);
    if (pinfo == nullptr)
        return;
    pinfo->nLastGoodTime = nTime;
    pinfo->nLastTry = nTime;
    pinfo->nTime = static_cast<uint32_t>(nTime);
    pinfo->nAttemptCount = 0;
    if (pinfo->fTried)
        return;

    // The search starts at a random bucket and wraps around, from NEW_BUCKET_COUNT - 1 to 0. Which
    // holding bucket is found first matters, because MakeTried may put an evicted entry there.
    const int nStart = source.RandomIntBelow(NEW_BUCKET_COUNT);
    for (int n = 0; n < NEW_BUCKET_COUNT; n++) {
        const int nBucket = (nStart + n) % NEW_BUCKET_COUNT;
        if (vvNew[nBucket].count(nId) != 0) {
            WriteLog("Moving %s to tried\n", addr.ToString().c_str());
            MakeTried(*pinfo, nId, nBucket);
            return;
        }
    }
}

void CPeerAddressTable::Good(const CService& addr) { Good(addr, source.Now()); }

void CPeerAddressTable::Attempt(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    int nId = -1;
    CPeerAddressEntry* pinfo = FindService(addr, &nId);
    if (pinfo == nullptr)
        return;
    // The try time lowers the entry's chance in Select to a hundredth for the next 600 s and
    // shields it from IsTerrible for a minute.
    pinfo->nLastTry = nTime;
    // The count may come from the peers file at any value.
    if (pinfo->nAttemptCount < std::numeric_limits<int>::max())
        pinfo->nAttemptCount++;
}

void CPeerAddressTable::Attempt(const CService& addr) { Attempt(addr, source.Now()); }

// Moves the seen time forward only when it is more than 1200 s behind, so repeated calls for one
// peer change little. The last success and the attempt count are left alone.
void CPeerAddressTable::Connected(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    int nId = -1;
    CPeerAddressEntry* pinfo = FindService(addr, &nId);
    if (pinfo != nullptr && nTime - int64_t(pinfo->nTime) > 20 * 60)
        pinfo->nTime = static_cast<uint32_t>(nTime);
}

void CPeerAddressTable::Connected(const CService& addr) { Connected(addr, source.Now()); }

// Draws an address in two stages, first the side, then entries of that side until one passes a
// test against its chance. nBias, from 0 to 100, is the pull towards new entries.
CPeerAddress CPeerAddressTable::Select(int nBias)
{
    LOCK(cs);
    if (vRandom.empty())
        return CPeerAddress();

    // The square roots soften a large difference in numbers. With 100 tried and 400 new entries
    // and bias 30 the weights are 10 * 70 = 700 and 20 * 30 = 600, so the tried side is taken
    // about 54 times in 100.
    const double fTriedWeight = std::sqrt(double(nTriedCount)) * (100 - nBias);
    const double fNewWeight = std::sqrt(double(nNewCount)) * nBias;
    constexpr int nScale = 1 << 30;
    bool fTriedSide = fTriedWeight > (fTriedWeight + fNewWeight) * source.RandomIntBelow(nScale) / nScale;
    // A side without entries has nothing to give (bias 100 with no new
    // entries, bias 0 with no tried ones): the other side has.
    if ((fTriedSide ? nTriedCount : nNewCount) == 0)
        fTriedSide = !fTriedSide;

    const int64_t nNow = source.Now();
    double fFactor = 1.0;
    while (true) {
        int nId;
        if (fTriedSide) {
            const std::vector<int>& vTried = vvTried[source.RandomIntBelow(TRIED_BUCKET_COUNT)];
            // An empty bucket only costs another draw; the factor is not raised for it. The loop
            // ends because the chosen side has at least one entry.
            if (vTried.empty())
                continue;
            nId = vTried[source.RandomIntBelow(static_cast<int>(vTried.size()))];
        } else {
            const std::set<int>& setNew = vvNew[source.RandomIntBelow(NEW_BUCKET_COUNT)];
            if (setNew.empty())
                continue;
            nId = *std::next(setNew.begin(), source.RandomIntBelow(static_cast<int>(setNew.size())));
        }
        const CPeerAddressEntry& info = mapInfo.at(nId);
        if (source.RandomIntBelow(nScale) < fFactor * info.GetChance(nNow) * nScale)
            return info;
        // Each refusal makes the next candidate easier to accept. An entry with chance 0.01 is
        // certain to pass once 26 refusals have raised the factor to about 114.
        fFactor *= 1.2;
    }
}

std::vector<CPeerAddress> CPeerAddressTable::GetAddr()
{
    LOCK(cs);
    // The division rounds down, so a table with size * GETADDR_PERCENT below 100 gives no address
    // at all.
    const size_t nCount =
        std::min<size_t>(vRandom.size() * GETADDR_PERCENT / 100, GETADDR_MAX);
    std::vector<CPeerAddress> vAddr;
    vAddr.reserve(nCount);
    for (size_t i = 0; i < nCount; i++) {
        const size_t j = i + source.RandomIntBelow(static_cast<int>(vRandom.size() - i));
        // A partial shuffle: place i is filled from places i onward, so no address appears twice.
        // SwapRandom keeps the stored positions right while vRandom is reordered.
        SwapRandom(i, j);
        vAddr.push_back(mapInfo.at(vRandom[i]));
    }
    return vAddr;
}

// Checks the whole table and returns a text naming the first rule found broken. The cost grows
// with all entries and buckets, and cs is held throughout.
std::string CPeerAddressTable::CheckConsistency() const
{
    LOCK(cs);
    if (vRandom.size() != mapInfo.size() || mapIdByAddress.size() != mapInfo.size())
        return "entry counts differ";
    std::map<int, int> mapBuckets;  // new buckets holding each id
    for (const std::set<int>& setNew : vvNew) {
        if (setNew.size() > NEW_BUCKET_SIZE)
            return "new bucket overfull";
        for (int nId : setNew)
            mapBuckets[nId]++;
    }
    std::set<int> setTried;
    for (const std::vector<int>& vTried : vvTried) {
        if (vTried.size() > TRIED_BUCKET_SIZE)
            return "tried bucket overfull";
        for (int nId : vTried) {
            if (!setTried.insert(nId).second)
                return "entry in two tried places";
        }
    }
    int nTried = 0, nNew = 0;
    for (const auto& [nId, info] : mapInfo) {
        if (nId < 0 || nId >= nNextId)
            return "id out of range";
        if (info.nRandomIndex < 0 || size_t(info.nRandomIndex) >= vRandom.size() ||
            vRandom[info.nRandomIndex] != nId)
            return "random position wrong";
        auto itAddr = mapIdByAddress.find(info);
        if (itAddr == mapIdByAddress.end() || itAddr->second != nId)
            return "address map wrong";
        const int nBuckets = mapBuckets.count(nId) ? mapBuckets.at(nId) : 0;
        if (info.fTried) {
            // A tried entry has no new-bucket references and stands in a tried bucket; a new one
            // is the reverse, with nRefCount equal to the buckets that really hold it.
            if (nBuckets != 0 || info.nRefCount != 0 || !setTried.count(nId))
                return "tried entry misplaced";
            nTried++;
        } else {
            if (nBuckets < 1 || nBuckets > NEW_BUCKETS_PER_ADDRESS || info.nRefCount != nBuckets ||
                setTried.count(nId))
                return "new entry misplaced";
            nNew++;
        }
    }
    // Each known entry was matched with its buckets above, so a larger set here can only come from
    // ids that mapInfo does not have.
    if (setTried.size() != size_t(nTried) || mapBuckets.size() != size_t(nNew))
        return "bucket holds an unknown id";
    if (nTried != nTriedCount || nNew != nNewCount)
        return "counts wrong";
    return "";
}

// Writes the key, the counts, the new entries, the tried entries and then the new buckets. Tried
// buckets are not written, as the reader works them out from the key. Unserialize depends on this
// exact order.
void CPeerAddressTable::Serialize(CDataStream& s) const
{
    LOCK(cs);
    s << static_cast<unsigned char>(0) << vchBucketKey << int32_t(nNewCount) << int32_t(nTriedCount)
      << int32_t(NEW_BUCKET_COUNT);

    // The new entries in id order; each bucket list gives their positions.
    std::map<int, int32_t> mapPosition;
    int32_t nWritten = 0;
    for (const auto& [nId, info] : mapInfo) {
        if (nWritten == nNewCount)
            break;
        // Ids have gaps, so positions are stored: with new ids 3 and 8 and tried id 5, the
        // positions are 0 and 1, and a bucket holding only 8 is written as size 1, position 1.
        // Tried ids passed on the way get a value too, but no new bucket looks it up.
        mapPosition[nId] = nWritten;
        if (info.nRefCount > 0) {
            s << info;
            nWritten++;
        }
    }
    nWritten = 0;
    for (const auto& [nId, info] : mapInfo) {
        if (nWritten == nTriedCount)
            break;
        if (info.fTried) {
            s << info;
            nWritten++;
        }
    }
    for (const std::set<int>& setNew : vvNew) {
        s << int32_t(setNew.size());
        for (int nId : setNew)
            s << mapPosition.at(nId);
    }
}

// Replaces the table's contents with the stored ones, rebuilding ids, random positions, flags and
// references instead of reading them from the bucket layout alone.
void CPeerAddressTable::Unserialize(CDataStream& s)
{
    LOCK(cs);
    try {
        unsigned char nFormat = 0;
        std::vector<unsigned char> vchKey;
        int32_t nNew = 0, nTried = 0, nBuckets = 0;
        s >> nFormat >> vchKey >> nNew >> nTried >> nBuckets;
        if (nNew < 0 || nTried < 0)
            throw CStreamFailure("CPeerAddressTable::Unserialize() : negative entry count");
        // The reset comes before the counts are taken over, since it sets both to 0, and installs
        // the stored key that the bucket calculations below need.
        Reset(vchKey);
        nNewCount = nNew;
        nTriedCount = nTried;
        const bool fSameLayout = nBuckets == NEW_BUCKET_COUNT;

        // In the same layout an entry's id is its position, which the bucket
        // lists name; in another each entry goes to its source's bucket, and
        // one that finds it full is dropped, as Add would have made room.
        int nNewLost = 0;
        for (int n = 0; n < nNew; n++) {
            CPeerAddressEntry info;
            s >> info;
            // A second entry for one address would overwrite its id in mapIdByAddress and leave
            // the first out of reach.
            if (mapIdByAddress.count(info))
                throw CStreamFailure("CPeerAddressTable::Unserialize() : address stored twice");
            if (!fSameLayout) {
                std::set<int>& setNew = vvNew[info.GetNewBucket(vchBucketKey)];
                if (setNew.size() >= NEW_BUCKET_SIZE) {
                    nNewLost++;
                    continue;
                }
                setNew.insert(nNextId);
                info.nRefCount = 1;
            }
            // In the same layout nRefCount is still 0 here; the bucket lists at the end supply it.
            info.nRandomIndex = static_cast<int>(vRandom.size());
            vRandom.push_back(nNextId);
            mapIdByAddress[info] = nNextId;
            mapInfo[nNextId++] = info;
        }
        nNewCount -= nNewLost;

        int nLost = 0;
        for (int n = 0; n < nTried; n++) {
            CPeerAddressEntry info;
            s >> info;
            if (mapIdByAddress.count(info))
                throw CStreamFailure("CPeerAddressTable::Unserialize() : address stored twice");
            // Calculated afresh whatever the layout. An entry whose bucket is full is left out and
            // subtracted from the count afterwards.
            std::vector<int>& vTried = vvTried[info.GetTriedBucket(vchBucketKey)];
            if (vTried.size() >= TRIED_BUCKET_SIZE) {
                nLost++;
                continue;
            }
            info.nRandomIndex = static_cast<int>(vRandom.size());
            info.fTried = true;
            vRandom.push_back(nNextId);
            mapIdByAddress[info] = nNextId;
            vTried.push_back(nNextId);
            mapInfo[nNextId++] = info;
        }
        nTriedCount -= nLost;

        for (int nBucket = 0; nBucket < nBuckets; nBucket++) {
            int32_t nSize = 0;
            // In another layout the lists are still read and checked, so the stream ends up behind
            // the table, but their contents are not used.
            s >> nSize;
            for (int32_t n = 0; n < nSize; n++) {
                int32_t nIndex = 0;
                s >> nIndex;
                // Positions from nNew upward would name tried entries, which may not be in a new
                // bucket.
                if (nIndex < 0 || nIndex >= nNew)
                    throw CStreamFailure("CPeerAddressTable::Unserialize() : bucket index out of range");
                if (!fSameLayout)
                    continue;
                CPeerAddressEntry& info = mapInfo.at(nIndex);
                // A repeated index in one list counts once.
                if (info.nRefCount < NEW_BUCKETS_PER_ADDRESS && vvNew[nBucket].insert(nIndex).second)
                    info.nRefCount++;
            }
            // Add never lets a bucket grow past its size, and ShrinkNew
            // only trims a bucket that is exactly full.
            if (fSameLayout && vvNew[nBucket].size() > NEW_BUCKET_SIZE)
                throw CStreamFailure("CPeerAddressTable::Unserialize() : new bucket overfull");
        }
        // A new entry in no bucket could never be chosen or dropped.
        for (int n = 0; n < nNew - nNewLost; n++) {
            // Dropped entries take no id, so in either layout the surviving new entries have the
            // ids from 0 to nNew - nNewLost - 1, ahead of the tried ones.
            if (mapInfo.at(n).nRefCount == 0)
                throw CStreamFailure("CPeerAddressTable::Unserialize() : new entry in no bucket");
        }
    } catch (...) {
        // A failed read leaves an empty, usable table with a fresh key, not a half-filled one, and
        // the caller still gets the exception.
        Reset(source.RandomKey());
        throw;
    }
}
