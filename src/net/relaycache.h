// The relay cache: the bytes of the transactions relayed in the last 15
// minutes, for peers that ask for them after the announcement.
#ifndef QUORVELLA_NET_RELAYCACHE_H
#define QUORVELLA_NET_RELAYCACHE_H

#include "net/protocol.h"
#include "primitives/transaction.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

// The cached bytes by item. An entry lives until the first relay after its
// expiry time.
extern CReentrantMutex cs_mapRelay;
extern std::map<CInv, CDataStream> mapRelay GUARDED_BY(cs_mapRelay);
extern std::deque<std::pair<int64_t, CInv>> relayExpiryQueue GUARDED_BY(cs_mapRelay);

// Keeps the bytes of transaction hash for 900 seconds (an item already kept
// keeps its first bytes) and announces it to every peer.
void CacheAndRelayInventory(const uint256& hash, const CDataStream& ss);
// The same with the transaction serialized in a network stream.
void BroadcastTransaction(const CTransaction& tx, const uint256& hash);

#endif  // QUORVELLA_NET_RELAYCACHE_H
