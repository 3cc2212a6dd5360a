/*
 * Opens outbound TCP sockets in three layers. OpenServiceSocketDirect does the timed connect,
 * which the other two also use to reach a proxy. ConnectToService chooses between the destination
 * and the proxy of its class, and OpenServiceSocket first turns text into an address or falls back
 * to the proxy for names. hSocket is INVALID_SOCKET from the start of each call and receives a
 * socket only after the last step has succeeded; until then a local handle is used.
 */
#include "net/netconnect.h"

#include "net/netresolve.h"
#include "net/proxy.h"
#include "net/socks.h"
#include "support/log.h"

#include <cerrno>
#include <vector>

int connectTimeoutMs = 5000;

bool OpenServiceSocketDirect(const CService& addrConnect, SOCKET& hSocket, int nTimeoutMs)
{
    hSocket = INVALID_SOCKET;
    struct sockaddr_storage sockaddr;
    socklen_t len = sizeof(sockaddr);
    if (!addrConnect.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sockaddr), &len)) {
        WriteLog("Cannot connect to %s: unsupported network\n", addrConnect.ToString().c_str());
        return false;
    }
    SOCKET hNew = CreateTcpSocket(sockaddr.ss_family);
    if (hNew == INVALID_SOCKET)
        return false;
    // A blocking connect would wait as long as the system likes; non-blocking, the wait is left to
    // WaitForSocket and its time-out.
    if (!SetSocketNonBlocking(hNew, true)) {
        CloseSocket(hNew);
        return false;
    }

    if (connect(hNew, reinterpret_cast<struct sockaddr*>(&sockaddr), len) != 0) {
        const int nErr = LastSocketError();
        // A signal does not stop a connect under way: wait for it like a pending one.
        if (nErr == EINPROGRESS || nErr == EINTR) {
            const SocketWaitResult result = WaitForSocket(hNew, SOCKET_WAIT_WRITE, nTimeoutMs);
            if (result == SOCKET_TIMEOUT) {
                WriteLog("connection timeout\n");
                CloseSocket(hNew);
                return false;
            }
            if (result == SOCKET_WAIT_FAILED) {
                WriteLog("poll() for connection failed: %i\n", LastSocketError());
                CloseSocket(hNew);
                return false;
            }
            // The socket becomes writable when the connect has failed too, so SO_ERROR has to
            // tell: 0 means connected, otherwise it is the error, such as ECONNREFUSED.
            int nPending = 0;
            socklen_t nPendingLen = sizeof(nPending);
            if (getsockopt(hNew, SOL_SOCKET, SO_ERROR, &nPending, &nPendingLen) != 0) {
                WriteLog("getsockopt() for connection failed: %i\n", LastSocketError());
                CloseSocket(hNew);
                return false;
            }
            if (nPending != 0) {
                WriteLog("connect() failed after poll(): %s\n", SocketErrorText(nPending).c_str());
                CloseSocket(hNew);
                return false;
            }
        } else if (nErr != EISCONN) {
            // EISCONN means the connect is already complete and counts as success.
            WriteLog("connect() failed: %i\n", nErr);
            CloseSocket(hNew);
            return false;
        }
    }

    if (!SetSocketNonBlocking(hNew, false)) {
        CloseSocket(hNew);
        return false;
    }
    hSocket = hNew;
    return true;
}

bool ConnectToService(const CService& addrDest, SOCKET& hSocket, int nTimeoutMs)
{
    hSocket = INVALID_SOCKET;
    ProxySetting proxy;
    // With no proxy for the class the connect is direct, which for Tor and I2P ends in
    // "unsupported network".
    if (!GetNetworkProxy(addrDest.GetNetworkClass(), proxy))
        return OpenServiceSocketDirect(addrDest, hSocket, nTimeoutMs);

    SOCKET hProxied = INVALID_SOCKET;
    if (!OpenServiceSocketDirect(proxy.address, hProxied, nTimeoutMs))
        return false;
    switch (proxy.version) {
    case 4:
        if (!Socks4Connect(addrDest, hProxied, nTimeoutMs))
            return false;
        break;
    case 5:
        if (!Socks5Handshake(addrDest.ToIpString(), addrDest.GetPort(), hProxied, nTimeoutMs))
            return false;
        break;
    default:
        CloseSocket(hProxied);
        return false;
    }
    hSocket = hProxied;
    return true;
}

bool OpenServiceSocket(CService& addr, SOCKET& hSocket, const std::string& strDest, int portDefault,
                       int nTimeoutMs)
{
    hSocket = INVALID_SOCKET;
    int port = portDefault;
    std::string strHost;
    SplitHostAndPort(strDest, port, strHost);

    ProxySetting nameProxy;
    const bool fNameProxy = GetHostNameProxy(nameProxy);

    std::vector<CNetAddr> vIP;
    // With a proxy for names the local lookup is off, so a name fails here and goes to the proxy
    // unresolved; numeric addresses and Tor or I2P names still resolve, as they need no lookup.
    if (ResolveHost(strHost, vIP, 1, fAllowNameLookup && !fNameProxy)) {
        addr = CService(vIP[0], static_cast<unsigned short>(port));
        if (addr.IsValid())
            return ConnectToService(addr, hSocket, nTimeoutMs);
    }

    struct in_addr none = {};
    addr = CService(none, 0);
    if (!fNameProxy)
        return false;
    SOCKET hProxied = INVALID_SOCKET;
    if (!OpenServiceSocketDirect(nameProxy.address, hProxied, nTimeoutMs))
        return false;
    // The host is sent as a name, which is done only with version 5 here.
    if (nameProxy.version != 5) {
        CloseSocket(hProxied);
        return false;
    }
    if (!Socks5Handshake(strHost, port, hProxied, nTimeoutMs))
        return false;
    hSocket = hProxied;
    return true;
}
