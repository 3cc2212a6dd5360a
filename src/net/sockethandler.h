// The listening sockets and the socket loop's limits. The loop itself,
// ThreadSocketHandlerBody (net/threadbodies.h), is the only code that reads
// from and writes to peer sockets: every pass it retires disconnected peers
// (deleting each once no reference and none of its locks is left), waits at
// most 50 ms for the listening and peer sockets (less once a message is
// written: socketLoopWake, net/loopwake.h), accepts inbound peers,
// moves received bytes into each peer's vRecv and vSend's bytes to its
// socket, and marks silent peers for disconnection; a pass that moved no
// bytes ends in a pause of 10 ms (cut short by socketLoopWake), one that
// did goes straight on to the next wait. It never waits for a
// peer's lock: a busy cs_vRecv or cs_vSend leaves that work for a later pass.
// It wakes the message loop (messageLoopWake) when a peer's received bytes
// hold a whole message and when a send stream falls below the send-buffer
// limit.
// It alone closes peer sockets (other threads mark a peer), so that a
// socket's number is never reused while the loop may still use it. A send
// stream keeps little of what was sent: the sent bytes go once they pass a
// quarter of a megabyte and the unsent ones, and its room once it is more
// than twice what it holds and over a megabyte.
#ifndef QUORVELLA_NET_SOCKETHANDLER_H
#define QUORVELLA_NET_SOCKETHANDLER_H

#include "net/netaddress.h"

#include <cstdint>
#include <string>

// Opens a non-blocking listening socket on the address (SO_REUSEADDR; an
// IPv6 one IPv6-only) and appends it to listenSockets; a publicly routable
// address is also recorded as our own (SCORE_BOUND) when discoveryEnabled
// is set. False with the reason in strError (also logged) when it could not.
[[nodiscard]] bool BindListeningSocket(const CService& addrBind, std::string& strError);

// The unread bytes of a peer's vRecv above which the loop reads no more
// and disconnects it: "-maxreceivebuffer" (default 5000) thousands.
uint32_t ReceiveFloodLimit();

#endif  // QUORVELLA_NET_SOCKETHANDLER_H
