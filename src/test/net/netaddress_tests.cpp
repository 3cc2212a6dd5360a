/*
 * Checks CNetAddr, a 16-byte address, and CService, the same address with a port, against tables
 * of expected results. Nearly every test turns a text into an address through Addr and compares
 * what the methods return: raw bytes, range tests, group keys, reachability scores, printed text,
 * hashes and socket structures. IPv4, Tor and I2P addresses share the 16 bytes with IPv6 behind
 * fixed prefixes, so many rows pin down which prefix wins. The tests share no state and can run in
 * any order.
 */
#include "net/netaddress.h"

#include "support/uint256.h"
#include "support/util.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/un.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Addresses of the tables: a numeric text, a Tor or I2P name, or "hex:" and
// the 16 bytes.
CNetAddr Addr(const std::string& str)
{
    // The 16 bytes are taken as they stand, past the text parser, so a table can hold a layout
    // chosen byte by byte, such as the IPv4 prefix in a shifted place.
    if (str.compare(0, 4, "hex:") == 0) {
        std::vector<unsigned char> v = HexToBytes(str.substr(4));
        EXPECT_EQ(v.size(), 16u) << str;
        struct in6_addr ipv6;
        memcpy(&ipv6, v.data(), 16);
        return CNetAddr(ipv6);
    }
    CNetAddr addr(str);
    // An address equal to the default one counts as a failed parse. Only "::" may give it rightly,
    // since its bytes are all zero too.
    EXPECT_TRUE(addr != CNetAddr() || str == "::") << str << " does not parse";
    return addr;
}

std::string Hex(const std::vector<unsigned char>& v)
{
    return BytesToHex(v.begin(), v.end());
}

// Both names carry the same 16 base32 characters, 80 bits and so ten bytes. Their addresses
// therefore differ only in the six prefix bytes, and a test that tells them apart has told the
// networks apart.
const char* const pszTor = "quorvellanetaddr.onion";  // bytes 851d1a916b0349300c71
const char* const pszI2P = "quorvellanetaddr.oc.b32.i2p";

}  // namespace

// Each form fills all 16 bytes: IPv4 sits in the last four behind ten zero bytes and ffff, while a
// Tor or I2P name puts its ten bytes behind a six-byte prefix.
TEST(NetAddress, Layouts)
{
    struct Case {
        const char* pszAddr;
        const char* pszBytes;
    } cases[] = {
        {"1.2.3.4", "00000000000000000000ffff01020304"},
        {"::1", "00000000000000000000000000000001"},
        {"2001:4860::8888", "20014860000000000000000000008888"},
        {pszTor, "fd87d87eeb43851d1a916b0349300c71"},
        {pszI2P, "fd60db4dddb5851d1a916b0349300c71"},
    };
    for (const Case& c : cases) {
        const CNetAddr addr = Addr(c.pszAddr);
        EXPECT_EQ(BytesToHex(addr.begin(), addr.end()), c.pszBytes) << c.pszAddr;
        for (int n = 0; n < 16; n++)
            EXPECT_EQ(addr.GetByte(n), addr.begin()[15 - n]);
    }
    // A default address is sixteen zero bytes, 32 hex digits, and a default service adds port 0.
    // It prints in IPv6 form because it lacks the ffff marker of an IPv4 address.
    const CNetAddr none;
    EXPECT_EQ(BytesToHex(none.begin(), none.end()), std::string(32, '0'));
    EXPECT_EQ(CService().GetPort(), 0);
    EXPECT_EQ(CService().ToString(), "[::]:0");
}

TEST(NetAddress, Classification)
{
    // Bit n stands for entry n of fRanges below. The two lists must keep the same order, or a row
    // would be checked against the wrong range test.
    enum {
        V4 = 1 << 0, V6 = 1 << 1, TOR = 1 << 2, I2P = 1 << 3, PRIV4 = 1 << 4, LL4 = 1 << 5,
        DOC6 = 1 << 6, S6TO4 = 1 << 7, NAT64 = 1 << 8, TEREDO = 1 << 9, LL6 = 1 << 10, ULA = 1 << 11,
        XLAT = 1 << 12, ORCHID = 1 << 13, LOOP = 1 << 14, MCAST = 1 << 15,
    };
    struct Case {
        std::string strAddr;
        int nRanges;  // exactly the range tests that hold
        bool fValid;
        bool fRoutable;
        // NET_UNROUTABLE goes with every row whose fRoutable is false, whatever the address
        // family. Tor and I2P addresses fall in the unique local range through their fd prefix,
        // yet they stay routable and keep their own class, so the class test must not let that
        // range decide first.
        NetworkClass net;
    } cases[] = {
        {"1.2.3.4", V4, true, true, NET_IPV4},
        {"10.1.2.3", V4 | PRIV4, true, false, NET_UNROUTABLE},
        {"172.15.255.255", V4, true, true, NET_IPV4},
        {"172.16.0.1", V4 | PRIV4, true, false, NET_UNROUTABLE},
        {"172.31.255.255", V4 | PRIV4, true, false, NET_UNROUTABLE},
        {"172.32.0.1", V4, true, true, NET_IPV4},
        {"192.168.1.1", V4 | PRIV4, true, false, NET_UNROUTABLE},
        {"192.169.1.1", V4, true, true, NET_IPV4},
        {"169.254.1.1", V4 | LL4, true, false, NET_UNROUTABLE},
        {"127.0.0.1", V4 | LOOP, true, false, NET_UNROUTABLE},
        {"0.1.2.3", V4 | LOOP, true, false, NET_UNROUTABLE},
        {"0.0.0.0", V4 | LOOP, false, false, NET_UNROUTABLE},
        {"255.255.255.255", V4, false, false, NET_UNROUTABLE},
        {"224.0.0.1", V4 | MCAST, true, true, NET_IPV4},
        {"239.255.255.255", V4 | MCAST, true, true, NET_IPV4},
        {"::", V6, false, false, NET_UNROUTABLE},
        {"::1", V6 | LOOP, true, false, NET_UNROUTABLE},
        {"::2", V6, true, true, NET_IPV6},
        {"fe80::1", V6 | LL6, true, false, NET_UNROUTABLE},
        {"fe80:0:0:1::1", V6, true, true, NET_IPV6},  // outside fe80::/64
        {"fc00::1", V6 | ULA, true, false, NET_UNROUTABLE},
        {"fdff::1", V6 | ULA, true, false, NET_UNROUTABLE},
        {"2001:10::1", V6 | ORCHID, true, false, NET_UNROUTABLE},
        {"2001:1f::1", V6 | ORCHID, true, false, NET_UNROUTABLE},
        {"2001:20::1", V6, true, true, NET_IPV6},
        {"2001:db8::1", V6 | DOC6, false, false, NET_UNROUTABLE},
        {"2001:db9::1", V6, true, true, NET_IPV6},
        {"2002:808:404::1", V6 | S6TO4, true, true, NET_IPV6},
        {"64:ff9b::808:404", V6 | NAT64, true, true, NET_IPV6},
        {"64:ff9b:1::808:404", V6, true, true, NET_IPV6},
        {"2001:0:4136:e378:8000:63bf:3fff:fdd2", V6 | TEREDO, true, true, NET_IPV6},
        {"::ffff:0:1.2.3.4", V6 | XLAT, true, true, NET_IPV6},
        {"ff02::1", V6 | MCAST, true, true, NET_IPV6},
        {"hex:00000000000000ffff00000000000001", V6, false, false, NET_UNROUTABLE},  // IPv4 shifted
        {"hex:000000000000ffff0000000000000001", V6, true, true, NET_IPV6},
        {pszTor, TOR | ULA, true, true, NET_TOR},
        {pszI2P, I2P | ULA, true, true, NET_I2P},
        {"hex:fd87d87eeb4300000000000000000000", TOR | ULA, true, true, NET_TOR},
    };
    for (const Case& c : cases) {
        const CNetAddr addr = Addr(c.strAddr);
        // The order is that of the enum: IsIPv4 is entry 0 and gives bit 0, IsMulticast is entry
        // 15 and gives bit 15.
        const bool fRanges[] = {
            addr.IsIPv4(), addr.IsIPv6(), addr.IsTor(), addr.IsI2P(), addr.IsPrivateIPv4(),
            addr.IsLinkLocalIPv4(), addr.IsDocumentationIPv6(), addr.Is6to4(), addr.IsWellKnownNat64(),
            addr.IsTeredo(), addr.IsLinkLocalIPv6(), addr.IsUniqueLocalIPv6(), addr.IsIPv4Translated(),
            addr.IsOrchid(), addr.IsLoopbackOrNull(), addr.IsMulticast(),
        };
        int nRanges = 0;
        for (size_t i = 0; i < sizeof(fRanges) / sizeof(fRanges[0]); i++)
            nRanges |= fRanges[i] ? 1 << i : 0;
        EXPECT_EQ(nRanges, c.nRanges) << c.strAddr;
        EXPECT_EQ(addr.IsValid(), c.fValid) << c.strAddr;
        EXPECT_EQ(addr.IsPubliclyRoutable(), c.fRoutable) << c.strAddr;
        EXPECT_EQ(addr.GetNetworkClass(), c.net) << c.strAddr;
    }
}

TEST(NetAddress, GroupKeys)
{
    struct Case {
        const char* pszAddr;
        const char* pszKey;
    } cases[] = {
        {"8.8.4.4", "010808"},
        {"224.0.0.1", "01e000"},
        {"2002:808:404::", "010808"},                           // 6to4: the embedded IPv4 /16
        {"::ffff:0:8.8.4.4", "010808"},                         // translated
        {"64:ff9b::8.8.4.4", "010808"},                         // NAT64
        {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "01c000"},     // Teredo: client address inverted
        {"2001:4860::", "0220014860"},
        {"2001:470:abcd::", "0220010470"},                      // a plain /32
        {"2011:470:abcd::", "0220110470af"},                    // the /36 row: byte 4 0xab OR 0x0f
        {"2011:471:abcd::", "0220110471"},
        {"ff02::1", "02ff020000"},
        {pszTor, "038f"},                                        // byte 6 0x85 OR 0x0f
        {pszI2P, "048f"},
        {"10.0.0.1", "00"},
        {"127.0.0.1", "00"},
        {"::1", "00"},
        {"::", "00"},
        {"fc00::1", "00"},
        {"2001:db8::1", "00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Addr(c.pszAddr).GetGroupKey()), c.pszKey) << c.pszAddr;
}

TEST(NetAddress, Reachability)
{
    // Our address in each column, the partner in each row.
    const char* const pszOurs[] = {"8.8.8.8", "2001:4860::1", "2002:808:404::1", "64:ff9b::808:404", pszTor,
                                   pszI2P, "2001:0:4136:e378:8000:63bf:3fff:fdd2"};
    // Scores stand in the order of pszOurs. The same address of ours scores differently by
    // partner: 2001:4860::1 gets 5 from a native IPv6 partner, 3 from a Teredo one and 1 from an
    // IPv4 one. An unroutable partner and no partner at all give the same row.
    struct Row {
        const char* pszPartner;  // null: no partner
        int nScores[7];
    } rows[] = {
        {"1.2.3.4", {4, 1, 1, 1, 1, 1, 1}},
        {"2001:4860::2", {4, 5, 3, 3, 1, 1, 2}},
        {pszTor, {4, 1, 1, 1, 6, 1, 1}},
        {pszI2P, {1, 1, 1, 1, 1, 6, 1}},
        {"2001:0:4136:e378:8000:63bf:3fff:fdd3", {4, 3, 3, 3, 1, 1, 2}},
        {"10.0.0.1", {4, 3, 3, 3, 6, 6, 2}},
        {"::", {4, 3, 3, 3, 6, 6, 2}},
        {nullptr, {4, 3, 3, 3, 6, 6, 2}},
    };
    for (const Row& row : rows) {
        // The partner needs a name of its own because its address is passed on. In the row without
        // a partner this default value goes unused and a null pointer is passed.
        const CNetAddr partner = row.pszPartner ? Addr(row.pszPartner) : CNetAddr();
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(Addr(pszOurs[i]).ReachabilityFrom(row.pszPartner ? &partner : nullptr), row.nScores[i])
                << pszOurs[i] << " from " << (row.pszPartner ? row.pszPartner : "none");
    }
    // Unroutable addresses of ours are unreachable from anywhere.
    for (const char* pszOurs : {"10.0.0.1", "127.0.0.1", "::1", "fc00::1", "2001:db8::1"}) {
        const CNetAddr partner = Addr("1.2.3.4");
        EXPECT_EQ(Addr(pszOurs).ReachabilityFrom(&partner), REACH_UNREACHABLE) << pszOurs;
        EXPECT_EQ(Addr(pszOurs).ReachabilityFrom(), REACH_UNREACHABLE) << pszOurs;
    }
    const CNetAddr teredo = Addr("2001:0:4136:e378:8000:63bf:3fff:fdd2");
    // A missing address has a value of its own. Teredo has one as well, although GetNetworkClass
    // reports such an address as plain NET_IPV6.
    EXPECT_EQ(GetExtendedNetworkClass(nullptr), 5);
    EXPECT_EQ(GetExtendedNetworkClass(&teredo), 6);
}

TEST(NetAddress, TextForms)
{
    struct Case {
        const char* pszAddr;
        const char* pszText;
        const char* pszService;  // with port 3530
    } cases[] = {
        {"1.2.3.4", "1.2.3.4", "1.2.3.4:3530"},
        {"::1", "::1", "[::1]:3530"},
        {"2001:4860:0:0:0:0:0:8888", "2001:4860::8888", "[2001:4860::8888]:3530"},
        {"FE80::ABCD", "fe80::abcd", "[fe80::abcd]:3530"},
        {"::ffff:0:1.2.3.4", "::ffff:0:102:304", "[::ffff:0:102:304]:3530"},
        {pszTor, pszTor, "quorvellanetaddr.onion:3530"},
        {pszI2P, pszI2P, "quorvellanetaddr.oc.b32.i2p:3530"},
    };
    for (const Case& c : cases) {
        const CService service(Addr(c.pszAddr), 3530);
        EXPECT_EQ(service.ToIpString(), c.pszText) << c.pszAddr;
        // The qualified call picks the address's own ToString, which prints no port, while the
        // service's ToString two lines below does.
        EXPECT_EQ(service.CNetAddr::ToString(), c.pszText) << c.pszAddr;
        EXPECT_EQ(service.ToIpPortString(), c.pszService) << c.pszAddr;
        EXPECT_EQ(service.ToString(), c.pszService) << c.pszAddr;
    }
    EXPECT_EQ(CService(Addr("1.2.3.4"), 65535).ToPortString(), "65535");

    // Every other IPv6 address prints as the platform prints it.
    std::mt19937 rng(35);
    // The low two bits of i choose the kind of address. An odd i zeroes the first eight bytes, and
    // bit 1 limits the others to 0, 1 or 2 so that zero groups are common; i = 3 does both. This
    // exercises where "::" goes, which evenly random bytes would rarely reach. The fixed seed
    // makes a failure repeatable.
    for (int i = 0; i < 2000; i++) {
        struct in6_addr ipv6;
        for (int j = 0; j < 16; j++)
            ipv6.s6_addr[j] = (i & 1) && j < 8 ? 0 : static_cast<unsigned char>(rng() % (i & 2 ? 3 : 256));
        const CNetAddr addr(ipv6);
        // IPv4, Tor and I2P addresses have text forms of their own, which the table above covers.
        if (!addr.IsIPv6())
            continue;
        char szText[INET6_ADDRSTRLEN];
        ASSERT_NE(inet_ntop(AF_INET6, &ipv6, szText, sizeof(szText)), nullptr);
        EXPECT_EQ(addr.ToIpString(), szText);
    }

    // The tail is opened just before the two calls and compared whole, so each Print must write
    // exactly one line and nothing else.
    CLogTail tail;
    Addr("1.2.3.4").Print();
    CService(Addr("::1"), 7).Print();
    EXPECT_EQ(tail.Text(), "CNetAddr(1.2.3.4)\nCService([::1]:7)\n");
}

// The short hash is the first eight bytes of the double SHA-256 read with the lowest byte first:
// cf 5d 2d 47 7d de 1d 3a becomes 0x3a1dde7d472d5dcf. A change of byte order would change the
// value for every address.
TEST(NetAddress, ShortHashAndKeyBytes)
{
    // openssl dgst -sha256 twice over the 16 bytes of 1.2.3.4: cf5d2d477dde1d3a...
    EXPECT_EQ(Addr("1.2.3.4").GetShortHash(), 0x3a1dde7d472d5dcfULL);
    EXPECT_NE(Addr("1.2.3.5").GetShortHash(), Addr("1.2.3.4").GetShortHash());

    // Port 3530 is 0x0dca, two different bytes, so the expected 0dca at the end shows the high
    // byte comes first.
    const CService service(Addr("1.2.3.4"), 0x0dca);
    EXPECT_EQ(Hex(service.GetKeyBytes()), "00000000000000000000ffff010203040dca");

    // In a stream a service takes 18 bytes and an address 16, with no length or version in front.
    // The second read starts at the right byte only if the first took exactly 18.
    CDataStream ss(STREAM_NETWORK, 209);
    ss << service << Addr("::1");
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()),
              "00000000000000000000ffff010203040dca"
              "00000000000000000000000000000001");
    CService serviceRead;
    CNetAddr addrRead;
    ss >> serviceRead >> addrRead;
    EXPECT_EQ(serviceRead, service);
    EXPECT_EQ(serviceRead.GetPort(), 0x0dca);
    EXPECT_EQ(addrRead, Addr("::1"));
}

TEST(NetAddress, Order)
{
    // The ports are chosen against the addresses: c has the highest address but the lowest port,
    // so a comparison that looked at ports first would fail.
    const CService a(Addr("1.2.3.4"), 9000);
    const CService b(Addr("1.2.3.4"), 80);
    const CService c(Addr("1.2.3.5"), 1);
    EXPECT_TRUE(b < a);  // equal addresses: by port
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a < c);  // different addresses: by the bytes, whatever the ports
    EXPECT_FALSE(c < b);
    // A strict order must not put a value before itself, which the ordered standard containers
    // rely on.
    EXPECT_FALSE(a < a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, CService(Addr("1.2.3.4"), 9000));
    // Seen as plain addresses the two are equal, because the port belongs to CService and takes no
    // part in the CNetAddr comparison.
    EXPECT_TRUE(static_cast<const CNetAddr&>(a) == static_cast<const CNetAddr&>(b));
    // Unsigned byte order: ff sorts after 00 and 7f.
    EXPECT_TRUE(Addr("::1") < Addr("7f00::1"));
    // With signed bytes ff would be -1 and sort first, turning this pair round.
    EXPECT_TRUE(Addr("7f00::1") < Addr("ff00::1"));
    EXPECT_FALSE(Addr("ff00::1") < Addr("7f00::1"));
}

TEST(NetAddress, SocketAddresses)
{
    struct sockaddr_storage storage;
    struct sockaddr* psa = reinterpret_cast<struct sockaddr*>(&storage);

    // IPv4: 16 bytes, port in network order.
    socklen_t len = sizeof(storage);
    // len goes in as the room in the buffer and comes out as the size written, so it has to be set
    // again before each call.
    ASSERT_TRUE(CService(Addr("1.2.3.4"), 3530).ToSockAddr(psa, &len));
    EXPECT_EQ(len, 16u);
    const struct sockaddr_in* psin = reinterpret_cast<const struct sockaddr_in*>(&storage);
    EXPECT_EQ(psin->sin_family, AF_INET);
    EXPECT_EQ(psin->sin_port, htons(3530));
    EXPECT_EQ(psin->sin_addr.s_addr, htonl(0x01020304));
    CService back;
    // No length is passed here: the family field decides how the structure is read.
    ASSERT_TRUE(back.FromSockAddr(psa));
    EXPECT_EQ(back, CService(Addr("1.2.3.4"), 3530));

    // IPv6: 28 bytes.
    len = sizeof(storage);
    ASSERT_TRUE(CService(Addr("2001:4860::8888"), 1995).ToSockAddr(psa, &len));
    EXPECT_EQ(len, 28u);
    const struct sockaddr_in6* psin6 = reinterpret_cast<const struct sockaddr_in6*>(&storage);
    EXPECT_EQ(psin6->sin6_family, AF_INET6);
    EXPECT_EQ(psin6->sin6_port, htons(1995));
    EXPECT_EQ(memcmp(&psin6->sin6_addr, Addr("2001:4860::8888").begin(), 16), 0);
    ASSERT_TRUE(back.FromSockAddr(psa));
    EXPECT_EQ(back, CService(Addr("2001:4860::8888"), 1995));

    // Buffers one byte short, Tor and I2P.
    len = 15;
    // An IPv4 socket address needs 16 bytes and an IPv6 one 28, so 15 and 27 are the largest sizes
    // that must be refused.
    EXPECT_FALSE(CService(Addr("1.2.3.4"), 1).ToSockAddr(psa, &len));
    len = 27;
    EXPECT_FALSE(CService(Addr("::1"), 1).ToSockAddr(psa, &len));
    for (const char* psz : {pszTor, pszI2P}) {
        len = sizeof(storage);
        // The buffer is large enough here; the call fails because these networks have no socket
        // address form.
        EXPECT_FALSE(CService(Addr(psz), 1).ToSockAddr(psa, &len)) << psz;
    }

    // Other families leave the service as it was.
    struct sockaddr_un sun;
    memset(&sun, 0, sizeof(sun));
    sun.sun_family = AF_UNIX;
    // back still holds the IPv6 service read above, which is what the next check compares with.
    EXPECT_FALSE(back.FromSockAddr(reinterpret_cast<const struct sockaddr*>(&sun)));
    EXPECT_EQ(back, CService(Addr("2001:4860::8888"), 1995));

    struct in_addr ipv4;
    EXPECT_TRUE(Addr("1.2.3.4").GetInAddr(&ipv4));
    EXPECT_EQ(ipv4.s_addr, htonl(0x01020304));
    // Only an IPv4 address yields an in_addr, whereas GetIn6Addr further down hands out the 16
    // bytes of a Tor address as well.
    EXPECT_FALSE(Addr("::1").GetInAddr(&ipv4));
    EXPECT_FALSE(Addr(pszTor).GetInAddr(&ipv4));
    struct in6_addr ipv6;
    Addr(pszTor).GetIn6Addr(&ipv6);
    EXPECT_EQ(memcmp(&ipv6, Addr(pszTor).begin(), 16), 0);
}
