// The process-wide shutdown flags and the request that starts the shutdown.
#ifndef QUORVELLA_COMMON_SHUTDOWN_H
#define QUORVELLA_COMMON_SHUTDOWN_H

#include <atomic>

// Set when the node's shutdown begins, never cleared. Worker loops poll it; a
// waiting rewrite gives up and the environment refuses to open once it is set.
extern std::atomic<bool> fShuttingDown;

// Polled by the block-index load and the block import, which stop early
// when it is set.
extern std::atomic<bool> fShutdownAsked;

// Emits QuitRequested on uiSignals, which ends the front end's event loop
// and starts the shutdown.
void RequestShutdown();

#endif  // QUORVELLA_COMMON_SHUTDOWN_H
