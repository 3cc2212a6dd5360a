// The Ruvedize library at security level 80 on the tests' fixed 2048-bit
// modulus: parameter derivation, minting, and making and checking a spend
// against an accumulator of ten coins.
#include "ruvedize/accumulator.h"
#include "ruvedize/coin.h"
#include "ruvedize/coinspend.h"
#include "ruvedize/params.h"
#include "test/ruvedize/fixtures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Ten coins accumulated, a witness for the first and the metadata of a spend.
struct CSpendSetup {
    const ZcParams& params = FixtureParams();
    ZcAccumulator accumulator{&params, 50};
    ZcAccumulatorWitness witness{&params, accumulator, FixtureCoin(0).GetPublicCoin()};
    ZcSpendMetaData metadata{uint256(1), uint256(1)};

    CSpendSetup()
    {
        for (size_t i = 0; i < 10; i++) {
            accumulator += FixtureCoin(i).GetPublicCoin();
            witness += FixtureCoin(i).GetPublicCoin();
        }
    }
};

const CSpendSetup& SpendSetup()
{
    static const CSpendSetup setup;
    return setup;
}

}  // namespace

static void BM_RuvedizeDeriveParams(benchmark::State& state)
{
    const CBigNum N = FixtureModulus();
    for (auto _ : state) {
        ZcParams params(N, 80);
        benchmark::DoNotOptimize(params.initialised);
    }
}
BENCHMARK(BM_RuvedizeDeriveParams)->Unit(benchmark::kMillisecond)->Iterations(3);

// The time of one mint varies with the number of candidates before a prime.
static void BM_RuvedizeMint(benchmark::State& state)
{
    const ZcParams& params = FixtureParams();
    for (auto _ : state) {
        ZcPrivateCoin coin(&params, 50);
        benchmark::DoNotOptimize(coin.serialNumber);
    }
}
BENCHMARK(BM_RuvedizeMint)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_RuvedizeSpend(benchmark::State& state)
{
    const CSpendSetup& setup = SpendSetup();
    for (auto _ : state) {
        ZcCoinSpend spend(&setup.params, FixtureCoin(0), setup.accumulator, setup.witness,
                          setup.metadata);
        benchmark::DoNotOptimize(spend.serialNumber);
    }
}
BENCHMARK(BM_RuvedizeSpend)->Unit(benchmark::kMillisecond);

static void BM_RuvedizeVerifySpend(benchmark::State& state)
{
    const CSpendSetup& setup = SpendSetup();
    const ZcCoinSpend spend(&setup.params, FixtureCoin(0), setup.accumulator, setup.witness,
                            setup.metadata);
    for (auto _ : state) {
        bool fValid = spend.Verify(setup.accumulator, setup.metadata);
        benchmark::DoNotOptimize(fValid);
    }
}
BENCHMARK(BM_RuvedizeVerifySpend)->Unit(benchmark::kMillisecond);
