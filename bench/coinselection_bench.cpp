// SelectCoins over 10,000 received coins of 0.01 to 1.00 coin for a target
// that no subset meets exactly, so both subset searches run their full 1000
// rounds over the whole list. Items per second = candidate coins.
#include "primitives/script.h"
#include "primitives/transaction.h"
#include "wallet/wallet.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int64_t COIN = 100000000;

void BM_SelectCoins(benchmark::State& state)
{
    const int nCoins = 10000;
    CWallet wallet;
    const CScript script = CScript() << OP_1;
    std::vector<CSpendableOutput> vCoins;
    for (int i = 0; i < nCoins; i++) {
        CTransaction tx;
        tx.nTime = 1000;
        tx.vin.push_back(CTxIn(uint256(uint64_t(i + 1)), 0));
        tx.vout.push_back(CTxOut((i % 100 + 1) * COIN / 100, script));
        CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
        wtx = CWalletTx(&wallet, tx);
        vCoins.push_back(CSpendableOutput{&wtx, 0, 10});
    }
    const int64_t nTarget = 12345 * COIN / 1000;
    LOCK(wallet.cs_wallet);
    for (auto _ : state) {
        SelectedCoinSet setCoins;
        int64_t nValue;
        if (!wallet.SelectCoins(nTarget, 2000, 1, 6, vCoins, setCoins, nValue) || nValue < nTarget)
            state.SkipWithError("no coins selected");
        benchmark::DoNotOptimize(nValue);
    }
    state.SetItemsProcessed(state.iterations() * nCoins);
}
BENCHMARK(BM_SelectCoins)->Unit(benchmark::kMillisecond);

}  // namespace
