// How a program's main() ties the node to its front end before the
// start-up: one routine, in one order, for the headless node and the GUI.
//
//   1  the front end's answers to the hub (uiSignals): the console hooks and
//      signal handlers of node/consolehooks.h (ConnectConsoleFrontEnd), or
//      the GUI's bridges;
//   2  the RPC server: rpc/ sits above node/, so the front end passes rpc/'s
//      InstallRpcServer, which fills node/rpcseam.h;
//   3  the network hooks (node/networkhooks.h), without which the node would
//      handle no peer message: the start-up refuses to run without them.
#ifndef QUORVELLA_NODE_FRONTENDWIRING_H
#define QUORVELLA_NODE_FRONTENDWIRING_H

// The headless front end's answers: ConnectConsoleHandlers, then
// InstallConsoleSignalHandlers.
void ConnectConsoleFrontEnd();

// Runs connectHubHandlers, installRpcServer and InstallNetworkHooks, in that
// order; once, before RunStartupSequence. A null installRpcServer leaves the
// node without RPC server.
void WireFrontEnd(void (*connectHubHandlers)(), void (*installRpcServer)());

#endif  // QUORVELLA_NODE_FRONTENDWIRING_H
