// The proxy settings: one SOCKS proxy per network class, used for
// connections to addresses of that class, and one for destinations given by
// name. The start-up sequence sets them before the network threads start;
// the options dialog may change them later. Connecting through them is in
// net/netconnect.h, the SOCKS exchanges in net/socks.h.
#ifndef QUORVELLA_NET_PROXY_H
#define QUORVELLA_NET_PROXY_H

#include "net/netaddress.h"
#include "support/sync.h"

struct ProxySetting {
    CService address;
    int version = 0;  // 0: no proxy, 4: SOCKS 4, 5: SOCKS 5
};

// Held only to copy a setting in or out, never across a connect.
extern CReentrantMutex cs_proxySettings;
extern ProxySetting proxySettings[NET_MAX] GUARDED_BY(cs_proxySettings);  // by NetworkClass
extern ProxySetting hostNameProxy GUARDED_BY(cs_proxySettings);           // version 0 or 5 only

// Stores the proxy of a network class (below NET_MAX); false, keeping the old
// setting, for a version other than 0, 4 or 5 and for a proxy version with an
// address that is not valid. Version 0 is stored too, and means no proxy.
[[nodiscard]] bool SetNetworkProxy(NetworkClass net, const CService& address, int version);
// The proxy of the class; false when it has none.
[[nodiscard]] bool GetNetworkProxy(NetworkClass net, ProxySetting& setting);
// Stores the proxy for names; false for a version other than 0 or 5 and for
// version 5 with an address that is not valid.
[[nodiscard]] bool SetHostNameProxy(const CService& address, int version);
// The one proxy for every network that is not limited: IPv4, and with
// version 5 also IPv6 and the names.
void SetProxyForAllNetworks(const CService& address, int version);
bool HasHostNameProxy();
// The proxy for names; false when there is none.
[[nodiscard]] bool GetHostNameProxy(ProxySetting& setting);
// Whether some class's proxy has this address (whatever its port).
bool IsProxyAddress(const CNetAddr& addr);

#endif  // QUORVELLA_NET_PROXY_H
