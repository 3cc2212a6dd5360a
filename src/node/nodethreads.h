// The node's long-running threads as a whole: the thread "Quorvella-start",
// which starts the network's threads and then the stake minter, and the
// stop, which tells them to end and waits for every role counted in
// runningThreadCounts (net/threadcounts.h): the network's threads, the RPC
// listener and connection threads, the stake minter.
//
// Each wait of the stop is bounded:
//   1  every counted role, until ROLE_WAIT_SECONDS have passed; then each
//      role still running is logged ("ThreadSocketHandler still running")
//      and the stop goes on. The socket loop, the connection threads, the
//      seeds, the port mapping and the address dump touch only the
//      network's own state, which lives until the process ends.
//   2  the roles that use the chain and the wallet (the message loop, the
//      RPC connection threads, the stake minter), until
//      CHAIN_USER_WAIT_SECONDS have passed since the stop began: the
//      shutdown frees the wallet and closes its database after the stop,
//      so it must not go on under them. One still running then is logged
//      ("ThreadMessageHandler still running after 80 s") and the stop
//      reports it; the shutdown then leaves the wallet, its database
//      environment and the chain as they are for the process's end.
#ifndef QUORVELLA_NODE_NODETHREADS_H
#define QUORVELLA_NODE_NODETHREADS_H

#include <cstdint>

constexpr int64_t ROLE_WAIT_SECONDS = 20;
constexpr int64_t CHAIN_USER_WAIT_SECONDS = 80;

// The thread "Quorvella-start", started by the start-up: StartNetworkThreads
// (net/netthreads.h), then, unless "-staking" is off ("Staking disabled"),
// the stake minter with mainWallet. A minter that cannot be started is
// logged. parg is unused.
void ThreadStartNode(void* parg);

// Counts a change of the memory pool (so that block templates are built
// again) under cs_main, trying it every 20 ms: a thread that holds cs_main
// and never ends must not keep the shutdown from its bounded waits. After
// CHAIN_USER_WAIT_SECONDS by the clock since nStart it gives up, logs
// "cs_main still held after 80 s: the stop goes on without it" and returns
// false, the count unchanged.
[[nodiscard]] bool CountShutdownTxUpdate(int64_t nStart);

// Logs "StopNode()", stops the network's threads (StopNetworkThreads),
// counts a change of the memory pool (CountShutdownTxUpdate, within the
// stop's CHAIN_USER_WAIT_SECONDS), waits as above, pauses 50 ms and writes
// the peers file. True when every thread that uses the chain or the wallet
// has ended; false when one was left running or cs_main stayed held.
[[nodiscard]] bool StopNode();

#endif  // QUORVELLA_NODE_NODETHREADS_H
