/*
 * Packs an IPv4 address and port into a short checksummed text and back: four address bytes, then
 * the port with its high byte first, so 8080 becomes 31, 144.
 */
#include "net/ircaddress.h"

#include "common/base58.h"

#include <netinet/in.h>

#include <cstring>
#include <vector>

std::string EncodeIrcAddress(const CService& service)
{
    struct in_addr ipv4;
    // Without an IPv4 form the result is empty, which DecodeIrcAddress refuses.
    if (!service.GetInAddr(&ipv4))
        return std::string();
    std::vector<unsigned char> vch(6);
    memcpy(vch.data(), &ipv4, 4);
    const unsigned short port = service.GetPort();
    vch[4] = port >> 8;
    vch[5] = port & 0xff;
    return "u" + EncodeBase58WithChecksum(vch);
}

bool DecodeIrcAddress(const std::string& strNickname, CService& service)
{
    if (strNickname.empty())
        return false;
    std::vector<unsigned char> vch;
    // The first character is dropped unread; the exact size keeps the reads below in bounds.
    if (!DecodeBase58WithChecksum(strNickname.substr(1), vch) || vch.size() != 6)
        return false;
    struct in_addr ipv4;
    memcpy(&ipv4, vch.data(), 4);
    service = CService(ipv4, (vch[4] << 8) | vch[5]);
    return true;
}
