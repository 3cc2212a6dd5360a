#include "net/nethooks.h"

#include <utility>

namespace {
CNetworkHooks networkHooks;
}

void SetNetworkHooks(CNetworkHooks hooks)
{
    networkHooks = std::move(hooks);
}

const CNetworkHooks& NetworkHooks()
{
    return networkHooks;
}
