/*
 * Connects the network layer to the node through one adapter object, which forwards its calls for
 * the best height, received messages and sending to the chain state, the framing and the peer
 * sender.
 */
#include "node/networkhooks.h"

#include "chain/main.h"
#include "net/nethooks.h"
#include "net/peer.h"
#include "node/messageframing.h"
#include "node/peersending.h"
#include "support/sync.h"

namespace {

class CNodeNetworkHooks : public CNetworkHooks
{
public:
    int BestHeight() override
    {
        // The height is copied under the lock and may already be outdated when the caller uses it.
        LOCK(cs_main);
        return static_cast<int>(nBestHeight);
    }
    // The leading :: picks the global function; without it this method would call itself
    // endlessly.
    bool ProcessMessages(CPeer* pfrom) override REQUIRES(pfrom->cs_vRecv) { return ::ProcessMessages(pfrom); }
    bool SendMessages(CPeer* pto, bool fSendTrickle) override REQUIRES(pto->cs_vSend)
    {
        return SendPeerMessages(pto, fSendTrickle);
    }
};

}  // namespace

void InstallNetworkHooks()
{
    // Never destroyed: the message loop may outlive the shutdown's wait.
    static CNodeNetworkHooks& hooks = *new CNodeNetworkHooks;
    SetNetworkHooks(&hooks);
}
