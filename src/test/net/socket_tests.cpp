/*
 * Checks the socket wrappers on real loopback connections: creating, accepting and closing,
 * classifying errors, sending and receiving whole blocks within a time limit, and waiting on one
 * socket or a set. A failed call is told apart by LastSocketError, which therefore has to be read
 * before another socket call can change it: ETIMEDOUT for time run out, 0 for a peer that closed
 * in order. Where a result depends on data having arrived, the test first waits for the socket to
 * become readable.
 */
#include "net/socket.h"

#include "test/net/loopback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both ends of a loopback connection, closed with the object.
struct CSocketPair {
    SOCKET hClient = INVALID_SOCKET;
    SOCKET hServer = INVALID_SOCKET;
    CSocketPair() { ConnectedPair(hClient, hServer); }
    // CloseSocket sets its argument to INVALID_SOCKET and accepts that value without complaint, so
    // a test may close one end early.
    ~CSocketPair()
    {
        CloseSocket(hClient);
        CloseSocket(hServer);
    }
};

// Needs an open descriptor: the -1 of a failed fcntl has every bit set and would read as true.
bool IsCloseOnExec(SOCKET hSocket)
{
    return (fcntl(hSocket, F_GETFD) & FD_CLOEXEC) != 0;
}

bool IsNonBlocking(SOCKET hSocket)
{
    return (fcntl(hSocket, F_GETFL) & O_NONBLOCK) != 0;
}

// Uses the steady clock, so a change of the system time cannot disturb the time-out checks. The
// result is cut down to whole milliseconds.
int64_t MillisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Socket, CreateAcceptAndClose)
{
    SOCKET hSocket = CreateTcpSocket(AF_INET6);
    ASSERT_NE(hSocket, INVALID_SOCKET);
    EXPECT_TRUE(IsCloseOnExec(hSocket));
    EXPECT_FALSE(IsNonBlocking(hSocket));
    EXPECT_TRUE(SetSocketNonBlocking(hSocket, true));
    EXPECT_TRUE(IsNonBlocking(hSocket));
    EXPECT_TRUE(SetSocketNonBlocking(hSocket, true));
    EXPECT_TRUE(SetSocketNonBlocking(hSocket, false));
    EXPECT_FALSE(IsNonBlocking(hSocket));
    // CloseSocket overwrites hSocket, so the number is copied to ask the system about it
    // afterwards.
    const int fd = hSocket;
    EXPECT_TRUE(CloseSocket(hSocket));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // really closed
    EXPECT_TRUE(CloseSocket(hSocket));  // nothing to do
    // A number that is not open makes the close fail, and the variable is still set to
    // INVALID_SOCKET.
    SOCKET hBad = 1 << 20;
    EXPECT_FALSE(CloseSocket(hBad));
    EXPECT_EQ(hBad, INVALID_SOCKET);
    EXPECT_FALSE(SetSocketNonBlocking(1 << 20, true));
    EXPECT_EQ(CreateTcpSocket(AF_UNIX), INVALID_SOCKET);

    // An accepted socket is non-blocking and close-on-exec, with the peer's address.
    CLoopbackListener listener;
    SOCKET hClient = CreateTcpSocket(AF_INET);
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    ASSERT_TRUE(listener.service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len));
    // The client is blocking, so connect returns with the connection complete. The system finishes
    // the handshake before anyone calls accept.
    ASSERT_EQ(connect(hClient, reinterpret_cast<struct sockaddr*>(&sa), len), 0);
    ASSERT_EQ(WaitForSocket(listener.hSocket, SOCKET_WAIT_READ, 10000), SOCKET_READY);
    // The length is both input and output: it goes back to the full buffer size, as it was last
    // set to the length passed to connect.
    len = sizeof(sa);
    SOCKET hAccepted = AcceptSocket(listener.hSocket, reinterpret_cast<struct sockaddr*>(&sa), &len);
    ASSERT_NE(hAccepted, INVALID_SOCKET);
    EXPECT_TRUE(IsNonBlocking(hAccepted));
    EXPECT_TRUE(IsCloseOnExec(hAccepted));
    CService peer;
    ASSERT_TRUE(peer.FromSockAddr(reinterpret_cast<struct sockaddr*>(&sa)));
    EXPECT_EQ(peer.ToIpString(), "127.0.0.1");
    // Nothing more waiting on a non-blocking listener: would block.
    ASSERT_TRUE(SetSocketNonBlocking(listener.hSocket, true));
    EXPECT_EQ(AcceptSocket(listener.hSocket, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_TRUE(IsTransientSocketError(LastSocketError()));
    CloseSocket(hAccepted);
    CloseSocket(hClient);
}

TEST(Socket, ErrorCodes)
{
    // EMSGSIZE counts as transient too, not only the codes that mean "try again".
    for (int nErr : {EAGAIN, EWOULDBLOCK, EMSGSIZE, EINTR, EINPROGRESS})
        EXPECT_TRUE(IsTransientSocketError(nErr)) << nErr;
    for (int nErr : {0, ECONNRESET, EPIPE, ECONNREFUSED, ETIMEDOUT, EBADF, ENOTCONN})
        EXPECT_FALSE(IsTransientSocketError(nErr)) << nErr;
    EXPECT_EQ(SocketErrorText(ECONNREFUSED), "Connection refused");
}

// A peer that resets the connection makes sends fail; it never raises
// SIGPIPE, whose default action would end this test program.
TEST(Socket, SendToResetPeerRaisesNoSignal)
{
    CSocketPair pair;
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of an orderly end.
    struct linger lingerNone = {1, 0};  // close with a reset
    ASSERT_EQ(setsockopt(pair.hServer, SOL_SOCKET, SO_LINGER, &lingerNone, sizeof(lingerNone)), 0);
    CloseSocket(pair.hServer);
    // A reset makes the socket readable, so after this wait it has arrived and even the first send
    // below must fail.
    ASSERT_EQ(WaitForSocket(pair.hClient, SOCKET_WAIT_READ, 10000), SOCKET_READY);
    // The first send may report the reset; those after it fail with EPIPE.
    char c = 'x';
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(SocketSend(pair.hClient, &c, 1), -1);
        EXPECT_TRUE(LastSocketError() == EPIPE || LastSocketError() == ECONNRESET) << LastSocketError();
    }
    EXPECT_FALSE(SendAllBytes(pair.hClient, "abc", 3, 1000));
    // Both an end of stream (0) and an error (-1) are acceptable here, but no data.
    EXPECT_LT(SocketRecv(pair.hClient, &c, 1), 1);
}

TEST(Socket, ReceiveExactly)
{
    CSocketPair pair;
    ASSERT_TRUE(SendAllBytes(pair.hServer, "abcdefg", 7, 10000));
    char buf[8] = {};
    // A value no call here can produce, so that the check shows the count was really written.
    size_t nReceived = 99;
    ASSERT_TRUE(RecvExactBytes(pair.hClient, buf, 3, 10000, &nReceived));
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(nReceived, 3u);
    EXPECT_FALSE(IsNonBlocking(pair.hClient));  // the mode is left as it was

    // Fewer bytes than asked and then silence: the time-out, with what came.
    const auto start = std::chrono::steady_clock::now();
    // Of the seven bytes three were taken, so four are left for the five asked. They are handed
    // over and counted although the call fails.
    EXPECT_FALSE(RecvExactBytes(pair.hClient, buf, 5, 200, &nReceived));
    EXPECT_EQ(LastSocketError(), ETIMEDOUT);
    EXPECT_GE(MillisSince(start), 200);
    EXPECT_EQ(nReceived, 4u);
    EXPECT_EQ(std::string(buf, 4), "defg");

    // The bytes come in pieces; then the peer closes.
    std::thread writer([&] {
        for (const char* psz : {"hi", "jk", "l"}) {
            EXPECT_TRUE(SendAllBytes(pair.hServer, psz, strlen(psz), 10000));
            std::this_thread::yield();
        }
        shutdown(pair.hServer, SHUT_WR);
    });
    // The pieces make "hijkl". Four bytes span at least two of them, and the "l" stays for the
    // next call, which asks for two and gets one before the stream ends.
    ASSERT_TRUE(RecvExactBytes(pair.hClient, buf, 4, 10000));
    EXPECT_EQ(std::string(buf, 4), "hijk");
    EXPECT_FALSE(RecvExactBytes(pair.hClient, buf, 2, 10000, &nReceived));
    EXPECT_EQ(LastSocketError(), 0);  // closed, not failed
    EXPECT_EQ(nReceived, 1u);
    EXPECT_EQ(buf[0], 'l');
    writer.join();

    // Non-blocking sockets wait as well.
    ASSERT_TRUE(SetSocketNonBlocking(pair.hClient, true));
    // The stream has ended, so this fails at once instead of using up its ten seconds.
    EXPECT_FALSE(RecvExactBytes(pair.hClient, buf, 1, 10000));
    // Asking for no bytes succeeds even at the end of the stream and with no time allowed.
    EXPECT_TRUE(RecvExactBytes(pair.hClient, buf, 0, 0));
}

TEST(Socket, SendAllBytes)
{
    CSocketPair pair;
    // More than the socket buffers hold, to a reader that reads in its own time.
    std::string strData(8 << 20, '\0');
    // i * 7 repeats after 256 bytes, and i >> 12 shifts the pattern by one at each 4096, so a page
    // lost, doubled or swapped with its neighbour shows in the comparison.
    for (size_t i = 0; i < strData.size(); i++)
        strData[i] = static_cast<char>(i * 7 + (i >> 12));
    std::string strRead;
    std::thread reader([&] {
        std::vector<char> buf(1 << 16);
        while (strRead.size() < strData.size()) {
            const ssize_t n = SocketRecv(pair.hServer, buf.data(), buf.size());
            if (n <= 0)
                break;
            strRead.append(buf.data(), static_cast<size_t>(n));
        }
    });
    // On a non-blocking socket a send takes what fits and returns, so SendAllBytes has to wait for
    // room and go on from there.
    ASSERT_TRUE(SetSocketNonBlocking(pair.hClient, true));
    EXPECT_TRUE(SendAllBytes(pair.hClient, strData.data(), strData.size(), 60000));
    // strRead belongs to the reader thread until this join.
    reader.join();
    EXPECT_TRUE(strRead == strData);

    // A reader that never reads: the buffers fill and the time runs out.
    const std::string strMore(64 << 20, 'm');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendAllBytes(pair.hClient, strMore.data(), strMore.size(), 200));
    EXPECT_EQ(LastSocketError(), ETIMEDOUT);
    EXPECT_GE(MillisSince(start), 200);
}

TEST(Socket, WaitsAndPollSets)
{
    CSocketPair pair;
    CLoopbackListener listener;

    // Nothing to read yet; room to write.
    EXPECT_EQ(WaitForSocket(pair.hClient, SOCKET_WAIT_READ, 50), SOCKET_TIMEOUT);
    EXPECT_EQ(WaitForSocket(pair.hClient, SOCKET_WAIT_READ | SOCKET_WAIT_WRITE, 10000), SOCKET_READY);
    CSocketPollSet set;
    // Add returns the socket's position in the set, counted from 0, and the results are asked for
    // by that position.
    const size_t iClient = set.Add(pair.hClient, true, false);
    const size_t iServer = set.Add(pair.hServer, true, true);
    const size_t iListener = set.Add(listener.hSocket, true, false);
    EXPECT_EQ(iClient, 0u);
    EXPECT_EQ(iListener, 2u);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.Socket(iServer), pair.hServer);
    // The server end is the only one watched for writing, and nothing has been sent yet, so it is
    // the one socket that is ready.
    ASSERT_EQ(set.Wait(10000), 1);
    EXPECT_FALSE(set.IsReadable(iClient));
    EXPECT_TRUE(set.IsWritable(iServer));
    EXPECT_FALSE(set.IsReadable(iServer));
    EXPECT_FALSE(set.HasError(iServer));

    // Data, a waiting connection, the end of the stream.
    ASSERT_TRUE(SendAllBytes(pair.hServer, "x", 1, 10000));
    SOCKET hPending = CreateTcpSocket(AF_INET);
    struct sockaddr_storage sa;
    socklen_t len = sizeof(sa);
    ASSERT_TRUE(listener.service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len));
    ASSERT_EQ(connect(hPending, reinterpret_cast<struct sockaddr*>(&sa), len), 0);
    set.Clear();
    set.Add(pair.hClient, true, false);
    set.Add(listener.hSocket, true, false);
    // Waiting for each socket alone first makes sure both events are there. Otherwise the set's
    // wait could return with 1 as soon as the first came.
    ASSERT_EQ(WaitForSocket(pair.hClient, SOCKET_WAIT_READ, 10000), SOCKET_READY);
    ASSERT_EQ(WaitForSocket(listener.hSocket, SOCKET_WAIT_READ, 10000), SOCKET_READY);
    ASSERT_EQ(set.Wait(10000), 2);
    EXPECT_TRUE(set.IsReadable(0));
    EXPECT_TRUE(set.IsReadable(1));
    CloseSocket(pair.hServer);
    char buf[2];
    // Two bytes are asked for and one was sent. Taking it leaves the end of the stream as the one
    // thing still to report.
    ASSERT_EQ(SocketRecv(pair.hClient, buf, 2), 1);
    set.Clear();
    set.Add(pair.hClient, true, false);
    ASSERT_EQ(set.Wait(10000), 1);
    EXPECT_TRUE(set.IsReadable(0) || set.HasError(0));
    EXPECT_EQ(SocketRecv(pair.hClient, buf, 2), 0);

    // An empty set simply waits; a closed descriptor is reported, not waited on.
    set.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(set.Wait(50), 0);
    EXPECT_GE(MillisSince(start), 50);
    SOCKET hClosed = CreateTcpSocket(AF_INET);
    // The number is kept because CloseSocket clears the variable. No descriptor may be opened
    // between the close and the wait, or the system could give this number out again.
    const SOCKET hStale = hClosed;
    CloseSocket(hClosed);
    set.Add(hStale, true, false);
    ASSERT_EQ(set.Wait(10000), 1);
    EXPECT_TRUE(set.HasError(0));
    CloseSocket(hPending);
}

// Descriptor numbers above select()'s limit of 1024 wait like any others.
TEST(Socket, DescriptorsBeyondSelectLimit)
{
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit saved = limit;
    const rlim_t nWanted = 2100;
    if (limit.rlim_cur < nWanted) {
        if (limit.rlim_max < nWanted)
            GTEST_SKIP() << "the descriptor limit (" << limit.rlim_max << ") is below " << nWanted;
        limit.rlim_cur = nWanted;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    CSocketPair pair;
    // Gives the lowest free number from 2000 up for the same connection. The copy is closed on its
    // own, apart from the pair.
    SOCKET hHigh = fcntl(pair.hClient, F_DUPFD_CLOEXEC, 2000);
    ASSERT_GE(hHigh, 2000);
    EXPECT_EQ(WaitForSocket(hHigh, SOCKET_WAIT_READ, 50), SOCKET_TIMEOUT);
    ASSERT_TRUE(SendAllBytes(pair.hServer, "abc", 3, 10000));
    EXPECT_EQ(WaitForSocket(hHigh, SOCKET_WAIT_READ, 10000), SOCKET_READY);
    CSocketPollSet set;
    set.Add(pair.hServer, true, false);
    set.Add(hHigh, true, true);
    // The high socket is readable and writable but counts once: Wait counts sockets, not events.
    // The server end has nothing to read.
    ASSERT_EQ(set.Wait(10000), 1);
    EXPECT_TRUE(set.IsReadable(1));
    EXPECT_TRUE(set.IsWritable(1));
    char buf[3];
    EXPECT_TRUE(RecvExactBytes(hHigh, buf, 3, 10000));
    CloseSocket(hHigh);
    // The limit belongs to the whole process, so later tests would run with the raised one.
    setrlimit(RLIMIT_NOFILE, &saved);
}
