// The block hash of an 80-byte header beside double SHA-256 of the same
// header, to be read together: the block hash should take at most 20 times
// as long. Items per second = headers per second.
#include "crypto/hash.h"
#include "hashes/aes.h"
#include "hashes/hash11chain.h"
#include "hashes/vectorcode.h"

#include <benchmark/benchmark.h>

namespace {

void FillHeader(unsigned char (&header)[80])
{
    for (int i = 0; i < 80; i++)
        header[i] = static_cast<unsigned char>(i * 7 + 1);
}

void BM_BlockHashHeader80(benchmark::State& state)
{
    // Argument 1 runs the plain code of every module, 0 the code this
    // processor gets by default.
    const bool fPlain = state.range(0) != 0;
    EnableAesNi(!fPlain);
    UseVectorCode(fPlain ? VECTOR_CODE_PLAIN : SupportedVectorCode());
    unsigned char header[80];
    FillHeader(header);
    for (auto _ : state) {
        uint256 hash = Hash11Chain(header, header + 80);
        header[76] = hash.begin()[0];  // the nonce changes, as in a search
        benchmark::DoNotOptimize(hash);
    }
    EnableAesNi(true);
    UseVectorCode(SupportedVectorCode());
    state.SetItemsProcessed(state.iterations());
}

void BM_BlockHashBesideDoubleSha256(benchmark::State& state)
{
    unsigned char header[80];
    FillHeader(header);
    for (auto _ : state) {
        uint256 hash = DoubleSha256(header, header + 80);
        header[76] = hash.begin()[0];
        benchmark::DoNotOptimize(hash);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_BlockHashHeader80)->ArgName("plain")->Arg(0)->Arg(1);
BENCHMARK(BM_BlockHashBesideDoubleSha256);
