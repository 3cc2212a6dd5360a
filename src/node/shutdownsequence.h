// The node's shutdown: RunShutdownSequence takes the node down in order
// once its front end has stopped (the GUI's event loop ended, the headless
// entry's wait returned). Every other way to stop the node only asks for it
// (RequestShutdown, common/shutdown.h) and so ends up here.
#ifndef QUORVELLA_NODE_SHUTDOWNSEQUENCE_H
#define QUORVELLA_NODE_SHUTDOWNSEQUENCE_H

#include <atomic>

// Set when the shutdown's work is done; never cleared.
extern std::atomic<bool> fShutdownFinished;

// Runs the shutdown once per process. The first caller does the work
// (StopNodeInOrder), arms the exit timer (ForceExitAfterDelay), logs
// "Quorvella exited" and an empty line, and returns; it then leaves the
// program normally. Any later or concurrent caller waits until the work is
// done and never returns: its thread waits for the process to end.
void RunShutdownSequence();

// The work of the shutdown, also done by a start-up that fails once the
// stored state is open: fShuttingDown set, the RPC connections closed, the
// database environment flushed, the network, RPC and minter threads stopped
// (StopNode, node/nodethreads.h), the final flush that closes the
// environment, the pid file removed (a failure is logged, and the rest
// still done), the RPC wallet threads ended, mainWallet detached from the
// chain, deleted and set to null. When StopNode leaves a thread that uses
// the chain or the wallet running, or an RPC wallet thread does not end,
// the steps that would take cs_main, close the environment or free the
// wallet under it are left out (logged); the wallet's files then stand as
// the first flush left them, and the next start recovers from the logs.
void StopNodeInOrder();

// The exit timer's thread body: after 5 s ends the process at once with
// exit code 0, without exit handlers or destructors, in case the normal
// exit hangs. The argument is not used.
void ForceExitAfterDelay(void* parg);

#endif  // QUORVELLA_NODE_SHUTDOWNSEQUENCE_H
