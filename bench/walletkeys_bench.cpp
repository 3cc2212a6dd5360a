// Wallet keys: topping up the key pool of a file-backed wallet (keys per
// second, plain and sealed), beside making the bare key pairs, and
// unlocking an encrypted wallet, whose round count is calibrated to about
// 100 ms per derivation.
#include "common/options.h"
#include "crypto/key.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <boost/filesystem/operations.hpp>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A new wallet file in a scratch data directory removed at exit.
std::string NewBenchWalletFile()
{
    static int nFiles = 0;
    if (mapOptions.count("-datadir") == 0) {
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
        if (mkdtemp(&strTemplate[0]) == nullptr)
            abort();
        mapOptions["-datadir"] = strTemplate;
        std::atexit([] { boost::filesystem::remove_all(mapOptions["-datadir"]); });
    }
    const std::string strFile = "bench-wallet-" + std::to_string(++nFiles) + ".dat";
    CWalletDB db(strFile, "cr+");
    return strFile;
}

void BM_MakeNewKey(benchmark::State& state)
{
    for (auto _ : state) {
        CKey key;
        key.MakeNewKey(true);
        benchmark::DoNotOptimize(key.GetPubKey());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeNewKey);

// 100 keys per iteration.
void BM_TopUpKeyPool(benchmark::State& state)
{
    CWallet wallet(NewBenchWalletFile());
    if (state.range(0) != 0) {
        mapOptions["-keypool"] = "0";
        LoadWalletSettingsFromOptions();
        if (!wallet.EncryptWithPassphrase("bench words") || !wallet.UnlockWithPassphrase("bench words"))
            abort();
        mapOptions.erase("-keypool");
        LoadWalletSettingsFromOptions();
    }
    LOCK(wallet.cs_wallet);
    uint32_t nTarget = 0;
    for (auto _ : state) {
        nTarget += 100;
        if (!wallet.TopUpKeyPool(nTarget))
            abort();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TopUpKeyPool)->ArgName("sealed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnlockWithPassphrase(benchmark::State& state)
{
    mapOptions["-keypool"] = "10";
    LoadWalletSettingsFromOptions();
    CWallet wallet(NewBenchWalletFile());
    if (!wallet.EncryptWithPassphrase("bench words"))
        abort();
    mapOptions.erase("-keypool");
    LoadWalletSettingsFromOptions();
    for (auto _ : state) {
        if (!wallet.UnlockWithPassphrase("bench words"))
            abort();
        state.PauseTiming();
        wallet.LockKeys();
        state.ResumeTiming();
    }
    state.counters["rounds"] = wallet.mapMasterKeyRecords[1].nDeriveIterations;
}
BENCHMARK(BM_UnlockWithPassphrase)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
