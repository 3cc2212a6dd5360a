/*
 * Learns the node's own address by asking web services over plain sockets. The thread body runs
 * one search and hands a result to the local address list; the search walks the services in two
 * passes, and each attempt connects, sends a request, skips the reply's headers and picks the
 * address out of the body. The request table and the endpoint table are paired by index, so their
 * order must match.
 */
#include "net/externalip.h"

#include "net/linereader.h"
#include "net/localaddress.h"
#include "net/netconnect.h"
#include "net/netresolve.h"
#include "net/socket.h"
#include "net/threadbodies.h"
#include "support/log.h"
#include "support/threads.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// No service is named until the operators choose theirs: a service
// without an address or a host name is skipped.
CEchoServiceEndpoint echoServiceEndpoints[2] = {
    {"", "", 80},
    {"", "", 80},
};

namespace {

struct CEchoService {
    const char* pszRequestLine;
    const char* pszKeyword;  // null: the whole first body line
};
const CEchoService echoServices[2] = {
    {"GET / HTTP/1.1", "Address:"},
    {"GET /simple/ HTTP/1.1", nullptr},
};

// Each line ends in CR LF and the empty last line ends the headers. "Connection: close" asks the
// server to close after its reply, so a body without the keyword ends the reading early.
std::string EchoRequest(const CEchoService& service, const CEchoServiceEndpoint& endpoint)
{
    return std::string(service.pszRequestLine) + "\r\n" + "Host: " + endpoint.strHost + "\r\n" +
           "User-Agent: Quorvella\r\n" + "Connection: close\r\n" + "\r\n";
}

typedef std::chrono::steady_clock Clock;

// The next line, within what is left of the reply's time.
bool ReceiveReplyLine(SOCKET hSocket, std::string& strLine, Clock::time_point deadline)
{
    // Negative once the deadline has passed, hence the clamp to 0 below.
    const int64_t nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ReceiveLine(hSocket, strLine, std::max<int64_t>(nLeft, 0));
}

}  // namespace

bool GetMyExternalIP(const CService& addrConnect, const std::string& strRequest, const char* pszKeyword,
                     CNetAddr& ipRet)
{
    SOCKET hSocket;
    if (!ConnectToService(addrConnect, hSocket, connectTimeoutMs))
        return LogError("GetMyExternalIP() : connection to %s failed", addrConnect.ToString().c_str());
    // One deadline covers all the lines, so a server that sends them slowly cannot stretch the
    // wait line by line. It starts after the connection is made, which has its own time-out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ECHO_REPLY_TIMEOUT_MS);
    (void)SendAllBytes(hSocket, strRequest.data(), strRequest.size(), ECHO_REPLY_TIMEOUT_MS);

    std::string strLine;
    // Skips the status line and the headers, up to the empty line that ends them.
    do {
        if (!ReceiveReplyLine(hSocket, strLine, deadline)) {
            CloseSocket(hSocket);
            return LogError("GetMyExternalIP() : connection closed");
        }
    } while (!strLine.empty());

    for (;;) {
        if (!ReceiveReplyLine(hSocket, strLine, deadline)) {
            CloseSocket(hSocket);
            return false;
        }
        // Without a keyword the line just read, the first of the body, is the answer.
        if (pszKeyword == nullptr)
            break;
        const size_t nPos = strLine.find(pszKeyword);
        if (nPos != std::string::npos) {
            strLine = strLine.substr(nPos + strlen(pszKeyword));
            break;
        }
    }
    CloseSocket(hSocket);

    // The cut comes before the trimming, so that blanks in front of a tag go too: " X </body>"
    // becomes " X " and then "X". Without a "<" the whole line stays, and a line of blanks ends up
    // empty.
    strLine = strLine.substr(0, strLine.find('<'));
    strLine.erase(0, strLine.find_first_not_of(" \t\r\n"));
    strLine.erase(strLine.find_last_not_of(" \t\r\n\v\f") + 1);
    // Numeric only: a name in the reply is not looked up.
    CService addr;
    (void)ParseNumericService(strLine, addr, 0);
    WriteLog("GetMyExternalIP() received [%s] %s\n", strLine.c_str(), addr.ToString().c_str());
    // The parse result is dropped above, so this test alone decides whether the answer is taken.
    if (!addr.IsPubliclyRoutable())
        return false;
    ipRet = addr;
    return true;
}

bool GetExternalIPFromServices(CNetAddr& ipRet)
{
    for (const bool fLookup : {false, true}) {
        for (int i = 0; i < 2; i++) {
            const CEchoServiceEndpoint& endpoint = echoServiceEndpoints[i];
            CService addrConnect;
            (void)ParseNumericService(endpoint.strAddress, addrConnect, endpoint.port);
            CService addrResolved;
            // When the lookup gives no valid address, addrConnect keeps the fixed one, which is
            // then asked a second time.
            if (fLookup && !endpoint.strHost.empty() &&
                ResolveService(endpoint.strHost, addrResolved, endpoint.port, true) && addrResolved.IsValid())
                addrConnect = addrResolved;
            if (!addrConnect.IsValid())
                continue;
            if (GetMyExternalIP(addrConnect, EchoRequest(echoServices[i], endpoint), echoServices[i].pszKeyword,
                                ipRet))
                return true;
        }
    }
    return false;
}

void ThreadExternalIP(void*)
{
    NameThread("Quorvella-ext-ip");
    CNetAddr addr;
    if (GetExternalIPFromServices(addr)) {
        WriteLog("GetMyExternalIP() returned %s\n", addr.ToString().c_str());
        (void)AddLocal(addr, SCORE_ECHO_SERVICE);  // an unroutable answer is not kept
    }
}
