// The ban list: network addresses (without port) refused until a time, in
// seconds of CurrentTime. A peer is banned when its misbehaviour reaches
// "-banscore" (CPeer::Misbehaving) for "-bantime" seconds; CPeer::IsBanned
// tells whether an address is refused now. Entries stay once a ban has
// passed; a later ban only extends one.
#ifndef QUORVELLA_NET_BANLIST_H
#define QUORVELLA_NET_BANLIST_H

#include "net/netaddress.h"
#include "support/sync.h"

#include <cstdint>
#include <map>

extern CReentrantMutex cs_bannedUntil;
extern std::map<CNetAddr, int64_t> bannedUntil GUARDED_BY(cs_bannedUntil);

// Bans the address until nEnd, or keeps its ban when that ends later.
void BanAddressUntil(const CNetAddr& addr, int64_t nEnd);

#endif  // QUORVELLA_NET_BANLIST_H
