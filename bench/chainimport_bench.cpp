// The fixture chain (test/chain/fixturechain.h) imported from its bootstrap
// file into a new data directory (blocks per second: every block checked,
// accepted, stored and connected), and the index of its 3,000 blocks loaded
// at start-up with and without the fast-index cache, once with the default
// check walk (the newest 2,500 blocks read and checked at level 1) and once
// without a walk. A binary of its own: each run replaces the process's whole
// chain state.
#include "chain/difficulty.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/startup.h"
#include "common/datadir.h"
#include "common/options.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/chain/fixturechain.h"

#include <boost/filesystem/operations.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A scratch data directory on the test network, removed at exit.
void UseScratchTestNetwork()
{
    static const bool fDone = [] {
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
        if (mkdtemp(&strTemplate[0]) == nullptr)
            std::abort();
        setenv("XDG_DATA_HOME", strTemplate.c_str(), 1);
        static std::string strRemove = strTemplate;
        std::atexit([] { boost::filesystem::remove_all(strRemove); });
        SetLogFilePath((boost::filesystem::path(strTemplate) / "debug.log").string());
        DataDirectory(false);  // the parent of "testnet"
        fTestNet = true;
        return true;
    }();
    (void)fDone;
}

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
    static const bool fImported = ImportFixtureChain();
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
