#include "node/rpcseam.h"

#include <atomic>
#include <utility>

namespace {

CRpcServerHooks rpcServerHooks;
std::atomic<bool> fRpcServerFailed(false);

}  // namespace

void SetRpcServerHooks(CRpcServerHooks hooks)
{
    rpcServerHooks = std::move(hooks);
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
