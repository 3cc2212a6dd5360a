// Our small socket layer over the Linux socket calls; every connection of
// the node sends and receives through it.
//
// - A socket is its descriptor (SOCKET), INVALID_SOCKET once closed. Sockets
//   are made close-on-exec, so commands the node runs do not inherit them.
// - Waits use poll(), never select(): descriptor numbers pass FD_SETSIZE
//   (1024) once the databases and the RPC server have their files open, and
//   an fd_set cannot hold them.
// - Sends pass MSG_NOSIGNAL: a peer that resets its connection makes a send
//   fail with EPIPE or ECONNRESET, never raise SIGPIPE.
// - Errors are errno values (LastSocketError).
//
// Calls return what the system call returns (a descriptor, a byte count, -1)
// or a bool; LastSocketError() then tells why. Any thread may use any socket
// it owns.
#ifndef QUORVELLA_NET_SOCKET_H
#define QUORVELLA_NET_SOCKET_H

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;

// A TCP stream socket of the family (AF_INET or AF_INET6), close-on-exec
// and blocking; INVALID_SOCKET on failure.
SOCKET CreateTcpSocket(int nFamily);
// The next connection waiting on a listening socket, non-blocking and
// close-on-exec (an accepted socket does not take the listening socket's
// mode on Linux); its address goes to *paddr (*plen in: the buffer's size,
// out: the address's). INVALID_SOCKET when there is none or on failure.
SOCKET AcceptSocket(SOCKET hListenSocket, struct sockaddr* paddr, socklen_t* plen);
// Closes the socket and marks it invalid; false when close failed (the
// descriptor is released all the same, so a caller that only cleans up may
// ignore the result). Nothing for an invalid socket.
bool CloseSocket(SOCKET& hSocket);
// Switches the socket to non-blocking or back to blocking mode.
[[nodiscard]] bool SetSocketNonBlocking(SOCKET hSocket, bool fNonBlocking);
// Sends what is written at once (TCP_NODELAY) instead of holding a short
// write back until the peer acknowledges the last one: a peer's reply is
// often a message right after another, and the peer delays its
// acknowledgement (40 ms on Linux). False when the system refused.
[[nodiscard]] bool SetSocketNoDelay(SOCKET hSocket);

// The error code of this thread's last failed call, and its text.
int LastSocketError();
std::string SocketErrorText(int nErr);
// Would block, message too long, interrupted, in progress: codes after which
// a non-blocking socket is simply tried again on a later pass.
bool IsTransientSocketError(int nErr);

// send() with MSG_NOSIGNAL and recv(), otherwise as the system calls: the
// bytes moved, 0 from SocketRecv when the peer has closed, -1 on failure.
ssize_t SocketSend(SOCKET hSocket, const void* pData, size_t nLen);
ssize_t SocketRecv(SOCKET hSocket, void* pBuffer, size_t nLen);
// SocketRecv that leaves the bytes in the socket, for the next receive.
ssize_t SocketPeek(SOCKET hSocket, void* pBuffer, size_t nLen);

enum SocketWaitResult {
    SOCKET_READY,
    SOCKET_TIMEOUT,
    SOCKET_WAIT_FAILED,  // LastSocketError() says why
};
enum {
    SOCKET_WAIT_READ = 1,   // data, the end of the stream, or a connection to accept
    SOCKET_WAIT_WRITE = 2,  // room to send, or a pending connect finished
};
// Waits until the socket is ready for any of nEvents (SOCKET_WAIT_* bits),
// at most nTimeoutMs in all (a signal does not restart the time). An error
// or hang-up on the socket counts as ready: the next call reports it.
SocketWaitResult WaitForSocket(SOCKET hSocket, int nEvents, int64_t nTimeoutMs);

// Sends all nLen bytes, waiting for room as needed, within nTimeoutMs in all;
// on blocking and non-blocking sockets alike. False on a failure or time-out
// (LastSocketError() ETIMEDOUT).
[[nodiscard]] bool SendAllBytes(SOCKET hSocket, const void* pData, size_t nLen, int64_t nTimeoutMs);
// Receives exactly nLen bytes within nTimeoutMs in all, reading nothing
// beyond them; on blocking and non-blocking sockets alike. False when the
// peer closes first (LastSocketError() 0), on a failure, or on the time-out
// (ETIMEDOUT); *pnReceived, when given, tells how many bytes came.
[[nodiscard]] bool RecvExactBytes(SOCKET hSocket, void* pBuffer, size_t nLen, int64_t nTimeoutMs,
                    size_t* pnReceived = nullptr);

// The sockets of one wait, each watched for reading, writing or both; any
// number of them, of any descriptor number. Errors and hang-ups are always
// watched for.
class CSocketPollSet
{
public:
    void Clear() { vPollFds.clear(); }
    // Adds the socket; its index is the number of sockets added before it.
    size_t Add(SOCKET hSocket, bool fRead, bool fWrite);
    size_t size() const { return vPollFds.size(); }
    SOCKET Socket(size_t i) const { return vPollFds[i].fd; }

    // Waits at most nTimeoutMs (in all) until any socket is ready: the number
    // of ready sockets, 0 after the time-out, -1 on failure (LastSocketError()).
    int Wait(int64_t nTimeoutMs);
    // After Wait: what the socket at index i is ready for.
    bool IsReadable(size_t i) const { return (vPollFds[i].revents & POLLIN) != 0; }
    bool IsWritable(size_t i) const { return (vPollFds[i].revents & POLLOUT) != 0; }
    // An error or hang-up is pending (the next receive or send reports it), or
    // the descriptor is not open.
    bool HasError(size_t i) const { return (vPollFds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

private:
    std::vector<struct pollfd> vPollFds;
};

#endif  // QUORVELLA_NET_SOCKET_H
