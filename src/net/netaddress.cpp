/*
 * Classifies, compares, hashes and prints peer addresses by looking at the bytes of one 16-byte
 * record. The constructors and SetFromSpecialName fill it; the range tests read its prefix or its
 * IPv4 octets, and IsValid, IsPubliclyRoutable and GetNetworkClass build on them in that order.
 * GetGroupKey and ReachabilityFrom start from the routability answer, then look at the tunnel
 * forms that GetNetworkClass counts as plain IPv6. CService adds a port and converts to and from
 * socket records, a step ToIpString also uses to get its text.
 */
#include "net/netaddress.h"

#include "crypto/hash.h"
#include "support/assert.h"
#include "support/log.h"
#include "support/util.h"

#include <netdb.h>

#include <cstring>

namespace {

const unsigned char pchIPv4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
const unsigned char pchOnionCat[6] = {0xfd, 0x87, 0xd8, 0x7e, 0xeb, 0x43};
const unsigned char pchGarliCat[6] = {0xfd, 0x60, 0xdb, 0x4d, 0xdd, 0xb5};

}  // namespace

CNetAddr::CNetAddr()
{
    memset(bytes, 0, sizeof(bytes));
}

CNetAddr::CNetAddr(const struct in_addr& ipv4)
{
    memcpy(bytes, pchIPv4, sizeof(pchIPv4));
    memcpy(bytes + 12, &ipv4, 4);
}

CNetAddr::CNetAddr(const struct in6_addr& ipv6)
{
    memcpy(bytes, &ipv6, 16);
}

bool CNetAddr::SetFromSpecialName(const std::string& strName)
{
    struct {
        const char* pszSuffix;
        const unsigned char* pchPrefix;
    } const kinds[] = {{".onion", pchOnionCat}, {".oc.b32.i2p", pchGarliCat}};
    for (const auto& kind : kinds) {
        const size_t nSuffix = strlen(kind.pszSuffix);
        // The <= refuses a bare suffix with no name before it; the comparison is case-sensitive.
        if (strName.size() <= nSuffix || strName.compare(strName.size() - nSuffix, nSuffix, kind.pszSuffix) != 0)
            continue;
        // Sixteen Base32 characters of 5 bits make 80 bits, the 10 bytes that fit after the 6-byte
        // prefix. Any other length returns before bytes is touched, so a failure leaves the old
        // address.
        const std::string strDecoded = Base32Decode(strName.substr(0, strName.size() - nSuffix));
        if (strDecoded.size() != 10)
            return false;
        memcpy(bytes, kind.pchPrefix, 6);
        memcpy(bytes + 6, strDecoded.data(), 10);
        return true;
    }
    return false;
}

bool CNetAddr::HasPrefix(const unsigned char* pPrefix, size_t n) const
{
    return memcmp(bytes, pPrefix, n) == 0;
}

bool CNetAddr::IsIPv4() const
{
    return HasPrefix(pchIPv4, sizeof(pchIPv4));
}

bool CNetAddr::IsIPv6() const
{
    // A remainder, not a prefix test: ::, ::1, Teredo, 6to4 and NAT64 addresses all count as IPv6.
    return !IsIPv4() && !IsTor() && !IsI2P();
}

bool CNetAddr::IsTor() const
{
    return HasPrefix(pchOnionCat, sizeof(pchOnionCat));
}

bool CNetAddr::IsI2P() const
{
    return HasPrefix(pchGarliCat, sizeof(pchGarliCat));
}

bool CNetAddr::IsPrivateIPv4() const
{
    // Without the IsIPv4 test an IPv6 address whose byte 12 happens to be 10 would match. The 172
    // range runs from 172.16 to 172.31.
    return IsIPv4() && (bytes[12] == 10 || (bytes[12] == 172 && bytes[13] >= 16 && bytes[13] <= 31) ||
                        (bytes[12] == 192 && bytes[13] == 168));
}

bool CNetAddr::IsLinkLocalIPv4() const
{
    return IsIPv4() && bytes[12] == 169 && bytes[13] == 254;
}

bool CNetAddr::IsDocumentationIPv6() const
{
    return bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x0d && bytes[3] == 0xb8;
}

bool CNetAddr::Is6to4() const
{
    return bytes[0] == 0x20 && bytes[1] == 0x02;
}

bool CNetAddr::IsWellKnownNat64() const
{
    static const unsigned char pchNat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    return HasPrefix(pchNat64, sizeof(pchNat64));
}

bool CNetAddr::IsTeredo() const
{
    return bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x00 && bytes[3] == 0x00;
}

bool CNetAddr::IsLinkLocalIPv6() const
{
    static const unsigned char pchLinkLocal[8] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0};
    return HasPrefix(pchLinkLocal, sizeof(pchLinkLocal));
}

bool CNetAddr::IsUniqueLocalIPv6() const
{
    return (bytes[0] & 0xfe) == 0xfc;
}

bool CNetAddr::IsIPv4Translated() const
{
    // The ff ff sits at bytes 8 and 9, two earlier than in an IPv4 record, so IsIPv4 is false for
    // these.
    static const unsigned char pchTranslated[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0};
    return HasPrefix(pchTranslated, sizeof(pchTranslated));
}

bool CNetAddr::IsOrchid() const
{
    return bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x00 && (bytes[3] & 0xf0) == 0x10;
}

bool CNetAddr::IsLoopbackOrNull() const
{
    if (IsIPv4())
        return bytes[12] == 0 || bytes[12] == 127;
    static const unsigned char pchLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // All 16 bytes are compared, so only ::1 matches; :: itself is refused by IsValid.
    return HasPrefix(pchLoopback, sizeof(pchLoopback));
}

bool CNetAddr::IsMulticast() const
{
    return (IsIPv4() && (bytes[12] & 0xf0) == 0xe0) || bytes[0] == 0xff;
}

bool CNetAddr::IsValid() const
{
    // An IPv4 prefix three bytes too early: the trace of a damaged record.
    static const unsigned char pchShiftedIPv4[9] = {0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (HasPrefix(pchShiftedIPv4, sizeof(pchShiftedIPv4)))
        return false;
    static const unsigned char pchNone[16] = {};
    if (HasPrefix(pchNone, sizeof(pchNone)))
        return false;
    if (IsDocumentationIPv6())
        return false;
    if (IsIPv4()) {
        // Both refused values read the same in either byte order, so the octets need no ntohl.
        uint32_t nOctets;
        memcpy(&nOctets, bytes + 12, 4);
        if (nOctets == 0 || nOctets == 0xffffffff)
            return false;
    }
    return true;
}

bool CNetAddr::IsPubliclyRoutable() const
{
    // The Tor and I2P prefixes begin with fd and so fall in the unique-local range; without the
    // exception every such address would be unroutable.
    return IsValid() && !(IsPrivateIPv4() || IsLinkLocalIPv4() || IsLinkLocalIPv6() || IsOrchid() ||
                          IsLoopbackOrNull() || (IsUniqueLocalIPv6() && !IsTor() && !IsI2P()));
}

NetworkClass CNetAddr::GetNetworkClass() const
{
    if (!IsPubliclyRoutable())
        return NET_UNROUTABLE;
    if (IsIPv4())
        return NET_IPV4;
    if (IsTor())
        return NET_TOR;
    if (IsI2P())
        return NET_I2P;
    return NET_IPV6;
}

std::vector<unsigned char> CNetAddr::GetGroupKey() const
{
    std::vector<unsigned char> vchKey;
    if (!IsPubliclyRoutable()) {
        vchKey.push_back(NET_UNROUTABLE);
        return vchKey;
    }
    // The class byte, then nBits prefix bits from byte nStart: whole bytes,
    // and a last partial one with its low bits set.
    unsigned char nClass = NET_IPV6;
    int nStart = 0;
    int nBits = 32;
    if (IsIPv4() || IsIPv4Translated() || IsWellKnownNat64()) {
        nClass = NET_IPV4;
        nStart = 12;
        nBits = 16;
    } else if (Is6to4()) {
        nClass = NET_IPV4;
        nStart = 2;
        nBits = 16;
    } else if (IsTeredo()) {
        // The client's IPv4 address is stored inverted.
        vchKey = {NET_IPV4, static_cast<unsigned char>(bytes[12] ^ 0xff),
                  static_cast<unsigned char>(bytes[13] ^ 0xff)};
        return vchKey;
    } else if (IsTor() || IsI2P()) {
        nClass = IsTor() ? NET_TOR : NET_I2P;
        nStart = 6;
        nBits = 4;
    } else if (bytes[0] == 0x20 && bytes[1] == 0x11 && bytes[2] == 0x04 && bytes[3] == 0x70) {
        nBits = 36;
    }
    vchKey.push_back(nClass);
    for (; nBits >= 8; nBits -= 8)
        vchKey.push_back(bytes[nStart++]);
    // With 4 bits left the mask is 0x0f: a Tor name starting with byte a7 gives the key 03 af, so
    // Tor and I2P have at most 16 groups each.
    if (nBits > 0)
        vchKey.push_back(static_cast<unsigned char>(bytes[nStart] | ((1 << (8 - nBits)) - 1)));
    return vchKey;
}

int GetExtendedNetworkClass(const CNetAddr* pAddr)
{
    if (pAddr == nullptr)
        return NET_MAX;
    if (pAddr->IsTeredo())
        return NET_MAX + 1;
    return pAddr->GetNetworkClass();
}

int CNetAddr::ReachabilityFrom(const CNetAddr* pPartner) const
{
    if (!IsPubliclyRoutable())
        return REACH_UNREACHABLE;
    const int nOurs = GetExtendedNetworkClass(this);
    const int nTheirs = GetExtendedNetworkClass(pPartner);
    // These forms have class NET_IPV6 here, so the flag is what ranks them below native IPv6.
    const bool fTunnel = Is6to4() || IsWellKnownNat64() || IsIPv4Translated();
    // Must equal the value GetExtendedNetworkClass returns for Teredo, or the TEREDO cases below
    // never match.
    const int TEREDO = NET_MAX + 1;

    // The scores rank our addresses for one partner: an IPv6 partner puts our native IPv6 (5) over
    // our IPv4 (4) and that over a tunnel (3); a Tor partner puts our onion address (6) over our
    // IPv4 (4).
    switch (nTheirs) {
    case NET_IPV4:
        return nOurs == NET_IPV4 ? REACH_IPV4 : REACH_DEFAULT;
    case NET_IPV6:
        if (nOurs == NET_IPV4)
            return REACH_IPV4;
        if (nOurs == NET_IPV6)
            return fTunnel ? REACH_IPV6_WEAK : REACH_IPV6_STRONG;
        return nOurs == TEREDO ? REACH_TEREDO : REACH_DEFAULT;
    case NET_TOR:
        if (nOurs == NET_IPV4)
            return REACH_IPV4;  // Tor exits to IPv4
        return nOurs == NET_TOR ? REACH_PRIVATE : REACH_DEFAULT;
    case NET_I2P:
        return nOurs == NET_I2P ? REACH_PRIVATE : REACH_DEFAULT;
    case TEREDO:
        if (nOurs == NET_IPV4)
            return REACH_IPV4;
        if (nOurs == NET_IPV6)
            return REACH_IPV6_WEAK;
        return nOurs == TEREDO ? REACH_TEREDO : REACH_DEFAULT;
    default:  // unroutable or no partner
        switch (nOurs) {
        case NET_IPV4:
            return REACH_IPV4;
        case NET_IPV6:
            return REACH_IPV6_WEAK;
        case NET_TOR:
        case NET_I2P:
            return REACH_PRIVATE;
        case TEREDO:
            return REACH_TEREDO;
        default:
            return REACH_DEFAULT;
        }
    }
}

uint64_t CNetAddr::GetShortHash() const
{
    const uint256 hash = DoubleSha256Bytes(bytes, sizeof(bytes));
    uint64_t n = 0;
    // Runs from byte 7 down, so hash byte 0 ends up lowest: a hash starting with 01 02 and then
    // six zeros gives 0x0201 on any platform.
    for (int i = 7; i >= 0; i--)
        n = n << 8 | hash.begin()[i];
    return n;
}

unsigned int CNetAddr::GetByte(int n) const
{
    return bytes[15 - n];
}

bool CNetAddr::GetInAddr(struct in_addr* pipv4) const
{
    if (!IsIPv4())
        return false;
    memcpy(pipv4, bytes + 12, 4);
    return true;
}

void CNetAddr::GetIn6Addr(struct in6_addr* pipv6) const
{
    memcpy(pipv6, bytes, 16);
}

std::string CNetAddr::ToIpString() const
{
    if (IsTor())
        return Base32Encode(bytes + 6, 10) + ".onion";
    if (IsI2P())
        return Base32Encode(bytes + 6, 10) + ".oc.b32.i2p";
    struct sockaddr_storage sockaddr;
    socklen_t len = sizeof(sockaddr);
    // Port 0 is a filler, since only the host text is asked for. NI_NUMERICHOST keeps getnameinfo
    // from a reverse DNS lookup.
    if (CService(*this, 0).ToSockAddr(reinterpret_cast<struct sockaddr*>(&sockaddr), &len)) {
        char pszHost[1025] = "";
        if (getnameinfo(reinterpret_cast<const struct sockaddr*>(&sockaddr), len, pszHost, sizeof(pszHost),
                        nullptr, 0, NI_NUMERICHOST) == 0)
            return pszHost;
    }
    if (IsIPv4())
        return FormatText("%u.%u.%u.%u", bytes[12], bytes[13], bytes[14], bytes[15]);
    std::string str;
    // Each pair of bytes is one group without leading zeros: 0d b8 gives "db8", and zero groups
    // are written out as 0.
    for (int i = 0; i < 16; i += 2)
        str += FormatText(i == 0 ? "%x" : ":%x", bytes[i] << 8 | bytes[i + 1]);
    return str;
}

void CNetAddr::Print() const
{
    // ToString is not virtual: called through a CNetAddr, a CService is logged without its port.
    WriteLog("CNetAddr(%s)\n", ToString().c_str());
}

bool operator==(const CNetAddr& a, const CNetAddr& b)
{
    return memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}

bool operator<(const CNetAddr& a, const CNetAddr& b)
{
    return memcmp(a.bytes, b.bytes, sizeof(a.bytes)) < 0;
}

CService::CService() : port(0)
{
}

CService::CService(const CNetAddr& addr, unsigned short portIn) : CNetAddr(addr), port(portIn)
{
}

CService::CService(const struct in_addr& ipv4, unsigned short portIn) : CNetAddr(ipv4), port(portIn)
{
}

CService::CService(const struct in6_addr& ipv6, unsigned short portIn) : CNetAddr(ipv6), port(portIn)
{
}

CService::CService(const struct sockaddr_in& sa) : CNetAddr(sa.sin_addr), port(ntohs(sa.sin_port))
{
    ALWAYS_ASSERT(sa.sin_family == AF_INET);
}

CService::CService(const struct sockaddr_in6& sa) : CNetAddr(sa.sin6_addr), port(ntohs(sa.sin6_port))
{
    ALWAYS_ASSERT(sa.sin6_family == AF_INET6);
}

bool CService::ToSockAddr(struct sockaddr* paddr, socklen_t* plen) const
{
    if (IsIPv4()) {
        // *plen comes in as the buffer's size and goes out as the record's; a buffer too small
        // leaves it unchanged.
        if (*plen < static_cast<socklen_t>(sizeof(struct sockaddr_in)))
            return false;
        *plen = sizeof(struct sockaddr_in);
        struct sockaddr_in sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin_family = AF_INET;
        (void)GetInAddr(&sa.sin_addr);  // an IPv4 record, as checked above
        sa.sin_port = htons(port);
        memcpy(paddr, &sa, sizeof(sa));
        return true;
    }
    if (IsIPv6()) {
        if (*plen < static_cast<socklen_t>(sizeof(struct sockaddr_in6)))
            return false;
        *plen = sizeof(struct sockaddr_in6);
        struct sockaddr_in6 sa;
        // Also zeroes the flow label and scope id, which CNetAddr does not hold.
        memset(&sa, 0, sizeof(sa));
        sa.sin6_family = AF_INET6;
        GetIn6Addr(&sa.sin6_addr);
        sa.sin6_port = htons(port);
        memcpy(paddr, &sa, sizeof(sa));
        return true;
    }
    return false;
}

bool CService::FromSockAddr(const struct sockaddr* paddr)
{
    // Copied out: the caller's buffer need not be aligned for the record.
    if (paddr->sa_family == AF_INET) {
        // The whole record is read, so paddr must point to as many bytes as its family's structure
        // has.
        struct sockaddr_in sa;
        memcpy(&sa, paddr, sizeof(sa));
        *this = CService(sa);
        return true;
    }
    if (paddr->sa_family == AF_INET6) {
        struct sockaddr_in6 sa;
        memcpy(&sa, paddr, sizeof(sa));
        *this = CService(sa);
        return true;
    }
    return false;
}

std::vector<unsigned char> CService::GetKeyBytes() const
{
    std::vector<unsigned char> vchKey(begin(), end());
    // High byte first on any host: port 8333 (0x208d) appends 20 8d, 18 bytes in all.
    vchKey.push_back(static_cast<unsigned char>(port >> 8));
    vchKey.push_back(static_cast<unsigned char>(port & 0xff));
    return vchKey;
}

std::string CService::ToPortString() const
{
    return FormatText("%u", static_cast<unsigned int>(port));
}

std::string CService::ToIpPortString() const
{
    if (IsIPv4() || IsTor() || IsI2P())
        return ToIpString() + ":" + ToPortString();
    // IPv6 text has colons of its own; the brackets let SplitHostAndPort find the port again in
    // "[::1]:80".
    return "[" + ToIpString() + "]:" + ToPortString();
}

void CService::Print() const
{
    WriteLog("CService(%s)\n", ToString().c_str());
}

bool operator==(const CService& a, const CService& b)
{
    // The casts choose the CNetAddr operator; without them this function would call itself without
    // end.
    return static_cast<const CNetAddr&>(a) == static_cast<const CNetAddr&>(b) && a.port == b.port;
}

bool operator<(const CService& a, const CService& b)
{
    const CNetAddr& addrA = a;
    const CNetAddr& addrB = b;
    return addrA < addrB || (addrA == addrB && a.port < b.port);
}
