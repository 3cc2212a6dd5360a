#include "net/outbound.h"

#include "common/netparams.h"
#include "net/banlist.h"
#include "net/localaddress.h"
#include "net/threadbodies.h"
#include "test/net/addresstablefixture.h"
#include "test/net/loopback.h"
#include "test/net/peerloopfixture.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A port on 127.0.0.1 that nothing listens on.
CService ClosedService()
{
    // The return value is copied out before the local listener is destroyed, so the caller keeps a
    // port number that was just in use but no longer has a listener behind it.
    CLoopbackListener listener;
    return listener.service;
}

class OutboundTest : public PeerLoopTest
{
protected:
    void SetUp() override { psemSaved = outboundSemaphore.exchange(&sem); }
    void TearDown() override
    {
        // sem is a member of the fixture, so the global pointer has to be put back before the
        // fixture is destroyed, or it would point at a dead object.
        PeerLoopTest::TearDown();
        outboundSemaphore = psemSaved;
        LOCK(cs_oneShotAddresses);
        oneShotAddresses.clear();
    }

    // Returns a copy taken under the lock, so a test can compare the whole queue without holding
    // cs_oneShotAddresses.
    std::deque<std::string> OneShotQueue()
    {
        LOCK(cs_oneShotAddresses);
        return oneShotAddresses;
    }

    CCountingSemaphore sem{1};
    CCountingSemaphore* psemSaved = nullptr;
};

}  // namespace

TEST_F(OutboundTest, ConnectSocketAddsADialedPeerOnceAndAFailureAddsNone)
{
    CLoopbackListener listener;
    CLogTail log;
    CPeer* ppeer = ConnectSocket(CPeerAddress(listener.service));
    ASSERT_NE(ppeer, nullptr);
    SOCKET hAccepted = listener.Accept();
    EXPECT_NE(hAccepted, INVALID_SOCKET);
    EXPECT_TRUE(IsInPeerList(ppeer));
    EXPECT_EQ(ppeer->GetRefCount(), 1);
    EXPECT_TRUE(ppeer->fDialedOut);
    EXPECT_FALSE(ppeer->fInbound);
    EXPECT_FALSE(ppeer->fOneShot);
    EXPECT_NE(fcntl(ppeer->hSocket, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_TRUE(SendsAtOnce(ppeer->hSocket));
    EXPECT_EQ(ppeer->addrName, listener.service.ToString());
    {
        // Our "version" waits for the socket loop.
        LOCK(ppeer->cs_vSend);
        // The command name starts at byte 4 of the message and is read as a C string up to its
        // zero byte. The size check must come first, as the read below would otherwise run past a
        // short or empty buffer.
        ASSERT_GT(ppeer->vSend.size(), 16u);
        EXPECT_EQ(std::string(&ppeer->vSend[4]), "version");
    }
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("trying connection " + listener.service.ToString() + " lastseen="), std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find("connected " + listener.service.ToString() + "\n"), std::string::npos) << strLog;

    // The same address and port again: the connected peer, one more reference.
    EXPECT_EQ(ConnectSocket(CPeerAddress(listener.service)), ppeer);
    EXPECT_EQ(ppeer->GetRefCount(), 2);
    // Gives back the reference the second call added, so the count is 1 again.
    ppeer->Release();
    EXPECT_EQ(ConnectSocket(CPeerAddress(ClosedService())), nullptr);
    EXPECT_EQ(PeerCount(), 1u);

    // By name, with a slot and as a one-shot target: the peer has the
    // address the name led to, and the slot and flag from the start.
    CLoopbackListener named;
    CSemaphoreHold hold(sem, true);
    ASSERT_TRUE(hold.IsHeld());
    CLogTail logNamed;
    // The address is left empty, so the name alone tells where to connect.
    CPeer* ppeerNamed = ConnectSocket(CPeerAddress(), named.service.ToString(), &hold, true);
    ASSERT_NE(ppeerNamed, nullptr);
    SOCKET hNamed = named.Accept();
    EXPECT_EQ(static_cast<const CService&>(ppeerNamed->addr), named.service);
    EXPECT_EQ(ppeerNamed->addrName, named.service.ToString());
    EXPECT_TRUE(ppeerNamed->fOneShot);
    EXPECT_TRUE(ppeerNamed->outboundHold.IsHeld());
    // The slot moved into the peer instead of being shared: with a single slot, only one of the
    // two holds can have it.
    EXPECT_FALSE(hold.IsHeld());
    EXPECT_NE(logNamed.Text().find("trying connection " + named.service.ToString() + " lastseen=0.0hrs\n"),
              std::string::npos)
        << logNamed.Text();
    CloseSocket(hAccepted);
    CloseSocket(hNamed);
}

TEST_F(OutboundTest, OpenOutboundConnectionSkipsKnownOwnAndBannedTargets)
{
    CLoopbackListener listener;
    CSemaphoreHold hold(sem, true);
    ASSERT_TRUE(OpenOutboundConnection(CPeerAddress(listener.service), &hold));
    SOCKET hAccepted = listener.Accept();
    CPeer* ppeer = FindPeerByService(listener.service);
    ASSERT_NE(ppeer, nullptr);
    EXPECT_TRUE(ppeer->outboundHold.IsHeld());
    EXPECT_FALSE(hold.IsHeld());
    // The role's counter ends at 0, where it began, so a successful dial leaves it balanced.
    EXPECT_EQ(runningThreadCounts[ROLE_OPEN_CONNECTIONS], 0);

    const CService addrOwn("198.51.100.20", 3530);
    ASSERT_TRUE(AddLocal(addrOwn, SCORE_MANUAL));
    BanAddressUntil(CNetAddr("127.0.0.2"), CurrentTime() + 3600);
    // Each target is refused for one reason. The first shares only the IP of the connected peer,
    // the second has an empty address so only its name can match, and the banned one differs in IP
    // from that peer, so the ban has to catch it.
    const struct {
        const char* pszWhat;
        CService addr;
        std::string strName;
        bool fShutdown;
    } cases[] = {
        {"connected on another port", CService("127.0.0.1", ClosedService().GetPort()), "", false},
        {"a peer of that name", CService(), listener.service.ToString(), false},
        {"banned", CService("127.0.0.2", listener.service.GetPort()), "", false},
        {"our own address", addrOwn, "", false},
        {"shutting down", ClosedService(), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fShuttingDown = c.fShutdown;
        CLogTail log;
        EXPECT_FALSE(OpenOutboundConnection(CPeerAddress(c.addr), nullptr, c.strName));
        // A false result alone could also come from a failed dial, as with a closed port. The
        // missing log line shows that the target was refused before any attempt.
        EXPECT_EQ(log.Text().find("trying connection"), std::string::npos);
        EXPECT_EQ(PeerCount(), 1u);
    }
    fShuttingDown = false;
    {
        LOCK(cs_mapLocalHost);
        mapLocalHost.erase(addrOwn);
    }
    CloseSocket(hAccepted);
}

TEST_F(OutboundTest, OneShotTargetRetriedWhenItFailsDroppedWithoutSlotConnectedOnce)
{
    const std::string strClosed = ClosedService().ToString();
    AddOneShotAddress(strClosed);
    AddOneShotAddress("second.invalid");
    ProcessOneShotAddress();
    // The failed target went from the front to the back of the queue, behind the one not yet
    // tried.
    EXPECT_EQ(OneShotQueue(), std::deque<std::string>({"second.invalid", strClosed}));
    // This try also keeps the slot, which leaves the semaphore at 0 for the next call.
    EXPECT_TRUE(sem.TryWait());  // the slot came back
    // No slot free: the target is dropped.
    ProcessOneShotAddress();
    EXPECT_EQ(OneShotQueue(), std::deque<std::string>({strClosed}));
    sem.Signal();

    {
        LOCK(cs_oneShotAddresses);
        oneShotAddresses.clear();
    }
    CLoopbackListener listener;
    AddOneShotAddress(listener.service.ToString());
    ProcessOneShotAddress();
    SOCKET hAccepted = listener.Accept();
    EXPECT_TRUE(OneShotQueue().empty());
    CPeer* ppeer = FindPeerByName(listener.service.ToString());
    ASSERT_NE(ppeer, nullptr);
    EXPECT_TRUE(ppeer->fOneShot);
    EXPECT_TRUE(ppeer->fDialedOut);
    EXPECT_TRUE(ppeer->outboundHold.IsHeld());
    EXPECT_FALSE(sem.TryWait());
    CloseSocket(hAccepted);
}

TEST(ChooseOutboundAddress, CandidatesPassOverRecentTriesOtherPortsAndLimitedNetworks)
{
    const int64_t nNow = 1700000000;
    const unsigned short portDefault = static_cast<unsigned short>(NetParams().nDefaultPort);
    // Candidates 1.0.0.<n> (n from 1), as the case makes them.
    struct Case {
        const char* pszWhat;
        int nOutbound;
        unsigned short port;
        int64_t nTriedAgo;  // -1: never tried
        bool fLimitIPv4;
        bool fFirstInOutboundGroup;
        bool fFirstInvalid;
        int nChosen;  // 0: none
        int nDraws;
        int nBias;
    } cases[] = {
        {"the first fits", 0, portDefault, -1, false, false, false, 1, 1, 10},
        {"another port", 3, 4000, -1, false, false, false, 50, 50, 40},
        {"tried 5 minutes ago", 8, portDefault, 300, false, false, false, 30, 30, 90},
        {"tried 11 minutes ago", 20, portDefault, 660, false, false, false, 1, 1, 90},
        {"network limited", 0, portDefault, -1, true, false, false, 0, 101, 10},
        {"group of an outbound peer", 0, portDefault, -1, false, true, false, 0, 1, 10},
        {"an invalid candidate", 0, portDefault, -1, false, false, true, 0, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        int nDraws = 0;
        int nBias = -1;
        auto draw = [&](int nBiasIn) {
            nBias = nBiasIn;
            nDraws++;
            if (c.fFirstInvalid && nDraws == 1)
                return CPeerAddress();
            CPeerAddress addr(NumberedService(uint32_t(nDraws), c.port));
            // A last try of 0 stands for never tried, which lies so far back that it cannot count
            // as recent.
            addr.nLastTry = c.nTriedAgo < 0 ? 0 : nNow - c.nTriedAgo;
            return addr;
        };
        std::set<std::vector<unsigned char>> setGroups;
        if (c.fFirstInOutboundGroup)
            setGroups.insert(NumberedService(1).GetGroupKey());
        SetNetworkLimited(NET_IPV4, c.fLimitIPv4);
        const CPeerAddress addr = ChooseOutboundAddress(draw, setGroups, c.nOutbound, nNow);
        // The limit is global, so it is lifted before the checks and cannot leak into another
        // case.
        SetNetworkLimited(NET_IPV4, false);
        if (c.nChosen == 0)
            EXPECT_FALSE(addr.IsValid()) << addr.ToString();
        else
            EXPECT_EQ(static_cast<const CService&>(addr), NumberedService(uint32_t(c.nChosen), c.port));
        EXPECT_EQ(nDraws, c.nDraws);
        EXPECT_EQ(nBias, c.nBias);
    }
}

TEST_F(OutboundTest, ConnectTargetsTakeNoSlotAddedNodesDoAndBothStopOnShutdown)
{
    const struct {
        const char* pszOption;
        void (*pfnBody)();
        const char* pszStarted;
        bool fHoldsSlot;
    } cases[] = {
        {"-connect", ThreadOpenConnectionsBody, "ThreadOpenConnections started\n", false},
        {"-addnode", ThreadOpenAddedConnectionsBody, "ThreadOpenAddedConnections started\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOption);
        CLoopbackListener listener;
        mapOptions[c.pszOption] = listener.service.ToString();
        mapMultiOptions[c.pszOption] = {listener.service.ToString()};
        StartLoop(c.pfnBody, c.pszStarted);
        SOCKET hAccepted = listener.Accept();
        EXPECT_NE(hAccepted, INVALID_SOCKET);
        // The kernel can complete the connection before the thread has added its peer to the list,
        // so an accepted socket does not yet mean that vNodes has an entry.
        ASSERT_TRUE(WaitUntil([] { return PeerCount() == 1; }));
        {
            LOCK(cs_vNodes);
            EXPECT_TRUE(vNodes[0]->fDialedOut);
            EXPECT_EQ(vNodes[0]->outboundHold.IsHeld(), c.fHoldsSlot);
        }
        // The shutdown ends the thread within its pause (the "-addnode"
        // pass pause of two minutes included).
        StopLoop();
        // Left set, the flag would end the next case's loop before it dials.
        fShuttingDown = false;
        CloseSocket(hAccepted);
        mapOptions.clear();
        mapMultiOptions.clear();
        LOCK(cs_vNodes);
        // A peer left over from the first case would satisfy the wait for one peer at once, and
        // the second case would then examine the wrong peer.
        for (CPeer* ppeer : vNodes)
            delete ppeer;
        vNodes.clear();
    }
}

TEST(SeedAddresses, MainNetworkSeedsWereSeenOneToTwoWeeksAgo)
{
    const int64_t nNow = 1700000000;
    // The seeds' times are relative to the clock, so it is fixed to make the bounds below exact.
    SetFixedTime(nNow);
    const std::vector<CPeerAddress> vSeeds = SeedAddresses();
    SetFixedTime(0);
    EXPECT_EQ(vSeeds.size(), 39u);
    std::set<CService> setDistinct;
    for (const CPeerAddress& addr : vSeeds) {
        SCOPED_TRACE(addr.ToString());
        EXPECT_TRUE(addr.IsIPv4());
        EXPECT_EQ(addr.GetPort(), NetParams().nDefaultPort);
        EXPECT_EQ(addr.nServices, 1u);
        // 604800 seconds are 7 days, so with this clock a time must be above 1698790400 and at
        // most 1699395200.
        EXPECT_LE(int64_t(addr.nTime), nNow - 604800);
        EXPECT_GT(int64_t(addr.nTime), nNow - 2 * 604800);
        setDistinct.insert(addr);
    }
    // The set drops equal address and port pairs, so equal sizes mean no seed is listed twice.
    EXPECT_EQ(setDistinct.size(), vSeeds.size());
}
