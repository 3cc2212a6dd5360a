#include "net/peeraddresstable.h"

#include "test/net/addresstablefixture.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

const int64_t nNow = 1700000000;

// The new bucket the address gets from the source under the test key.
int NewBucketOf(const CService& service, const CNetAddr& source)
{
    return CPeerAddressEntry(CPeerAddress(service), source).GetNewBucket(CTestTableSource().vchKey);
}
int TriedBucketOf(const CService& service)
{
    return CPeerAddressEntry(CPeerAddress(service), CNetAddr()).GetTriedBucket(CTestTableSource().vchKey);
}

// Distinct addresses of many groups that the source puts into new bucket nBucket.
std::vector<CService> ServicesInNewBucket(int nBucket, const CNetAddr& source, size_t nCount)
{
    std::vector<CService> vService;
    for (uint32_t k = 0; vService.size() < nCount; k++) {
        const CService service = NumberedService(k << 16 | (k & 0xffff));  // a group per k, mod 2048
        if (NewBucketOf(service, source) == nBucket)
            vService.push_back(service);
    }
    return vService;
}

// The stored entry of the service, from the dump; null when none.
const CPeerAddressEntry* StoredEntry(const std::vector<CPeerAddressEntry>& vEntry, const CService& service)
{
    for (const CPeerAddressEntry& entry : vEntry)
        if (static_cast<const CService&>(entry) == service)
            return &entry;
    return nullptr;
}

}  // namespace

TEST(AddressEntry, TerribleAndChance)
{
    struct Case {
        const char* pszName;
        int64_t nAgo;          // seconds since last seen (negative: in the future)
        int64_t nTriedAgo;     // seconds since the last try; -1: never tried
        int64_t nGoodAgo;      // seconds since the last success; -1: never
        int nAttempts;
        bool fTerrible;
        double fChance;
    } cases[] = {
        {"seen now, never tried", 0, -1, -1, 0, false, 1.0},
        {"seen ten minutes ago", 600, -1, -1, 0, false, 0.5},
        {"tried five minutes ago", 0, 300, -1, 0, false, 0.01},
        {"one failed attempt", 0, 3600, 3600, 1, false, 1 / 1.5},
        {"two failed attempts", 0, 3600, 3600, 2, false, 1 / 2.25},
        {"seen 31 days ago", 31 * 86400, -1, -1, 0, true, 600.0 / (600 + 31 * 86400)},
        {"seen 31 days ago, tried 30 s ago", 31 * 86400, 30, -1, 0, false, 0.01 * 600.0 / (600 + 31 * 86400)},
        {"seen 11 minutes ahead", -660, -1, -1, 0, true, 1.0},
        {"seen 10 minutes ahead", -600, -1, -1, 0, false, 1.0},
        {"never reached in three tries", 0, 3600, -1, 3, true, 1 / 3.375},
        {"never reached in two tries", 0, 3600, -1, 2, false, 1 / 2.25},
        {"ten failures, last success 8 days ago", 0, 3600, 8 * 86400, 10, true, std::pow(1.5, -10)},
        {"ten failures, last success 6 days ago", 0, 3600, 6 * 86400, 10, false, std::pow(1.5, -10)},
        // Past 1,000 attempts the chance stops falling: it never reaches 0.
        {"1,000 failures", 0, 3600, 3600, 1000, false, std::pow(1.5, -1000)},
        {"5,000 failures", 0, 3600, 3600, 5000, false, std::pow(1.5, -1000)},
    };
    for (const Case& c : cases) {
        CPeerAddressEntry entry(SeenAt(NumberedService(1), nNow - c.nAgo), CNetAddr());
        entry.nLastTry = c.nTriedAgo < 0 ? 0 : nNow - c.nTriedAgo;
        entry.nLastGoodTime = c.nGoodAgo < 0 ? 0 : nNow - c.nGoodAgo;
        entry.nAttemptCount = c.nAttempts;
        EXPECT_EQ(entry.IsTerrible(nNow), c.fTerrible) << c.pszName;
        EXPECT_DOUBLE_EQ(entry.GetChance(nNow), c.fChance) << c.pszName;
    }
    CPeerAddressEntry entryNever(SeenAt(NumberedService(1), 0), CNetAddr());
    EXPECT_TRUE(entryNever.IsTerrible(nNow));  // a time of 0
    // A stored success time at its lowest is long ago, not an overflow.
    CPeerAddressEntry entryStored(SeenAt(NumberedService(1), nNow), CNetAddr());
    entryStored.nLastGoodTime = std::numeric_limits<int64_t>::min();
    entryStored.nAttemptCount = 10;
    EXPECT_TRUE(entryStored.IsTerrible(nNow));
}

TEST(AddressEntry, BucketsSpreadByGroup)
{
    const std::vector<unsigned char> vchKey = CTestTableSource().vchKey;
    // One address group reaches at most 4 tried buckets; one source group at
    // most 32 new buckets; the same service always the same bucket.
    std::set<int> setTried, setNew;
    for (uint32_t n = 0; n < 2000; n++) {
        CPeerAddressEntry entry(CPeerAddress(NumberedService(n)), NumberedService(7 << 16));
        setTried.insert(entry.GetTriedBucket(vchKey));
        CPeerAddressEntry entryOther(CPeerAddress(NumberedService(n << 16)), NumberedService(7 << 16));
        setNew.insert(entryOther.GetNewBucket(vchKey));
    }
    EXPECT_LE(setTried.size(), 4u);
    EXPECT_GE(setTried.size(), 2u);
    EXPECT_LE(setNew.size(), 32u);
    EXPECT_GE(setNew.size(), 24u);
    EXPECT_EQ(TriedBucketOf(NumberedService(5)), TriedBucketOf(NumberedService(5)));
    EXPECT_NE(NumberedService(5, 1), NumberedService(5, 2));
}

TEST(AddressTable, AddMergesOneEntryPerAddress)
{
    CTestTableSource source;
    source.nNow = nNow;
    CPeerAddressTable table(source);
    const CNetAddr peer = NumberedService(99 << 16);

    CLogTail tail;
    for (const char* pszUnroutable : {"10.0.0.1", "127.0.0.1", "192.168.1.5", "0.0.0.0"})
        EXPECT_FALSE(table.Add(SeenAt(CService(pszUnroutable, 3530), nNow), peer)) << pszUnroutable;
    EXPECT_EQ(table.Size(), 0);
    EXPECT_EQ(tail.Text(), "");

    // The penalty moves the time back; another port is the same entry, and
    // a time within the hour of the stored one leaves it.
    const CService service("1.2.3.4", 3530);
    EXPECT_TRUE(table.Add(SeenAt(service, nNow), peer, 7200));
    EXPECT_EQ(tail.Text(), "Added 1.2.3.4:3530 from 1.99.0.0: 0 tried, 1 new\n");
    EXPECT_FALSE(table.Add(SeenAt(CService("1.2.3.4", 9999), nNow - 3600), peer));
    EXPECT_EQ(table.Size(), 1);
    CPeerAddress selected = table.Select(50);
    EXPECT_EQ(static_cast<const CService&>(selected), service);
    EXPECT_EQ(selected.nTime, uint32_t(nNow - 7200));
    EXPECT_EQ(selected.nServices, 1u);

    // A time of 0 only merges the services.
    CPeerAddress addrServices = SeenAt(service, 0);
    addrServices.nServices = 4;
    EXPECT_FALSE(table.Add(addrServices, peer));
    selected = table.Select(50);
    EXPECT_EQ(selected.nServices, 5u);
    EXPECT_EQ(selected.nTime, uint32_t(nNow - 7200));

    // A penalty never takes a time below 0.
    EXPECT_TRUE(table.Add(SeenAt(NumberedService(42), 3600), peer, 7200));
    const CTableDump dumpPenalty = DumpTable(table);
    ASSERT_NE(StoredEntry(dumpPenalty.vNew, NumberedService(42)), nullptr);
    EXPECT_EQ(StoredEntry(dumpPenalty.vNew, NumberedService(42))->nTime, 0u);

    // Good, Attempt and Connected of another port leave the entry alone.
    table.Good(CService("1.2.3.4", 9999), nNow);
    table.Attempt(CService("1.2.3.4", 9999), nNow);
    table.Connected(CService("1.2.3.4", 9999), nNow);
    const CTableDump dump = DumpTable(table);
    EXPECT_EQ(dump.nTried, 0);
    const CPeerAddressEntry* pentry = StoredEntry(dump.vNew, service);
    ASSERT_NE(pentry, nullptr);
    EXPECT_EQ(pentry->nAttemptCount, 0);
    EXPECT_EQ(pentry->nTime, uint32_t(nNow - 7200));
    EXPECT_EQ(table.CheckConsistency(), "");

    // The vector form counts what was new.
    CLogTail tailMany;
    EXPECT_TRUE(table.Add({SeenAt(service, nNow), SeenAt(NumberedService(43), nNow), SeenAt(NumberedService(44), nNow)},
                          peer));
    EXPECT_EQ(tailMany.Text(), "Added 2 addresses from 1.99.0.0: 0 tried, 4 new\n");
    EXPECT_FALSE(table.Add(std::vector<CPeerAddress>{SeenAt(CService("10.1.1.1", 1), nNow)}, peer));
}

TEST(AddressTable, RepeatsGetFewerExtraBuckets)
{
    // Each further new bucket for an address is half as likely: a second
    // one with probability 1/2, a third 1/4, a fourth 1/8, never a fifth.
    CTestTableSource source;
    CPeerAddressTable table(source);
    // Offers as "addr" messages bring them: each an hour newer, with the
    // two-hour penalty.
    const int nAddresses = 1000;
    for (int n = 0; n < nAddresses; n++) {
        const CService service = NumberedService(uint32_t(n) << 16);
        for (int nSource = 0; nSource < 12; nSource++)
            table.Add(SeenAt(service, nNow - 12 * 3600 + nSource * 3600),
                      NumberedService(uint32_t(nSource + 1) << 20), 7200);
    }
    EXPECT_EQ(table.CheckConsistency(), "");
    const CTableDump dump = DumpTable(table);
    int nCount[5] = {0, 0, 0, 0, 0};
    for (int nBuckets : dump.BucketCounts())
        nCount[nBuckets]++;
    EXPECT_EQ(nCount[0], 0);
    // Eleven offers after the first: hardly any address stays in one bucket
    // ((1/2)^11), about half reach four.
    EXPECT_LT(nCount[1], nAddresses / 50);
    EXPECT_GT(nCount[4], nAddresses / 4);
    EXPECT_LT(nCount[4], nAddresses * 3 / 4);

    // One newer offer per address from a second source: about half get a second bucket.
    CTestTableSource sourceOnce(2);
    CPeerAddressTable tableOnce(sourceOnce);
    for (int n = 0; n < nAddresses; n++) {
        const CService service = NumberedService(uint32_t(n) << 16);
        tableOnce.Add(SeenAt(service, nNow - 7 * 86400), NumberedService(1 << 20));
        tableOnce.Add(SeenAt(service, nNow), NumberedService(2 << 20), 7200);
    }
    int nTwo = 0;
    for (int nBuckets : DumpTable(tableOnce).BucketCounts())
        nTwo += nBuckets == 2;
    EXPECT_NEAR(double(nTwo) / nAddresses, 0.5, 0.05);
}

TEST(AddressTable, FullNewBucketDropsTerribleOrOldest)
{
    const CNetAddr source = NumberedService(200 << 16);
    const int nBucket = NewBucketOf(NumberedService(0), source);
    const std::vector<CService> vService = ServicesInNewBucket(nBucket, source, 65);

    // A terrible entry goes first.
    {
        CTestTableSource random;
        CPeerAddressTable table(random);
        for (int n = 0; n < 64; n++)
            EXPECT_TRUE(table.Add(SeenAt(vService[n], n == 17 ? nNow - 40 * 86400 : nNow - n), source));
        EXPECT_EQ(DumpTable(table).vvBuckets[nBucket].size(), 64u);
        EXPECT_TRUE(table.Add(SeenAt(vService[64], nNow), source));
        const CTableDump dump = DumpTable(table);
        EXPECT_EQ(dump.vvBuckets[nBucket].size(), 64u);
        EXPECT_EQ(table.Size(), 64);
        EXPECT_EQ(StoredEntry(dump.vNew, vService[17]), nullptr);
        EXPECT_NE(StoredEntry(dump.vNew, vService[64]), nullptr);
        EXPECT_EQ(table.CheckConsistency(), "");
    }

    // Otherwise the oldest of four random picks: over many seeds the entry
    // dropped lies among the oldest (its mean age rank, 0 the oldest, is
    // about 64 / 5).
    double fRankSum = 0;
    const int nTrials = 60;
    for (int nSeed = 0; nSeed < nTrials; nSeed++) {
        CTestTableSource random(nSeed);
        CPeerAddressTable table(random);
        for (int n = 0; n < 64; n++)
            table.Add(SeenAt(vService[n], nNow - 1000 + n), source);  // older first
        table.Add(SeenAt(vService[64], nNow), source);
        const CTableDump dump = DumpTable(table);
        EXPECT_EQ(table.Size(), 64);
        int nDropped = -1;
        for (int n = 0; n < 64; n++)
            if (StoredEntry(dump.vNew, vService[n]) == nullptr)
                nDropped = n;
        ASSERT_GE(nDropped, 0);
        fRankSum += nDropped;
    }
    EXPECT_LT(fRankSum / nTrials, 20.0);
}

TEST(AddressTable, GoodMovesToTriedAndFullTriedBucketEvicts)
{
    CTestTableSource random;
    random.nNow = nNow;
    CPeerAddressTable table(random);
    // 65 services of one group with the same tried bucket, each told by a
    // source of its own (so that their new buckets differ).
    const int nTriedBucket = TriedBucketOf(NumberedService(0));
    std::vector<CService> vService;
    for (uint32_t n = 0; vService.size() < 65; n++)
        if (TriedBucketOf(NumberedService(n)) == nTriedBucket)
            vService.push_back(NumberedService(n));
    for (size_t n = 0; n < vService.size(); n++)
        ASSERT_TRUE(table.Add(SeenAt(vService[n], nNow), NumberedService(uint32_t(n + 1) << 16)));

    CLogTail tail;
    table.Good(vService[0], nNow);
    EXPECT_EQ(tail.Text(), "Moving " + vService[0].ToString() + " to tried\n");
    CTableDump dump = DumpTable(table);
    EXPECT_EQ(dump.nTried, 1);
    EXPECT_EQ(dump.nNew, 64);
    EXPECT_EQ(dump.vTried[0].nLastGoodTime, nNow);
    EXPECT_EQ(dump.vTried[0].nTime, uint32_t(nNow));
    table.Good(vService[0], nNow + 5);  // already tried: only the times
    EXPECT_EQ(DumpTable(table).vTried[0].nLastGoodTime, nNow + 5);

    for (int n = 1; n < 64; n++)
        table.Good(vService[n], nNow + n * 10);
    dump = DumpTable(table);
    EXPECT_EQ(dump.nTried, 64);
    EXPECT_EQ(table.CheckConsistency(), "");

    // The 65th: one of the first four inspected, the one with the oldest
    // success, goes back to a new bucket with one reference.
    table.Good(vService[64], nNow + 1000);
    dump = DumpTable(table);
    EXPECT_EQ(dump.nTried, 64);
    EXPECT_EQ(dump.nNew, 1);
    EXPECT_NE(StoredEntry(dump.vTried, vService[64]), nullptr);
    ASSERT_EQ(dump.vNew.size(), 1u);
    EXPECT_EQ(dump.BucketCounts()[0], 1);
    EXPECT_LT(dump.vNew[0].nLastGoodTime, nNow + 1000);
    EXPECT_EQ(table.CheckConsistency(), "");

    // Attempt counts and Good resets; Connected refreshes after 20 minutes only.
    const CService evicted = dump.vNew[0];
    const int64_t nSeen = dump.vNew[0].nTime;
    table.Attempt(evicted, nNow + 2000);
    table.Attempt(evicted, nNow + 2001);
    EXPECT_EQ(StoredEntry(DumpTable(table).vNew, evicted)->nAttemptCount, 2);
    EXPECT_EQ(StoredEntry(DumpTable(table).vNew, evicted)->nLastTry, 0);  // not stored
    table.Connected(evicted, nSeen + 1200);
    EXPECT_EQ(StoredEntry(DumpTable(table).vNew, evicted)->nTime, uint32_t(nSeen));
    table.Connected(evicted, nSeen + 1201);
    EXPECT_EQ(StoredEntry(DumpTable(table).vNew, evicted)->nTime, uint32_t(nSeen + 1201));
    table.Good(evicted, nNow + 3000);
    EXPECT_EQ(StoredEntry(DumpTable(table).vTried, evicted)->nAttemptCount, 0);
}

TEST(AddressTable, SelectLeansByBias)
{
    CTestTableSource random;
    random.nNow = nNow;
    CPeerAddressTable table(random);
    EXPECT_FALSE(table.Select(50).IsValid());

    // Only new entries: new ones whatever the bias, also 0.
    std::set<CService> setNew, setTried;  // of the first table
    for (uint32_t n = 0; n < 40; n++) {
        ASSERT_TRUE(table.Add(SeenAt(NumberedService(n << 16), nNow), NumberedService(n << 16)));
        setNew.insert(NumberedService(n << 16));
    }
    for (int nBias : {0, 50, 100})
        EXPECT_EQ(setNew.count(table.Select(nBias)), 1u) << nBias;

    // Only tried entries: tried ones, also at bias 100 (which has no new
    // entries to give and must not wait for one).
    CTestTableSource randomTried;
    randomTried.nNow = nNow;
    CPeerAddressTable tableTried(randomTried);
    for (uint32_t n = 0; n < 40; n++) {
        ASSERT_TRUE(tableTried.Add(SeenAt(NumberedService(n << 16), nNow), NumberedService(n << 16)));
        tableTried.Good(NumberedService(n << 16), nNow);
    }
    for (int nBias : {0, 50, 100})
        EXPECT_EQ(setNew.count(tableTried.Select(nBias)), 1u) << nBias;

    // As many tried as new: the new side's share is the bias.
    for (uint32_t n = 0; n < 40; n++) {
        const CService service = NumberedService((n + 100) << 16);
        ASSERT_TRUE(table.Add(SeenAt(service, nNow), service));
        table.Good(service, nNow - 3600);  // seen now, tried an hour ago
        setTried.insert(service);
    }
    for (int nBias : {0, 10, 50, 90}) {
        int nNewPicks = 0;
        const int nPicks = 2000;
        for (int n = 0; n < nPicks; n++) {
            const CPeerAddress addr = table.Select(nBias);
            ASSERT_EQ(setNew.count(addr) + setTried.count(addr), 1u);
            nNewPicks += setNew.count(addr) != 0;
        }
        EXPECT_NEAR(double(nNewPicks) / nPicks, nBias / 100.0, 0.04) << nBias;
    }

    // An entry tried a minute ago, once, is 150 times less likely.
    CTestTableSource randomTwo;
    randomTwo.nNow = nNow;
    CPeerAddressTable tableTwo(randomTwo);
    ASSERT_TRUE(tableTwo.Add(SeenAt(NumberedService(1 << 16), nNow), NumberedService(1 << 16)));
    ASSERT_TRUE(tableTwo.Add(SeenAt(NumberedService(2 << 16), nNow), NumberedService(2 << 16)));
    tableTwo.Attempt(NumberedService(2 << 16), nNow - 60);
    int nRecent = 0;
    for (int n = 0; n < 3000; n++)
        nRecent += static_cast<const CService&>(tableTwo.Select(100)) == NumberedService(2 << 16);
    EXPECT_GT(nRecent, 0);
    EXPECT_LT(nRecent, 60);

    // An entry that failed thousands of times is still chosen when it is the
    // only one: the selection ends.
    CTestTableSource randomFailed;
    randomFailed.nNow = nNow;
    CPeerAddressTable tableFailed(randomFailed);
    ASSERT_TRUE(tableFailed.Add(SeenAt(NumberedService(3 << 16), nNow), NumberedService(3 << 16)));
    for (int n = 0; n < 3000; n++)
        tableFailed.Attempt(NumberedService(3 << 16), nNow - 3600);
    EXPECT_EQ(static_cast<const CService&>(tableFailed.Select(50)), NumberedService(3 << 16));
}

TEST(AddressTable, GetAddrSamplesWithoutRepeats)
{
    struct Case {
        int nEntries;
        size_t nExpected;
    } cases[] = {{4, 0}, {100, 23}, {1000, 230}};
    for (const Case& c : cases) {
        CTestTableSource random;
        CPeerAddressTable table(random);
        for (int n = 0; n < c.nEntries; n++)
            ASSERT_TRUE(table.Add(SeenAt(NumberedService(uint32_t(n) << 12), nNow),
                                  NumberedService(uint32_t(n) << 16)));
        ASSERT_EQ(table.Size(), c.nEntries);
        const std::vector<CPeerAddress> vAddr = table.GetAddr();
        EXPECT_EQ(vAddr.size(), c.nExpected) << c.nEntries;
        EXPECT_EQ(std::set<CService>(vAddr.begin(), vAddr.end()).size(), vAddr.size());
        EXPECT_EQ(table.CheckConsistency(), "");
    }

    // At most 2,500, from a table of more than 10,870 entries.
    CTestTableSource random;
    CPeerAddressTable table(random);
    for (uint32_t n = 0; n < 40000; n++)
        table.Add(SeenAt(NumberedService(n * 419), nNow), NumberedService((n % 3000) << 16));
    ASSERT_GT(table.Size(), 10870);
    const std::vector<CPeerAddress> vAddr = table.GetAddr();
    EXPECT_EQ(vAddr.size(), 2500u);
    EXPECT_EQ(std::set<CService>(vAddr.begin(), vAddr.end()).size(), 2500u);
    EXPECT_EQ(table.CheckConsistency(), "");
}

TEST(AddressTable, InvariantsHoldUnderRandomOperations)
{
    for (uint64_t nSeed : {1, 2, 3}) {
        CTestTableSource random(nSeed);
        random.nNow = nNow;
        CPeerAddressTable table(random);
        std::mt19937_64 rng(nSeed * 7919);
        // A small address space, so that adds repeat, buckets fill and
        // tried buckets overflow.
        auto randomService = [&] {
            const uint32_t n = uint32_t(rng() % 6000);
            return NumberedService(((n % 300) << 16) | (n / 300), rng() % 8 == 0 ? 9999 : 3530);
        };
        for (int nStep = 0; nStep < 30000; nStep++) {
            switch (rng() % 8) {
            case 0:
            case 1:
            case 2: {
                const int64_t nSeen = random.nNow - int64_t(rng() % (40 * 86400)) + 300;
                table.Add(SeenAt(randomService(), nSeen), NumberedService(uint32_t(rng() % 400) << 16),
                          rng() % 2 ? 0 : 7200);
                break;
            }
            case 3: {
                std::vector<CPeerAddress> vAddr;
                for (int n = 0; n < 20; n++)
                    vAddr.push_back(SeenAt(randomService(), random.nNow - int64_t(rng() % 86400)));
                table.Add(vAddr, NumberedService(uint32_t(rng() % 400) << 16), 7200);
                break;
            }
            case 4:
                table.Good(rng() % 2 ? table.Select(int(rng() % 101)) : randomService(), random.nNow);
                break;
            case 5:
                table.Attempt(table.Select(int(rng() % 101)), random.nNow);
                break;
            case 6:
                table.Connected(randomService(), random.nNow);
                if (rng() % 50 == 0)
                    table.GetAddr();
                break;
            case 7:
                random.nNow += int64_t(rng() % 3600);
                break;
            }
            if (nStep % 1000 == 0) {
                ASSERT_EQ(table.CheckConsistency(), "") << "seed " << nSeed << " step " << nStep;
            }
        }
        ASSERT_EQ(table.CheckConsistency(), "");
        const CTableDump dump = DumpTable(table);
        EXPECT_GT(dump.nTried, 200);
        EXPECT_GT(dump.nNew, 1000);

        // The stored form reads back to the same stored form.
        const std::string strStored = StoredBytes(table);
        CDataStream ss(strStored.begin(), strStored.end(), STREAM_DISK, CLIENT_NUMBER);
        CTestTableSource randomCopy(nSeed + 100);
        CPeerAddressTable tableCopy(randomCopy);
        ss >> tableCopy;
        EXPECT_EQ(tableCopy.CheckConsistency(), "");
        EXPECT_EQ(tableCopy.Size(), table.Size());
        EXPECT_EQ(StoredBytes(tableCopy), strStored);
    }
}
