#include "node/rpcseam.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

CRpcServerHooks rpcServerHooks;
std::atomic<bool> fRpcServerFailed(false);
std::mutex csWalletThreadsStop;
std::function<void()> fnWalletThreadsStop;

}  // namespace

void SetRpcServerHooks(CRpcServerHooks hooks)
{
    rpcServerHooks = std::move(hooks);
}

void SetRpcWalletThreadsStop(std::function<void()> fnStop)
{
    std::lock_guard<std::mutex> lock(csWalletThreadsStop);
    fnWalletThreadsStop = std::move(fnStop);
}

void StopRpcWalletThreads()
{
    std::function<void()> fnStop;
    {
        std::lock_guard<std::mutex> lock(csWalletThreadsStop);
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
