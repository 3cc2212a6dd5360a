/*
 * Drives peers to misbehave and checks when their addresses become banned, for how long, and which
 * addresses are exempt. The tests add points through Misbehaving, which marks the peer for
 * disconnection at the threshold, and then query IsBanned by address while a fixed clock is moved
 * forward. Threshold and ban length come from mapOptions, and a change there is followed by
 * LoadNetSettingsFromOptions to take effect. The ban table, options, settings and clock are shared
 * by the whole process, so the fixture resets them after each test.
 */
#include "net/banlist.h"

#include "common/options.h"
#include "net/netsettings.h"
#include "net/peer.h"
#include "net/socket.h"
#include "support/clock.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const int64_t nNow = 1700000000;

class BanListTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFixedTime(nNow); }
    void TearDown() override
    {
        CPeer::ClearBanned();
        // The map must be emptied before the settings are loaded again; in the other order the
        // last test's ban time and threshold would carry over into the next one.
        mapOptions.clear();
        LoadNetSettingsFromOptions();
        SetFixedTime(0);
    }
};

// A peer at the (fabricated) address with a connected socket.
std::unique_ptr<CPeer> ConnectedPeer(const char* pszAddr, SOCKET& hOtherEnd)
{
    // The text name shows up in the log lines the tests compare, followed by port 3530 from the
    // address. The peer end of the pair belongs to the peer once assigned, while the caller must
    // close hOtherEnd.
    auto ppeer = std::make_unique<CPeer>(INVALID_SOCKET, CPeerAddress(CService(pszAddr, 3530)), pszAddr);
    SOCKET hPeerEnd = INVALID_SOCKET;
    ConnectedPair(hPeerEnd, hOtherEnd);
    ppeer->hSocket = hPeerEnd;
    return ppeer;
}

}  // namespace

TEST_F(BanListTest, ReachingBanScoreDisconnectsAndBansForBanTime)
{
    mapOptions["-bantime"] = "3600";
    LoadNetSettingsFromOptions();
    SOCKET hOtherEnd = INVALID_SOCKET;
    std::unique_ptr<CPeer> ppeer = ConnectedPeer("198.51.100.7", hOtherEnd);
    // With no "-banscore" set, the threshold is 100: 95 + 4 = 99 stays below it, and 99 + 6 = 105
    // passes it.
    ppeer->nBanScore = 95;
    {
        CLogTail log;
        EXPECT_FALSE(ppeer->Misbehaving(4));
        EXPECT_EQ(log.Text(), "Misbehaving: 198.51.100.7:3530 (95 -> 99)\n");
        EXPECT_FALSE(ppeer->fDisconnectRequested);
        EXPECT_FALSE(CPeer::IsBanned(ppeer->addr));
    }
    {
        CLogTail log;
        EXPECT_TRUE(ppeer->Misbehaving(6));
        EXPECT_EQ(log.Text(), "Misbehaving: 198.51.100.7:3530 (99 -> 105) DISCONNECTING\n");
    }
    // Only marked: the socket loop closes the socket, for a number closed
    // here could be a new connection's by the time the loop sends on it.
    const SOCKET hPeerEnd = ppeer->hSocket;
    EXPECT_TRUE(ppeer->fDisconnectRequested);
    EXPECT_NE(hPeerEnd, INVALID_SOCKET);
    char ch;
    // MSG_DONTWAIT keeps this from hanging on an open, silent connection: -1 means nothing to read
    // yet, whereas a closed one would give 0.
    EXPECT_EQ(recv(hOtherEnd, &ch, 1, MSG_DONTWAIT), -1);  // still open
    ppeer->DisconnectSocket();  // as the socket loop does
    EXPECT_EQ(ppeer->hSocket, INVALID_SOCKET);
    EXPECT_EQ(recv(hOtherEnd, &ch, 1, 0), 0);  // the peer sees the connection end
    CloseSocket(hOtherEnd);

    // The address is refused on any port until the ban time has passed.
    const struct {
        int64_t nTime;
        const char* pszAddr;
        bool fBanned;
    } cases[] = {
        {nNow, "198.51.100.7", true},
        {nNow + 3599, "198.51.100.7", true},
        {nNow + 3600, "198.51.100.7", false},
        {nNow, "198.51.100.8", false},
    };
    // The end of a ban is exclusive: with 3600 seconds it still holds at +3599 and is over at
    // +3600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTime - nNow);
        SetFixedTime(c.nTime);
        EXPECT_EQ(CPeer::IsBanned(CNetAddr(c.pszAddr)), c.fBanned);
    }
    SetFixedTime(nNow);
    {
        LOCK(cs_bannedUntil);
        EXPECT_EQ(bannedUntil.size(), 1u);  // a passed ban stays listed
    }

    // A later ban with a shorter time does not shorten it.
    mapOptions["-bantime"] = "60";
    LoadNetSettingsFromOptions();
    SOCKET hOtherEnd2 = INVALID_SOCKET;
    std::unique_ptr<CPeer> ppeerAgain = ConnectedPeer("198.51.100.7", hOtherEnd2);
    // The clock is back at nNow, so this ban alone would end at +60. Still being banned at +3599
    // proves that the later of the two end times is kept.
    EXPECT_TRUE(ppeerAgain->Misbehaving(100));
    CloseSocket(hOtherEnd2);
    SetFixedTime(nNow + 3599);
    EXPECT_TRUE(CPeer::IsBanned(CNetAddr("198.51.100.7")));

    // "-banscore" sets where the ban begins.
    mapOptions["-banscore"] = "10";
    LoadNetSettingsFromOptions();
    CPeer peerStrict(INVALID_SOCKET, CPeerAddress(CService("198.51.100.9", 3530)));
    // 9 stays under the threshold of 10, and 9 + 1 equals it, which is enough to ban.
    EXPECT_FALSE(peerStrict.Misbehaving(9));
    EXPECT_TRUE(peerStrict.Misbehaving(1));
    EXPECT_TRUE(peerStrict.fDisconnectRequested);

    CPeer::ClearBanned();
    EXPECT_FALSE(CPeer::IsBanned(CNetAddr("198.51.100.7")));
}

TEST_F(BanListTest, LoopbackAndNullPeersAreNeverBanned)
{
    for (const char* pszAddr : {"127.0.0.1", "127.8.9.10", "0.0.0.0", "::1"}) {
        SCOPED_TRACE(pszAddr);
        SOCKET hOtherEnd = INVALID_SOCKET;
        std::unique_ptr<CPeer> ppeer = ConnectedPeer(pszAddr, hOtherEnd);
        CLogTail log;
        EXPECT_FALSE(ppeer->Misbehaving(1000));
        EXPECT_EQ(log.Text(), std::string("Warning: Local node ") + pszAddr + " misbehaving (delta: 1000)!\n");
        EXPECT_EQ(ppeer->nBanScore, 0);
        EXPECT_FALSE(ppeer->fDisconnectRequested);
        EXPECT_NE(ppeer->hSocket, INVALID_SOCKET);
        EXPECT_FALSE(CPeer::IsBanned(ppeer->addr));
        CloseSocket(hOtherEnd);
    }
    LOCK(cs_bannedUntil);
    EXPECT_TRUE(bannedUntil.empty());
}

TEST_F(BanListTest, BansOutliveThePeersThatEarnedThem)
{
    std::vector<CNetAddr> vBanned;
    for (int n = 0; n < 300; n++) {
        const std::string strAddr = "198.51." + std::to_string(n / 200) + "." + std::to_string(n % 200 + 1);
        // The peer is destroyed at the end of each pass, so the later checks can succeed only if
        // the ban is held outside it.
        auto ppeer = std::make_unique<CPeer>(INVALID_SOCKET, CPeerAddress(CService(strAddr, 3530 + n)));
        // Some earn their ban in small steps.
        for (int nStep = 0; nStep < (n % 3 == 0 ? 10 : 1); nStep++)
            ppeer->Misbehaving(n % 3 == 0 ? 10 : 100);
        EXPECT_TRUE(ppeer->fDisconnectRequested);
        vBanned.push_back(ppeer->addr);
    }
    for (const CNetAddr& addr : vBanned)
        EXPECT_TRUE(CPeer::IsBanned(addr)) << addr.ToString();
    EXPECT_FALSE(CPeer::IsBanned(CNetAddr("198.51.2.1")));
    // No "-bantime" is set in this test, so this checks that a default ban has run out after a
    // day.
    SetFixedTime(nNow + 86400);
    EXPECT_FALSE(CPeer::IsBanned(vBanned.front()));
}
