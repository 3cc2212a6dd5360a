// The seam between the node's start-up and shutdown and the RPC server,
// which sits above node/: rpc/ fills the hooks (InstallRpcServer) before
// the start-up, and the node calls them. Without hooks the node runs
// without an RPC server.
#ifndef QUORVELLA_NODE_RPCSEAM_H
#define QUORVELLA_NODE_RPCSEAM_H

#include <functional>

struct CRpcServerHooks {
    // Starts the RPC listener ("-server"), at the end of the start-up.
    std::function<void()> StartServer;
    // Closes every RPC connection, as the shutdown begins, so that a
    // kept-alive connection cannot keep its handler thread counted.
    std::function<void()> CloseConnections;
    // Waits, a few seconds at most, for the listener thread to end once the
    // shutdown has begun, so that the process does not exit under it.
    std::function<void()> AwaitServerEnd;
};

// Called once, before the start-up.
void SetRpcServerHooks(CRpcServerHooks hooks);

// How the threads that RPC commands start on the main wallet (the key-pool
// top-ups, the timed relock) are ended and waited for; rpc/ sets it when it
// first starts one. The shutdown calls StopRpcWalletThreads before it
// deletes the wallet.
void SetRpcWalletThreadsStop(std::function<void()> fnStop);
void StopRpcWalletThreads();

// The node's calls; each does nothing while its hook is empty.
void StartRpcServer();
void CloseRpcConnections();
void AwaitRpcServerEnd();

#endif  // QUORVELLA_NODE_RPCSEAM_H
