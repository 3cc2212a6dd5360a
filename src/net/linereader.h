// The line reader of the plain-text protocols the node speaks as a client
// (the HTTP IP echo services, IRC). It takes nothing from the socket beyond
// the line it returns: what follows stays there for the next reader.
#ifndef QUORVELLA_NET_LINEREADER_H
#define QUORVELLA_NET_LINEREADER_H

#include "net/socket.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The longest line handed out at once; a longer one comes in pieces.
constexpr size_t MAX_RECEIVED_LINE_LENGTH = 9000;

// Reads the next line into strLine (emptied first): line feeds are dropped, a
// carriage return ends the line and is not kept, and a line that reaches
// MAX_RECEIVED_LINE_LENGTH characters ends there. The whole line must come
// within nTimeoutMs. When the peer closes, fails or runs out of time, a
// partial line is still returned (true); with nothing read, the log says why
// ("socket closed", or "recv failed" with the error code, ETIMEDOUT for the
// time-out) and the result is false. False at once, whatever was read, once
// fShuttingDown is set, which is looked at at least every half second.
[[nodiscard]] bool ReceiveLine(SOCKET hSocket, std::string& strLine, int64_t nTimeoutMs);

#endif  // QUORVELLA_NET_LINEREADER_H
