// What the peer network needs of the layers above it (the chain, the wallet,
// the message processing), which it may not include. node/ fills the hooks
// (InstallNetworkHooks in node/networkhooks.h) before the network threads
// start; nothing changes them afterwards, so any thread may read them then.
// An empty hook is skipped: the network runs without what it provides.
#ifndef QUORVELLA_NET_NETHOOKS_H
#define QUORVELLA_NET_NETHOOKS_H

#include <functional>

class CPeer;

struct CNetworkHooks {
    // The best chain's height, for our "version" (-1 before the chain is
    // loaded; 0 when empty).
    std::function<int()> BestHeight;
    // Counts a change for those who watch the memory pool (the miners'
    // templates): the stop calls it so that they start no new round.
    std::function<void()> NoteTxUpdate;
    // Starts the stake minter's thread with the node's wallet; false when no
    // thread was created.
    std::function<bool()> StartStakeMinter;
    // The message loop's work on one peer: the received messages of its
    // receive stream (the caller holds its cs_vRecv), and what is due to be
    // sent to it (the caller holds its cs_vSend; fSendTrickle: this round's
    // peer for the trickled addresses and inventory). False when the peer
    // is to be left for this round.
    std::function<bool(CPeer*)> ProcessMessages;
    std::function<bool(CPeer*, bool fSendTrickle)> SendMessages;
};

void SetNetworkHooks(CNetworkHooks hooks);
const CNetworkHooks& NetworkHooks();

#endif  // QUORVELLA_NET_NETHOOKS_H
