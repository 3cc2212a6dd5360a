// From text to addresses: splitting "host:port", recognising Tor and I2P
// names, and resolving host names and numeric texts through the platform's
// resolver (getaddrinfo, re-entrant: any thread may call these).
//
// Nothing here throws or logs; every routine returns whether it succeeded and
// leaves its out values as its comment says. Names are looked up only when the
// caller allows it; otherwise only numeric texts and Tor and I2P names resolve.
#ifndef QUORVELLA_NET_NETRESOLVE_H
#define QUORVELLA_NET_NETRESOLVE_H

#include "net/netaddress.h"

#include <string>
#include <vector>

// Whether host names may be looked up at all ("-dns"); false until the
// start-up sequence sets it.
extern bool fAllowNameLookup;

// Splits "host", "host:port", "[IPv6]" or "[IPv6]:port". The last colon
// separates a port only when it is the first character, follows the "]" of a
// text that begins with "[", or is the text's only colon; the text is then
// cut before it when what follows reads (as strtol) as a number that is not
// negative and ends the text, and port becomes that number when it lies in
// 1..65535 (else port keeps the caller's default). One pair of enclosing
// brackets is dropped from the host.
void SplitHostAndPort(const std::string& strText, int& port, std::string& strHost);

// Resolves the name into at most nMaxResults addresses (0: no limit), in the
// resolver's order; a Tor or I2P name gives its one address without a lookup.
// Clears vAddr first; true when at least one address came back.
[[nodiscard]] bool ResolveAddresses(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                      bool fAllowLookup);
// ResolveAddresses of the name's first 255 characters with one pair of
// enclosing brackets dropped; false for an empty name.
[[nodiscard]] bool ResolveHost(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults = 0,
                 bool fAllowLookup = true);
// ResolveHost of numeric texts only.
[[nodiscard]] bool ParseNumericHost(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults = 0);

// Splits the text (SplitHostAndPort, from portDefault) and resolves its host;
// on success vAddr holds one service per address, all with that port. False
// for an empty text, and then, like any failure, leaves vAddr as it was.
[[nodiscard]] bool ResolveServices(const std::string& strText, std::vector<CService>& vAddr, int portDefault,
                     bool fAllowLookup, unsigned int nMaxResults = 0);
// The first service of ResolveServices; addr is written only on success.
[[nodiscard]] bool ResolveService(const std::string& strText, CService& addr, int portDefault, bool fAllowLookup);
// ResolveService of numeric texts only.
[[nodiscard]] bool ParseNumericService(const std::string& strText, CService& addr, int portDefault);

// "ipv4", "ipv6", "tor" and "i2p" in any case; NET_UNROUTABLE for anything else.
NetworkClass NetworkFromName(const std::string& strName);

#endif  // QUORVELLA_NET_NETRESOLVE_H
