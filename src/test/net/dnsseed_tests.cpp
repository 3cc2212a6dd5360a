/*
 * Runs the body of the DNS seed thread directly in the test and checks what it leaves behind:
 * addresses in peerAddressTable, a name in oneShotAddresses, and log lines. The seed entry,
 * network flag and proxy are globals set before each run, and they decide whether the seed is
 * resolved, skipped or queued. The fixture puts these globals back afterwards, together with the
 * clock and both tables.
 */
#include "net/dnsseed.h"

#include "common/datadir.h"
#include "net/outbound.h"
#include "net/peeraddresstable.h"
#include "net/threadbodies.h"
#include "support/clock.h"
#include "test/net/loopback.h"
#include "test/net/nodetables.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

class DnsSeedTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        dnsSeedEntry = savedEntry;
        ClearProxySettings();
        fTestNet = false;
        SetFixedTime(0);
        ResetPeerAddressTable();
        LOCK(cs_oneShotAddresses);
        oneShotAddresses.clear();
    }

    // Initialised when the fixture is built, before a test body replaces the global, so TearDown
    // has the original to restore.
    std::string savedEntry = dnsSeedEntry;
};

}  // namespace

TEST_F(DnsSeedTest, LiteralSeedBecomesAnAddressSeenThreeToSevenDaysAgo)
{
    const int64_t nNow = 1700000000;
    SetFixedTime(nNow);
    // A numeric address resolves without a DNS query, so the test needs no network.
    dnsSeedEntry = "198.51.100.70";
    CLogTail log;
    ThreadDNSAddressSeedBody();
    EXPECT_NE(log.Text().find("ThreadDNSAddressSeed started\n"
                              "Loading addresses from DNS seeds (could take a while)\n"
                              "Added 1 addresses from 198.51.100.70: 0 tried, 1 new\n"
                              "1 addresses found from DNS seeds\n"),
              std::string::npos)
        << log.Text();
    ASSERT_EQ(peerAddressTable.Size(), 1);
    const CPeerAddress addr = peerAddressTable.Select(100);
    EXPECT_EQ(static_cast<const CService&>(addr), CService(CNetAddr("198.51.100.70"), 3530));
    EXPECT_EQ(addr.nServices, 1u);
    EXPECT_LE(addr.nTime, nNow - 259200);
    // 259,200 s is three days and 345,600 s four more. The bound is strict, so the age stays just
    // short of seven days.
    EXPECT_GT(addr.nTime, nNow - 259200 - 345600);
}

TEST_F(DnsSeedTest, TestNetworkUnresolvedSeedAndNameProxyFindNothing)
{
    struct Case {
        bool fTestNetIn;
        bool fNameProxy;
        const char* pszEntry;
        // A contiguous piece of the log: in the test network case no "Loading addresses" line may
        // come between the start and the count, which shows that the seeds were passed over.
        const char* pszLog;
        bool fQueued;
    } cases[] = {
        {true, false, "198.51.100.70", "ThreadDNSAddressSeed started\n0 addresses found from DNS seeds\n", false},
        {false, false, "", "(could take a while)\n0 addresses found from DNS seeds\n", false},
        // Not looked up past the proxy: queued for a connection through it.
        {false, true, "seed.example", "(could take a while)\n0 addresses found from DNS seeds\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLog);
        fTestNet = c.fTestNetIn;
        dnsSeedEntry = c.pszEntry;
        // Drops any proxy from the previous case; without this, the result would depend on the
        // order of the table.
        ClearProxySettings();
        if (c.fNameProxy)
            EXPECT_TRUE(SetHostNameProxy(CService("127.0.0.1", 9050), 5));
        CLogTail log;
        ThreadDNSAddressSeedBody();
        EXPECT_NE(log.Text().find(c.pszLog), std::string::npos) << log.Text();
        EXPECT_EQ(peerAddressTable.Size(), 0);
        LOCK(cs_oneShotAddresses);
        EXPECT_EQ(oneShotAddresses, c.fQueued ? std::deque<std::string>{c.pszEntry} : std::deque<std::string>{});
        // Emptied under the same lock, so that a queued name is not counted against the next case.
        oneShotAddresses.clear();
    }
}
