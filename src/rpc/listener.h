// The RPC server's listener thread: the password gate, the TLS context, the
// listening sockets on the RPC port (IPv6 with an IPv4 fallback, loopback
// only unless "-rpcallowip" admits others), the accept loop, the address
// filter, and one connection thread per allowed client (rpc/connectionthread.h).
//
// Beyond the plain set-up: TLS 1.2 is the oldest version either side speaks;
// replies leave without waiting (TCP_NODELAY); at most MAX_RPC_CONNECTIONS
// connections are open at once: a further client ends the oldest connection
// that has not been authorized yet, or, when all have been, is disconnected
// at once. A connection must present authorized request headers within
// RPC_HEADER_TIMEOUT_MS of its accept, however it trickles them in; a read
// that waits longer than RPC_IDLE_TIMEOUT_MS and a write without progress for
// RPC_WRITE_TIMEOUT_MS are ended. When the shutdown begins every waiting read
// is ended, and a reply without progress for RPC_SHUTDOWN_WRITE_TIMEOUT_MS is
// given up. A server that cannot start (no usable password, no port, an
// exception out of the set-up such as a certificate that cannot be loaded)
// shows why, notes the failure in the node's seam and ends the node.
#ifndef QUORVELLA_RPC_LISTENER_H
#define QUORVELLA_RPC_LISTENER_H

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>

constexpr size_t MAX_RPC_CONNECTIONS = 128;
constexpr int64_t RPC_IDLE_TIMEOUT_MS = 60000;
constexpr int64_t RPC_WRITE_TIMEOUT_MS = 60000;
constexpr int64_t RPC_HEADER_TIMEOUT_MS = 10000;
constexpr int64_t RPC_SHUTDOWN_WRITE_TIMEOUT_MS = 1000;

// The thread's entry (the argument is unused): counted under
// ROLE_RPC_LISTENER while it sets up and while it handles an event.
void ThreadRPCServer(void* parg);
void ThreadRPCServerBody();

// Loopback clients (127.0.0.0/8, ::1, and their IPv4-mapped and
// IPv4-compatible forms) and those whose text form matches a "-rpcallowip"
// pattern ("*" and "?" wildcards).
[[nodiscard]] bool IsRpcClientAllowed(const boost::asio::ip::address& address);

// Enters the commands' handlers (RegisterRpcCommands) and fills the node's
// RPC seam (node/rpcseam.h): its start runs ThreadRPCServer on a new thread,
// its connection close ends every waiting read. A program calls it once
// before the start-up.
void InstallRpcServer();

#endif  // QUORVELLA_RPC_LISTENER_H
