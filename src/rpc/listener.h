// The RPC server's listener thread: the password gate, the TLS context, the
// listening sockets on the RPC port (IPv6 with an IPv4 fallback, loopback
// only unless "-rpcallowip" admits others), the accept loop, the address
// filter, and one connection thread per allowed client (rpc/connectionthread.h).
//
// Beyond the plain set-up: TLS 1.2 is the oldest version either side speaks;
// at most MAX_RPC_CONNECTIONS connections are open at once (a further client
// is disconnected at once); a read that waits longer than RPC_IDLE_TIMEOUT_MS
// is ended; every waiting read is ended when the shutdown begins. An
// exception out of the set-up (a certificate that cannot be loaded) is
// reported, shown and ends the node like a port that cannot be opened.
#ifndef QUORVELLA_RPC_LISTENER_H
#define QUORVELLA_RPC_LISTENER_H

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>

constexpr size_t MAX_RPC_CONNECTIONS = 128;
constexpr int64_t RPC_IDLE_TIMEOUT_MS = 60000;

// The thread's entry (the argument is unused): counted under
// ROLE_RPC_LISTENER while it sets up and while it handles an event.
void ThreadRPCServer(void* parg);
void ThreadRPCServerBody();

// Loopback clients (127.0.0.0/8, ::1, and their IPv4-mapped and
// IPv4-compatible forms) and those whose text form matches a "-rpcallowip"
// pattern ("*" and "?" wildcards).
bool IsRpcClientAllowed(const boost::asio::ip::address& address);

// Enters the commands' handlers (RegisterRpcCommands) and fills the node's
// RPC seam (node/rpcseam.h): its start runs ThreadRPCServer on a new thread,
// its connection close ends every waiting read. A program calls it once
// before the start-up.
void InstallRpcServer();

#endif  // QUORVELLA_RPC_LISTENER_H
