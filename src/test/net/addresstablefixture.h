// The address-table tests' helpers: a seeded random source with a clock the
// test sets, addresses by number, and the table read back from its stored
// form by a reader of the layout's own.
#ifndef QUORVELLA_TEST_NET_ADDRESSTABLEFIXTURE_H
#define QUORVELLA_TEST_NET_ADDRESSTABLEFIXTURE_H

#include "net/peeraddresstable.h"
#include "support/serialize.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

// Random draws from a seeded generator, a fixed key and a clock at nNow.
class CTestTableSource : public CAddressTableSource
{
public:
    explicit CTestTableSource(uint64_t nSeed = 1) : rng(nSeed), vchKey(32, 0x5a) {}

    int RandomIntBelow(int n) override
    {
        return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng);
    }
    std::vector<unsigned char> RandomKey() override
    {
        nKeysDrawn++;
        return vchKey;
    }
    int64_t Now() override { return nNow; }

    std::mt19937_64 rng;
    std::vector<unsigned char> vchKey;  // what RandomKey gives
    int nKeysDrawn = 0;
    int64_t nNow = 1700000000;
};

// The public IPv4 address 1.<n / 65536>.<n / 256>.<n> (the first byte kept
// away from 0, 10, 127 and the other private ranges), with the port.
inline CService NumberedService(uint32_t n, unsigned short port = 3530)
{
    struct in_addr ipv4;
    ipv4.s_addr = htonl((uint32_t(1 + (n >> 24) % 8) << 24) | (n & 0xffffff));
    return CService(ipv4, port);
}

// An address seen at nTime.
inline CPeerAddress SeenAt(const CService& service, int64_t nTime)
{
    CPeerAddress addr(service);
    addr.nTime = static_cast<uint32_t>(nTime);
    return addr;
}

// The stored form of a table read field by field.
struct CTableDump {
    unsigned char nFormat = 0;
    std::vector<unsigned char> vchKey;
    int32_t nNew = 0, nTried = 0, nBuckets = 0;
    std::vector<CPeerAddressEntry> vNew, vTried;
    std::vector<std::vector<int32_t>> vvBuckets;  // positions among vNew

    // How many bucket lists name each new entry.
    std::vector<int> BucketCounts() const
    {
        std::vector<int> vCount(vNew.size(), 0);
        for (const std::vector<int32_t>& vBucket : vvBuckets)
            for (int32_t nIndex : vBucket)
                vCount.at(nIndex)++;
        return vCount;
    }
};

inline CTableDump DumpTable(const CPeerAddressTable& table)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << table;
    CTableDump dump;
    ss >> dump.nFormat >> dump.vchKey >> dump.nNew >> dump.nTried >> dump.nBuckets;
    dump.vNew.resize(dump.nNew);
    for (CPeerAddressEntry& entry : dump.vNew)
        ss >> entry;
    dump.vTried.resize(dump.nTried);
    for (CPeerAddressEntry& entry : dump.vTried)
        ss >> entry;
    dump.vvBuckets.resize(dump.nBuckets);
    for (std::vector<int32_t>& vBucket : dump.vvBuckets) {
        int32_t nSize = 0;
        ss >> nSize;
        vBucket.resize(nSize);
        for (int32_t& nIndex : vBucket)
            ss >> nIndex;
    }
    EXPECT_TRUE(ss.empty());
    return dump;
}

inline std::string StoredBytes(const CPeerAddressTable& table)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << table;
    return ss.str();
}

#endif  // QUORVELLA_TEST_NET_ADDRESSTABLEFIXTURE_H
