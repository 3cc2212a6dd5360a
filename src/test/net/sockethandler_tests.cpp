/*
 * Checks the listening sockets and the socket loop over real connections: who is accepted, when
 * input is read, how output drains, and when a peer is dropped and retired. A loop test starts the
 * loop in a thread, connects a client or puts a ready-made peer into the list, and polls with
 * WaitUntil until the loop has acted. The list and the peers' streams are shared with that thread
 * and are used under their locks. A peer inspected after it has left the list needs a reference of
 * the test's own. Setting fDisconnectRequested is how a test makes the loop retire a peer.
 */
#include "net/sockethandler.h"

#include "common/uisignals.h"
#include "net/banlist.h"
#include "net/localaddress.h"
#include "net/loopwake.h"
#include "net/netsettings.h"
#include "test/net/stubhooks.h"
#include "net/threadbodies.h"
#include "test/net/loopback.h"
#include "test/net/peerloopfixture.h"
#include "test/net/privatenet.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

namespace {

// The port the last listening socket was bound to.
unsigned short ListenPort()
{
    // Tests bind to port 0, which lets the system choose a free port, so the number has to be
    // asked for afterwards.
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    EXPECT_EQ(getsockname(listenSockets.back(), reinterpret_cast<struct sockaddr*>(&sa), &len), 0);
    CService service;
    EXPECT_TRUE(service.FromSockAddr(reinterpret_cast<struct sockaddr*>(&sa)));
    return service.GetPort();
}

// A blocking client connected to 127.0.0.1 at the port.
SOCKET ConnectClient(unsigned short port)
{
    // The helpers that return a value use EXPECT, since a failing ASSERT returns nothing and does
    // not compile in them.
    SOCKET hSocket = CreateTcpSocket(AF_INET);
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    EXPECT_TRUE(CService("127.0.0.1", port).ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len));
    EXPECT_EQ(connect(hSocket, reinterpret_cast<struct sockaddr*>(&sa), len), 0);
    return hSocket;
}

// Whether the other end closed the connection (waited for up to 10 s).
bool ClosedByOtherEnd(SOCKET hSocket)
{
    char ch;
    // recv gives 0 for an orderly end only. Data, or a reset, which gives -1, both count as not
    // closed.
    return WaitForSocket(hSocket, SOCKET_WAIT_READ, 10000) == SOCKET_READY && recv(hSocket, &ch, 1, 0) == 0;
}

// The lines of the text that begin with the prefix, in order.
std::string LinesStartingWith(const std::string& strText, const std::string& strPrefix)
{
    std::string strLines;
    size_t nPos = 0;
    while (nPos < strText.size()) {
        size_t nEnd = strText.find('\n', nPos);
        // The end lies past the newline, so each line keeps it. A last line without a newline runs
        // to the end of the text.
        nEnd = nEnd == std::string::npos ? strText.size() : nEnd + 1;
        if (strText.compare(nPos, strPrefix.size(), strPrefix) == 0)
            strLines += strText.substr(nPos, nEnd - nPos);
        nPos = nEnd;
    }
    return strLines;
}

// Gives the loopback interface the IPv4 address as its alias "lo:<n>" (in a
// network namespace of the test's own).
bool AddLoopbackAddress(int nAlias, const char* pszAddress)
{
    // Setting an address on a name such as "lo:1" creates that alias. It needs administrator
    // rights over the network, which a namespace of one's own can give.
    struct ifreq ifr;
    memset(&ifr, 0, sizeof(ifr));
    snprintf(ifr.ifr_name, sizeof(ifr.ifr_name), "lo:%d", nAlias);
    struct sockaddr_in* psa = reinterpret_cast<struct sockaddr_in*>(&ifr.ifr_addr);
    psa->sin_family = AF_INET;
    if (inet_pton(AF_INET, pszAddress, &psa->sin_addr) != 1)
        return false;
    // The ioctl needs some IPv4 socket as its handle. Nothing is sent through it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool fAdded = fd >= 0 && ioctl(fd, SIOCSIFADDR, &ifr) == 0;
    if (fd >= 0)
        close(fd);
    return fAdded;
}

// A blocking client from the source address (any port) connected to addr.
SOCKET ConnectFrom(const char* pszSource, const CService& addr)
{
    // The socket is returned even when bind or connect failed, so the caller learns of it from the
    // sends or reads that follow. A refused host's connect still succeeds, because the system
    // completes the handshake before the node looks at the connection.
    SOCKET hSocket = CreateTcpSocket(AF_INET);
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    if (!CService(pszSource, 0).ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len) ||
        bind(hSocket, reinterpret_cast<struct sockaddr*>(&sa), len) != 0)
        return hSocket;
    // The first conversion may have shortened the length, so it is set back to the buffer's size.
    len = sizeof(sa);
    if (addr.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len))
        (void)connect(hSocket, reinterpret_cast<struct sockaddr*>(&sa), len);
    return hSocket;
}

class SocketLoopTest : public PeerLoopTest
{
protected:
    // A listening socket on 127.0.0.1 at a port of the system's choice.
    unsigned short Listen()
    {
        std::string strError;
        EXPECT_TRUE(BindListeningSocket(CService("127.0.0.1", 0), strError)) << strError;
        return ListenPort();
    }
};

// No loop runs in these tests, so the fixture closes the sockets that binding adds to the global
// list.
class BindTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (SOCKET& hSocket : listenSockets)
            CloseSocket(hSocket);
        listenSockets.clear();
    }
};

}  // namespace

TEST_F(BindTest, ListeningSocketIsNonBlockingReusableAndRefusalsNameTheReason)
{
    CLogTail log;
    // Old text in the string has to be gone after a success.
    std::string strError = "left over";
    ASSERT_TRUE(BindListeningSocket(CService("127.0.0.1", 0), strError));
    EXPECT_EQ(strError, "");
    ASSERT_EQ(listenSockets.size(), 1u);
    const SOCKET hListen = listenSockets[0];
    EXPECT_NE(fcntl(hListen, F_GETFL) & O_NONBLOCK, 0);
    int nReuse = 0;
    socklen_t len = sizeof(nReuse);
    ASSERT_EQ(getsockopt(hListen, SOL_SOCKET, SO_REUSEADDR, &nReuse, &len), 0);
    EXPECT_EQ(nReuse, 1);
    // The log names the port that was asked for, 0, not the one the system chose.
    EXPECT_NE(log.Text().find("Bound to 127.0.0.1:0\n"), std::string::npos);
    const unsigned short port = ListenPort();
    const std::string strPort = std::to_string(port);

    // The first socket is still listening on the port, and SO_REUSEADDR does not let a second
    // listener in beside it on Linux, so the first case fails as already in use. The second fails
    // on the address and the third on the address family, before any port matters.
    const struct {
        CService addr;
        std::string strError;
    } refusals[] = {
        {CService("127.0.0.1", port),
         "Unable to bind to 127.0.0.1:" + strPort + " on this computer. Quorvella is probably already running."},
        // Not an address of this machine.
        {CService("192.0.2.1", port),
         "Unable to bind to 192.0.2.1:" + strPort + " on this computer (bind returned error " +
             std::to_string(EADDRNOTAVAIL) + ", " + SocketErrorText(EADDRNOTAVAIL) + ")"},
        {CService("quorvellanetaddr.onion", port),
         "Error: bind address family for quorvellanetaddr.onion:" + strPort + " not supported"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.addr.ToString());
        CLogTail logRefusal;
        EXPECT_FALSE(BindListeningSocket(c.addr, strError));
        EXPECT_EQ(strError, c.strError);
        EXPECT_NE(logRefusal.Text().find(c.strError + "\n"), std::string::npos) << logRefusal.Text();
        // A refused bind leaves the list as it was, with the one good socket.
        EXPECT_EQ(listenSockets.size(), 1u);
    }
}

TEST_F(BindTest, RestartBindsWhileTheLastRunsConnectionsClose)
{
    std::string strError;
    ASSERT_TRUE(BindListeningSocket(CService("127.0.0.1", 0), strError));
    const unsigned short port = ListenPort();
    // A connection that our side closes first stays in TIME_WAIT on the port.
    SOCKET hClient = ConnectClient(port);
    // The listener is non-blocking, so accepting before the connection has arrived would fail at
    // once.
    ASSERT_EQ(WaitForSocket(listenSockets[0], SOCKET_WAIT_READ, 10000), SOCKET_READY);
    SOCKET hServer = AcceptSocket(listenSockets[0], nullptr, nullptr);
    ASSERT_NE(hServer, INVALID_SOCKET);
    CloseSocket(hServer);
    // Waiting for the end of the stream keeps the order: the client closes second, and the waiting
    // state falls to the server's port.
    EXPECT_TRUE(ClosedByOtherEnd(hClient));
    CloseSocket(hClient);
    CloseSocket(listenSockets[0]);
    listenSockets.clear();

    // With the listener closed, the old connection alone still occupies the port, and SO_REUSEADDR
    // lets the bind pass over it.
    EXPECT_TRUE(BindListeningSocket(CService("127.0.0.1", port), strError)) << strError;
}

TEST_F(BindTest, IPv6SocketIsIPv6Only)
{
    std::string strError;
    struct in6_addr loopback6 = IN6ADDR_LOOPBACK_INIT;
    if (!BindListeningSocket(CService(loopback6, 0), strError))
        GTEST_SKIP() << "no IPv6 loopback here: " << strError;
    int nOnly = 0;
    socklen_t len = sizeof(nOnly);
    ASSERT_EQ(getsockopt(listenSockets[0], IPPROTO_IPV6, IPV6_V6ONLY, &nOnly, &len), 0);
    // Being IPv6 only, it leaves the same port free for an IPv4 socket.
    EXPECT_EQ(nOnly, 1);
}

TEST(BufferOption, ThousandsWrapInThirtyTwoBitsAndAWrapIsLogged)
{
    // The option counts thousands of bytes. 4294967 gives 4,294,967,000, which is 296 below 2^32
    // and the largest that fits. -1 gives -1000, which in 32 bits is 4,294,967,296 - 1000 =
    // 4,294,966,296.
    const struct {
        const char* pszValue;  // null: not given
        uint32_t nBytes;
        bool fLogged;
    } cases[] = {
        {nullptr, 5000000, false},
        {"1", 1000, false},
        {"4294967", 4294967000u, false},
        {"4294968", 704, true},  // 4,294,968,000 - 2^32
        {"-1", 4294966296u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszValue ? c.pszValue : "default");
        mapOptions.clear();
        if (c.pszValue)
            mapOptions["-maxreceivebuffer"] = c.pszValue;
        CLogTail log;
        LoadNetSettingsFromOptions();
        EXPECT_EQ(ReceiveFloodLimit(), c.nBytes);
        EXPECT_EQ(log.Text() == FormatText("-maxreceivebuffer=%s wraps to %u bytes\n", c.pszValue, c.nBytes),
                  c.fLogged)
            << log.Text();
    }
    mapOptions.clear();
    // The loaded settings are global: reading them again with no options brings back the default
    // of 5,000,000 that a later test relies on.
    LoadNetSettingsFromOptions();
}

TEST_F(SocketLoopTest, InboundLimitAndBansDecideWhoIsAccepted)
{
    const unsigned short port = Listen();
    // Written by the loop's thread, hence atomic. -1 stands for no signal yet.
    std::atomic<int> nSignalled{-1};
    // Disconnects at the end of the test, so the handler cannot run after nSignalled is gone.
    boost::signals2::scoped_connection connection =
        uiSignals.PeerCountChanged.connect([&](int nCount) { nSignalled = nCount; });
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");

    // The limit lies between the first two cases: with 108 inbound peers one more is taken, making
    // 109, and with 109 the next is turned away. The banned case has no other peers, so the ban
    // alone can be the reason.
    const struct {
        size_t nInbound;  // inbound peers connected already
        bool fBanned;
        bool fAccepted;
        const char* pszLogStart;  // the start of the log line, "" for none
    } cases[] = {
        {108, false, true, "accepted connection 127.0.0.1:"},
        {109, false, false, ""},
        {0, true, false, "connection from 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nInbound) + (c.fBanned ? " banned" : ""));
        std::vector<CPeer*> vInbound;
        for (size_t i = 0; i < c.nInbound; i++) {
            // These peers have no socket and just fill up the count. AddRef stands for the
            // connection's reference, which the loop gives up when it retires a peer.
            vInbound.push_back(new CPeer(INVALID_SOCKET, CPeerAddress(CService("198.51.100.9", 3530)), "", true));
            vInbound.back()->AddRef();
        }
        {
            // The loop is already running, so the finished list is put in place in one step under
            // the lock.
            LOCK(cs_vNodes);
            vNodes = vInbound;
        }
        if (c.fBanned)
            BanAddressUntil(CNetAddr("127.0.0.1"), CurrentTime() + 3600);

        CLogTail log;
        SOCKET hClient = ConnectClient(port);
        if (c.fAccepted) {
            ASSERT_TRUE(WaitUntil([&] { return PeerCount() == c.nInbound + 1; }));
            // The signal may come a moment after the list has grown, so it gets a wait of its own.
            EXPECT_TRUE(WaitUntil([&] { return nSignalled == int(c.nInbound + 1); }));
            LOCK(cs_vNodes);
            EXPECT_TRUE(vNodes.back()->fInbound);
            EXPECT_EQ(vNodes.back()->GetRefCount(), 1);
            EXPECT_TRUE(SendsAtOnce(vNodes.back()->hSocket));
        } else {
            // A refused client sees its connection open and then close, not a failing connect.
            EXPECT_TRUE(ClosedByOtherEnd(hClient));
            EXPECT_EQ(PeerCount(), c.nInbound);
        }
        const std::string strLines = log.Text();
        if (*c.pszLogStart) {
            EXPECT_EQ(strLines.rfind(c.pszLogStart, 0), 0u) << strLines;
        } else {
            // Reaching the limit is silent, while a banned address is logged.
            EXPECT_EQ(strLines, "");
        }
        if (c.fBanned) {
            EXPECT_NE(strLines.find(" dropped (banned)\n"), std::string::npos) << strLines;
        }
        CloseSocket(hClient);
        CPeer::ClearBanned();
        // Every peer leaves; the loop retires and deletes them.
        {
            LOCK(cs_vNodes);
            for (CPeer* ppeer : vNodes)
                ppeer->fDisconnectRequested = true;
        }
        // The next case sets the list anew, so the loop must have finished with these peers first.
        ASSERT_TRUE(WaitUntil([] { return PeerCount() == 0; }));
    }
}

TEST_F(SocketLoopTest, PeerWithTooMuchUnreadInputIsDisconnectedUnread)
{
    const uint32_t nLimit = ReceiveFloodLimit();
    // The limit appears as a number in the log line expected below, so a changed default should
    // fail here first.
    ASSERT_EQ(nLimit, 5000000u);
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    for (const bool fOverLimit : {false, true}) {
        SCOPED_TRACE(fOverLimit ? "over the limit" : "at the limit");
        SOCKET hTestEnd;
        CPeer* ppeer = MakeSocketPeer(hTestEnd);
        // The single byte sent below makes the loop look at the peer. With exactly 5,000,000
        // unread it is still read, the stream grows to 5,000,001 and the peer stays. With
        // 5,000,001 unread beforehand the peer is over the limit.
        const std::string strUnread(nLimit + (fOverLimit ? 1 : 0), 'u');
        {
            // Filled before the peer joins the list, so the loop never sees it half prepared.
            LOCK(ppeer->cs_vRecv);
            ppeer->vRecv.write(strUnread.data(), strUnread.size());
        }
        CLogTail log;
        AddToPeerList(ppeer);
        ASSERT_EQ(SocketSend(hTestEnd, "x", 1), 1);
        if (fOverLimit) {
            ASSERT_TRUE(WaitUntil([&] { return ppeer->fDisconnectRequested.load(); }));
            EXPECT_NE(log.Text().find("socket recv flood control disconnect (5000001 bytes)\n"), std::string::npos)
                << log.Text();
            LOCK(ppeer->cs_vRecv);
            // The backlog is thrown away together with the peer, so nobody processes it any more.
            EXPECT_EQ(ppeer->vRecv.size(), 0u);
        } else {
            EXPECT_TRUE(WaitUntil([&] {
                LOCK(ppeer->cs_vRecv);
                return ppeer->vRecv.size() == strUnread.size() + 1;
            }));
            EXPECT_FALSE(ppeer->fDisconnectRequested.load());
            ppeer->fDisconnectRequested = true;
        }
        ASSERT_TRUE(WaitUntil([&] { return !IsInPeerList(ppeer); }));
    }
}

// The loop wakes the message loop when a whole message has come in (not for
// a part of one), and when a send stream falls below the send-buffer limit
// (not for one that was below it already).
TEST_F(SocketLoopTest, WholeMessageOrDrainedSendStreamWakesTheMessageLoop)
{
    mapOptions["-maxsendbuffer"] = "2";  // 2000 bytes
    LoadNetSettingsFromOptions();
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    SOCKET hTestEnd;
    CPeer* ppeer = MakeSocketPeer(hTestEnd);
    AddToPeerList(ppeer);

    std::string strPing;
    {
        // A peer that is never connected serves to build the message: SendMessage leaves the
        // finished bytes in its send stream, from where they are copied.
        CPeer writer("writer");
        writer.SendMessage("ping", uint64_t(7));
        LOCK(writer.cs_vSend);
        strPing.assign(writer.vSend.begin(), writer.vSend.end());
    }
    // A wait of zero uses up a wake left over from before, so the next wait tells of later events
    // alone.
    messageLoopWake.WaitFor(std::chrono::milliseconds(0));
    ASSERT_EQ(SocketSend(hTestEnd, strPing.data(), strPing.size() - 1), ssize_t(strPing.size() - 1));
    // The partial message must have reached the stream before the missing wake means anything.
    ASSERT_TRUE(WaitUntil([&] {
        LOCK(ppeer->cs_vRecv);
        return ppeer->vRecv.size() == strPing.size() - 1;
    }));
    EXPECT_FALSE(messageLoopWake.WaitFor(std::chrono::milliseconds(0)));
    ASSERT_EQ(SocketSend(hTestEnd, &strPing.back(), 1), 1);
    EXPECT_TRUE(messageLoopWake.WaitFor(std::chrono::milliseconds(10000)));

    // With its header and length a payload of 1000 makes 1027 bytes, below the limit of 2000 from
    // the start. One of 3000 makes 3027 and falls through the limit as it drains.
    const struct {
        size_t nPayload;
        bool fWakes;
    } cases[] = {{1000, false}, {3000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nPayload);
        messageLoopWake.WaitFor(std::chrono::milliseconds(0));
        ppeer->SendMessage("tx", std::string(c.nPayload, 't'));
        // Lengths from 253 to 65535 take three bytes as a compact size, which covers both cases.
        const size_t nMessage = 24 + 3 + c.nPayload;  // header, compact size, bytes
        std::vector<char> vReceived(nMessage);
        ASSERT_TRUE(RecvExactBytes(hTestEnd, vReceived.data(), nMessage, 10000));
        // The client can have every byte before the loop has taken them off the stream, so the
        // test also waits for the empty stream.
        ASSERT_TRUE(WaitUntil([&] {
            LOCK(ppeer->cs_vSend);
            return ppeer->vSend.empty();
        }));
        EXPECT_EQ(messageLoopWake.WaitFor(std::chrono::milliseconds(0)), c.fWakes);
    }
    ppeer->fDisconnectRequested = true;
    ASSERT_TRUE(WaitUntil([&] { return !IsInPeerList(ppeer); }));
}

// Under the fixed clock: each case's peer, then a peer that breaks the
// first-minute rule, so that once the second is marked the first was judged.
TEST_F(SocketLoopTest, FirstMinuteAndInactivityRulesUnderTheFixedClock)
{
    const int64_t nNow = 1700000000;
    // With the clock standing still a peer's age is exact to the second, however long the test
    // takes.
    SetFixedTime(nNow);
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    // Each rule is met one second past its limit and not at it: 61 against 60 seconds, 5401
    // against 5400. The two numbers in the first-minute line say whether anything was received and
    // sent, so a peer that only sent gives "0 1".
    const struct {
        const char* pszWhat;
        int64_t nConnectedAgo, nRecvAgo, nSendAgo;  // -1: never
        bool fSendBusy;  // another thread holds cs_vSend: it counts as not empty
        const char* pszLine;  // null: the peer stays
    } cases[] = {
        {"sent only", 61, -1, 10, false, "socket no message in first 60 seconds, 0 1\n"},
        {"received only", 61, 5, -1, false, "socket no message in first 60 seconds, 1 0\n"},
        {"silent for 60 s", 60, -1, -1, false, nullptr},
        {"send stream stuck", 10000, 10, 5401, true, "socket not sending\n"},
        {"nothing to send", 10000, 10, 5401, false, nullptr},
        {"silent peer", 10000, 5401, 10, false, "socket inactivity timeout\n"},
        {"silent for 90 minutes", 10000, 5400, 5400, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        SOCKET hTestEnd, hMarkerEnd;
        CPeer* ppeer = MakeSocketPeer(hTestEnd);
        ppeer->nConnectedTime = nNow - c.nConnectedAgo;
        ppeer->nLastRecvTime = c.nRecvAgo < 0 ? 0 : nNow - c.nRecvAgo;
        ppeer->nLastSendTime = c.nSendAgo < 0 ? 0 : nNow - c.nSendAgo;
        // The same in each case. "send stream stuck" and "nothing to send" differ only in the
        // lock: when the loop can take it and finds the stream empty, the old time does not count
        // against the peer.
        ppeer->nLastSendEmptyTime = nNow - 5401;
        CPeer* ppeerMarker = MakeSocketPeer(hMarkerEnd);
        // The marker has neither received nor sent in its 61 seconds, which accounts for the "0 0"
        // line at the end of each expected log.
        ppeerMarker->nConnectedTime = nNow - 61;

        CLogTail log;
        auto judge = [&] {
            AddToPeerList(ppeer);
            // The marker has to come second in the list, since its mark is what shows that the
            // peer before it was judged.
            AddToPeerList(ppeerMarker);
            return WaitUntil([&] { return ppeerMarker->fDisconnectRequested.load(); });
        };
        if (c.fSendBusy) {
            // Held until the marker is marked, so the loop finds the stream busy for the whole of
            // its judgement.
            LOCK(ppeer->cs_vSend);
            ASSERT_TRUE(judge());
        } else {
            ASSERT_TRUE(judge());
        }
        EXPECT_EQ(ppeer->fDisconnectRequested.load(), c.pszLine != nullptr);
        // All the log's "socket " lines are compared, so a peer dropped under a different rule
        // fails the case too.
        EXPECT_EQ(LinesStartingWith(log.Text(), "socket "),
                  std::string(c.pszLine ? c.pszLine : "") + "socket no message in first 60 seconds, 0 0\n");
        ppeer->fDisconnectRequested = true;
        ASSERT_TRUE(WaitUntil([&] { return PeerCount() == 0; }));
    }
}

TEST_F(SocketLoopTest, PeerThatNeverReadsDoesNotHoldUpTheOthers)
{
    const unsigned short port = Listen();
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    SOCKET hStalled = ConnectClient(port);
    ASSERT_TRUE(WaitUntil([] { return PeerCount() == 1; }));
    // Connecting only after the first client is in the list fixes the order: vNodes[0] is the
    // stalled peer, vNodes[1] the reader.
    SOCKET hReader = ConnectClient(port);
    ASSERT_TRUE(WaitUntil([] { return PeerCount() == 2; }));
    CPeer* ppeerStalled;
    CPeer* ppeerReader;
    {
        LOCK(cs_vNodes);
        // The references keep both pointers valid after cs_vNodes is released, even if the loop
        // should retire a peer.
        ppeerStalled = vNodes[0]->AddRef();
        ppeerReader = vNodes[1]->AddRef();
    }
    vKept = {ppeerStalled, ppeerReader};
    // Far more than the socket buffers hold: a blocking send would stop the loop.
    const std::string strFlood(32 << 20, 'f');
    {
        LOCK(ppeerStalled->cs_vSend);
        ppeerStalled->vSend.write(strFlood.data(), strFlood.size());
    }
    // Once the stream has shrunk the loop has begun sending to the stalled peer, so the rounds
    // below run while that send is unfinished.
    ASSERT_TRUE(WaitUntil([&] {
        LOCK(ppeerStalled->cs_vSend);
        return ppeerStalled->vSend.size() < strFlood.size();
    }));

    for (int nRound = 0; nRound < 3; nRound++) {
        const std::string strOut = "round " + std::to_string(nRound) + " to the reader";
        {
            LOCK(ppeerReader->cs_vSend);
            ppeerReader->vSend.write(strOut.data(), strOut.size());
        }
        std::string strIn(strOut.size(), '\0');
        ASSERT_TRUE(RecvExactBytes(hReader, &strIn[0], strIn.size(), 10000));
        EXPECT_EQ(strIn, strOut);
        ASSERT_TRUE(SendAllBytes(hReader, strOut.data(), strOut.size(), 10000));
        EXPECT_TRUE(WaitUntil([&] {
            LOCK(ppeerReader->cs_vRecv);
            // No message loop runs here to take input away, so the stream grows by the same 21
            // bytes a round: 21, 42, 63.
            return ppeerReader->vRecv.size() == strOut.size() * (nRound + 1);
        }));
    }
    LOCK(ppeerStalled->cs_vSend);
    // Bytes are still waiting after three rounds, so the reader was served in spite of them, and a
    // full socket alone is no reason to disconnect.
    EXPECT_GT(ppeerStalled->vSend.size(), 0u);
    EXPECT_FALSE(ppeerStalled->fDisconnectRequested.load());
    CloseSocket(hStalled);
    CloseSocket(hReader);
}

// A peer that reads slowly (small socket buffers) takes a large reply a
// little at a time: what its send stream holds follows what is still to
// send, the bytes sent do not stay, and the room goes back at the end.
TEST_F(SocketLoopTest, SlowReadersSendStreamHoldsOnlyWhatIsStillToSend)
{
    const unsigned short port = Listen();
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    SOCKET hReader = ConnectClient(port);
    ASSERT_TRUE(WaitUntil([] { return PeerCount() == 1; }));
    CPeer* ppeer;
    {
        LOCK(cs_vNodes);
        ppeer = vNodes[0]->AddRef();
    }
    vKept = {ppeer};
    // With small buffers at both ends the system cannot swallow much of the reply at once, so the
    // stream drains in step with the reader.
    const int nSmall = 16 * 1024;
    ASSERT_EQ(setsockopt(ppeer->hSocket, SOL_SOCKET, SO_SNDBUF, &nSmall, sizeof(nSmall)), 0);
    ASSERT_EQ(setsockopt(hReader, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof(nSmall)), 0);

    const size_t nReply = 4 << 20;
    {
        LOCK(ppeer->cs_vSend);
        std::string strReply(nReply, 'r');
        ppeer->vSend.write(strReply.data(), strReply.size());
    }
    const size_t nRoom = 3 << 20;  // what the stream may hold beyond twice its unsent bytes
    std::vector<char> vChunk(8192);
    size_t nRead = 0, nChecks = 0;
    while (nRead < nReply) {
        const ssize_t n = recv(hReader, vChunk.data(), vChunk.size(), 0);
        ASSERT_GT(n, 0);
        nRead += static_cast<size_t>(n);
        // Taken after recv and let go at the end of each pass. Holding it during recv would keep
        // the loop from sending what recv waits for.
        LOCK(ppeer->cs_vSend);
        const size_t nUnsent = ppeer->vSend.size();
        // With little left to send the bound nears 3 MiB, below the 4 MiB of the reply, so a
        // stream that kept its first room to the end would fail.
        EXPECT_LE(ppeer->vSend.capacity(), 2 * nUnsent + nRoom) << nRead;
        // Bytes already sent may stay for a while, so that the stream need not be moved after each
        // send, but at most 1 MiB more than is unsent.
        EXPECT_LE(ppeer->vSend.ReadBytesHeld(), nUnsent + (1 << 20)) << nRead;
        nChecks++;
    }
    // A read takes at most 8192 bytes, so 4 MiB need at least 512 of them. The bounds were checked
    // all along the way.
    EXPECT_GT(nChecks, 100u);
    EXPECT_TRUE(WaitUntil([&] {
        LOCK(ppeer->cs_vSend);
        return ppeer->vSend.empty() && ppeer->vSend.capacity() <= (1u << 20);
    }));
    CloseSocket(hReader);
}

TEST_F(SocketLoopTest, ServesPeersOnDescriptorsBeyondTheSelectLimit)
{
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit limitBefore = limit;
    // The test opens 1100 files and needs some room above them for its sockets.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1200)
        GTEST_SKIP() << "the descriptor limit " << limit.rlim_max << " is below 1200";
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(limit.rlim_max, 4096);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> vFiller;
    // The system gives out the lowest free number, so with 1100 files open the sockets made next
    // land above 1024.
    while (vFiller.size() < 1100) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        vFiller.push_back(fd);
    }

    const unsigned short port = Listen();
    EXPECT_GT(listenSockets[0], 1024);
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    SOCKET hClient = ConnectClient(port);
    ASSERT_TRUE(WaitUntil([] { return PeerCount() == 1; }));
    CPeer* ppeer;
    {
        LOCK(cs_vNodes);
        ppeer = vNodes[0]->AddRef();
    }
    vKept = {ppeer};
    EXPECT_GT(ppeer->hSocket, 1024);
    {
        LOCK(ppeer->cs_vSend);
        // Both directions are tried, as the loop waits for writing and for reading separately.
        ppeer->vSend.write("ping", 4);
    }
    char reply[4];
    ASSERT_TRUE(RecvExactBytes(hClient, reply, sizeof(reply), 10000));
    EXPECT_EQ(std::string(reply, 4), "ping");
    ASSERT_TRUE(SendAllBytes(hClient, "pong", 4, 10000));
    EXPECT_TRUE(WaitUntil([&] {
        LOCK(ppeer->cs_vRecv);
        return ppeer->vRecv.size() == 4;
    }));

    CloseSocket(hClient);
    // The loop stops before the limit goes down: descriptors already open stay usable, but new
    // ones above the lower limit would be refused.
    StopLoop();
    for (int fd : vFiller)
        close(fd);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &limitBefore), 0);
}

TEST_F(SocketLoopTest, RetiredPeerGivesBackItsSlotAndWaitsForItsLastReference)
{
    // The single unit stands for the one outbound slot, so whether it came back can be read from
    // TryWait.
    CCountingSemaphore sem(1);
    StartLoop(ThreadSocketHandlerBody, "ThreadSocketHandler started\n");
    SOCKET hTestEnd;
    CPeer* ppeer = MakeSocketPeer(hTestEnd);
    CSemaphoreHold hold(sem, true);
    ASSERT_TRUE(hold.IsHeld());
    // The peer must own the slot before it enters the list, because from then on the loop may
    // retire it.
    hold.MoveTo(ppeer->outboundHold);
    AddToPeerList(ppeer);

    CLogTail log;
    // Data and then the end of the stream: the loop has input to read before it finds the
    // connection closed.
    ASSERT_EQ(SocketSend(hTestEnd, "bye", 3), 3);
    CloseSocket(hTestEnd);
    ASSERT_TRUE(WaitUntil([&] { return !IsInPeerList(ppeer); }));
    EXPECT_NE(log.Text().find("socket closed\n"), std::string::npos) << log.Text();
    // Reading the peer is still allowed because the test's own reference keeps the object alive
    // after the loop has let go.
    EXPECT_EQ(ppeer->hSocket, INVALID_SOCKET);
    // The slot is free again; the connection's reference is gone, the test's stays.
    EXPECT_FALSE(ppeer->outboundHold.IsHeld());
    // The slot comes back when the connection ends, not when the object is deleted. TryWait takes
    // the unit as proof, and the Signal below returns it.
    EXPECT_TRUE(sem.TryWait());
    EXPECT_EQ(ppeer->GetRefCount(), 1);
    sem.Signal();
}

// A network of the test's own: private addresses on the loopback interface
// of a new network namespace (loopback peers are never banned). The node
// listens on the first; the second misbehaves at its first byte and is
// disconnected and refused; the third is served meanwhile.
TEST_F(SocketLoopTest, MisbehavingHostIsDisconnectedAndRefusedAnotherServed)
{
    EXPECT_IN_PRIVATE_NETWORK("", [] {
        const char* hosts[] = {"10.77.0.1", "10.77.0.2", "10.77.0.3"};
        // The aliases are numbered from 1, so the hosts become lo:1 to lo:3. They must exist
        // before a socket can bind to them.
        for (int i = 0; i < 3; i++)
            CHILD_CHECK(AddLoopbackAddress(i + 1, hosts[i]));
        std::string strError;
        CHILD_CHECK(BindListeningSocket(CService(hosts[0], 0), strError));
        const CService addrNode(hosts[0], ListenPort());
        CTestNetworkHooks hooks;
        // Stands in for the message processing and is called with the peer's cs_vRecv held. One
        // '!' at the front earns 100 points, enough for a ban at once.
        hooks.processMessages = [](CPeer* ppeer) {
            AssertLockHeld(ppeer->cs_vRecv);
            if (!ppeer->vRecv.empty() && ppeer->vRecv[0] == '!')
                ppeer->Misbehaving(100);
            return true;
        };
        // Installed before the threads start, so neither loop runs without it.
        SetTestNetworkHooks(hooks);
        std::thread socketLoop(ThreadSocketHandlerBody);
        std::thread messageLoop(ThreadMessageHandlerBody);

        CLogTail log;
        SOCKET hBad = ConnectFrom(hosts[1], addrNode);
        CHILD_CHECK(SendAllBytes(hBad, "!", 1, 10000));
        CHILD_CHECK(ClosedByOtherEnd(hBad));
        CHILD_CHECK(CPeer::IsBanned(CNetAddr(hosts[1])));
        // The ban goes by address: a new connection from another port of the same host is closed
        // as well.
        SOCKET hBadAgain = ConnectFrom(hosts[1], addrNode);
        CHILD_CHECK(ClosedByOtherEnd(hBadAgain));
        CHILD_CHECK(WaitUntil([&] { return log.Text().find(" dropped (banned)\n") != std::string::npos; }));
        CHILD_CHECK(log.Text().find("connection from 10.77.0.2:") != std::string::npos);

        SOCKET hGood = ConnectFrom(hosts[2], addrNode);
        CPeer* ppeerGood = nullptr;
        // Waiting for a list of exactly one also shows that both connections of the banned host
        // have left it.
        CHILD_CHECK(WaitUntil([&] {
            LOCK(cs_vNodes);
            for (CPeer* ppeer : vNodes)
                if (CNetAddr(ppeer->addr) == CNetAddr(hosts[2]))
                    ppeerGood = ppeer;
            return ppeerGood != nullptr && vNodes.size() == 1;
        }));
        {
            LOCK(ppeerGood->cs_vSend);
            ppeerGood->vSend.write("served", 6);
        }
        char reply[6];
        CHILD_CHECK(RecvExactBytes(hGood, reply, sizeof(reply), 10000));
        CHILD_CHECK(std::string(reply, 6) == "served");
        CHILD_CHECK(!CPeer::IsBanned(CNetAddr(hosts[2])));

        // Both loops run until this flag is set. They are joined before the function ends, as
        // destroying a running std::thread ends the program.
        fShuttingDown = true;
        socketLoop.join();
        messageLoop.join();
        return true;
    });
}
