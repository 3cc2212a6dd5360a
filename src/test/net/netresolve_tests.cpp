#include "net/netresolve.h"

#include "test/net/privatenet.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const char* const pszTor = "quorvellanetaddr.onion";

std::set<std::string> Texts(const std::vector<CNetAddr>& vAddr)
{
    std::set<std::string> setText;
    for (const CNetAddr& addr : vAddr)
        setText.insert(addr.ToString());
    return setText;
}

}  // namespace

TEST(NetResolve, SplitHostAndPort)
{
    struct Case {
        std::string strText;
        std::string strHost;
        int port;  // the default is 3530
    } cases[] = {
        {"[::1]:8333", "::1", 8333},
        {"[::1]", "::1", 3530},
        {"::1", "::1", 3530},
        {"::1:8333", "::1:8333", 3530},  // an IPv6 text without brackets keeps every colon
        {"1.2.3.4:8333", "1.2.3.4", 8333},
        {"1.2.3.4:1", "1.2.3.4", 1},
        {"1.2.3.4:65535", "1.2.3.4", 65535},
        {"1.2.3.4:0", "1.2.3.4", 3530},
        {"1.2.3.4:65536", "1.2.3.4", 3530},
        {"1.2.3.4:70000", "1.2.3.4", 3530},
        {"1.2.3.4:99999999999999999999", "1.2.3.4", 3530},
        {"1.2.3.4:", "1.2.3.4", 3530},
        {"1.2.3.4: 8333", "1.2.3.4", 8333},  // read as strtol reads
        {"1.2.3.4:+8333", "1.2.3.4", 8333},
        {"1.2.3.4:-0", "1.2.3.4", 3530},
        {"1.2.3.4:-5", "1.2.3.4:-5", 3530},  // negative: left whole
        {"1.2.3.4:abc", "1.2.3.4:abc", 3530},
        {"1.2.3.4:8333x", "1.2.3.4:8333x", 3530},
        {"1.2.3.4:8333 ", "1.2.3.4:8333 ", 3530},
        {std::string("1.2.3.4:80\0", 11), std::string("1.2.3.4:80\0", 11), 3530},  // a zero byte does not end the text
        {"[::1]:", "::1", 3530},
        {"[::1]:abc", "[::1]:abc", 3530},
        {"[1.2.3.4]:80", "1.2.3.4", 80},
        {"[host.example]", "host.example", 3530},
        {"host.example:80", "host.example", 80},
        {"a:b:80", "a:b:80", 3530},
        {":8333", "", 8333},
        {":", "", 3530},
        {"[]", "", 3530},
        {"[", "[", 3530},
        {"", "", 3530},
    };
    for (const Case& c : cases) {
        int port = 3530;
        std::string strHost = "left over";
        SplitHostAndPort(c.strText, port, strHost);
        EXPECT_EQ(strHost, c.strHost) << c.strText;
        EXPECT_EQ(port, c.port) << c.strText;
    }
}

TEST(NetResolve, NumericTextsAndSpecialNames)
{
    std::vector<CNetAddr> vAddr;
    ASSERT_TRUE(ParseNumericHost("1.2.3.4", vAddr));
    ASSERT_EQ(vAddr.size(), 1u);
    EXPECT_TRUE(vAddr[0].IsIPv4());
    EXPECT_EQ(vAddr[0].ToString(), "1.2.3.4");
    for (const char* psz : {"::1", "[::1]", "2001:4860::8888", "[2001:4860::8888]"}) {
        ASSERT_TRUE(ResolveHost(psz, vAddr, 0, false)) << psz;
        EXPECT_EQ(Texts(vAddr).size(), 1u);
        EXPECT_TRUE(vAddr[0].IsIPv6()) << psz;
    }
    // With lookups off no name resolves; neither does nonsense, nor a text
    // that is a number only up to a zero byte.
    vAddr.assign(3, CNetAddr());
    for (const std::string& str : {std::string("localhost"), std::string("1.2.3.4.5"), std::string("[::1"),
                                   std::string("1.2.3.4\0.evil", 13), std::string(" 1.2.3.4")}) {
        EXPECT_FALSE(ResolveHost(str, vAddr, 0, false)) << str;
        EXPECT_TRUE(vAddr.empty()) << str;  // cleared by the resolver
    }
    vAddr.assign(3, CNetAddr());
    EXPECT_FALSE(ResolveHost("", vAddr, 0, true));
    EXPECT_EQ(vAddr.size(), 3u);  // an empty name is refused before anything else

    // Tor and I2P names resolve without a lookup, in either case, to their one
    // address; a decoded part of another size is left to the resolver.
    struct Case {
        std::string strName;
        const char* pszText;  // null: handed to the resolver (which, without lookups, fails)
    } cases[] = {
        {pszTor, pszTor},
        {"QUORVELLANETADDR.ONION", nullptr},  // the suffix is matched exactly
        {"QUORVELLANETADDR.onion", pszTor},
        {"quorvellanetaddr.oc.b32.i2p", "quorvellanetaddr.oc.b32.i2p"},
        {"abcdefghij234567.onion", "abcdefghij234567.onion"},
        {"quorvellanetadd.onion", nullptr},     // 15 characters: 9 bytes
        {"quorvellanetaddraaaaaaaa.onion", nullptr},  // 15 bytes
        {".onion", nullptr},
        {"quorvellanetadd!.onion", nullptr},    // decoding stops at the "!"
        {"[quorvellanetaddr.onion]", pszTor},   // ResolveHost drops the brackets
    };
    for (const Case& c : cases) {
        vAddr.clear();
        EXPECT_EQ(ResolveHost(c.strName, vAddr, 0, false), c.pszText != nullptr) << c.strName;
        if (c.pszText) {
            ASSERT_EQ(vAddr.size(), 1u) << c.strName;
            EXPECT_EQ(vAddr[0].ToString(), c.pszText);
        }
        CNetAddr addr;
        EXPECT_EQ(addr.SetFromSpecialName(c.strName), c.pszText != nullptr && c.strName[0] != '[') << c.strName;
    }
    CNetAddr addr(pszTor);
    EXPECT_FALSE(addr.SetFromSpecialName("short.onion"));
    EXPECT_EQ(addr.ToString(), pszTor);  // unchanged
}

TEST(NetResolve, Services)
{
    struct Case {
        const char* pszText;
        const char* pszService;  // null: does not resolve
    } cases[] = {
        {"1.2.3.4", "1.2.3.4:3530"},
        {"1.2.3.4:80", "1.2.3.4:80"},
        {"[::1]:8333", "[::1]:8333"},
        {"[::1]", "[::1]:3530"},
        {"::1", "[::1]:3530"},
        {"quorvellanetaddr.onion:9050", "quorvellanetaddr.onion:9050"},
        {"1.2.3.4:abc", nullptr},
        {"localhost:80", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const CService before(CNetAddr("9.9.9.9"), 9);
        CService service = before;
        EXPECT_EQ(ParseNumericService(c.pszText, service, 3530), c.pszService != nullptr) << c.pszText;
        EXPECT_EQ(service.ToString(), c.pszService ? c.pszService : before.ToString()) << c.pszText;
        // The text constructors: the default service when nothing resolves.
        EXPECT_EQ(CService(c.pszText, 3530).ToString(), c.pszService ? c.pszService : "[::]:0") << c.pszText;
    }
    EXPECT_EQ(CService("1.2.3.4").ToString(), "1.2.3.4:0");
    EXPECT_EQ(CService(std::string("[::1]:7")).ToString(), "[::1]:7");
    EXPECT_EQ(CNetAddr("1.2.3.4").ToString(), "1.2.3.4");
    EXPECT_EQ(CNetAddr("[::1]"), CNetAddr("::1"));
    EXPECT_EQ(CNetAddr("not an address"), CNetAddr());
    EXPECT_EQ(CNetAddr(std::string("localhost")), CNetAddr());  // no lookup unless asked

    // A failure leaves the vector; success replaces its contents.
    std::vector<CService> vService(2);
    EXPECT_FALSE(ResolveServices("localhost", vService, 3530, false));
    EXPECT_EQ(vService.size(), 2u);
    ASSERT_TRUE(ResolveServices("[::1]:5", vService, 3530, false));
    ASSERT_EQ(vService.size(), 1u);
    EXPECT_EQ(vService[0].ToString(), "[::1]:5");
}

TEST(NetResolve, NetworkNames)
{
    struct Case {
        const char* pszName;
        NetworkClass net;
    } cases[] = {
        {"ipv4", NET_IPV4}, {"IPv4", NET_IPV4}, {"ipv6", NET_IPV6}, {"IPV6", NET_IPV6},
        {"tor", NET_TOR},   {"Tor", NET_TOR},   {"i2p", NET_I2P},   {"I2P", NET_I2P},
        {"onion", NET_UNROUTABLE}, {"ipv4 ", NET_UNROUTABLE}, {"", NET_UNROUTABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkFromName(c.pszName), c.net) << c.pszName;
}

// Looked-up names, from a hosts file of the test's own on a network of its
// own: several results and their limit, the 255-character cut, a name that
// only looks like a Tor name.
TEST(NetResolve, LookedUpNames)
{
    const std::string strLong = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                "." + std::string(63, 'd');  // 255 characters
    const std::string strHosts = "10.0.0.1 multi.test\n"
                                 "10.0.0.2 multi.test\n"
                                 "fd12::3 multi.test\n"
                                 "10.0.0.9 abc.onion\n"
                                 "10.1.1.1 " + strLong + "\n";
    EXPECT_IN_PRIVATE_NETWORK(strHosts, [&] {
        std::vector<CNetAddr> vAddr;
        CHILD_CHECK(ResolveHost("multi.test", vAddr, 0, true));
        CHILD_CHECK(Texts(vAddr) == std::set<std::string>({"10.0.0.1", "10.0.0.2", "fd12::3"}));
        CHILD_CHECK(vAddr.size() == 3);
        const CNetAddr first = vAddr[0];
        CHILD_CHECK(ResolveHost("multi.test", vAddr, 1, true));
        CHILD_CHECK(vAddr.size() == 1 && vAddr[0] == first);
        CHILD_CHECK(CNetAddr("multi.test", true) == first);
        CHILD_CHECK(!ResolveHost("multi.test", vAddr, 0, false));
        CHILD_CHECK(CNetAddr("multi.test") == CNetAddr());

        std::vector<CService> vService;
        CHILD_CHECK(ResolveServices("multi.test:99", vService, 3530, true, 2));
        CHILD_CHECK(vService.size() == 2 && vService[0] == CService(first, 99) && vService[1].GetPort() == 99);
        CHILD_CHECK(ResolveServices("[multi.test]", vService, 3530, true));
        CHILD_CHECK(vService.size() == 3 && vService[2].GetPort() == 3530);
        CHILD_CHECK(CService("multi.test", 7, true) == CService(first, 7));

        // Decoded, "abc" is not 10 bytes: the name goes to the resolver.
        CHILD_CHECK(ResolveHost("abc.onion", vAddr, 0, true));
        CHILD_CHECK(vAddr.size() == 1 && vAddr[0].ToString() == "10.0.0.9");

        // ResolveHost looks up the first 255 characters; ResolveServices
        // and the core resolver take the name whole.
        const std::string strLonger = strLong + std::string(45, 'e');
        CHILD_CHECK(ResolveHost(strLonger, vAddr, 0, true));
        CHILD_CHECK(vAddr.size() == 1 && vAddr[0].ToString() == "10.1.1.1");
        CHILD_CHECK(!ResolveAddresses(strLonger, vAddr, 0, true));
        CHILD_CHECK(!ResolveServices(strLonger, vService, 3530, true));
        CHILD_CHECK(ResolveServices(strLong, vService, 3530, true));

        // A name nobody knows: nothing answers on this network.
        CHILD_CHECK(!ResolveHost("unknown.test", vAddr, 0, true));
        return true;
    });
}
