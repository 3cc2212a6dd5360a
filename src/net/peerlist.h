// The peer list: the connected peers, what their handshakes told of the
// chain's height, and relaying an item to all of them.
//
// Lock order: cs_vNodes before a peer's own locks, its receive lock
// cs_vRecv excepted: the message loop holds that one around the peer's
// messages, whose handlers take cs_main and cs_vNodes under it, and every
// other thread only tries it, so no thread waits for it holding a lock.
#ifndef QUORVELLA_NET_PEERLIST_H
#define QUORVELLA_NET_PEERLIST_H

#include "common/timedata.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "support/sync.h"

#include <string>
#include <vector>

// The connected peers. The list is never destroyed: a thread that outlives
// the shutdown's wait may still read it while the process exits, and the
// peers left in it at the exit stay reachable.
extern CReentrantMutex cs_vNodes;
extern std::vector<CPeer*>& vNodes GUARDED_BY(cs_vNodes);

// The starting heights of the last five peers' "version" messages; one
// sample 0 at start. Filled by the message handler.
extern MedianWindow<int> peerHeightWindow;

// Our address as a publicly routable peer last reported it in its
// "version"; 0.0.0.0 until one does. Under cs_main.
extern CPeerAddress addressSeenByPeer;

// Queues the item for every connected peer that does not know it.
void RelayInventoryToAll(const CInv& inv);

// The first connected peer whose address (any port), whose address and
// port, or whose name is the one given; null when none. The peer's
// reference count is not raised.
CPeer* FindPeerByIP(const CNetAddr& addr);
CPeer* FindPeerByService(const CService& addr);
CPeer* FindPeerByName(const std::string& strName);

// Tells the address table that the address is in use now.
void MarkAddressConnected(const CService& addr);

#endif  // QUORVELLA_NET_PEERLIST_H
