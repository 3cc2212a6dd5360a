// The sending half of the message loop: on each pass, for one peer, what the
// rest of the node queued for it turned into messages.
//
// Nothing goes to a peer before its "version", and a peer without one
// HANDSHAKE_SECONDS after it connected is disconnected. Then, in order: a keep-alive
// "ping" after 30 minutes without a send; the wallets' rebroadcast when due;
// once a day (outside the initial sync) our address re-advertised to every
// peer, with the peers' known addresses forgotten from the second time on;
// the queued addresses as "addr", only on the pass's trickle peer; the
// queued inventory as "inv", where a transaction waits for the trickle peer
// unless its salted hash lets about a quarter go at once (never the
// wallet's own); and "getdata" for the scheduled items that are due and not
// held; and the sync's second chance (AskTallerPeerIfSyncStalled,
// node/messagedispatch.h). Each message carries at most MAX_SEND_BATCH
// entries.
#ifndef QUORVELLA_NODE_PEERSENDING_H
#define QUORVELLA_NODE_PEERSENDING_H

#include "common/chainlock.h"
#include "net/peer.h"

#include <cstddef>
#include <cstdint>

// The most entries of one "addr", "inv" or "getdata" that we send.
constexpr size_t MAX_SEND_BATCH = 1000;
// The seconds a peer has from its connection to its "version"; then it is
// disconnected.
constexpr int64_t HANDSHAKE_SECONDS = 60;

// When our address was last re-advertised (CurrentTime seconds); 0 before
// the first time in this process.
extern int64_t nLastAddressRebroadcast GUARDED_BY(cs_main);

// Sends what is due to pto; the caller holds its cs_vSend and passes
// fSendTrickle for the one peer of the pass that gets the trickled
// addresses and transactions. When cs_main is busy the peer is left for a
// later pass, its queues kept. Always true.
bool SendPeerMessages(CPeer* pto, bool fSendTrickle);

#endif  // QUORVELLA_NODE_PEERSENDING_H
