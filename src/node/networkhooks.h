// Fills the peer network's hooks (net/nethooks.h) with what the node has
// of the chain and the wallet: the best height, the memory pool's change
// counter and the stake minter's start (with mainWallet). The message
// processing hooks stay empty until the node's message handling fills them.
// Called once before the start-up, by the program's main().
#ifndef QUORVELLA_NODE_NETWORKHOOKS_H
#define QUORVELLA_NODE_NETWORKHOOKS_H

void InstallNetworkHooks();

#endif  // QUORVELLA_NODE_NETWORKHOOKS_H
