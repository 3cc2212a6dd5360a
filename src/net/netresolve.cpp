/*
 * Turns text into addresses and services. Every resolving function ends in ResolveAddresses, which
 * decodes Tor and I2P names itself and hands the rest to getaddrinfo. ResolveHost strips brackets
 * before that call, ResolveServices splits off a port, and the Parse functions and text
 * constructors are thin calls on these two. The fAllowLookup argument is passed down unchanged and
 * decides whether a name may be looked up; the Parse functions fix it to false.
 */
#include "net/netresolve.h"

#include "support/util.h"

#include <netdb.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

bool fAllowNameLookup = false;

void SplitHostAndPort(const std::string& strText, int& port, std::string& strHost)
{
    std::string strRest = strText;
    const size_t nColon = strRest.rfind(':');
    const bool fBracketed = !strRest.empty() && strRest[0] == '[';
    // A colon starts a port if it comes first, follows a closing bracket, or is the only one:
    // "host:80" and "[::1]:80" split, while "::1" stays whole.
    if (nColon != std::string::npos &&
        (nColon == 0 || (fBracketed && strRest[nColon - 1] == ']') ||
         strRest.find(':') == nColon)) {
        const char* pszNumber = strRest.c_str() + nColon + 1;
        char* pszEnd = nullptr;
        const long n = strtol(pszNumber, &pszEnd, 10);
        // Comparing with the string's true end refuses trailing characters, a zero byte included.
        // The suffix is then cut, but port changes only for 1 to 65535, so "host:0" keeps the
        // caller's default.
        if (pszEnd == strRest.c_str() + strRest.size() && n >= 0) {
            strRest.resize(nColon);
            if (n > 0 && n <= 0xffff)
                port = static_cast<int>(n);
        }
    }
    if (strRest.size() >= 2 && strRest.front() == '[' && strRest.back() == ']')
        strHost = strRest.substr(1, strRest.size() - 2);
    else
        strHost = strRest;
}

bool ResolveAddresses(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                      bool fAllowLookup)
{
    vAddr.clear();
    CNetAddr addrSpecial;
    // Comes before getaddrinfo, since these names carry their address and need no lookup, whatever
    // fAllowLookup says.
    if (addrSpecial.SetFromSpecialName(strName)) {
        vAddr.push_back(addrSpecial);
        return true;
    }
    // The resolver reads a C string: a name with a zero byte inside is not one name.
    if (strName.find('\0') != std::string::npos)
        return false;

    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may return the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = fAllowLookup ? 0 : AI_NUMERICHOST;
    struct addrinfo* pResults = nullptr;
    if (getaddrinfo(strName.c_str(), nullptr, &hints, &pResults) != 0)
        return false;
    // An nMaxResults of 0 means no limit. Entries of other families are skipped and not counted.
    for (const struct addrinfo* p = pResults; p != nullptr && (nMaxResults == 0 || vAddr.size() < nMaxResults);
         p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            struct sockaddr_in sa;
            memcpy(&sa, p->ai_addr, sizeof(sa));
            vAddr.push_back(CNetAddr(sa.sin_addr));
        } else if (p->ai_family == AF_INET6) {
            struct sockaddr_in6 sa;
            memcpy(&sa, p->ai_addr, sizeof(sa));
            vAddr.push_back(CNetAddr(sa.sin6_addr));
        }
    }
    freeaddrinfo(pResults);
    return !vAddr.empty();
}

bool ResolveHost(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                 bool fAllowLookup)
{
    if (strName.empty())
        return false;
    std::string strHost = strName.substr(0, 255);
    if (strHost.size() >= 2 && strHost.front() == '[' && strHost.back() == ']')
        strHost = strHost.substr(1, strHost.size() - 2);
    return ResolveAddresses(strHost, vAddr, nMaxResults, fAllowLookup);
}

bool ParseNumericHost(const std::string& strName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults)
{
    // Tor and I2P names pass here as well, being decoded without a lookup.
    return ResolveHost(strName, vAddr, nMaxResults, false);
}

bool ResolveServices(const std::string& strText, std::vector<CService>& vAddr, int portDefault,
                     bool fAllowLookup, unsigned int nMaxResults)
{
    if (strText.empty())
        return false;
    int port = portDefault;
    std::string strHost;
    SplitHostAndPort(strText, port, strHost);
    std::vector<CNetAddr> vIP;
    if (!ResolveAddresses(strHost, vIP, nMaxResults, fAllowLookup))
        return false;
    // Cleared only now, so a failure leaves the caller's list as it was, unlike ResolveAddresses,
    // which clears first.
    vAddr.clear();
    for (const CNetAddr& ip : vIP)
        vAddr.push_back(CService(ip, static_cast<unsigned short>(port)));
    return true;
}

bool ResolveService(const std::string& strText, CService& addr, int portDefault, bool fAllowLookup)
{
    std::vector<CService> vService;
    if (!ResolveServices(strText, vService, portDefault, fAllowLookup, 1))
        return false;
    addr = vService[0];
    return true;
}

bool ParseNumericService(const std::string& strText, CService& addr, int portDefault)
{
    return ResolveService(strText, addr, portDefault, false);
}

NetworkClass NetworkFromName(const std::string& strName)
{
    std::string strLower = strName;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : strLower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (strLower == "ipv4")
        return NET_IPV4;
    if (strLower == "ipv6")
        return NET_IPV6;
    if (strLower == "tor")
        return NET_TOR;
    if (strLower == "i2p")
        return NET_I2P;
    return NET_UNROUTABLE;
}

CNetAddr::CNetAddr(const char* pszName, bool fAllowLookup) : CNetAddr(std::string(pszName), fAllowLookup)
{
}

// The default constructor zeroes the record first, so text that does not resolve leaves ::.
CNetAddr::CNetAddr(const std::string& strName, bool fAllowLookup) : CNetAddr()
{
    std::vector<CNetAddr> vAddr;
    if (ResolveHost(strName, vAddr, 1, fAllowLookup))
        *this = vAddr[0];
}

CService::CService(const char* pszText, bool fAllowLookup) : CService(std::string(pszText), 0, fAllowLookup)
{
}

CService::CService(const char* pszText, int portDefault, bool fAllowLookup)
    : CService(std::string(pszText), portDefault, fAllowLookup)
{
}

// The int 0 selects the port overload below. The type of a second argument matters: true allows
// lookups, 1 is a default port.
CService::CService(const std::string& strText, bool fAllowLookup) : CService(strText, 0, fAllowLookup)
{
}

CService::CService(const std::string& strText, int portDefault, bool fAllowLookup) : CService()
{
    (void)ResolveService(strText, *this, portDefault, fAllowLookup);  // unresolved: stays invalid
}
