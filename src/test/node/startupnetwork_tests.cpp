#include "node/startupsteps.h"

#include "common/datadir.h"
#include "net/netresolve.h"
#include "net/peeraddresstable.h"
#include "net/peersfile.h"
#include "net/proxy.h"
#include "net/sockethandler.h"
#include "net/localaddress.h"
#include "net/netthreads.h"
#include "net/outbound.h"
#include "test/net/loopback.h"
#include "test/node/startupfixture.h"
#include "test/testlog.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps what the network configuration writes besides the option store and
// puts it back: the flags, the reserve balance and the proxies.
class StartupNetwork : public StartupSettingsTest
{
protected:
    void SetUp() override
    {
        StartupSettingsTest::SetUp();
        fListenSaved = listeningDisabled;
        fDiscoverSaved = discoveryEnabled;
        fUpnpSaved = upnpEnabled;
        fLookupSaved = fAllowNameLookup;
        nReserveSaved = nReserveBalance;
    }
    void TearDown() override
    {
        ClearProxySettings();
        listeningDisabled = fListenSaved;
        discoveryEnabled = fDiscoverSaved;
        upnpEnabled = fUpnpSaved;
        fAllowNameLookup = fLookupSaved;
        nReserveBalance = nReserveSaved;
        StartupSettingsTest::TearDown();
    }

private:
    bool fListenSaved, fDiscoverSaved, fUpnpSaved, fLookupSaved;
    int64_t nReserveSaved;
};

// "address version" of a class's proxy, "" when it has none.
std::string ProxyOf(NetworkClass net)
{
    ProxySetting setting;
    return GetNetworkProxy(net, setting) ? setting.address.ToString() + " " + std::to_string(setting.version) : "";
}

std::string NameProxy()
{
    ProxySetting setting;
    return GetHostNameProxy(setting) ? setting.address.ToString() + " " + std::to_string(setting.version) : "";
}

}  // namespace

TEST_F(StartupNetwork, ProxiesFollowProxySocksAndTor)
{
    struct Case {
        std::vector<const char*> vArgs;
        const char* pszIPv4;
        const char* pszIPv6;
        const char* pszNames;
        const char* pszOnion;
    } cases[] = {
        {{}, "", "", "", ""},
        // SOCKS 5 by default, port 9050 when none is given; the onion proxy too.
        {{"-proxy=127.0.0.1"}, "127.0.0.1:9050 5", "127.0.0.1:9050 5", "127.0.0.1:9050 5", "127.0.0.1:9050 5"},
        // SOCKS 4 carries neither IPv6 nor names; onions still go through SOCKS 5.
        {{"-proxy=127.0.0.1:1080", "-socks=4"}, "127.0.0.1:1080 4", "", "", "127.0.0.1:1080 5"},
        {{"-proxy=127.0.0.1:1080", "-tor=0"}, "127.0.0.1:1080 5", "127.0.0.1:1080 5", "127.0.0.1:1080 5", ""},
        {{"-proxy=127.0.0.1:1080", "-tor=127.0.0.2:9150"}, "127.0.0.1:1080 5", "127.0.0.1:1080 5",
         "127.0.0.1:1080 5", "127.0.0.2:9150 5"},
        {{"-tor=127.0.0.2"}, "", "", "", "127.0.0.2:9050 5"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad", "-listen=0"};
        vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
        std::string strArgs;
        for (const char* psz : c.vArgs)
            strArgs += std::string(psz) + " ";
        SCOPED_TRACE(strArgs);
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        ClearProxySettings();
        StartupContext ctx;
        ASSERT_TRUE(ConfigureNetwork(ctx));
        EXPECT_EQ(ProxyOf(NET_IPV4), c.pszIPv4);
        EXPECT_EQ(ProxyOf(NET_IPV6), c.pszIPv6);
        EXPECT_EQ(NameProxy(), c.pszNames);
        EXPECT_EQ(ProxyOf(NET_TOR), c.pszOnion);
    }
}

// "-bind" and "-onlynet" decide which listening sockets the start-up opens
// and which failures it shows; "-seednode" values wait in the one-shot queue.
TEST_F(StartupNetwork, BindAndOnlynetDecideTheListeningSockets)
{
    CLoopbackListener busy;
    const std::string strBusy = busy.service.ToString();
    const std::string strBusyShown =
        "Unable to bind to " + strBusy + " on this computer. Quorvella is probably already running.\n";
    const std::string strNoPort = "Failed to listen on any port. Use -listen=0 if you want this.\n";
    const std::string strBindBusy = "-bind=" + strBusy;
    // A port nothing listens on (a port of 0 in "-bind" means the default).
    std::string strFree;
    {
        CLoopbackListener probe;
        strFree = std::to_string(probe.service.GetPort());
    }
    const std::string strBindFree = "-bind=127.0.0.1:" + strFree;
    const std::string strBindElsewhere = "-bind=192.0.2.1:" + strFree;
    const std::string strNotHere = "Unable to bind to 192.0.2.1:" + strFree + " on this computer (bind returned error " +
                                   std::to_string(EADDRNOTAVAIL) + ", " + SocketErrorText(EADDRNOTAVAIL) + ")\n";
    struct Case {
        std::vector<std::string> vArgs;
        bool fOk;
        size_t nSockets;
        std::string strShown;
    } cases[] = {
        {{strBindFree}, true, 1, ""},
        // The first failure is shown and the start-up goes on with the second.
        {{strBindBusy, strBindFree}, true, 1, strBusyShown},
        {{strBindBusy}, false, 0, strBusyShown + strNoPort},
        {{"-bind=not an address"}, false, 0, "Cannot resolve -bind address: 'not an address'\n"},
        // An address of a limited network is not tried, and not reported
        // itself; one of this machine's networks is (192.0.2.1 is not an
        // address of this machine).
        {{"-onlynet=ipv6", strBindElsewhere}, false, 0, strNoPort},
        {{"-onlynet=IPv4", strBindElsewhere}, false, 0, strNotHere + strNoPort},
        // Loopback belongs to no network that can be limited.
        {{"-onlynet=ipv6", strBindFree}, true, 1, ""},
        {{"-onlynet=ipv5"}, false, 0, "Unknown network specified in -onlynet: 'ipv5'\n"},
        {{"-listen=0", "-seednode=127.0.0.1:1", "-seednode=seed.example"}, true, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad"};
        std::string strArgs;
        for (const std::string& str : c.vArgs) {
            vArgs.push_back(str.c_str());
            strArgs += str + " ";
        }
        SCOPED_TRACE(strArgs);
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        CShownMessages shown;
        StartupContext ctx;
        EXPECT_EQ(ConfigureNetwork(ctx), c.fOk);
        EXPECT_EQ(shown.Texts(), c.strShown);
        EXPECT_EQ(listenSockets.size(), c.nSockets);
        for (SOCKET& hSocket : listenSockets)
            CloseSocket(hSocket);
        listenSockets.clear();
        for (int net = 0; net < NET_MAX; net++)
            SetNetworkLimited(NetworkClass(net), false);
    }
    LOCK(cs_oneShotAddresses);
    EXPECT_EQ(oneShotAddresses, std::deque<std::string>({"127.0.0.1:1", "seed.example"}));
    oneShotAddresses.clear();
}

// The start-up's read of "peers.dat": a missing or damaged file is logged
// and leaves the table empty; a stored table comes back whole.
TEST(StartupPeersFile, AMissingOrDamagedFileIsLoggedAStoredOneLoaded)
{
    EXPECT_IN_FRESH_PROCESS([] {
        const boost::filesystem::path pathPeers = DataDirectory(true) / "peers.dat";
        const struct {
            const char* pszContent;  // null: a file of one stored address; "": no file
            bool fInvalid;
            int nLoaded;
        } cases[] = {
            {"", true, 0},
            {"not a peers file at all, nor the network's start bytes", true, 0},
            {nullptr, false, 1},
        };
        for (const auto& c : cases) {
            boost::filesystem::remove(pathPeers);
            if (!c.pszContent) {
                CPeerAddressTable table;
                CHILD_CHECK(table.Add(CPeerAddress(CService("1.2.3.4", 1995)), CNetAddr("5.6.7.8")));
                CHILD_CHECK(CAddrman().Write(table));
            } else if (*c.pszContent) {
                std::ofstream(pathPeers.string(), std::ios::binary) << c.pszContent;
            }
            CLogTail log;
            LoadPeersFile();
            const std::string strLog = log.Text();
            CHILD_CHECK((strLog.find("Invalid or missing peers.dat; recreating\n") != std::string::npos) ==
                        c.fInvalid);
            CHILD_CHECK(peerAddressTable.Size() == c.nLoaded);
            CHILD_CHECK(strLog.find("Loaded " + std::to_string(c.nLoaded) + " addresses from peers.dat  ") !=
                        std::string::npos);
        }
        return true;
    });
}
