#include "node/rpcseam.h"

#include <utility>

namespace {

CRpcServerHooks rpcServerHooks;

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
