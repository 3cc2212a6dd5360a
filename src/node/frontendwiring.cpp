/*
 * Wires the front end by plain sequential calls; connectHubHandlers must be non-null, while
 * installRpcServer may be null.
 */
#include "node/frontendwiring.h"

#include "node/consolehooks.h"
#include "node/networkhooks.h"

void ConnectConsoleFrontEnd()
{
    ConnectConsoleHandlers();
    InstallConsoleSignalHandlers();
}

void WireFrontEnd(void (*connectHubHandlers)(), void (*installRpcServer)())
{
    connectHubHandlers();
    if (installRpcServer)
        installRpcServer();
    InstallNetworkHooks();
}
