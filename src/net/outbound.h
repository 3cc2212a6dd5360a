// Outbound connections: which peers the node connects to, and the connect
// itself. The outbound loop (ThreadOpenConnectionsBody, net/threadbodies.h)
// keeps the outbound slots (outboundSemaphore, net/netthreads.h) filled from
// the address table, falling back on the seed table on the main network, or
// connects only to the "-connect" targets; the "-addnode" loop keeps those
// peers connected; one-shot targets are connected once for their addresses.
// Every road ends in OpenOutboundConnection and ConnectSocket.
//
// No lock is held while connecting; cs_vNodes only for the peer-list scans
// and the append, cs_oneShotAddresses only for the queue.
#ifndef QUORVELLA_NET_OUTBOUND_H
#define QUORVELLA_NET_OUTBOUND_H

#include "net/netaddress.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "net/semaphore.h"
#include "support/sync.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Targets ("host", "host:port", an address) to connect to once, for their
// addresses: "-seednode", and the DNS seeds behind a name proxy.
extern CReentrantMutex cs_oneShotAddresses;
extern std::deque<std::string> oneShotAddresses GUARDED_BY(cs_oneShotAddresses);

// Appends the target to the one-shot queue.
void AddOneShotAddress(const std::string& strTarget);
// Connects to the first queued target when an outbound slot is free; a
// target that fails goes back to the end of the queue, one that finds no
// free slot is dropped.
void ProcessOneShotAddress();

// Connects to the address, or to strDest when it is not empty (by name;
// the peer then has the address the name led to, 0.0.0.0 through a name
// proxy), and adds the new peer to vNodes with a reference of its own,
// fDialedOut set. The hold's unit, when one is given, and fOneShot go to
// the peer before another thread can see it. A connected peer of the same
// address and port (no name given) is returned with one more reference;
// null for one of our own addresses or when the connect fails.
CPeer* ConnectSocket(const CPeerAddress& addrConnect, const std::string& strDest = "",
                     CSemaphoreHold* pHold = nullptr, bool fOneShot = false);

// Connects unless shutting down or the target is known: by name, a peer of
// that name; else our own address, a peer of the address on any port, a
// banned address, or a peer named as the address. The hold's unit, when one
// is given, goes to the new peer's outboundHold. Whether a peer now exists
// for the target.
[[nodiscard]] bool OpenOutboundConnection(const CPeerAddress& addrConnect, CSemaphoreHold* pHold,
                            const std::string& strDest = "", bool fOneShot = false);

// One choice of the outbound loop: candidates from drawCandidate (the
// address table's Select) with the bias 10 + 10 * min(nOutbound, 8), the
// draw ending at an invalid one, one in a group of setGroups, one of our
// own, or the 101st; a limited network's candidate, one tried in the 600 s
// before nNow (among the first 30 counted) and one off the default port
// (among the first 50) are passed over. The chosen address, or an invalid
// one when none.
CPeerAddress ChooseOutboundAddress(const std::function<CPeerAddress(int nBias)>& drawCandidate,
                                   const std::set<std::vector<unsigned char>>& setGroups, int nOutbound,
                                   int64_t nNow);

// The main network's seed addresses, seen one to two weeks ago at the
// network's default port, for an address table still empty after a minute.
std::vector<CPeerAddress> SeedAddresses();

#endif  // QUORVELLA_NET_OUTBOUND_H
