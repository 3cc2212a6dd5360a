#include "crypto/hash.h"

#include <benchmark/benchmark.h>

// Double SHA-256 of an 80-byte block header, as the transaction, merkle and
// kernel paths hash their small inputs; items per second = hashes per second.
static void BM_DoubleSha256Header80(benchmark::State& state)
{
    unsigned char header[80];
    for (int i = 0; i < 80; i++)
        header[i] = static_cast<unsigned char>(i);
    for (auto _ : state) {
        uint256 hash = DoubleSha256(header, header + 80);
        header[0] = hash.begin()[0];
        benchmark::DoNotOptimize(hash);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleSha256Header80);
