// Network addresses: CNetAddr, the 16 bytes of every peer address the node
// stores, relays, connects to, binds or advertises, and CService, an address
// with a port.
//
// Every kind of address lives in the IPv6 layout, byte 0 first:
//   IPv4  ten zero bytes, ff ff, the four octets (::ffff:a.b.c.d)
//   Tor   fd 87 d8 7e eb 43 (OnionCat, fd87:d87e:eb43::/48), the 80-bit onion name
//   I2P   fd 60 db 4d dd b5 (GarliCat, fd60:db4d:ddb5::/48), 80 bits of the I2P name
//   IPv6  any other value
// The port is held in host order; its byte form is big-endian after the 16
// address bytes.
//
// The text constructors resolve through net/netresolve.h and are defined in
// netresolve.cpp. Both records are plain values: any thread may use them.
#ifndef QUORVELLA_NET_NETADDRESS_H
#define QUORVELLA_NET_NETADDRESS_H

#include "support/serialize.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

// The network an address belongs to; NET_MAX is the number of classes.
enum NetworkClass {
    NET_UNROUTABLE = 0,
    NET_IPV4,
    NET_IPV6,
    NET_TOR,
    NET_I2P,

    NET_MAX,
};

// How well a partner can reach one of our addresses (CNetAddr::ReachabilityFrom);
// higher is better.
enum {
    REACH_UNREACHABLE = 0,  // our address is not publicly routable
    REACH_DEFAULT = 1,
    REACH_TEREDO = 2,
    REACH_IPV6_WEAK = 3,    // our IPv6 address is a tunnel form
    REACH_IPV4 = 4,
    REACH_IPV6_STRONG = 5,
    REACH_PRIVATE = 6,      // Tor to Tor, I2P to I2P, or Tor or I2P to an unroutable partner
};

class CNetAddr
{
public:
    // All zero (::), which is not valid.
    CNetAddr();
    explicit CNetAddr(const struct in_addr& ipv4);
    explicit CNetAddr(const struct in6_addr& ipv6);
    // The first address the text resolves to (ResolveHost); all zero when it
    // does not resolve. Names are looked up only with fAllowLookup.
    explicit CNetAddr(const char* pszName, bool fAllowLookup = false);
    explicit CNetAddr(const std::string& strName, bool fAllowLookup = false);

    // Sets the address from a Tor name (16 Base32 characters + ".onion") or
    // an I2P name (+ ".oc.b32.i2p") of 10 bytes; false, unchanged, otherwise.
    [[nodiscard]] bool SetFromSpecialName(const std::string& strName);

    // Range tests, on the bytes counted from the start.
    bool IsIPv4() const;               // ::ffff:0:0/96
    bool IsIPv6() const;               // none of IPv4, Tor, I2P
    bool IsTor() const;
    bool IsI2P() const;
    bool IsPrivateIPv4() const;        // 10/8, 172.16/12, 192.168/16 (RFC 1918)
    bool IsLinkLocalIPv4() const;      // 169.254/16 (RFC 3927)
    bool IsDocumentationIPv6() const;  // 2001:db8::/32 (RFC 3849)
    bool Is6to4() const;               // 2002::/16 (RFC 3964)
    bool IsWellKnownNat64() const;     // 64:ff9b::/96 (RFC 6052)
    bool IsTeredo() const;             // 2001::/32 (RFC 4380)
    bool IsLinkLocalIPv6() const;      // fe80::/64 (RFC 4862)
    bool IsUniqueLocalIPv6() const;    // fc00::/7 (RFC 4193), Tor and I2P included
    bool IsIPv4Translated() const;     // ::ffff:0:0:0/96 (RFC 6145)
    bool IsOrchid() const;             // 2001:10::/28 (RFC 4843)
    bool IsLoopbackOrNull() const;     // 0/8, 127/8, ::1
    bool IsMulticast() const;          // 224/4, ff00::/8

    // False for ::, for 0.0.0.0 and 255.255.255.255, for 2001:db8::/32 and for
    // an IPv4 prefix shifted by three bytes (seven zeros, ff ff: a damaged record).
    bool IsValid() const;
    // Valid and none of the private, link-local, ORCHID, loopback or unique-local
    // ranges (Tor and I2P excepted).
    bool IsPubliclyRoutable() const;
    // NET_UNROUTABLE unless publicly routable; else the address's kind.
    NetworkClass GetNetworkClass() const;

    // The bytes that put addresses of one operator in one group: a class byte
    // (00 unroutable, 01 IPv4 in any form, 02 IPv6, 03 Tor, 04 I2P), then the
    // prefix (/16 of IPv4, /32 of IPv6, /36 of 2011:470::/32, 4 bits of Tor and I2P).
    std::vector<unsigned char> GetGroupKey() const;
    // The REACH_* score of this (our own) address seen from the partner; no
    // partner is pPartner null.
    int ReachabilityFrom(const CNetAddr* pPartner = nullptr) const;
    // The first 8 bytes of the double SHA-256 of the 16 bytes, little-endian.
    uint64_t GetShortHash() const;

    // Byte 15 - n, for n from 0 to 15.
    unsigned int GetByte(int n) const;
    // The IPv4 address of an IPv4 record (false for others).
    [[nodiscard]] bool GetInAddr(struct in_addr* pipv4) const;
    // The 16 bytes.
    void GetIn6Addr(struct in6_addr* pipv6) const;

    // Tor: "<16 Base32>.onion"; I2P: "<16 Base32>.oc.b32.i2p"; else the
    // platform's numeric text (getnameinfo), falling back to "a.b.c.d" or eight
    // uncompressed hex groups.
    std::string ToIpString() const;
    std::string ToString() const { return ToIpString(); }
    // Logs "CNetAddr(<text>)\n".
    void Print() const;

    const unsigned char* begin() const { return bytes; }
    const unsigned char* end() const { return bytes + sizeof(bytes); }

    // memcmp order of the 16 bytes.
    friend bool operator==(const CNetAddr& a, const CNetAddr& b);
    friend bool operator!=(const CNetAddr& a, const CNetAddr& b) { return !(a == b); }
    friend bool operator<(const CNetAddr& a, const CNetAddr& b);

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields&)
    {
        if constexpr (Fields::fReading)
            s.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
        else
            s.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }

protected:
    unsigned char bytes[16];  // network order, byte 0 the most significant

    // Whether the first n bytes are those of pPrefix.
    bool HasPrefix(const unsigned char* pPrefix, size_t n) const;
};

// The class the reachability score works with: 5 with no address, 6 for
// Teredo, else the address's NetworkClass.
int GetExtendedNetworkClass(const CNetAddr* pAddr);

class CService : public CNetAddr
{
public:
    // Address :: and port 0.
    CService();
    CService(const CNetAddr& addr, unsigned short portIn);
    CService(const struct in_addr& ipv4, unsigned short portIn);
    CService(const struct in6_addr& ipv6, unsigned short portIn);
    // The family must be AF_INET, AF_INET6 respectively; the port is read
    // from network order.
    explicit CService(const struct sockaddr_in& sa);
    explicit CService(const struct sockaddr_in6& sa);
    // A host, host:port or [IPv6]:port text, resolved as ResolveService does
    // (default port 0 unless given); the default service when it does not resolve.
    explicit CService(const char* pszText, bool fAllowLookup = false);
    CService(const char* pszText, int portDefault, bool fAllowLookup = false);
    explicit CService(const std::string& strText, bool fAllowLookup = false);
    CService(const std::string& strText, int portDefault, bool fAllowLookup = false);

    void Clear() { port = 0; }
    void SetPort(unsigned short portIn) { port = portIn; }
    unsigned short GetPort() const { return port; }

    // Fills *paddr for an IPv4 address (needs *plen >= 16) or an IPv6 one
    // (>= 28) and sets *plen to what was used; false for Tor, I2P and a
    // buffer too small.
    [[nodiscard]] bool ToSockAddr(struct sockaddr* paddr, socklen_t* plen) const;
    // Takes address and port from an AF_INET or AF_INET6 record; false,
    // unchanged, for any other family.
    [[nodiscard]] bool FromSockAddr(const struct sockaddr* paddr);

    // The 16 address bytes, then the port's high and low byte.
    std::vector<unsigned char> GetKeyBytes() const;

    // "%u" of the port.
    std::string ToPortString() const;
    // "a.b.c.d:port", "<name>.onion:port", or "[<IPv6 text>]:port".
    std::string ToIpPortString() const;
    std::string ToString() const { return ToIpPortString(); }
    // Logs "CService(<text>)\n".
    void Print() const;

    // The address bytes, then the port.
    friend bool operator==(const CService& a, const CService& b);
    friend bool operator!=(const CService& a, const CService& b) { return !(a == b); }
    friend bool operator<(const CService& a, const CService& b);

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        CNetAddr::SerializeFields(s, field);
        unsigned char portBytes[2] = {static_cast<unsigned char>(port >> 8),
                                      static_cast<unsigned char>(port & 0xff)};
        if constexpr (Fields::fReading) {
            s.read(reinterpret_cast<char*>(portBytes), 2);
            port = static_cast<unsigned short>(portBytes[0] << 8 | portBytes[1]);
        } else {
            s.write(reinterpret_cast<const char*>(portBytes), 2);
        }
    }

protected:
    unsigned short port;  // host order
};

#endif  // QUORVELLA_NET_NETADDRESS_H
