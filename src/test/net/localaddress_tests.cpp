#include "net/localaddress.h"

#include "common/options.h"
#include "net/netsettings.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "support/clock.h"
#include "test/net/nodetables.h"
#include "test/net/privatenet.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Fabricated addresses: nothing is sent to them.
const CNetAddr addrPublic4("198.51.100.10");
const CNetAddr addrPublic4b("198.51.100.20");
const CNetAddr addrPublic6("2a01:4f8::10");

bool Reachable(NetworkClass net)
{
    LOCK(cs_mapLocalHost);
    return networkReachable[net];
}

class LocalAddressTest : public ::testing::Test
{
protected:
    void SetUp() override { discoveryEnabled = true; }
    void TearDown() override
    {
        {
            LOCK(cs_vNodes);
            vNodes.clear();
        }
        ResetLocalAddresses();
        SetFixedTime(0);
    }

    // A connected peer at the address whose handshake is done (or not).
    CPeer& AddPeer(const char* pszAddr, bool fHandshakeDone)
    {
        peers.push_back(std::make_unique<CPeer>(INVALID_SOCKET, CPeerAddress(CService(pszAddr, 3530))));
        CPeer& peer = *peers.back();
        peer.fHandshakeDone = fHandshakeDone;
        LOCK(cs_vNodes);
        vNodes.push_back(&peer);
        return peer;
    }

    std::vector<std::unique_ptr<CPeer>> peers;
};

}  // namespace

TEST_F(LocalAddressTest, ScoresOfRecordedAddresses)
{
    struct Step {
        const char* pszWhat;
        bool fDiscovery;
        CService addr;
        int nScore;
        bool fAdded;
        int nStored;  // the address's score afterwards; -1: not recorded
        const char* pszLog;
    };
    const Step steps[] = {
        {"private address", true, CService("10.1.2.3", 3530), 6, false, -1, ""},
        {"loopback", true, CService("127.0.0.1", 3530), 6, false, -1, ""},
        {"discovery off: below manual", false, CService(addrPublic4, 3530), 5, false, -1, ""},
        {"discovery off: manual", false, CService(addrPublic4, 3530), 6, true, 6, "AddLocal(198.51.100.10:3530,6)\n"},
        {"new address", true, CService(addrPublic4b, 3530), 2, true, 2, "AddLocal(198.51.100.20:3530,2)\n"},
        {"higher score: one more", true, CService(addrPublic4b, 3530), 3, true, 4, "AddLocal(198.51.100.20:3530,3)\n"},
        {"lower score: kept", true, CService(addrPublic4b, 4000), 1, true, 4, "AddLocal(198.51.100.20:4000,1)\n"},
        {"equal score: one more", true, CService(addrPublic4b, 4000), 4, true, 5, "AddLocal(198.51.100.20:4000,4)\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        discoveryEnabled = step.fDiscovery;
        CLogTail log;
        EXPECT_EQ(AddLocal(step.addr, step.nScore), step.fAdded);
        EXPECT_EQ(LocalScoreOf(step.addr), step.nStored);
        EXPECT_EQ(log.Text(), step.pszLog);
    }
    // The port of the last accepted score is the one announced.
    {
        LOCK(cs_mapLocalHost);
        EXPECT_EQ(mapLocalHost[addrPublic4b].nPort, 4000);
    }
    EXPECT_TRUE(Reachable(NET_IPV4));
    EXPECT_TRUE(IsLocalAddress(CNetAddr("198.51.100.20")));
    EXPECT_FALSE(IsLocalAddress(CNetAddr("10.1.2.3")));

    // A peer that saw us at a recorded address raises it by exactly one.
    EXPECT_TRUE(MarkLocalAddressSeen(CService(addrPublic4b, 1)));
    EXPECT_EQ(LocalScoreOf(addrPublic4b), 6);
    EXPECT_FALSE(MarkLocalAddressSeen(CService("198.51.100.99", 3530)));
    EXPECT_EQ(LocalScoreOf(CNetAddr("198.51.100.99")), -1);

    // A limited class records nothing.
    SetNetworkLimited(NET_IPV6);
    EXPECT_FALSE(AddLocal(CService(addrPublic6, 3530), 6));
    EXPECT_EQ(LocalScoreOf(addrPublic6), -1);
}

TEST_F(LocalAddressTest, LimitedAndReachableNetworks)
{
    SetNetworkReachable(NET_IPV4);
    EXPECT_TRUE(Reachable(NET_IPV4));
    EXPECT_FALSE(Reachable(NET_IPV6));
    SetNetworkReachable(NET_IPV4, false);
    SetNetworkReachable(NET_IPV6);
    EXPECT_TRUE(Reachable(NET_IPV6));
    EXPECT_TRUE(Reachable(NET_IPV4));
    SetNetworkReachable(NET_IPV6, false);
    EXPECT_TRUE(Reachable(NET_IPV4));

    SetNetworkLimited(NET_UNROUTABLE);
    EXPECT_FALSE(IsNetworkLimited(NET_UNROUTABLE));
    SetNetworkLimited(NET_TOR);
    EXPECT_TRUE(IsNetworkLimited(NET_TOR));
    EXPECT_FALSE(IsAddressNetworkLimited(addrPublic4));

    // Reachable means reachable and not limited.
    EXPECT_TRUE(IsAddressReachable(addrPublic4));
    SetNetworkLimited(NET_IPV4);
    EXPECT_TRUE(IsAddressNetworkLimited(addrPublic4));
    EXPECT_FALSE(IsAddressReachable(addrPublic4));
    SetNetworkLimited(NET_IPV4, false);
    EXPECT_TRUE(IsAddressReachable(addrPublic4));
}

TEST_F(LocalAddressTest, BestAddressByReachabilityThenScoreThenOrder)
{
    SetFixedTime(1700000000);
    // Nothing recorded: the empty announcement.
    CPeerAddress addrNone = GetLocalAddressFor(nullptr);
    EXPECT_EQ(addrNone.ToString(), "0.0.0.0:0");
    EXPECT_EQ(addrNone.nServices, 0u);

    ASSERT_TRUE(AddLocal(CService(addrPublic4b, 3530), 3));
    ASSERT_TRUE(AddLocal(CService(addrPublic4, 3531), 3));
    ASSERT_TRUE(AddLocal(CService(addrPublic6, 3532), 1));

    const CNetAddr partner4("203.0.113.5");
    const CNetAddr partner6("2a02:1800::5");
    CService addr;
    // Equal reachability and score: the first by address bytes.
    ASSERT_TRUE(FindBestLocalAddress(addr, &partner4));
    EXPECT_EQ(addr.ToString(), "198.51.100.10:3531");
    // An IPv6 partner reaches our IPv6 address best, whatever its score.
    ASSERT_TRUE(FindBestLocalAddress(addr, &partner6));
    EXPECT_EQ(addr.ToString(), "[2a01:4f8::10]:3532");
    // A higher score wins among the equally reachable.
    ASSERT_TRUE(AddLocal(CService(addrPublic4b, 3530), 3));
    ASSERT_TRUE(FindBestLocalAddress(addr, &partner4));
    EXPECT_EQ(addr.ToString(), "198.51.100.20:3530");

    CPeerAddress addrFor = GetLocalAddressFor(&partner4);
    EXPECT_EQ(addrFor.ToString(), "198.51.100.20:3530");
    EXPECT_EQ(addrFor.nServices, localServices);
    EXPECT_EQ(addrFor.nTime, 1700000000u);

    listeningDisabled = true;
    EXPECT_FALSE(FindBestLocalAddress(addr, &partner4));
    addrNone = GetLocalAddressFor(&partner4);
    EXPECT_EQ(addrNone.ToString(), "0.0.0.0:0");
    EXPECT_EQ(addrNone.nServices, 0u);
}

TEST_F(LocalAddressTest, AdvertisingQueuesEachPeerItsBestAddressOnce)
{
    CPeer& peer4 = AddPeer("203.0.113.5", true);
    CPeer& peer6 = AddPeer("2a02:1800::5", true);
    CPeer& peerNew = AddPeer("203.0.113.6", false);

    ASSERT_TRUE(AddLocal(CService(addrPublic4, 3530), 2));
    ASSERT_TRUE(AddLocal(CService(addrPublic6, 3530), 1));
    // The IPv4 peer got the IPv4 address once (the second addition did not
    // change its best), the IPv6 peer first that and then the IPv6 one.
    ASSERT_EQ(peer4.vAddressQueue.size(), 1u);
    EXPECT_EQ(peer4.vAddressQueue[0].ToString(), "198.51.100.10:3530");
    EXPECT_EQ(peer4.addrLocal.ToString(), "198.51.100.10:3530");
    ASSERT_EQ(peer6.vAddressQueue.size(), 2u);
    EXPECT_EQ(peer6.vAddressQueue[1].ToString(), "[2a01:4f8::10]:3530");
    EXPECT_EQ(peer6.addrLocal.ToString(), "[2a01:4f8::10]:3530");
    // A peer still in its handshake is left alone.
    EXPECT_TRUE(peerNew.vAddressQueue.empty());

    // A changed port of the best address is announced again.
    ASSERT_TRUE(AddLocal(CService(addrPublic4, 3540), 5));
    ASSERT_EQ(peer4.vAddressQueue.size(), 2u);
    EXPECT_EQ(peer4.vAddressQueue[1].ToString(), "198.51.100.10:3540");
}

// The host name's addresses, from a hosts file of the test's own on a
// network of its own: the public ones are recorded at the interface score
// with the listening port, the private one is not.
TEST_F(LocalAddressTest, DiscoveryRecordsTheHostNamesPublicAddresses)
{
    char pszHostName[1000] = {};
    ASSERT_EQ(gethostname(pszHostName, sizeof(pszHostName) - 1), 0);
    const std::string strHosts = std::string("198.51.100.33 ") + pszHostName + "\n" +
                                 "2a01:4f8::33 " + pszHostName + "\n" +
                                 "10.0.0.7 " + pszHostName + "\n";
    EXPECT_IN_PRIVATE_NETWORK(strHosts, [] {
        discoveryEnabled = false;
        DiscoverLocalAddresses();
        {
            LOCK(cs_mapLocalHost);
            CHILD_CHECK(mapLocalHost.empty());
        }
        discoveryEnabled = true;
        mapOptions["-port"] = "18444";
        LoadNetSettingsFromOptions();
        DiscoverLocalAddresses();
        LOCK(cs_mapLocalHost);
        CHILD_CHECK(mapLocalHost.size() == 2);
        for (const char* pszAddr : {"198.51.100.33", "2a01:4f8::33"}) {
            auto it = mapLocalHost.find(CNetAddr(pszAddr));
            CHILD_CHECK(it != mapLocalHost.end() && it->second.nScore == SCORE_INTERFACE &&
                        it->second.nPort == 18444);
        }
        CHILD_CHECK(networkReachable[NET_IPV4] && networkReachable[NET_IPV6]);
        return true;
    });
}
