/*
 * Keeps the hooks pointer in an atomic, so threads read it without a lock.
 */
#include "net/nethooks.h"

#include <atomic>

namespace {
std::atomic<CNetworkHooks*> pNetworkHooks(nullptr);
}

CNetworkHooks* NetworkHooks()
{
    return pNetworkHooks.load();
}

void SetNetworkHooks(CNetworkHooks* phooks)
{
    pNetworkHooks = phooks;
}
