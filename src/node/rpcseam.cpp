/*
 * Keeps what the RPC layer registers and forwards the node's calls to it. The hooks are set once
 * before the start-up and read without a lock, while the wallet threads' stop function can arrive
 * later and so has its own mutex.
 */
#include "node/rpcseam.h"

#include "support/plainmutex.h"

#include <atomic>
#include <utility>

namespace {

CRpcServerHooks rpcServerHooks;
std::atomic<bool> fRpcServerFailed(false);
CPlainMutex csWalletThreadsStop;
std::function<bool()> fnWalletThreadsStop GUARDED_BY(csWalletThreadsStop);

}  // namespace

void SetRpcServerHooks(CRpcServerHooks hooks)
{
    rpcServerHooks = std::move(hooks);
}

void SetRpcWalletThreadsStop(std::function<bool()> fnStop)
{
    CPlainLock lock(csWalletThreadsStop);
    fnWalletThreadsStop = std::move(fnStop);
}

bool StopRpcWalletThreads()
{
    std::function<bool()> fnStop;
    {
        CPlainLock lock(csWalletThreadsStop);
        // The copy is called after the lock is released, so a slow stop does not block
        // SetRpcWalletThreadsStop.
        fnStop = fnWalletThreadsStop;
    }
    return !fnStop || fnStop();
}

void LoadRpcSettings()
{
    if (rpcServerHooks.LoadSettings)
        rpcServerHooks.LoadSettings();
}

void StartRpcServer()
{
    if (rpcServerHooks.StartServer)
        rpcServerHooks.StartServer();
}

void CloseRpcConnections()
{
    if (rpcServerHooks.CloseConnections)
        rpcServerHooks.CloseConnections();
}

void AwaitRpcServerEnd()
{
    if (rpcServerHooks.AwaitServerEnd)
        rpcServerHooks.AwaitServerEnd();
}

void NoteRpcServerFailed()
{
    fRpcServerFailed = true;
}

bool RpcServerFailed()
{
    return fRpcServerFailed;
}
