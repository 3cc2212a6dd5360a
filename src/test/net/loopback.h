// Test helpers on the loopback interface: a listening socket on 127.0.0.1,
// a connected pair of TCP sockets, a scripted peer that answers one
// connection with fixed bytes (a stand-in SOCKS proxy) and keeps what it
// was sent, and the reset of the proxy settings that tests of them restore.
#ifndef QUORVELLA_TEST_NET_LOOPBACK_H
#define QUORVELLA_TEST_NET_LOOPBACK_H

#include "net/netaddress.h"
#include "net/proxy.h"
#include "net/socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstring>
#include <string>
#include <thread>

// A TCP socket listening on 127.0.0.1 at a port the system picks.
class CLoopbackListener
{
public:
    explicit CLoopbackListener(int nBacklog = 16)
    {
        hSocket = CreateTcpSocket(AF_INET);
        struct sockaddr_in sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(sa);
        EXPECT_EQ(bind(hSocket, reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa)), 0);
        EXPECT_EQ(listen(hSocket, nBacklog), 0);
        EXPECT_EQ(getsockname(hSocket, reinterpret_cast<struct sockaddr*>(&sa), &len), 0);
        service = CService(sa);
    }
    ~CLoopbackListener() { CloseSocket(hSocket); }
    CLoopbackListener(const CLoopbackListener&) = delete;
    CLoopbackListener& operator=(const CLoopbackListener&) = delete;

    // The next connection, waited for up to 10 s; INVALID_SOCKET when none came.
    SOCKET Accept()
    {
        if (WaitForSocket(hSocket, SOCKET_WAIT_READ, 10000) != SOCKET_READY)
            return INVALID_SOCKET;
        return AcceptSocket(hSocket, nullptr, nullptr);
    }
    void Close() { CloseSocket(hSocket); }

    SOCKET hSocket;
    CService service;
};

// No proxy for any network class, none for names.
inline void ClearProxySettings()
{
    for (int net = 0; net < NET_MAX; net++)
        EXPECT_TRUE(SetNetworkProxy(static_cast<NetworkClass>(net), CService(), 0));
    EXPECT_TRUE(SetHostNameProxy(CService(), 0));
}

// Whether the socket sends short writes at once (TCP_NODELAY).
inline bool SendsAtOnce(SOCKET hSocket)
{
    int nValue = 0;
    socklen_t nLen = sizeof(nValue);
    return getsockopt(hSocket, IPPROTO_TCP, TCP_NODELAY, &nValue, &nLen) == 0 && nValue != 0;
}

// Two connected TCP sockets on loopback, both blocking.
inline void ConnectedPair(SOCKET& hClient, SOCKET& hServer)
{
    CLoopbackListener listener;
    hClient = CreateTcpSocket(AF_INET);
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    ASSERT_TRUE(listener.service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len));
    ASSERT_EQ(connect(hClient, reinterpret_cast<struct sockaddr*>(&sa), len), 0);
    hServer = listener.Accept();
    ASSERT_NE(hServer, INVALID_SOCKET);
    ASSERT_TRUE(SetSocketNonBlocking(hServer, false));
}

// Answers one connection: writes strReply at once, then, with fCloseAfter,
// ends its sending side (the other end reads the end of the stream after the
// reply); either way it reads until the other end closes. Received() waits
// for that and returns everything the other end sent.
class CScriptedPeer
{
public:
    CScriptedPeer(const std::string& strReplyIn, bool fCloseAfterIn)
        : strReply(strReplyIn), fCloseAfter(fCloseAfterIn)
    {
        thread = std::thread([this] { Serve(); });
    }
    ~CScriptedPeer()
    {
        if (thread.joinable()) {
            // Wakes an accept still waiting: a connection closed at once.
            SOCKET hWake = CreateTcpSocket(AF_INET);
            struct sockaddr_storage sa;
            socklen_t len = sizeof(sa);
            if (listener.service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len))
                connect(hWake, reinterpret_cast<struct sockaddr*>(&sa), len);
            CloseSocket(hWake);
            thread.join();
        }
    }
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    const CService& Service() const { return listener.service; }
    std::string Received()
    {
        thread.join();
        return strReceived;
    }

private:
    void Serve()
    {
        SOCKET hPeer = listener.Accept();
        if (hPeer == INVALID_SOCKET)
            return;
        EXPECT_TRUE(SetSocketNonBlocking(hPeer, false));
        // A client that hangs up early sees what it got; the test judges that.
        (void)SendAllBytes(hPeer, strReply.data(), strReply.size(), 10000);
        if (fCloseAfter)
            shutdown(hPeer, SHUT_WR);
        char buf[4096];
        ssize_t n;
        while ((n = SocketRecv(hPeer, buf, sizeof(buf))) > 0)
            strReceived.append(buf, static_cast<size_t>(n));
        CloseSocket(hPeer);
    }

    CLoopbackListener listener;
    std::string strReply;
    bool fCloseAfter;
    std::string strReceived;
    std::thread thread;
};

#endif  // QUORVELLA_TEST_NET_LOOPBACK_H
