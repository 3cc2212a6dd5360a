// The dispatch of one framed message (node/messageframing.h) and the
// handlers of the handshake and the address messages.
//
// Every message first stirs the random pool and may be dropped by
// "-dropmessagestest"; then the version-first rule: before the peer's
// "version" every other message, and after it a second "version", costs the
// peer 1 point and is refused. The commands handled here are "version",
// "verack", "addr", "getaddr", "ping" ("pong" is ignored), "checkorder" and
// "reply"; those that move the chain and the transactions go to
// ProcessInventoryMessage (node/inventorymessages.h); any other command is
// ignored. After a handler of "version", "addr", "inv", "getdata" or "ping"
// from a peer we dialed has run to its end, the address table hears that the
// peer's address is in use.
//
// The handshake: a peer's "version" is read whole before any of it is kept
// (a cut-short one leaves the peer as it was and disconnects it); versions
// below MIN_PEER_PROTOCOL_NUMBER disconnect; our own nonce coming back means
// a connection to ourselves and disconnects. An inbound peer gets our
// "version" only then; either way we answer "verack" and switch the send
// stream to the peer's version, and its "verack" switches the receive stream.
#ifndef QUORVELLA_NODE_MESSAGEDISPATCH_H
#define QUORVELLA_NODE_MESSAGEDISPATCH_H

#include "common/chainlock.h"
#include "crypto/key.h"
#include "net/netaddress.h"

#include <cstddef>
#include <map>
#include <string>

class CDataStream;
class CPeer;

// The most addresses an "addr" may carry; more cost the peer 20 points.
constexpr size_t MAX_ADDR_MESSAGE_ENTRIES = 1000;
// The most peers "checkorder" hands a key to (by address and port) while
// the process runs; beyond them, and whenever the wallet has no key to give,
// the answer is code 2, as with "-allowreceivebyip" off.
constexpr size_t MAX_REPLY_KEYS = 1000;
// The key "checkorder" handed to each address and port, at most
// MAX_REPLY_KEYS of them.
extern std::map<CService, CPublicKey> mapReplyKeyByPeer GUARDED_BY(cs_main);

// The seconds the peer a sync was asked of may go without a block (since
// it was asked, or since its last block) before a taller peer is asked too.
constexpr int64_t SYNC_STALL_SECONDS = 20;

// The sync's second chance, for a peer whose handshake is done: the
// handshake asks only the first full peer for blocks (or any peer while it is
// the only one), so a first peer with nothing to give, or one that stops
// giving, would leave the node behind its other peers for good. A full peer
// that reported a start height above our best height is sent "getblocks"
// (once per connection) when no peer asked so far is worth waiting for:
// each either reported a height not above ours, is gone, or sent no block
// for SYNC_STALL_SECONDS. Called on every sending pass.
void AskTallerPeerIfSyncStalled(CPeer* pto) REQUIRES(cs_main);

// Acts on one message from pfrom. The handlers return what they made of it
// (node/messagestatus.h); this is the one place that holds their points
// against pfrom and logs their refusals. False when it was refused. A
// payload cut short throws the stream's error, for the framing to log.
[[nodiscard]] bool ProcessMessage(CPeer* pfrom, const std::string& strCommand, CDataStream& vRecv) REQUIRES(cs_main);

#endif  // QUORVELLA_NODE_MESSAGEDISPATCH_H
