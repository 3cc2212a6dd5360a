// The IRC nickname of a node's address: how listening nodes announce their
// public IPv4 address and port to the other members of the IRC channel.
//
// The nickname is "u" followed by the checksummed Base58 text of six bytes:
// the IPv4 address in network order and the port, most significant byte
// first. 1.2.3.4:3530 is "u4HUtbN4bbF6YC".
#ifndef QUORVELLA_NET_IRCADDRESS_H
#define QUORVELLA_NET_IRCADDRESS_H

#include "net/netaddress.h"

#include <string>

// The nickname of an IPv4 service; the empty text for any other service.
std::string EncodeIrcAddress(const CService& service);

// Reads the service from a nickname, ignoring its first character. False,
// with the service untouched, when the rest is not checksummed Base58 of
// exactly six bytes.
[[nodiscard]] bool DecodeIrcAddress(const std::string& strNickname, CService& service);

#endif  // QUORVELLA_NET_IRCADDRESS_H
