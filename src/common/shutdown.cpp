/*
 * Holds the two shutdown flags; the request itself sets neither of them.
 */
#include "common/shutdown.h"

#include "common/uisignals.h"

std::atomic<bool> fShuttingDown(false);
std::atomic<bool> fShutdownAsked(false);

void RequestShutdown()
{
    uiSignals.QuitRequested();
}
