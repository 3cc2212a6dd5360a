// What a wallet costs the chain: the first 500, 1,000, 2,000 or all 2,999
// blocks of the fixture chain imported from a bootstrap file (blocks per
// second) without a wallet and with a wallet that holds the fixture key, so
// that every block brings it one transaction; and a rescan of the whole
// imported chain by a new wallet with that key (blocks per second, beside
// the import of all 2,999 blocks without a wallet). A binary of its own
// with the chain import (chainimport_bench.cpp): each run replaces the
// chain state. The wallet files are real files of the scratch data
// directory's environment.
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/startup.h"
#include "common/datadir.h"
#include "support/clock.h"
#include "test/chain/fixturechain.h"
#include "wallet/attachedwallets.h"
#include "wallet/db.h"
#include "wallet/wallet.h"

#include "scratchnet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The repetitions' least value: run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving for alternated runs.
double Minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// A copy of the bootstrap file's first nBlocks records in the data
// directory; its path, empty when the fixture does not read.
std::string FixturePrefixFile(int nBlocks)
{
    const std::string strPath = (DataDirectory(true) / ("fixture-" + std::to_string(nBlocks) + ".dat")).string();
    FILE* in = fopen(FixtureChainPath().c_str(), "rb");
    if (in == nullptr)
        return std::string();
    std::vector<unsigned char> vData;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0)
        vData.insert(vData.end(), buf, buf + n);
    fclose(in);
    // Each record: 4 start bytes, a little-endian uint32 size, the block.
    size_t nPos = 0;
    for (int i = 0; i < nBlocks && nPos + 8 <= vData.size(); i++) {
        const uint32_t nSize = uint32_t(vData[nPos + 4]) | uint32_t(vData[nPos + 5]) << 8 |
                               uint32_t(vData[nPos + 6]) << 16 | uint32_t(vData[nPos + 7]) << 24;
        nPos += 8 + nSize;
    }
    FILE* out = fopen(strPath.c_str(), "wb");
    if (out == nullptr)
        return std::string();
    const bool fWritten = fwrite(vData.data(), 1, nPos, out) == nPos;
    return fclose(out) == 0 && fWritten ? strPath : std::string();
}

// A new wallet file holding the fixture key, older than the chain.
std::unique_ptr<CWallet> NewFixtureKeyWallet()
{
    static int nFiles = 0;
    if (!dbEnv.Open(DataDirectory(true)))
        return nullptr;
    auto pwallet = std::make_unique<CWallet>("bench-wallet-" + std::to_string(++nFiles) + ".dat");
    bool fFirstRun = false;
    if (pwallet->LoadFromFile(fFirstRun) != WALLET_LOAD_OK)
        return nullptr;
    LOCK(pwallet->cs_wallet);
    pwallet->mapKeyMeta[FixtureKey().GetPubKey().ComputeKeyId()] = CKeyMetaRecord(1);
    if (!pwallet->AddKey(FixtureKey()))
        return nullptr;
    return pwallet;
}

// Range 0: the number of blocks; range 1: without (0) or with (1) the
// wallet.
void BM_ImportFixturePrefix(benchmark::State& state)
{
    UseScratchTestNetwork();
    const int nBlocks = int(state.range(0));
    const bool fWallet = state.range(1) != 0;
    const std::string strFile = FixturePrefixFile(nBlocks);
    if (strFile.empty()) {
        state.SkipWithError("the fixture chain does not read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RemoveIndexAndBlockFiles();
        RestartChainState();
        SetFixedTime(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1));
        std::unique_ptr<CWallet> pwallet;
        if (fWallet) {
            pwallet = NewFixtureKeyWallet();
            if (!pwallet) {
                state.SkipWithError("the wallet was not made");
                return;
            }
            AttachWallet(pwallet.get());
        }
        if (!LoadBlockIndex(true)) {
            state.SkipWithError("LoadBlockIndex failed");
            return;
        }
        FILE* file = fopen(strFile.c_str(), "rb");
        state.ResumeTiming();
        LoadExternalBlockFile(file);
        state.PauseTiming();
        if (pwallet) {
            DetachWallet(pwallet.get());
            if (pwallet->mapWallet.size() != size_t(nBlocks)) {
                state.SkipWithError("the wallet did not record every block");
                return;
            }
        }
        if (nBestHeight != nBlocks) {
            state.SkipWithError("the import did not reach its last block");
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nBlocks);
}
BENCHMARK(BM_ImportFixturePrefix)
    ->ArgsProduct({{500, 1000, 2000, FIXTURE_TIP_HEIGHT}, {0, 1}})
    ->ArgNames({"blocks", "wallet"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->ComputeStatistics("min", Minimum);

void BM_RescanFixtureChain(benchmark::State& state)
{
    UseScratchTestNetwork();
    // Imported again when a benchmark run between them (interleaved runs)
    // left a shorter chain.
    const bool fImported = nBestHeight == FIXTURE_TIP_HEIGHT || ImportFixtureChain();
    if (!fImported) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CWallet> pwallet = NewFixtureKeyWallet();
        if (!pwallet) {
            state.SkipWithError("the wallet was not made");
            return;
        }
        state.ResumeTiming();
        const int nFound = pwallet->RescanChain(pGenesisEntry, true);
        state.PauseTiming();
        if (nFound != FIXTURE_TIP_HEIGHT) {
            state.SkipWithError("the rescan did not find every block's transaction");
            return;
        }
        pwallet.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FIXTURE_TIP_HEIGHT);
}
BENCHMARK(BM_RescanFixtureChain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->ComputeStatistics("min", Minimum);

}  // namespace
