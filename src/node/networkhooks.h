// The node's answers to the peer network (net/nethooks.h): the best height
// of the chain, and the message handling, ProcessMessages
// (node/messageframing.h) and SendPeerMessages (node/peersending.h).
// Installed once before the start-up, by WireFrontEnd
// (node/frontendwiring.h).
#ifndef QUORVELLA_NODE_NETWORKHOOKS_H
#define QUORVELLA_NODE_NETWORKHOOKS_H

void InstallNetworkHooks();

#endif  // QUORVELLA_NODE_NETWORKHOOKS_H
