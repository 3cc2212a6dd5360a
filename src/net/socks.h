// The SOCKS exchanges, on a socket already connected to the proxy: SOCKS 4
// to an IPv4 destination (user id "user"), SOCKS 5 without authentication
// to a destination always given by name. Every read of the proxy's reply
// waits at most the time-out, so a silent proxy cannot hold a connection
// slot; a reply is read field by field, never beyond what its fields say.
//
// On success the socket is connected through the proxy to the destination
// (and the log has "SOCKS<n> connected <destination>"); on any failure the
// socket is closed and the reason logged as an error.
#ifndef QUORVELLA_NET_SOCKS_H
#define QUORVELLA_NET_SOCKS_H

#include "net/netaddress.h"
#include "net/socket.h"

#include <cstdint>
#include <string>

[[nodiscard]] bool Socks4Connect(const CService& addrDest, SOCKET& hSocket, int64_t nTimeoutMs);
// strDest: a host name or address text of at most 255 characters.
[[nodiscard]] bool Socks5Handshake(const std::string& strDest, int port, SOCKET& hSocket, int64_t nTimeoutMs);

#endif  // QUORVELLA_NET_SOCKS_H
