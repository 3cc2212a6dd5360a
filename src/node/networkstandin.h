// Stand-ins for what the start-up and the shutdown need of the peer
// network before it exists: each has the name and the form the network
// will give it, and does nothing (or only the least its callers need). When
// the network provides one, its stand-in here goes: this file then shrinks
// to nothing.
#ifndef QUORVELLA_NODE_NETWORKSTANDIN_H
#define QUORVELLA_NODE_NETWORKSTANDIN_H

#include "net/netaddress.h"

#include <string>

// The network frame (start and stop, the listening flags).

// The thread "Quorvella-start" of the start-up: of the network threads
// only the stake minter, with mainWallet, unless "-staking" is off
// ("Staking disabled").
void StartNetworkThreads(void* parg);

// Sets fShuttingDown and waits, polling every 20 ms, until no counted
// thread (runningThreadCounts: the stake minter, the RPC threads) runs, at
// most 20 s; then logs the roles still running and writes the peers file.
// Always true.
bool StopNode();

// Set by the start-up from "-listen", "-discover" and "-upnp"; nothing
// reads them yet.
extern bool listeningDisabled;
extern bool discoveryEnabled;
extern bool upnpEnabled;

// "-port", default the network's peer port (3530, on the test network 1995).
int GetP2PListenPort();

// Listening sockets: binds nothing and reports success.
bool BindListeningSocket(const CService& addrBind, std::string& strError);

// Local addresses and reachability: nothing is recorded, no network is
// limited.
enum LocalAddressScore { SCORE_MANUAL = 6 };
bool AddLocal(const CService& addr, int nScore);
bool IsNetworkLimited(NetworkClass net);
bool IsAddressNetworkLimited(const CNetAddr& addr);
void SetNetworkLimited(NetworkClass net, bool fLimited);
void SetNetworkReachable(NetworkClass net, bool fReachable);

// Outbound connections: the one-shot target is dropped.
void AddOneShotAddress(const std::string& strTarget);

#endif  // QUORVELLA_NODE_NETWORKSTANDIN_H
