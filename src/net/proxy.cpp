/*
 * Keeps the proxy choices in shared globals and hands out copies under one mutex, so a caller can
 * go on to connect without holding it. The setters check their input first and write nothing when
 * they refuse it; the getters leave the caller's setting untouched when they return false.
 */
#include "net/proxy.h"

#include "net/localaddress.h"

#include "support/assert.h"

CReentrantMutex cs_proxySettings;
ProxySetting proxySettings[NET_MAX];
ProxySetting hostNameProxy;

bool SetNetworkProxy(NetworkClass net, const CService& address, int version)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    if (version != 0 && version != 4 && version != 5)
        return false;
    if (version != 0 && !address.IsValid())
        return false;
    // Address and version change under one lock, so no reader gets a new address with the old
    // version.
    LOCK(cs_proxySettings);
    proxySettings[net].address = address;
    proxySettings[net].version = version;
    return true;
}

bool GetNetworkProxy(NetworkClass net, ProxySetting& setting)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    LOCK(cs_proxySettings);
    if (proxySettings[net].version == 0)
        return false;
    setting = proxySettings[net];
    return true;
}

bool SetHostNameProxy(const CService& address, int version)
{
    if (version != 0 && version != 5)
        return false;
    if (version == 5 && !address.IsValid())
        return false;
    LOCK(cs_proxySettings);
    hostNameProxy.address = address;
    hostNameProxy.version = version;
    return true;
}

void SetProxyForAllNetworks(const CService& address, int version)
{
    if (!IsNetworkLimited(NET_IPV4))
        (void)SetNetworkProxy(NET_IPV4, address, version);
    // SOCKS 4 requests carry IPv4 addresses, so version 4 stops after the IPv4 setting.
    if (version > 4) {
        if (!IsNetworkLimited(NET_IPV6))
            (void)SetNetworkProxy(NET_IPV6, address, version);
        (void)SetHostNameProxy(address, version);
    }
}

bool HasHostNameProxy()
{
    LOCK(cs_proxySettings);
    return hostNameProxy.version != 0;
}

bool GetHostNameProxy(ProxySetting& setting)
{
    LOCK(cs_proxySettings);
    if (hostNameProxy.version == 0)
        return false;
    setting = hostNameProxy;
    return true;
}

bool IsProxyAddress(const CNetAddr& addr)
{
    LOCK(cs_proxySettings);
    for (const ProxySetting& setting : proxySettings) {
        // Version 0 may be stored along with an address, so an entry that means no proxy must not
        // match by it.
        if (setting.version != 0 && static_cast<const CNetAddr&>(setting.address) == addr)
            return true;
    }
    return false;
}
