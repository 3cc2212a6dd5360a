/*
 * Asks a UPnP gateway on the local network to forward our listening port to this machine, and
 * keeps that mapping alive while the feature is on. One thread does it all in order: find the
 * gateway, optionally learn our external address, add the mapping, renew it at intervals and
 * delete it at the end. It works through the CUpnpGateway interface, whose implementation here
 * wraps miniupnpc and owns what that library allocates. Shutdown and the upnpEnabled switch are
 * polled between sleeps, so stopping can take one sleep to be noticed.
 */
#include "net/portmapping.h"

#include "common/shutdown.h"
#include "common/version.h"
#include "net/localaddress.h"
#include "net/netthreads.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "support/log.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <cstring>

namespace {

constexpr int UPNP_DISCOVER_TIMEOUT_MS = 2000;
constexpr int UPNP_WAIT_MS = 2000;

// FindGateway comes first and once per object: it fills the URLs and service data that the other
// calls pass on, and the destructor frees one device list and one set of URLs.
class CMiniupnpcGateway : public CUpnpGateway
{
public:
    CMiniupnpcGateway()
    {
        memset(&urls, 0, sizeof(urls));
        memset(&data, 0, sizeof(data));
    }
    ~CMiniupnpcGateway() override
    {
        // The URLs are filled for any result but 0.
        if (nFound != 0)
            FreeUPNPUrls(&urls);
        if (devlist != nullptr)
            freeUPNPDevlist(devlist);
    }
    CMiniupnpcGateway(const CMiniupnpcGateway&) = delete;
    CMiniupnpcGateway& operator=(const CMiniupnpcGateway&) = delete;

    int FindGateway(std::string& strLanAddress) override
    {
        int nError = 0;
        // When no device answers, the list is null and the search below gives 0, so the destructor
        // has nothing to free.
        devlist = upnpDiscover(UPNP_DISCOVER_TIMEOUT_MS, nullptr, nullptr, 0, 0, 2, &nError);
        char lanaddr[64] = {};
#if MINIUPNPC_API_VERSION >= 18
        // Later versions report the WAN address too and renumber the
        // results; 1 stays a connected gateway.
        char wanaddr[40] = {};
        nFound = UPNP_GetValidIGD(devlist, &urls, &data, lanaddr, sizeof(lanaddr), wanaddr, sizeof(wanaddr));
#else
        nFound = UPNP_GetValidIGD(devlist, &urls, &data, lanaddr, sizeof(lanaddr));
#endif
        strLanAddress = lanaddr;
        return nFound;
    }
    int GetExternalIPAddress(std::string& strAddress) override
    {
        char externalIPAddress[40] = {};
        const int r = UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, externalIPAddress);
        // Forces an end within the 40 bytes before the buffer is read as a string.
        externalIPAddress[sizeof(externalIPAddress) - 1] = 0;
        strAddress = externalIPAddress;
        return r;
    }
    int AddPortMapping(const std::string& strPort, const std::string& strLanAddress,
                       const std::string& strDescription) override
    {
        // The port is the same outside and inside. The null remote host admits any sender, and the
        // lease "0" asks for a mapping that does not expire.
        return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, strPort.c_str(), strPort.c_str(),
                                   strLanAddress.c_str(), strDescription.c_str(), "TCP", nullptr, "0");
    }
    int DeletePortMapping(const std::string& strPort) override
    {
        return UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, strPort.c_str(), "TCP", nullptr);
    }
    std::string ErrorText(int nCode) override
    {
        // The library gives null for a code it does not know, and a std::string cannot be built
        // from null.
        const char* psz = strupnperror(nCode);
        return psz != nullptr ? psz : "";
    }

private:
    struct UPNPDev* devlist = nullptr;
    struct UPNPUrls urls;
    struct IGDdatas data;
    int nFound = 0;
};

void AddMapping(CUpnpGateway& gateway, const std::string& strPort, const std::string& strLanAddress)
{
    const int r = gateway.AddPortMapping(strPort, strLanAddress, "Quorvella " + FullVersionText());
    if (r != 0)
        WriteLog("AddPortMapping(%s, %s, %s) failed with code %d (%s)\n", strPort.c_str(), strPort.c_str(),
                 strLanAddress.c_str(), r, gateway.ErrorText(r).c_str());
    else
        WriteLog("UPnP Port Mapping successful.\n");
}

void AskExternalAddress(CUpnpGateway& gateway)
{
    std::string strAddress;
    const int r = gateway.GetExternalIPAddress(strAddress);
    // A call can succeed and still bring no address, so the empty answer has its own branch and
    // AddLocal is not given an empty string.
    if (r != 0) {
        WriteLog("UPnP: GetExternalIPAddress() returned %d\n", r);
    } else if (!strAddress.empty()) {
        WriteLog("UPnP: ExternalIPAddress = %s\n", strAddress.c_str());
        (void)AddLocal(CNetAddr(strAddress), SCORE_PORT_MAPPING);  // an unroutable answer is not kept
    } else {
        WriteLog("UPnP: GetExternalIPAddress failed.\n");
    }
}

}  // namespace

std::unique_ptr<CUpnpGateway> MakeMiniupnpcGateway()
{
    return std::make_unique<CMiniupnpcGateway>();
}

// The thread reaches the gateway and the sleep only through these two pointers, so substitutes set
// before it starts replace both the network and the waiting.
std::unique_ptr<CUpnpGateway> (*pfnMakeUpnpGateway)() = MakeMiniupnpcGateway;
void (*pfnUpnpSleepMs)(int nMilliseconds) = SleepMs;

void ThreadMapPortBody()
{
    WriteLog("ThreadMapPort started\n");
    const std::string strPort = FormatText("%u", static_cast<unsigned int>(GetP2PListenPort()));
    const std::unique_ptr<CUpnpGateway> gateway = pfnMakeUpnpGateway();
    std::string strLanAddress;
    // Only 1, a connected gateway, is accepted; other nonzero results also filled the URLs, which
    // the destructor frees.
    if (gateway->FindGateway(strLanAddress) != 1) {
        WriteLog("No valid UPnP IGDs found\n");
        // Without a gateway the thread idles until the same conditions that end the renewal loop,
        // and does not search again.
        while (!fShuttingDown && upnpEnabled)
            pfnUpnpSleepMs(UPNP_WAIT_MS);
        return;
    }

    if (discoveryEnabled)
        AskExternalAddress(*gateway);
    AddMapping(*gateway, strPort, strLanAddress);
    // Counting starts at 1, so the first renewal comes one wait early: with UPNP_RENEW_WAITS at 10
    // it would follow 9 waits (18 seconds), and later ones every 10 (20 seconds).
    for (int nWaits = 1; !fShuttingDown && upnpEnabled;) {
        pfnUpnpSleepMs(UPNP_WAIT_MS);
        // Tested again after the sleep, so a stop during it does not lead to one more renewal.
        if (fShuttingDown || !upnpEnabled)
            break;
        if (++nWaits % UPNP_RENEW_WAITS == 0)
            AddMapping(*gateway, strPort, strLanAddress);
    }
    // Reached on each way out of the loop, even if adding the mapping failed; the result is only
    // logged.
    WriteLog("UPNP_DeletePortMapping() returned : %d\n", gateway->DeletePortMapping(strPort));
}

void StartPortMapping()
{
    // The tests run left to right: a thread is started only when the feature is on and none is
    // counted, and only a failed start is logged.
    if (upnpEnabled && runningThreadCounts[ROLE_PORT_MAPPING] <= 0 && !StartCountedThread(ThreadMapPort, nullptr))
        WriteLog("Error: ThreadMapPort(ThreadMapPort) failed\n");
}
