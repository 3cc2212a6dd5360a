// IRC nicknames from arbitrary text. A nickname that decodes gives an IPv4
// service whose own nickname decodes back to it; every IPv4 service and port
// taken from the bytes goes through its nickname and back unchanged.
#include "net/ircaddress.h"
#include "test/fuzz/fuzz.h"

#include <netinet/in.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strNickname(reinterpret_cast<const char*>(data), size);
    CService service;
    if (DecodeIrcAddress(strNickname, service)) {
        FUZZ_CHECK(service.IsIPv4());
        const std::string strAgain = EncodeIrcAddress(service);
        CService back;
        FUZZ_CHECK(DecodeIrcAddress(strAgain, back) && back == service);
    }

    CFuzzBytes bytes(data, size);
    struct in_addr ipv4;
    const uint32_t nAddress = bytes.TakeUint32();
    memcpy(&ipv4, &nAddress, 4);
    const unsigned short nHigh = bytes.TakeByte();
    const unsigned short port = nHigh << 8 | bytes.TakeByte();
    const CService original(ipv4, port);
    const std::string strEncoded = EncodeIrcAddress(original);
    FUZZ_CHECK(!strEncoded.empty() && strEncoded[0] == 'u');
    CService decoded;
    FUZZ_CHECK(DecodeIrcAddress(strEncoded, decoded) && decoded == original);
    return 0;
}
