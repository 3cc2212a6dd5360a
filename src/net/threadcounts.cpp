#include "net/threadcounts.h"

std::atomic<int32_t> runningThreadCounts[NET_THREAD_ROLES] = {};
