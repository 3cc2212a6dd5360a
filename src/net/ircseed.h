// Peer discovery through an IRC channel: with "-irc", the node joins the
// network's channel on the IRC server, takes a nickname that encodes its own
// public IPv4 address and port (net/ircaddress.h) when it listens, asks the
// server which address it sees, and adds the address of every member whose
// nickname decodes to the address table.
//
// Lines go out ended by a single carriage return. Lines come in through
// ReceiveLine (net/linereader.h): bounded in length, each within
// IRC_READ_TIMEOUT_MS; a PING is answered by the reader itself. A host name
// from the server is never looked up: its address replies are read as
// numeric addresses only.
#ifndef QUORVELLA_NET_IRCSEED_H
#define QUORVELLA_NET_IRCSEED_H

#include "net/netaddress.h"
#include "net/socket.h"

#include <cstdint>
#include <string>

// The IRC server: its host name (looked up, even with "-dns" off, and used
// when it resolves), else its fixed numeric address; and the port.
struct CIrcServerEndpoint {
    std::string strHost;
    std::string strAddress;
    unsigned short port;
};
// Set before the start-up starts the network.
extern CIrcServerEndpoint ircServerEndpoint;

// The longest silence of the server before the connection is given up.
constexpr int64_t IRC_READ_TIMEOUT_MS = 10 * 60 * 1000;

// How the IRC thread sleeps: 1000 ms at a time in its waits between
// connections, and 500 ms after registering. A test puts in its own.
extern void (*pfnIrcSleepMs)(int nMilliseconds);

// Sends the line (logged as "IRC SENDING: ..." unless it is a PONG); false
// when the send fails.
[[nodiscard]] bool IrcSend(SOCKET hSocket, const std::string& strLine);
// The next line that is not a PING (each PING answered with its PONG);
// false when reading fails or shutdown has begun.
[[nodiscard]] bool IrcReceiveLine(SOCKET hSocket, std::string& strLine);
// Reads lines until one contains one of the texts (null: none), checked in
// order; its number, 1 to 4, or 0 when reading fails.
int IrcReceiveUntil(SOCKET hSocket, const char* psz1, const char* psz2 = nullptr, const char* psz3 = nullptr,
                    const char* psz4 = nullptr);
// Reads lines until one whose second word is the reply code; false when
// reading fails.
[[nodiscard]] bool IrcWaitForReplyCode(SOCKET hSocket, const std::string& strCode, std::string& strLine);
// Asks the server with USERHOST which address it sees for the nickname; true
// with a valid numeric address.
[[nodiscard]] bool GetIPFromIRC(SOCKET hSocket, const std::string& strMyName, CNetAddr& ipRet);
// Waits the seconds, one at a time; false as soon as shutdown begins.
[[nodiscard]] bool IrcWait(int nSeconds);

// The work of ThreadIRCSeed (net/threadbodies.h): returns at once unless
// "-irc" is set, IPv4 is not limited, and the node listens or has no
// "-connect"; else connects, registers, joins and reads the channel,
// reconnecting after waits that grow with each failure, until shutdown.
void ThreadIRCSeedBody();

#endif  // QUORVELLA_NET_IRCSEED_H
