// How the two network loops learn that there is work before their pass's
// time is up. Each loop still waits at most as long as it always has (the
// message loop 100 ms between passes, the socket loop 50 ms in its poll);
// a wake-up only cuts the wait short, so every rule of a pass stays as it is.
//
// - messageLoopWake is set when there is a message to process or something
//   to send: the socket loop received a whole message (ReceiveHoldsWork), a
//   send stream fell below the send-buffer limit (the framing waits for that
//   to read on), or an item was queued for announcement.
// - socketLoopWake is a descriptor the socket loop polls beside its sockets;
//   it turns readable when a message has been written into a send stream,
//   and again when the message loop's send hook, which writes under the
//   peer's cs_vSend, has let go of that lock (the socket loop could not
//   look at the stream before). The socket loop's short pause after a pass
//   that moved no bytes also ends on it.
#ifndef QUORVELLA_NET_LOOPWAKE_H
#define QUORVELLA_NET_LOOPWAKE_H

#include "support/serialize.h"
#include "support/wakeevent.h"

extern CWakeEvent messageLoopWake;

// An eventfd: readable from Set until Clear. Any thread may set it.
class CPollWake
{
public:
    CPollWake();
    ~CPollWake();
    CPollWake(const CPollWake&) = delete;
    CPollWake& operator=(const CPollWake&) = delete;

    void Set();
    void Clear();
    // The descriptor to poll for reading; -1 when none could be made (the
    // loop then simply waits its whole time).
    int Descriptor() const { return fd; }

private:
    int fd;
};

extern CPollWake socketLoopWake;

// Whether the unread bytes of a receive stream give the framing something to
// do at once: they begin with a whole message (its 24-byte header and the
// payload size it states), or with 24 bytes or more that are no message's
// start bytes (the framing drops or skips them). False for a message still
// arriving.
bool ReceiveHoldsWork(const CDataStream& vRecv);

#endif  // QUORVELLA_NET_LOOPWAKE_H
