// The fixture chain (test/chain/fixturechain.h) imported from its bootstrap
// file into a new data directory (blocks per second: every block checked,
// accepted, stored and connected), and the index of its 3,000 blocks loaded
// at start-up with and without the fast-index cache, once with the default
// check walk (the newest 2,500 blocks read and checked at level 1) and once
// without a walk. A binary of its own: each run replaces the process's whole
// chain state.
#include "chain/main.h"
#include "chain/startup.h"
#include "common/options.h"
#include "support/clock.h"
#include "test/chain/fixturechain.h"

#include "scratchnet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void BM_ImportFixtureChain(benchmark::State& state)
{
    UseScratchTestNetwork();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveIndexAndBlockFiles();
        RestartChainState();
        SetFixedTime(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1));
        if (!LoadBlockIndex(true)) {
            state.SkipWithError("LoadBlockIndex failed");
            return;
        }
        FILE* file = fopen(FixtureChainPath().c_str(), "rb");
        state.ResumeTiming();
        LoadExternalBlockFile(file);
        if (hashBestChain != FixtureTipHash()) {
            state.SkipWithError("the import did not reach the fixture's tip");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * FIXTURE_TIP_HEIGHT);
}
BENCHMARK(BM_ImportFixtureChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Range 0: the fast index off or on; range 1: the check walk's depth
// ("-checkblocks"; -1 walks no block).
void BM_LoadFixtureIndex(benchmark::State& state)
{
    UseScratchTestNetwork();
    // Imported again when a benchmark run between them (interleaved runs)
    // left a shorter chain.
    const bool fImported = nBestHeight == FIXTURE_TIP_HEIGHT || ImportFixtureChain();
    if (!fImported) {
        state.SkipWithError("the import failed");
        return;
    }
    // The real clock: every block is more than a day old.
    SetFixedTime(0);
    mapOptions["-checkblocks"] = std::to_string(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        RestartChainState();
        fUseFastIndex = state.range(0) != 0;
        state.ResumeTiming();
        LOCK(cs_main);
        if (!LoadBlockIndex(true) || hashBestChain != FixtureTipHash()) {
            state.SkipWithError("the index load did not reach the fixture's tip");
            break;
        }
    }
    mapOptions.erase("-checkblocks");
    state.SetItemsProcessed(state.iterations() * (FIXTURE_TIP_HEIGHT + 1));
}
BENCHMARK(BM_LoadFixtureIndex)
    ->ArgsProduct({{0, 1}, {2500, -1}})
    ->ArgNames({"fast", "checkblocks"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
