#include "node/rpcseam.h"

#include "support/plainmutex.h"

#include <atomic>
#include <utility>

namespace {

CRpcServerHooks rpcServerHooks;
std::atomic<bool> fRpcServerFailed(false);
CPlainMutex csWalletThreadsStop;
std::function<void()> fnWalletThreadsStop GUARDED_BY(csWalletThreadsStop);

}  // namespace

void SetRpcServerHooks(CRpcServerHooks hooks)
{
    rpcServerHooks = std::move(hooks);
}

void SetRpcWalletThreadsStop(std::function<void()> fnStop)
{
    CPlainLock lock(csWalletThreadsStop);
    fnWalletThreadsStop = std::move(fnStop);
}

void StopRpcWalletThreads()
{
    std::function<void()> fnStop;
    {
        CPlainLock lock(csWalletThreadsStop);
        fnStop = fnWalletThreadsStop;
    }
    if (fnStop)
        fnStop();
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
