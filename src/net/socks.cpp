/*
 * Asks a proxy, over a socket already connected to it, to open a connection onward, in the SOCKS 4
 * or SOCKS 5 wire format. Both exchanges run in lock step: a request is built in memory and sent
 * whole, then exactly the reply's bytes are read before the next step. A failed step closes the
 * caller's socket through its reference and returns at once, so callers must not go on using the
 * old descriptor. The time-out applies to each send or receive separately, so a whole exchange can
 * last several times nTimeoutMs.
 */
#include "net/socks.h"

#include "support/log.h"

#include <cstring>

namespace {

// Closes the socket and logs the reason: "return Fail(hSocket, ...)".
bool Fail(SOCKET& hSocket, const char* pszReason)
{
    CloseSocket(hSocket);
    return LogError("%s", pszReason);
}

const char* Socks5ReplyText(unsigned char nCode)
{
    switch (nCode) {
    case 1:
        return "Proxy error: general failure";
    case 2:
        return "Proxy error: connection not allowed";
    case 3:
        return "Proxy error: network unreachable";
    case 4:
        return "Proxy error: host unreachable";
    case 5:
        return "Proxy error: connection refused";
    case 6:
        return "Proxy error: TTL expired";
    case 7:
        return "Proxy error: protocol error";
    case 8:
        return "Proxy error: address type not supported";
    default:
        return "Proxy error: unknown";
    }
}

}  // namespace

bool Socks4Connect(const CService& addrDest, SOCKET& hSocket, int64_t nTimeoutMs)
{
    WriteLog("SOCKS4 connecting %s\n", addrDest.ToString().c_str());
    if (!addrDest.IsIPv4())
        return Fail(hSocket, "Proxy destination is not IPv4");
    struct sockaddr_in sa;
    socklen_t len = sizeof(sa);
    if (!addrDest.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sa), &len) || sa.sin_family != AF_INET)
        return Fail(hSocket, "Cannot get proxy destination address");

    // 13 bytes: version 4, command 1 (connect), two of port, four of address, then the five of the
    // user id. Port and address are copied as they stand because sockaddr_in already holds them in
    // network byte order.
    unsigned char request[13] = {0x04, 0x01};
    memcpy(request + 2, &sa.sin_port, 2);
    memcpy(request + 4, &sa.sin_addr, 4);
    memcpy(request + 8, "user", 5);  // with its terminating zero
    if (!SendAllBytes(hSocket, request, sizeof(request), nTimeoutMs))
        return Fail(hSocket, "Error sending to proxy");

    unsigned char reply[8];
    if (!RecvExactBytes(hSocket, reply, sizeof(reply), nTimeoutMs))
        return Fail(hSocket, "Error reading proxy response");
    if (reply[1] != 0x5a) {
        CloseSocket(hSocket);
        // 0x5b, request refused, is not worth an error line.
        if (reply[1] != 0x5b)
            LogError("Proxy returned error %d", static_cast<signed char>(reply[1]));
        return false;
    }
    WriteLog("SOCKS4 connected %s\n", addrDest.ToString().c_str());
    return true;
}

bool Socks5Handshake(const std::string& strDest, int port, SOCKET& hSocket, int64_t nTimeoutMs)
{
    WriteLog("SOCKS5 connecting %s\n", strDest.c_str());
    // The length travels in a single byte of the request, so a longer name could not be expressed.
    if (strDest.size() > 255)
        return Fail(hSocket, "Hostname too long");

    const unsigned char greeting[3] = {0x05, 0x01, 0x00};  // version 5, one method: no authentication
    if (!SendAllBytes(hSocket, greeting, sizeof(greeting), nTimeoutMs))
        return Fail(hSocket, "Error sending to proxy");
    unsigned char method[2];
    if (!RecvExactBytes(hSocket, method, sizeof(method), nTimeoutMs))
        return Fail(hSocket, "Error reading proxy response");
    if (method[0] != 0x05 || method[1] != 0x00)
        return Fail(hSocket, "Proxy failed to initialize");

    // The explicit length 4 is needed: without it the string would end at the zero third byte.
    std::string strRequest("\x05\x01\x00\x03", 4);  // connect, reserved, by name
    strRequest += static_cast<char>(strDest.size());
    strRequest += strDest;
    // The port goes high byte first: 443 is sent as 0x01 0xbb.
    strRequest += static_cast<char>((port >> 8) & 0xff);
    strRequest += static_cast<char>(port & 0xff);
    if (!SendAllBytes(hSocket, strRequest.data(), strRequest.size(), nTimeoutMs))
        return Fail(hSocket, "Error sending to proxy");

    // Only the fixed part is read here, since the length of the rest depends on the address type
    // in its fourth byte.
    unsigned char reply[4];
    if (!RecvExactBytes(hSocket, reply, sizeof(reply), nTimeoutMs))
        return Fail(hSocket, "Error reading proxy response");
    if (reply[0] != 0x05)
        return Fail(hSocket, "Proxy failed to accept request");
    if (reply[1] != 0x00)
        return Fail(hSocket, Socks5ReplyText(reply[1]));
    if (reply[2] != 0x00)
        return Fail(hSocket, "Error: malformed proxy response");

    // The address the proxy bound, then its port: read and dropped.
    unsigned char bound[255 + 2];
    size_t nBound = 0;
    switch (reply[3]) {
    case 0x01:
        nBound = 4;
        break;
    case 0x04:
        nBound = 16;
        break;
    case 0x03: {
        unsigned char nNameLen = 0;
        if (!RecvExactBytes(hSocket, &nNameLen, 1, nTimeoutMs))
            return Fail(hSocket, "Error reading from proxy");
        nBound = nNameLen;
        break;
    }
    default:
        return Fail(hSocket, "Error: malformed proxy response");
    }
    // The two extra bytes are the port, so an empty name still reads 2, and a 255-byte name fills
    // bound exactly. These bytes must be taken off the socket, or the caller would receive them as
    // the destination's first data.
    if (!RecvExactBytes(hSocket, bound, nBound + 2, nTimeoutMs))
        return Fail(hSocket, "Error reading from proxy");
    WriteLog("SOCKS5 connected %s\n", strDest.c_str());
    return true;
}
