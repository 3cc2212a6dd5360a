// What the peer network needs of the layers above it (the chain, the
// message processing), which it may not include. node/ implements
// CNetworkHooks and installs it (InstallNetworkHooks in node/networkhooks.h)
// before the network threads start; nothing changes it afterwards, so any
// thread may read it then. With none installed the network handles no
// message, which is why the start-up refuses to run without them.
#ifndef QUORVELLA_NET_NETHOOKS_H
#define QUORVELLA_NET_NETHOOKS_H

#include "net/peer.h"
#include "support/threadsafety.h"

class CNetworkHooks
{
public:
    virtual ~CNetworkHooks() {}
    // The best chain's height, for our "version" (-1 before the chain is
    // loaded; 0 when empty).
    virtual int BestHeight() = 0;
    // The message loop's work on one peer: the received messages of its
    // receive stream, and what is due to be sent to it (fSendTrickle: this
    // round's peer for the trickled addresses and inventory). False when
    // the peer is to be left for this round.
    virtual bool ProcessMessages(CPeer* pfrom) REQUIRES(pfrom->cs_vRecv) = 0;
    virtual bool SendMessages(CPeer* pto, bool fSendTrickle) REQUIRES(pto->cs_vSend) = 0;
};

// The installed hooks; null when none. The hooks are not owned: they live
// until the process ends.
CNetworkHooks* NetworkHooks();
void SetNetworkHooks(CNetworkHooks* phooks);

#endif  // QUORVELLA_NET_NETHOOKS_H
