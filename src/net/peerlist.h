// The peer list: the connected peers, what their handshakes told of the
// chain's height, and relaying an item to all of them.
//
// Lock order: cs_vNodes before any peer's own locks.
#ifndef QUORVELLA_NET_PEERLIST_H
#define QUORVELLA_NET_PEERLIST_H

#include "common/timedata.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "support/sync.h"

#include <vector>

// The connected peers.
extern CReentrantMutex cs_vNodes;
extern std::vector<CPeer*> vNodes GUARDED_BY(cs_vNodes);

// The starting heights of the last five peers' "version" messages; one
// sample 0 at start. Filled by the message handler.
extern MedianWindow<int> peerHeightWindow;

// Queues the item for every connected peer that does not know it.
void RelayInventoryToAll(const CInv& inv);

#endif  // QUORVELLA_NET_PEERLIST_H
