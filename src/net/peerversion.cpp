// Our "version" message to a peer.
#include "common/version.h"
#include "crypto/random.h"
#include "net/localaddress.h"
#include "net/nethooks.h"
#include "net/peer.h"
#include "net/proxy.h"
#include "support/clock.h"
#include "support/log.h"

#include <netinet/in.h>

std::atomic<uint64_t> localVersionNonce(0);

void CPeer::SendVersion()
{
    CVersionPayload version;
    version.nVersion = PEER_PROTOCOL_NUMBER;
    version.nServices = localServices;
    // An inbound peer is sent the network's time, an outbound one our own clock.
    version.nTime = fInbound ? NetworkTime() : CurrentTime();
    struct in_addr any = {};
    version.addrYou = CPeerAddress(CService(any, 0), 1);
    if (addr.IsPubliclyRoutable() && !IsProxyAddress(addr))
        version.addrYou = addr;
    version.addrMe = GetLocalAddressFor(&addr);
    GetRandomBytes(reinterpret_cast<unsigned char*>(&version.nNonce), sizeof(version.nNonce));
    // Each call overwrites the last nonce, so with several peers only the newest one is kept here.
    localVersionNonce = version.nNonce;
    version.strSubVer = SubVersionText(strClientName, CLIENT_NUMBER, {});
    CNetworkHooks* phooks = NetworkHooks();
    // Without registered hooks there is no chain to ask, and the height sent is 0.
    version.nStartingHeight = phooks ? phooks->BestHeight() : 0;
    WriteLog("send version message: version %d, blocks=%d, us=%s, them=%s, peer=%s\n", version.nVersion,
             version.nStartingHeight, version.addrMe.ToString().c_str(), version.addrYou.ToString().c_str(),
             addr.ToString().c_str());
    SendMessage("version", version);
}
