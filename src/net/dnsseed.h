// The DNS seed: once at start (unless "-dnsseed" is off), the seed entry is
// turned into addresses for the address table; with a proxy for names it is
// not looked up here at all.
#ifndef QUORVELLA_NET_DNSSEED_H
#define QUORVELLA_NET_DNSSEED_H

#include <string>

// The seed: a host name or an address literal; set before the start-up
// starts the network.
extern std::string dnsSeedEntry;

#endif  // QUORVELLA_NET_DNSSEED_H
