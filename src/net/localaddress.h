// The node's own public addresses, each with a score of how much it is
// trusted, and per network class whether we never connect there (limited)
// and whether we can be reached there. The best address for a peer (the one
// it reaches best, then the highest score) is announced to every peer that
// has completed its handshake, whenever the table changes.
//
// Entries are never removed and scores only grow. Lock order: cs_vNodes
// before cs_mapLocalHost; nothing else is taken under cs_mapLocalHost.
#ifndef QUORVELLA_NET_LOCALADDRESS_H
#define QUORVELLA_NET_LOCALADDRESS_H

#include "net/netaddress.h"
#include "net/protocol.h"
#include "support/sync.h"

#include <cstdint>
#include <map>

// The scores of the sources of local addresses.
enum LocalAddressScore {
    SCORE_INTERFACE = 1,     // the host name's addresses, at start
    SCORE_BOUND = 2,         // a bound listening address
    SCORE_PORT_MAPPING = 3,  // the gateway's external address (UPnP)
    SCORE_IRC = 4,           // IRC discovery
    SCORE_ECHO_SERVICE = 5,  // an external IP echo service
    SCORE_MANUAL = 6,        // "-externalip"
};

struct LocalAddressInfo {
    int nScore;
    int nPort;
};

extern CReentrantMutex cs_mapLocalHost;
// By the 16 address bytes.
extern std::map<CNetAddr, LocalAddressInfo> mapLocalHost GUARDED_BY(cs_mapLocalHost);
extern bool networkLimited[NET_MAX] GUARDED_BY(cs_mapLocalHost);    // by NetworkClass
extern bool networkReachable[NET_MAX] GUARDED_BY(cs_mapLocalHost);  // by NetworkClass

// Set by the start-up from "-listen" and "-discover".
extern bool listeningDisabled;
extern bool discoveryEnabled;
// The service bits we announce: 1, a full node.
extern uint64_t localServices;

// "-port", default the network's peer port (3530; 1995 on the test network).
int GetP2PListenPort();

// Records a publicly routable address of a class not limited (with
// discoveryEnabled off, only at SCORE_MANUAL) and announces the best ones;
// false, without a log line, for any other. An address recorded before
// takes the score plus 1 when the score is at least its own.
[[nodiscard]] bool AddLocal(const CService& addr, int nScore);
// The same with GetP2PListenPort().
[[nodiscard]] bool AddLocal(const CNetAddr& addr, int nScore);

// The address to announce to the partner (null: none known): the recorded
// address it reaches best, then the one of highest score, then the first by
// address bytes. False when listening is disabled or nothing is recorded.
[[nodiscard]] bool FindBestLocalAddress(CService& addr, const CNetAddr* pPartner = nullptr);
// That address with localServices and the time NetworkTime(); without one,
// 0.0.0.0 port 0 with services 0.
CPeerAddress GetLocalAddressFor(const CNetAddr* pPartner);

// Limiting the unroutable class is ignored.
void SetNetworkLimited(NetworkClass net, bool fLimited = true);
bool IsNetworkLimited(NetworkClass net);
bool IsAddressNetworkLimited(const CNetAddr& addr);
// Making IPv6 reachable makes IPv4 reachable too.
void SetNetworkReachable(NetworkClass net, bool fReachable = true);
// Its class is reachable and not limited.
bool IsAddressReachable(const CNetAddr& addr);
// The address (any port) is recorded.
bool IsLocalAddress(const CNetAddr& addr);

// A peer saw us at this address: a recorded address gains 1 and the best
// addresses are announced; false for an unrecorded one. The "version"
// handler calls it holding the peer's cs_vRecv and cs_main, and the
// announcing takes cs_vNodes under them (net/peerlist.h: no thread waits for
// a peer's cs_vRecv).
[[nodiscard]] bool MarkLocalAddressSeen(const CService& addr);
// Queues for every peer whose handshake is done the best address for it,
// when that is publicly routable and not the one it has from us already.
// Takes cs_main, then cs_vNodes: the discovery threads call it as well as
// the handshake.
void AdvertiseLocalAddresses();

// With discoveryEnabled: records the host name's addresses (SCORE_INTERFACE,
// the listening port), then, unless IPv4 is limited, starts ThreadExternalIP.
void DiscoverLocalAddresses();

#endif  // QUORVELLA_NET_LOCALADDRESS_H
