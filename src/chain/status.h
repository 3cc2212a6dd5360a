// Status services of the chain that the minter, the network, the GUI and
// the RPC server consult. IsInitialSync needs no cs_main: the chain state
// comes from the best-chain snapshot (chain/main.h).
#ifndef QUORVELLA_CHAIN_STATUS_H
#define QUORVELLA_CHAIN_STATUS_H

#include "common/chainlock.h"

// Whether the node is still catching up with the network: there is no best
// block, it lies below the last hard checkpoint, or new best blocks keep
// coming within 10 seconds of each other while the best one is more than a
// day old.
bool IsInitialSync();

// The median of the heights the last peers reported, at least the last hard
// checkpoint's height.
int GetPeerMedianHeight() REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_STATUS_H
