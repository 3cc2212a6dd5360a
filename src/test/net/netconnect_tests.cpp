/*
 * Exercises outgoing connections: straight to a listener on the loopback interface, through SOCKS
 * 4 and 5 proxies, and from a destination given as text. Proxies are set per network class or for
 * host names, and the tests check which route a connect takes by looking at the bytes that arrive
 * at each end. CScriptedPeer plays a proxy with a fixed answer, while the last test runs the
 * microsocks program and is skipped if that cannot be started. Proxy settings and fAllowNameLookup
 * are shared by the whole process, so the fixture resets them around each test.
 */
#include "net/netconnect.h"

#include "net/netresolve.h"
#include "net/proxy.h"
#include "support/util.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Hex(const std::string& str)
{
    return BytesToHex(str.begin(), str.end());
}

// Every test starts and ends without proxies and with name lookups off.
class ConnectTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Run before and after, because a proxy left set would send the next test's connections to a
    // port where nobody answers any more.
    static void Reset()
    {
        ClearProxySettings();
        fAllowNameLookup = false;
    }
};

// Whether the two sockets are the ends of one connection: a byte each way.
bool Connected(SOCKET hA, SOCKET hB)
{
    // The two directions carry different bytes, and each receive starts only after the send before
    // it succeeded.
    char c = 0;
    return SendAllBytes(hA, "a", 1, 10000) && RecvExactBytes(hB, &c, 1, 10000) && c == 'a' &&
           SendAllBytes(hB, "b", 1, 10000) && RecvExactBytes(hA, &c, 1, 10000) && c == 'b';
}

// Two SOCKS 5 answers in a row: two bytes accepting the method without a login, then the ten-byte
// success reply with an IPv4 address and port. The length 12 is given because the text holds zero
// bytes, at the first of which a plain C string would end.
const std::string strSocks5Success = std::string("\x05\x00\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90", 12);

}  // namespace

TEST_F(ConnectTest, DirectToLoopbackListener)
{
    EXPECT_EQ(connectTimeoutMs, 5000);
    CLoopbackListener listener;
    SOCKET hSocket = INVALID_SOCKET;
    ASSERT_TRUE(OpenServiceSocketDirect(listener.service, hSocket, connectTimeoutMs));
    EXPECT_EQ(fcntl(hSocket, F_GETFL) & O_NONBLOCK, 0);  // handed over blocking
    // With close-on-exec set, a program started by this process does not inherit the connection.
    EXPECT_NE(fcntl(hSocket, F_GETFD) & FD_CLOEXEC, 0);
    SOCKET hAccepted = listener.Accept();
    ASSERT_NE(hAccepted, INVALID_SOCKET);
    EXPECT_TRUE(Connected(hSocket, hAccepted));
    CloseSocket(hAccepted);
    CloseSocket(hSocket);

    // Nobody listening any more; a network without socket addresses.
    const CService closed = listener.service;
    listener.Close();
    // A made-up value, so the check below shows that a failed connect overwrites the caller's
    // handle rather than leaving it as it was.
    hSocket = 12345;
    EXPECT_FALSE(OpenServiceSocketDirect(closed, hSocket, connectTimeoutMs));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    // Opened only after the refused connect, so whatever that one logged does not enter the exact
    // comparison below.
    CLogTail tail;
    EXPECT_FALSE(OpenServiceSocketDirect(CService("quorvellanetaddr.onion:80"), hSocket, connectTimeoutMs));
    EXPECT_EQ(tail.Text(), "Cannot connect to quorvellanetaddr.onion:80: unsupported network\n");
}

// A listener whose accept queue is full leaves further connects pending: the
// connect gives up after its time-out.
TEST_F(ConnectTest, TimeOutOnFullAcceptQueue)
{
    CLoopbackListener listener(0);
    std::vector<SOCKET> vFillers;
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    ASSERT_TRUE(listener.service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len));
    // Connects until one stays pending: the queue is full from then on.
    bool fFull = false;
    for (int i = 0; i < 64 && !fFull; i++) {
        SOCKET hFiller = CreateTcpSocket(AF_INET);
        // Without this, connect would block on the first attempt that the full queue leaves
        // pending. Non-blocking, it returns at once and the wait below tells whether the
        // connection came about.
        EXPECT_TRUE(SetSocketNonBlocking(hFiller, true));
        connect(hFiller, reinterpret_cast<struct sockaddr*>(&sa), len);
        fFull = WaitForSocket(hFiller, SOCKET_WAIT_WRITE, 1000) == SOCKET_TIMEOUT;
        // The fillers stay open until the end, so the queue is still full when the timed connect
        // runs.
        vFillers.push_back(hFiller);
    }
    ASSERT_TRUE(fFull) << "the listener's queue never filled";

    CLogTail tail;
    SOCKET hSocket = 12345;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenServiceSocketDirect(listener.service, hSocket, 300));
    const int64_t nElapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    EXPECT_EQ(tail.Text(), "connection timeout\n");
    // The lower bound shows the connect really waited its 300 ms. The upper one is wide, to leave
    // room for a slow machine.
    EXPECT_GE(nElapsedMs, 300);
    EXPECT_LT(nElapsedMs, 30000);
    for (SOCKET& h : vFillers)
        CloseSocket(h);
}

TEST_F(ConnectTest, ThroughClassProxies)
{
    CLoopbackListener direct;
    const CService dest("127.0.0.1:3530");  // a loopback address: the unroutable class's proxy
    {
        CScriptedPeer proxy(strSocks5Success, true);
        ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, proxy.Service(), 5));
        SOCKET hSocket = INVALID_SOCKET;
        EXPECT_TRUE(ConnectToService(dest, hSocket, 10000));
        CloseSocket(hSocket);
        EXPECT_EQ(Hex(proxy.Received()), "050100" "0501000309" + Hex("127.0.0.1") + "0dca");
    }
    {
        // A SOCKS 4 reply is eight bytes, and 5a in the second means the request is granted.
        CScriptedPeer proxy(std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8), true);
        ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, proxy.Service(), 4));
        SOCKET hSocket = INVALID_SOCKET;
        EXPECT_TRUE(ConnectToService(dest, hSocket, 10000));
        CloseSocket(hSocket);
        EXPECT_EQ(Hex(proxy.Received()), "04010dca7f000001" + Hex("user") + "00");
    }
    {
        // A failing exchange or an unreachable proxy: no socket, and no
        // direct connection instead.
        CScriptedPeer proxy(std::string("\x05\x00\x05\x05\x00\x01", 6), true);
        // The proxy accepts the greeting, but its reply to the connect request carries the error
        // code 05 instead of 00.
        ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, proxy.Service(), 5));
        SOCKET hSocket = 12345;
        // The destination is a live listener, so a fallback to a direct connection would succeed
        // and be noticed here.
        EXPECT_FALSE(ConnectToService(direct.service, hSocket, 10000));
        EXPECT_EQ(hSocket, INVALID_SOCKET);
        proxy.Received();
    }
    CLoopbackListener gone;
    const CService goneService = gone.service;
    gone.Close();
    ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, goneService, 5));
    SOCKET hSocket = 12345;
    EXPECT_FALSE(ConnectToService(direct.service, hSocket, 10000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);

    // Without a proxy for its class the connection is direct.
    ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, CService(), 0));
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, goneService, 5));
    ASSERT_TRUE(ConnectToService(direct.service, hSocket, 10000));
    SOCKET hAccepted = direct.Accept();
    EXPECT_TRUE(Connected(hSocket, hAccepted));
    CloseSocket(hAccepted);
    CloseSocket(hSocket);
}

TEST_F(ConnectTest, ByDestinationText)
{
    CLoopbackListener listener;
    CService addr;
    SOCKET hSocket = INVALID_SOCKET;
    // The text names no port, so the one passed beside it is used.
    ASSERT_TRUE(OpenServiceSocket(addr, hSocket, "127.0.0.1", listener.service.GetPort(), 10000));
    EXPECT_EQ(addr, listener.service);
    SOCKET hAccepted = listener.Accept();
    EXPECT_TRUE(Connected(hSocket, hAccepted));
    CloseSocket(hAccepted);
    CloseSocket(hSocket);

    // A name, with neither lookups nor a proxy for names: nothing to connect to.
    const CService zero(CNetAddr("0.0.0.0"), 0);
    addr = listener.service;
    hSocket = 12345;
    EXPECT_FALSE(OpenServiceSocket(addr, hSocket, "peer.example:80", 3530, 10000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    EXPECT_EQ(addr, zero);
    EXPECT_TRUE(addr.IsIPv4());

    // The proxy for names gets the name and the port; an address text still
    // goes its own way.
    CScriptedPeer proxy(strSocks5Success + "zz", true);
    ASSERT_TRUE(SetHostNameProxy(proxy.Service(), 5));
    fAllowNameLookup = true;  // no lookup all the same: the proxy looks names up
    addr = listener.service;
    ASSERT_TRUE(OpenServiceSocket(addr, hSocket, "peer.example", 3530, 10000));
    EXPECT_EQ(addr, zero);
    char buf[2];
    // The "zz" comes right behind the proxy's reply. It reaches the caller only if the exchange
    // takes exactly its 12 bytes from the socket and no more.
    EXPECT_TRUE(RecvExactBytes(hSocket, buf, 2, 10000));
    EXPECT_EQ(std::string(buf, 2), "zz");
    CloseSocket(hSocket);
    // 0c is the length of "peer.example", 12 characters. The port is the 3530 passed beside the
    // name, as the text has none.
    EXPECT_EQ(Hex(proxy.Received()), "050100" "050100030c" + Hex("peer.example") + "0dca");

    // Here the text has a port of its own, which goes before the 3530.
    ASSERT_TRUE(OpenServiceSocket(addr, hSocket, "127.0.0.1:" + listener.service.ToPortString(), 3530, 10000));
    EXPECT_EQ(addr, listener.service);
    hAccepted = listener.Accept();
    EXPECT_TRUE(Connected(hSocket, hAccepted));
    CloseSocket(hAccepted);
    CloseSocket(hSocket);

    // An unreachable proxy for names.
    CLoopbackListener gone;
    const CService goneService = gone.service;
    gone.Close();
    ASSERT_TRUE(SetHostNameProxy(goneService, 5));
    // Name lookups are still allowed at this point, yet the call fails: with a proxy set for
    // names, no other route is tried.
    EXPECT_FALSE(OpenServiceSocket(addr, hSocket, "peer.example:80", 3530, 10000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
}

namespace {

// Debian's microsocks, a SOCKS 5 server nobody here wrote, on 127.0.0.1.
class CRealSocksProxy
{
public:
    CRealSocksProxy()
    {
        // Between closing the probe and the program's own bind another process may take the port,
        // so up to five ports are tried. The loop ends as soon as pid is set.
        for (int nTry = 0; nTry < 5 && pid <= 0; nTry++) {
            CService free;
            {
                CLoopbackListener probe;  // a port nobody uses, given back at once
                free = probe.service;
            }
            const std::string strPort = free.ToPortString();
            const char* argv[] = {"microsocks", "-i", "127.0.0.1", "-p", strPort.c_str(), nullptr};
            pid_t pidNew = 0;
            // posix_spawnp returns the error number itself, so anything but 0 is a failure. A
            // program that cannot be started will not start on another port either, hence the
            // return without a further try.
            if (posix_spawnp(&pidNew, "microsocks", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
                strWhy = "microsocks cannot be started (contrib/install-deps.sh --test installs it)";
                return;
            }
            // Up when it accepts a connection; gone when it could not bind.
            for (int i = 0; i < 500; i++) {
                // Up to 500 rounds with a pause of 20 ms give the program about ten seconds to
                // start listening.
                SOCKET hProbe = INVALID_SOCKET;
                if (OpenServiceSocketDirect(free, hProbe, 1000)) {
                    CloseSocket(hProbe);
                    pid = pidNew;
                    service = free;
                    break;
                }
                int nStatus;
                // An exited child is collected here without blocking, which ends the wait for this
                // port.
                if (waitpid(pidNew, &nStatus, WNOHANG) == pidNew)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // This is for a child that still runs but never accepted a connection: it is killed
            // and collected before the next port is tried. One already collected above no longer
            // exists, so kill fails and waitpid is not called.
            if (pid <= 0 && kill(pidNew, SIGKILL) == 0)
                waitpid(pidNew, nullptr, 0);
        }
        if (pid <= 0 && strWhy.empty())
            strWhy = "microsocks did not start listening on 127.0.0.1";
    }
    ~CRealSocksProxy()
    {
        // The wait after the signal keeps the ended child from lingering as a zombie.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // Stays 0 until the proxy has accepted a connection, so a positive value means it is up and
    // service holds its address.
    pid_t pid = 0;
    CService service;
    std::string strWhy;  // why it is not running
};

// Whether /etc/hosts gives "localhost" as 127.0.0.1 and nothing else, so
// that the proxy reaches a name without asking anyone off the machine.
bool LocalhostIsOnlyIPv4Loopback()
{
    std::ifstream file("/etc/hosts");
    std::string strLine;
    bool fIPv4 = false, fOther = false;
    while (std::getline(file, strLine)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(strLine.substr(0, strLine.find('#')));
        std::string strAddr, strName;
        words >> strAddr;
        // One line may give several names to its address. "::1 ip6-localhost localhost" sets
        // fOther at its second name, and the function then returns false even if another line has
        // 127.0.0.1.
        while (words >> strName) {
            if (strName == "localhost")
                (strAddr == "127.0.0.1" ? fIPv4 : fOther) = true;
        }
    }
    // A file that cannot be opened yields no lines, so the answer is false.
    return fIPv4 && !fOther;
}

}  // namespace

TEST_F(ConnectTest, ThroughRealSocks5Proxy)
{
    CRealSocksProxy proxy;
    if (proxy.pid <= 0)
        GTEST_SKIP() << proxy.strWhy;

    CLoopbackListener target;
    std::string strAtTarget;
    std::thread echo([&] {
        // The thread waits for exactly two connections, so each branch below has to make the
        // second one, or the join would be left waiting on Accept.
        for (int i = 0; i < 2; i++) {
            SOCKET hPeer = target.Accept();
            EXPECT_TRUE(SetSocketNonBlocking(hPeer, false));
            char buf[4];
            if (RecvExactBytes(hPeer, buf, 4, 10000)) {
                // Only this thread writes the string, and the test reads it after the join, so it
                // needs no lock.
                strAtTarget.append(buf, 4);
                EXPECT_TRUE(SendAllBytes(hPeer, "pong", 4, 10000));
            }
            CloseSocket(hPeer);
        }
    });
    auto exchange = [](SOCKET hSocket) {
        char buf[4] = {};
        return SendAllBytes(hSocket, "ping", 4, 10000) && RecvExactBytes(hSocket, buf, 4, 10000) &&
               std::string(buf, 4) == "pong";
    };

    ASSERT_TRUE(SetNetworkProxy(NET_UNROUTABLE, proxy.service, 5));
    SOCKET hSocket = INVALID_SOCKET;
    ASSERT_TRUE(ConnectToService(target.service, hSocket, 10000));
    EXPECT_TRUE(exchange(hSocket));
    CloseSocket(hSocket);

    if (LocalhostIsOnlyIPv4Loopback()) {
        ASSERT_TRUE(SetHostNameProxy(proxy.service, 5));
        CService addr;
        ASSERT_TRUE(OpenServiceSocket(addr, hSocket, "localhost:" + target.service.ToPortString(), 3530, 10000));
        EXPECT_EQ(addr, CService(CNetAddr("0.0.0.0"), 0));
        EXPECT_TRUE(exchange(hSocket));
        CloseSocket(hSocket);
    } else {
        std::cout << "[ NOTE     ] /etc/hosts does not give localhost as 127.0.0.1 alone: no name through the proxy\n";
        SOCKET hLast = INVALID_SOCKET;
        // The second connection the echo thread expects, made by address where localhost cannot be
        // relied on.
        ASSERT_TRUE(ConnectToService(target.service, hLast, 10000));
        EXPECT_TRUE(exchange(hLast));
        CloseSocket(hLast);
    }
    echo.join();
    EXPECT_EQ(strAtTarget, "pingping");

    // The proxy reports a destination nobody listens on.
    CLoopbackListener gone;
    const CService goneService = gone.service;
    gone.Close();
    CLogTail tail;
    // The unroutable class still goes through the proxy, which itself is reachable. The failure is
    // therefore its reply about the destination, and only the fixed start of the log line is
    // checked.
    EXPECT_FALSE(ConnectToService(goneService, hSocket, 10000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    EXPECT_NE(tail.Text().find("ERROR: Proxy error: "), std::string::npos) << tail.Text();
}
