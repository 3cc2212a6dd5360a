// Outbound TCP connections: directly with a time-out, through the proxy of
// the destination's network class, or to a destination given as text
// (through the proxy for names when one is set). Each call blocks its thread;
// on success the socket is connected, in blocking mode, and the caller's to
// close; on failure it is INVALID_SOCKET and the log says why.
#ifndef QUORVELLA_NET_NETCONNECT_H
#define QUORVELLA_NET_NETCONNECT_H

#include "net/netaddress.h"
#include "net/socket.h"

#include <string>

// The time-out of every outbound connect and proxy exchange, in milliseconds
// ("-timeout"; 5000 unless the start-up sequence sets it).
extern int connectTimeoutMs;

// A plain TCP connect that waits at most nTimeoutMs; Tor and I2P addresses
// cannot be reached this way.
[[nodiscard]] bool OpenServiceSocketDirect(const CService& addrConnect, SOCKET& hSocket, int nTimeoutMs);
// Directly, or through the proxy of the address's network class (SOCKS 4 or
// 5, the destination given to SOCKS 5 as its address text).
[[nodiscard]] bool ConnectToService(const CService& addrDest, SOCKET& hSocket, int nTimeoutMs);
// Connects to "host", "host:port" or "[IPv6]:port" (portDefault when the text
// has no port). A host that resolves to a valid address (names looked up only
// with fAllowNameLookup and no proxy for names) is reached by
// ConnectToService, and addr is set to it; any other host only through the
// proxy for names, by name, and addr is then 0.0.0.0 port 0.
[[nodiscard]] bool OpenServiceSocket(CService& addr, SOCKET& hSocket, const std::string& strDest, int portDefault,
                       int nTimeoutMs);

#endif  // QUORVELLA_NET_NETCONNECT_H
