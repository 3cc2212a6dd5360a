#include "support/sync.h"

#include <benchmark/benchmark.h>

// Cost of taking and releasing an uncontended lock, as every guarded call does.
static void BM_ScopedLockUncontended(benchmark::State& state)
{
    CReentrantMutex cs;
    for (auto _ : state) {
        LOCK(cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScopedLockUncontended);
