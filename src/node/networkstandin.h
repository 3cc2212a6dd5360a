// Stand-ins for what the start-up and the shutdown need of the peer
// network before it exists: each has the name and the form the network
// will give it, and does nothing (or only the least its callers need). When
// the network provides one, its stand-in here goes: this file then shrinks
// to nothing. What the network provides already: net/netthreads.h (start,
// stop) and net/localaddress.h (the listening flags, local addresses).
#ifndef QUORVELLA_NODE_NETWORKSTANDIN_H
#define QUORVELLA_NODE_NETWORKSTANDIN_H

#include "net/localaddress.h"
#include "net/netaddress.h"
#include "net/netthreads.h"

#include <string>

// Listening sockets: binds nothing and reports success.
bool BindListeningSocket(const CService& addrBind, std::string& strError);

// Outbound connections: the one-shot target is dropped.
void AddOneShotAddress(const std::string& strTarget);

#endif  // QUORVELLA_NODE_NETWORKSTANDIN_H
