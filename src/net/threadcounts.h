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
    // Threads started by StartCountedThread that have not yet raised their
    // own role's counter (or, without a role, not yet ended).
    ROLE_STARTING = 10,
    NET_THREAD_ROLES = 11,
};

// Indexed by NetThreadRole; all 0 at start.
extern std::atomic<int32_t> runningThreadCounts[NET_THREAD_ROLES];

// NewThread for a thread the stop must not miss: it is counted under
// ROLE_STARTING from before its creation until it calls NoteThreadCounted
// (having raised its role's counter) or ends. A stop that finds every
// counter at 0 has thus passed no thread that was about to begin. False when
// the thread could not be created (counted then under no role).
bool StartCountedThread(void (*pfn)(void*), void* parg);

// Called by a thread's entry once its role's counter is raised: lowers
// ROLE_STARTING for the calling thread if StartCountedThread started it and
// it has not noted itself yet; no effect otherwise.
void NoteThreadCounted();

#endif  // QUORVELLA_NET_THREADCOUNTS_H
