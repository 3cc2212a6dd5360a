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
    const int64_t nTime = fInbound ? NetworkTime() : CurrentTime();
    struct in_addr any = {};
    CPeerAddress addrYou(CService(any, 0), 1);
    if (addr.IsPubliclyRoutable() && !IsProxyAddress(addr))
        addrYou = addr;
    const CPeerAddress addrMe = GetLocalAddressFor(&addr);
    uint64_t nNonce = 0;
    GetRandomBytes(reinterpret_cast<unsigned char*>(&nNonce), sizeof(nNonce));
    localVersionNonce = nNonce;
    const int32_t nBestHeight = NetworkHooks().BestHeight ? NetworkHooks().BestHeight() : 0;
    WriteLog("send version message: version %d, blocks=%d, us=%s, them=%s, peer=%s\n", PEER_PROTOCOL_NUMBER,
             nBestHeight, addrMe.ToString().c_str(), addrYou.ToString().c_str(), addr.ToString().c_str());
    SendMessage("version", int32_t(PEER_PROTOCOL_NUMBER), localServices, nTime, addrYou, addrMe, nNonce,
                SubVersionText(strClientName, CLIENT_NUMBER, {}), nBestHeight);
}
