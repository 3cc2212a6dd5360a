// The counters of the node's long-running threads, one per role. A thread
// raises its counter while it works and lowers it when it ends or blocks for
// long, so that the network stop can tell from the sum whether a counted
// thread is still busy. Each counter is atomic; one may dip below 0 for a
// moment, and the RPC connection threads share one.
#ifndef QUORVELLA_NET_THREADCOUNTS_H
#define QUORVELLA_NET_THREADCOUNTS_H

#include <atomic>
#include <cstdint>

enum NetThreadRole {
    ROLE_SOCKET = 0,
    ROLE_OPEN_CONNECTIONS = 1,
    ROLE_MESSAGES = 2,
    ROLE_RPC_LISTENER = 3,
    ROLE_PORT_MAPPING = 4,
    ROLE_DNS_SEED = 5,
    ROLE_ADDED_CONNECTIONS = 6,
    ROLE_ADDRESS_DUMP = 7,
    ROLE_RPC_HANDLERS = 8,
    ROLE_STAKE_MINER = 9,
    NET_THREAD_ROLES = 10,
};

// Indexed by NetThreadRole; all 0 at start.
extern std::atomic<int32_t> runningThreadCounts[NET_THREAD_ROLES];

#endif  // QUORVELLA_NET_THREADCOUNTS_H
