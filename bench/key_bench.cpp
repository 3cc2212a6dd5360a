#include "crypto/key.h"

#include "support/uint256.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

uint256 BenchHash()
{
    uint256 hash;
    for (unsigned int i = 0; i < hash.size(); i++)
        hash.begin()[i] = static_cast<unsigned char>(i * 7 + 1);
    return hash;
}

}  // namespace

// DER signature checks of one key over one 32-byte hash, as script and block
// signature checks make them.
static void BM_VerifyDer(benchmark::State& state)
{
    CKey key;
    key.MakeNewKey(true);
    const uint256 hash = BenchHash();
    std::vector<unsigned char> vchSig;
    if (!key.SignDer(hash, vchSig)) {
        state.SkipWithError("SignDer failed");
        return;
    }
    for (auto _ : state) {
        bool fValid = key.VerifyDer(hash, vchSig);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyDer);

// Public-key recoveries from a compact signature, as signed-message checks
// make them.
static void BM_RecoverFromCompact(benchmark::State& state)
{
    CKey key;
    key.MakeNewKey(true);
    const uint256 hash = BenchHash();
    std::vector<unsigned char> vchSig;
    if (!key.SignCompact(hash, vchSig)) {
        state.SkipWithError("SignCompact failed");
        return;
    }
    for (auto _ : state) {
        CKey keyRec;
        bool fRecovered = keyRec.RecoverFromCompact(hash, vchSig);
        benchmark::DoNotOptimize(fRecovered);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecoverFromCompact);
