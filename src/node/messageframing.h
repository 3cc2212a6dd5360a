// Message framing: the bytes the socket loop appended to a peer's receive
// stream, cut into whole, checked messages, each handed to ProcessMessage
// (node/messagedispatch.h) in a payload stream of its own, so that a message
// read past its end fails alone instead of reading into the next one.
//
// A message is the 24-byte header (net/protocol.h) and its payload. Bytes
// before the start bytes are skipped; a header that is not valid, and a
// payload whose checksum does not match, are dropped with a log line (the
// bytes behind the header are then searched again); a message not yet whole
// waits in the stream for the rest. None of these cost the peer points:
// the handlers give those. The log lines of malformed bytes are bounded per
// peer (CPeer::FRAMING_LOG_LINES a minute), and a peer whose checksums fail
// MAX_CHECKSUM_FAILURES times is disconnected: the rescan of a payload whose
// checksum failed would otherwise let one message of nested headers cost
// hashing quadratic in its size.
#ifndef QUORVELLA_NODE_MESSAGEFRAMING_H
#define QUORVELLA_NODE_MESSAGEFRAMING_H

#include <cstddef>

class CPeer;

// The checksum failures after which a peer is not read any more and the
// socket loop disconnects it.
constexpr int MAX_CHECKSUM_FAILURES = 3;

// Handles the whole messages waiting in the peer's vRecv, each under
// cs_main; the caller holds the peer's cs_vRecv. Before each message the
// rest of an earlier "getdata" is served (ServeGetDataBacklog,
// node/inventorymessages.h), and no message is read while some of it waits.
// Stops at the send-buffer limit, when the peer is to be disconnected, and
// at shutdown. What a handler throws is logged here, and the message counts
// as failed. Always true.
bool ProcessMessages(CPeer* pfrom);

#endif  // QUORVELLA_NODE_MESSAGEFRAMING_H
