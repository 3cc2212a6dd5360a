// The seam between the node's start-up and shutdown and the RPC server,
// which sits above node/: rpc/ fills the hooks (InstallRpcServer) before
// the start-up, and the node calls them. Without hooks the node runs
// without an RPC server.
#ifndef QUORVELLA_NODE_RPCSEAM_H
#define QUORVELLA_NODE_RPCSEAM_H

#include <functional>

// The TLS cipher list of the RPC server unless "-rpcsslciphers" sets one:
// for TLS 1.2, the forward-secret AEAD suites (AES-GCM, ChaCha20-Poly1305)
// before the older ones (TLS 1.3 has its own suites).
constexpr char DEFAULT_RPC_SSL_CIPHERS[] =
    "ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH";

struct CRpcServerHooks {
    // Reads the options the command table consults into its settings, in
    // the start-up before any thread starts.
    std::function<void()> LoadSettings;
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

// The server notes that it could not start; the program then ends with the
// exit code of a node that did not start.
void NoteRpcServerFailed();
bool RpcServerFailed();

// How the threads that RPC commands start on the main wallet (the key-pool
// top-ups, the timed relock) are ended and waited for, a bounded time; rpc/
// sets it when it first starts one, and it tells whether they all ended.
// The shutdown calls StopRpcWalletThreads before it deletes the wallet, and
// keeps the wallet when it is false (true also when none was ever started).
void SetRpcWalletThreadsStop(std::function<bool()> fnStop);
[[nodiscard]] bool StopRpcWalletThreads();

// The node's calls; each does nothing while its hook is empty.
void LoadRpcSettings();
void StartRpcServer();
void CloseRpcConnections();
void AwaitRpcServerEnd();

#endif  // QUORVELLA_NODE_RPCSEAM_H
