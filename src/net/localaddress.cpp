/*
 * Keeps the table of the node's own addresses and picks from it the one to tell each peer. Sources
 * report through AddLocal, and peers that see us at a recorded address raise its score through
 * MarkLocalAddressSeen; both then call AdvertiseLocalAddresses, which asks GetLocalAddressFor for
 * each peer's best choice. The table and the two per-network arrays share cs_mapLocalHost, which
 * must be released before announcing.
 */
#include "net/localaddress.h"

#include "common/chainlock.h"
#include "net/netresolve.h"
#include "net/netsettings.h"
#include "net/peerlist.h"
#include "net/threadbodies.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"

#include <netinet/in.h>
#include <unistd.h>
#include <vector>

// Taken again by a thread that already holds it: AddLocal calls SetNetworkReachable under the
// lock.
CReentrantMutex cs_mapLocalHost;
std::map<CNetAddr, LocalAddressInfo> mapLocalHost;
bool networkLimited[NET_MAX] = {};
bool networkReachable[NET_MAX] = {};

bool listeningDisabled = false;
bool discoveryEnabled = false;
uint64_t localServices = 1;

int GetP2PListenPort()
{
    return NetSettings().nPort;
}

bool AddLocal(const CService& addr, int nScore)
{
    if (!addr.IsPubliclyRoutable())
        return false;
    if (!discoveryEnabled && nScore < SCORE_MANUAL)
        return false;
    if (IsAddressNetworkLimited(addr))
        return false;
    WriteLog("AddLocal(%s,%i)\n", addr.ToString().c_str(), nScore);
    {
        LOCK(cs_mapLocalHost);
        // The port is not part of the key, so a new report replaces it. An entry of score 4
        // reported again at 4 rises to 5; a further report at 4 changes neither score nor port.
        auto it = mapLocalHost.find(addr);
        if (it == mapLocalHost.end())
            mapLocalHost[addr] = LocalAddressInfo{nScore, addr.GetPort()};
        else if (nScore >= it->second.nScore)
            it->second = LocalAddressInfo{nScore + 1, addr.GetPort()};
        SetNetworkReachable(addr.GetNetworkClass());
    }
    // Outside the block above, because announcing takes cs_main and cs_vNodes before
    // cs_mapLocalHost; calling it under the map's lock would reverse that order and could
    // deadlock.
    AdvertiseLocalAddresses();
    return true;
}

bool AddLocal(const CNetAddr& addr, int nScore)
{
    return AddLocal(CService(addr, static_cast<unsigned short>(GetP2PListenPort())), nScore);
}

bool FindBestLocalAddress(CService& addr, const CNetAddr* pPartner)
{
    if (listeningDisabled)
        return false;
    int nBestReachability = -1;
    int nBestScore = -1;
    LOCK(cs_mapLocalHost);
    for (const auto& [addrLocal, info] : mapLocalHost) {
        const int nReachability = addrLocal.ReachabilityFrom(pPartner);
        // Reachability outranks score: an address of reachability 3 and score 1 beats one of
        // reachability 2 and score 6. On a full tie the earlier entry stays.
        if (nReachability > nBestReachability || (nReachability == nBestReachability && info.nScore > nBestScore)) {
            addr = CService(addrLocal, static_cast<unsigned short>(info.nPort));
            nBestReachability = nReachability;
            nBestScore = info.nScore;
        }
    }
    return nBestScore >= 0;
}

CPeerAddress GetLocalAddressFor(const CNetAddr* pPartner)
{
    struct in_addr any = {};
    CPeerAddress addrLocal(CService(any, 0), 0);
    CService addrBest;
    if (FindBestLocalAddress(addrBest, pPartner)) {
        addrLocal = CPeerAddress(addrBest, localServices);
        addrLocal.nTime = static_cast<uint32_t>(NetworkTime());
    }
    return addrLocal;
}

void SetNetworkLimited(NetworkClass net, bool fLimited)
{
    if (net == NET_UNROUTABLE || net >= NET_MAX)
        return;
    LOCK(cs_mapLocalHost);
    networkLimited[net] = fLimited;
}

bool IsNetworkLimited(NetworkClass net)
{
    LOCK(cs_mapLocalHost);
    // The range is tested first, so a class out of range reads as not limited instead of indexing
    // past the array.
    return net < NET_MAX && networkLimited[net];
}

bool IsAddressNetworkLimited(const CNetAddr& addr)
{
    return IsNetworkLimited(addr.GetNetworkClass());
}

void SetNetworkReachable(NetworkClass net, bool fReachable)
{
    if (net >= NET_MAX)
        return;
    LOCK(cs_mapLocalHost);
    networkReachable[net] = fReachable;
    // This works one way only: making IPv6 unreachable again leaves IPv4 reachable.
    if (net == NET_IPV6 && fReachable)
        networkReachable[NET_IPV4] = true;
}

bool IsAddressReachable(const CNetAddr& addr)
{
    const NetworkClass net = addr.GetNetworkClass();
    LOCK(cs_mapLocalHost);
    return networkReachable[net] && !networkLimited[net];
}

bool IsLocalAddress(const CNetAddr& addr)
{
    LOCK(cs_mapLocalHost);
    return mapLocalHost.count(addr) > 0;
}

bool MarkLocalAddressSeen(const CService& addr)
{
    {
        LOCK(cs_mapLocalHost);
        auto it = mapLocalHost.find(addr);
        if (it == mapLocalHost.end())
            return false;
        // A higher score changes the choice only among addresses that a peer reaches equally well.
        it->second.nScore++;
    }
    AdvertiseLocalAddresses();
    return true;
}

void AdvertiseLocalAddresses()
{
    // The handshake writes the two fields read here under cs_main.
    LOCK2(cs_main, cs_vNodes);
    for (CPeer* ppeer : vNodes) {
        if (!ppeer->fHandshakeDone)
            continue;
        const CPeerAddress addrLocal = GetLocalAddressFor(&ppeer->addr);
        // The cast leaves services and time out of the comparison; the time is set anew on each
        // call and would make every address look changed.
        if (addrLocal.IsPubliclyRoutable() && static_cast<const CService&>(addrLocal) != ppeer->addrLocal) {
            ppeer->QueueAddress(addrLocal);
            ppeer->addrLocal = addrLocal;
        }
    }
}

void DiscoverLocalAddresses()
{
    if (!discoveryEnabled)
        return;
    // Zeroed and passed one byte short, so the name stays terminated even when gethostname cuts it
    // off.
    char pszHostName[1000] = {};
    if (gethostname(pszHostName, sizeof(pszHostName) - 1) == 0) {
        std::vector<CNetAddr> vAddr;
        if (ResolveHost(pszHostName, vAddr, 0, true))
            for (const CNetAddr& addr : vAddr)
                (void)AddLocal(addr, SCORE_INTERFACE);  // the unroutable ones are not kept
    }
    if (!IsNetworkLimited(NET_IPV4))
        NewThread(ThreadExternalIP, nullptr);
}
