// Fills the peer network's hooks (net/nethooks.h) with what the node has
// of the chain and the wallet: the best height, the memory pool's change
// counter, the stake minter's start (with mainWallet), and the message
// handling: ProcessMessages (node/messageframing.h) and SendPeerMessages
// (node/peersending.h). Called once before the start-up, by the program's
// main().
#ifndef QUORVELLA_NODE_NETWORKHOOKS_H
#define QUORVELLA_NODE_NETWORKHOOKS_H

void InstallNetworkHooks();

#endif  // QUORVELLA_NODE_NETWORKHOOKS_H
