/*
 * Wraps the Linux socket calls and adds timeouts to them. A relative timeout is turned into a
 * fixed deadline once, and the waits then go through PollUntil, so signals and partial transfers
 * do not extend the total time. Failures are reported through errno, which callers must read
 * before another call changes it.
 */
#include "net/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

// A steady clock keeps deadlines unaffected when the system time is set.
typedef std::chrono::steady_clock Clock;

// A negative timeout counts as 0: what is ready now is still found, but nothing is waited for.
Clock::time_point DeadlineAfter(int64_t nTimeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(std::max<int64_t>(nTimeoutMs, 0));
}

// poll() until something is ready or the deadline passes, going on with the
// time left after a signal: as poll() returns, 0 at the deadline.
int PollUntil(struct pollfd* pfds, size_t n, Clock::time_point deadline)
{
    while (true) {
        // Adding 999 microseconds rounds the time left up to whole milliseconds: 300 microseconds
        // become 1 ms. Rounded down they would be 0, and poll would return before the deadline.
        const int64_t nLeftMs = std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now() +
                                                                     std::chrono::microseconds(999))
                   .count());
        const int nReady = poll(pfds, n, static_cast<int>(std::min<int64_t>(nLeftMs, INT_MAX)));
        if (nReady >= 0 || errno != EINTR)
            return nReady;
        if (Clock::now() >= deadline)
            return 0;
    }
}

// Waits for the events on one socket until the deadline; false with errno
// ETIMEDOUT, or the failure's code.
bool WaitUntil(SOCKET hSocket, short nEvents, Clock::time_point deadline)
{
    struct pollfd pfd = {hSocket, nEvents, 0};
    const int nReady = PollUntil(&pfd, 1, deadline);
    if (nReady == 0)
        errno = ETIMEDOUT;
    // poll also counts an error or hang-up as ready, so true means there is something to learn
    // from the next call, not that it will succeed.
    return nReady > 0;
}

}  // namespace

SOCKET CreateTcpSocket(int nFamily)
{
    return socket(nFamily, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

SOCKET AcceptSocket(SOCKET hListenSocket, struct sockaddr* paddr, socklen_t* plen)
{
    // Unlike sockets from CreateTcpSocket, accepted ones are non-blocking from the start; accept4
    // sets both flags at once, leaving no gap in which a forked child could inherit the
    // descriptor.
    return accept4(hListenSocket, paddr, plen, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

bool CloseSocket(SOCKET& hSocket)
{
    if (hSocket == INVALID_SOCKET)
        return true;
    // Linux releases the descriptor even when close reports EINTR: never retry.
    const int nResult = close(hSocket);
    // The number may soon be reused for another descriptor; clearing the caller's variable makes a
    // second call do nothing instead of closing that one.
    hSocket = INVALID_SOCKET;
    return nResult == 0 || errno == EINTR;
}

bool SetSocketNonBlocking(SOCKET hSocket, bool fNonBlocking)
{
    const int nFlags = fcntl(hSocket, F_GETFL, 0);
    if (nFlags == -1)
        return false;
    // Changes one bit and keeps the other status flags; F_SETFL is skipped when the mode is
    // already right.
    const int nNewFlags = fNonBlocking ? nFlags | O_NONBLOCK : nFlags & ~O_NONBLOCK;
    return nNewFlags == nFlags || fcntl(hSocket, F_SETFL, nNewFlags) != -1;
}

bool SetSocketNoDelay(SOCKET hSocket)
{
    // Turns off Nagle's algorithm, so small messages go out without waiting for earlier data to be
    // acknowledged.
    const int nOne = 1;
    return setsockopt(hSocket, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne)) == 0;
}

int LastSocketError()
{
    return errno;
}

std::string SocketErrorText(int nErr)
{
    char buf[256];
    // The GNU strerror_r: the text may or may not be in buf.
    return strerror_r(nErr, buf, sizeof(buf));
}

bool IsTransientSocketError(int nErr)
{
    return nErr == EAGAIN || nErr == EWOULDBLOCK || nErr == EMSGSIZE || nErr == EINTR || nErr == EINPROGRESS;
}

ssize_t SocketSend(SOCKET hSocket, const void* pData, size_t nLen)
{
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed raises SIGPIPE, which ends
    // the process by default; with it the call fails with EPIPE.
    return send(hSocket, pData, nLen, MSG_NOSIGNAL);
}

ssize_t SocketRecv(SOCKET hSocket, void* pBuffer, size_t nLen)
{
    return recv(hSocket, pBuffer, nLen, 0);
}

ssize_t SocketPeek(SOCKET hSocket, void* pBuffer, size_t nLen)
{
    return recv(hSocket, pBuffer, nLen, MSG_PEEK);
}

SocketWaitResult WaitForSocket(SOCKET hSocket, int nEvents, int64_t nTimeoutMs)
{
    const short nPollEvents = static_cast<short>(((nEvents & SOCKET_WAIT_READ) ? POLLIN : 0) |
                                                 ((nEvents & SOCKET_WAIT_WRITE) ? POLLOUT : 0));
    if (WaitUntil(hSocket, nPollEvents, DeadlineAfter(nTimeoutMs)))
        return SOCKET_READY;
    return errno == ETIMEDOUT ? SOCKET_TIMEOUT : SOCKET_WAIT_FAILED;
}

bool SendAllBytes(SOCKET hSocket, const void* pData, size_t nLen, int64_t nTimeoutMs)
{
    // One deadline covers the whole buffer: with 5000 ms, a first wait of 3000 leaves 2000 for the
    // rest. After a failure the number of bytes already sent is not reported.
    const Clock::time_point deadline = DeadlineAfter(nTimeoutMs);
    const char* p = static_cast<const char*>(pData);
    while (nLen > 0) {
        // MSG_DONTWAIT keeps send from blocking past the deadline even on a blocking socket; the
        // waiting is left to WaitUntil.
        const ssize_t nSent = send(hSocket, p, nLen, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nSent > 0) {
            p += nSent;
            nLen -= static_cast<size_t>(nSent);
        } else if (nSent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        } else if (!WaitUntil(hSocket, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

bool RecvExactBytes(SOCKET hSocket, void* pBuffer, size_t nLen, int64_t nTimeoutMs, size_t* pnReceived)
{
    const Clock::time_point deadline = DeadlineAfter(nTimeoutMs);
    char* p = static_cast<char*>(pBuffer);
    size_t nDone = 0;
    bool fComplete = true;
    while (nDone < nLen) {
        const ssize_t nRead = recv(hSocket, p + nDone, nLen - nDone, MSG_DONTWAIT);
        if (nRead > 0) {
            nDone += static_cast<size_t>(nRead);
            continue;
        }
        // At least one byte was asked for, so 0 means the stream has ended. An errno of 0 lets the
        // caller tell this from a timeout (ETIMEDOUT) or an error.
        if (nRead == 0) {
            errno = 0;  // closed by the peer
            fComplete = false;
            break;
        }
        if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || !WaitUntil(hSocket, POLLIN, deadline)) {
            fComplete = false;
            break;
        }
    }
    // Set on failure too, so the caller knows how much of the buffer is filled.
    if (pnReceived)
        *pnReceived = nDone;
    return fComplete;
}

size_t CSocketPollSet::Add(SOCKET hSocket, bool fRead, bool fWrite)
{
    struct pollfd pfd;
    pfd.fd = hSocket;
    pfd.events = static_cast<short>((fRead ? POLLIN : 0) | (fWrite ? POLLOUT : 0));
    pfd.revents = 0;
    vPollFds.push_back(pfd);
    // Entries are appended, so this index keeps naming the same socket as more are added.
    return vPollFds.size() - 1;
}

int CSocketPollSet::Wait(int64_t nTimeoutMs)
{
    // Clears the results of the previous wait, which would otherwise remain if poll fails.
    for (struct pollfd& pfd : vPollFds)
        pfd.revents = 0;
    return PollUntil(vPollFds.data(), vPollFds.size(), DeadlineAfter(nTimeoutMs));
}
