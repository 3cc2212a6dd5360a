// Addresses from arbitrary text and arbitrary bytes. A text that parses as a
// numeric address (or a Tor or I2P name) prints as a text that parses back to
// the same 16 bytes, with a port as a service text that parses back to the
// same service; any 16 bytes do the same, and go through the socket address
// record and back unchanged where they have one. Every address is of exactly
// one kind, its group key starts with its class byte and has that class's
// length, and its properties agree with one another.
#include "net/netresolve.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

void CheckAddress(const CNetAddr& addr, unsigned short port)
{
    FUZZ_CHECK(addr.IsIPv4() + addr.IsIPv6() + addr.IsTor() + addr.IsI2P() == 1);

    std::vector<CNetAddr> vBack;
    const std::string strText = addr.ToIpString();
    FUZZ_CHECK(ParseNumericHost(strText, vBack, 1));
    FUZZ_CHECK(vBack.size() == 1 && vBack[0] == addr);

    const CService service(addr, port);
    CService serviceBack;
    if (port != 0) {
        FUZZ_CHECK(ParseNumericService(service.ToIpPortString(), serviceBack, port == 1 ? 2 : 1));
        FUZZ_CHECK(serviceBack == service);
    }

    struct sockaddr_storage storage;
    socklen_t len = sizeof(storage);
    const bool fSockAddr = service.ToSockAddr(reinterpret_cast<struct sockaddr*>(&storage), &len);
    FUZZ_CHECK(fSockAddr == !(addr.IsTor() || addr.IsI2P()));
    if (fSockAddr) {
        FUZZ_CHECK(len == (addr.IsIPv4() ? 16u : 28u));
        FUZZ_CHECK(serviceBack.FromSockAddr(reinterpret_cast<const struct sockaddr*>(&storage)));
        FUZZ_CHECK(serviceBack == service);
    }

    const NetworkClass net = addr.GetNetworkClass();
    FUZZ_CHECK(net == NET_UNROUTABLE || addr.IsPubliclyRoutable());
    FUZZ_CHECK(!addr.IsPubliclyRoutable() || addr.IsValid());
    const std::vector<unsigned char> vchKey = addr.GetGroupKey();
    FUZZ_CHECK(!vchKey.empty());
    static const size_t nKeySize[] = {1, 3, 5, 2, 2};  // by class byte; /36 keys are 6
    FUZZ_CHECK(vchKey[0] < NET_MAX);
    FUZZ_CHECK(vchKey.size() == nKeySize[vchKey[0]] || (vchKey[0] == NET_IPV6 && vchKey.size() == 6));
    FUZZ_CHECK((vchKey[0] == NET_UNROUTABLE) == (net == NET_UNROUTABLE));
    FUZZ_CHECK(vchKey[0] != NET_TOR || addr.IsTor());
    const int nScore = addr.ReachabilityFrom(&addr);
    FUZZ_CHECK(nScore >= REACH_UNREACHABLE && nScore <= REACH_PRIVATE);
    FUZZ_CHECK((nScore == REACH_UNREACHABLE) == (net == NET_UNROUTABLE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const unsigned short port = static_cast<unsigned short>(bytes.TakeByte() << 8 | bytes.TakeByte());
    struct in6_addr ipv6;
    for (unsigned char& b : ipv6.s6_addr)
        b = bytes.TakeByte();
    CheckAddress(CNetAddr(ipv6), port);

    const std::string strText = bytes.TakeRestAsText();
    std::vector<CNetAddr> vAddr;
    if (ParseNumericHost(strText, vAddr, 1)) {
        FUZZ_CHECK(vAddr.size() == 1);
        CheckAddress(vAddr[0], port);
    }
    CService service;
    if (ParseNumericService(strText, service, port))
        CheckAddress(service, service.GetPort());
    return 0;
}
