// The UPnP port mapping: with "-upnp", the thread "Quorvella-UPnP" asks the
// internet gateway for the external address (with "-discover"), maps the
// listening TCP port to this host, renews the mapping every 600 waits of
// 2 s, and deletes it once UPnP is switched off or the node stops.
//
// The gateway is reached through CUpnpGateway, a thin interface over
// miniupnpc that tests replace with a fake of their own.
#ifndef QUORVELLA_NET_PORTMAPPING_H
#define QUORVELLA_NET_PORTMAPPING_H

#include <memory>
#include <string>

// One discovery of the gateway and the calls made on it; what was found is
// freed with the object. The results are miniupnpc's codes.
class CUpnpGateway
{
public:
    virtual ~CUpnpGateway() {}
    // Discovers the devices (2000 ms) and picks a valid gateway: 1 for a
    // connected one, with this host's address on its network in strLanAddress;
    // any other value when there is none.
    [[nodiscard]] virtual int FindGateway(std::string& strLanAddress) = 0;
    // 0 with the gateway's external address as text (possibly empty), or an
    // error code.
    [[nodiscard]] virtual int GetExternalIPAddress(std::string& strAddress) = 0;
    // Maps the external TCP port to the same port of the LAN address without
    // a time limit; 0 on success.
    [[nodiscard]] virtual int AddPortMapping(const std::string& strPort, const std::string& strLanAddress,
                               const std::string& strDescription) = 0;
    // Deletes the TCP mapping of the port.
    [[nodiscard]] virtual int DeletePortMapping(const std::string& strPort) = 0;
    // miniupnpc's text for an error code.
    virtual std::string ErrorText(int nCode) = 0;
};

// The gateway through miniupnpc.
std::unique_ptr<CUpnpGateway> MakeMiniupnpcGateway();
// What each run of the thread uses: MakeMiniupnpcGateway unless a test put
// in its own.
extern std::unique_ptr<CUpnpGateway> (*pfnMakeUpnpGateway)();
// How the thread waits 2000 ms between its checks; a test puts in its own.
extern void (*pfnUpnpSleepMs)(int nMilliseconds);

// How many waits of 2000 ms lie between two additions of the mapping.
constexpr int UPNP_RENEW_WAITS = 600;

#endif  // QUORVELLA_NET_PORTMAPPING_H
