/*
 * Checks the process-wide proxy settings: a proxy for each network class and a separate one for
 * host names. A setter's result says whether the setting was stored, a getter's whether a proxy is
 * in use; version 0 makes them differ, as it is stored and yet means no proxy. The settings
 * outlive a test, so the fixture clears them before and after its tests.
 */
#include "net/proxy.h"

#include "net/netresolve.h"
#include "test/net/loopback.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends without proxies.
class ProxySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearProxySettings(); }
    void TearDown() override { ClearProxySettings(); }
};

}  // namespace

TEST_F(ProxySettingsTest, NetworkProxies)
{
    const CService tor("127.0.0.1:9050");
    const CService other("10.0.0.1:1080");
    struct Case {
        CService address;
        int version;
        bool fStored;
    } cases[] = {
        {tor, 5, true},
        {other, 3, false},     // no such version
        {other, 6, false},
        {CService(), 5, false},  // a proxy needs a valid address
        {CService("0.0.0.0:1080"), 4, false},
        {other, 4, true},
        {CService(), 0, true},  // stored, meaning no proxy
        {tor, 5, true},
    };
    ProxySetting setting;
    ProxySetting previous;
    // The cases build on each other: {other, 3} is refused and must leave tor with version 5, and
    // once {CService(), 0} is stored the getter answers false until tor is set again.
    for (const Case& c : cases) {
        // Read before the setter runs, so that a refusal can be compared with what was there.
        const bool fHadProxy = GetNetworkProxy(NET_TOR, previous);
        EXPECT_EQ(SetNetworkProxy(NET_TOR, c.address, c.version), c.fStored) << c.address.ToString();
        const bool fHasProxy = GetNetworkProxy(NET_TOR, setting);
        // Refused: the old setting stays.
        const ProxySetting& expected = c.fStored ? ProxySetting{c.address, c.version} : previous;
        EXPECT_EQ(fHasProxy, c.fStored ? c.version != 0 : fHadProxy);
        EXPECT_TRUE(!fHasProxy || (setting.address == expected.address && setting.version == expected.version));
    }
    // One class's proxy is not another's.
    EXPECT_FALSE(GetNetworkProxy(NET_IPV4, setting));
    // The last case left tor set, so the refusal for NET_IPV4 above does not come from an empty
    // table.
    EXPECT_TRUE(GetNetworkProxy(NET_TOR, setting));
}

TEST_F(ProxySettingsTest, HostNameProxy)
{
    ProxySetting setting;
    EXPECT_FALSE(HasHostNameProxy());
    EXPECT_FALSE(GetHostNameProxy(setting));
    EXPECT_FALSE(SetHostNameProxy(CService("127.0.0.1:9050"), 4));  // SOCKS 5 only
    EXPECT_FALSE(SetHostNameProxy(CService(), 5));
    EXPECT_FALSE(HasHostNameProxy());
    EXPECT_TRUE(SetHostNameProxy(CService("127.0.0.1:9050"), 5));
    EXPECT_TRUE(HasHostNameProxy());
    ASSERT_TRUE(GetHostNameProxy(setting));
    EXPECT_EQ(setting.address.ToString(), "127.0.0.1:9050");
    EXPECT_EQ(setting.version, 5);
    EXPECT_FALSE(GetNetworkProxy(NET_IPV4, setting));  // apart from the class proxies
    // Version 0 with no address takes the host name proxy away again.
    EXPECT_TRUE(SetHostNameProxy(CService(), 0));
    EXPECT_FALSE(HasHostNameProxy());
}

TEST_F(ProxySettingsTest, ProxyAddresses)
{
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, CService("10.0.0.1:1080"), 4));
    ASSERT_TRUE(SetNetworkProxy(NET_IPV6, CService("10.0.0.2:1080"), 0));  // stored, not a proxy
    EXPECT_TRUE(IsProxyAddress(CNetAddr("10.0.0.1")));
    EXPECT_TRUE(IsProxyAddress(CService("10.0.0.1:3530")));  // whatever the port
    EXPECT_FALSE(IsProxyAddress(CNetAddr("10.0.0.2")));
    EXPECT_FALSE(IsProxyAddress(CNetAddr("10.0.0.3")));
    ASSERT_TRUE(SetHostNameProxy(CService("10.0.0.4:1080"), 5));
    EXPECT_FALSE(IsProxyAddress(CNetAddr("10.0.0.4")));  // only the class proxies count
}

TEST(ProxySettingsDeathTest, ClassOutOfRange)
{
    // This style runs the test program anew for the dying statement instead of only forking, which
    // matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProxySetting setting;
    // NET_MAX is one past the last class. The text is matched against the assertion's message, so
    // rewording the assertion breaks this test.
    EXPECT_DEATH((void)SetNetworkProxy(NET_MAX, CService(), 0), "net >= 0 && net < NET_MAX");
    EXPECT_DEATH((void)GetNetworkProxy(NET_MAX, setting), "net >= 0 && net < NET_MAX");
}
