// The node's public IPv4 address as two plain-HTTP IP echo services see it.
//
// Service 1 answers "GET /" with a body line that holds the address after
// "Address:"; service 2 answers "GET /simple/" with the address as the first
// body line. Each reply is read within a time-out, in bounded lines, and is
// taken only as a numeric address that is publicly routable: a host name in a
// reply is never looked up.
#ifndef QUORVELLA_NET_EXTERNALIP_H
#define QUORVELLA_NET_EXTERNALIP_H

#include "net/netaddress.h"

#include <string>

// Where one echo service is: its fixed IPv4 address (numeric text; empty for
// none), its host name (sent as "Host:", and resolved when the fixed address
// gives nothing) and its port.
struct CEchoServiceEndpoint {
    std::string strAddress;
    std::string strHost;
    unsigned short port;
};
// Services 1 and 2, in the order they are asked; set before the start-up
// starts the network.
extern CEchoServiceEndpoint echoServiceEndpoints[2];

// How long the whole reply of one service may take.
constexpr int64_t ECHO_REPLY_TIMEOUT_MS = 10000;

// Sends the request to the service and reads the reply's body: with a
// keyword, the text after its first occurrence in the first body line that
// holds it; without, the first body line. That text, cut at its first "<"
// and trimmed, must be a numeric address that is publicly routable; then
// ipRet is set and the result is true.
[[nodiscard]] bool GetMyExternalIP(const CService& addrConnect, const std::string& strRequest, const char* pszKeyword,
                     CNetAddr& ipRet);

// Asks service 1, then 2, at their fixed addresses; then both again at the
// addresses of their host names. True at the first address found.
[[nodiscard]] bool GetExternalIPFromServices(CNetAddr& ipRet);

#endif  // QUORVELLA_NET_EXTERNALIP_H
