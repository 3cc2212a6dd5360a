// Pool admission and input connection. CTxMemPool::accept of valid one- and
// two-input payments (each signature verified anew), the refusals peers
// cause most (a transaction already pooled, one spending a pooled
// out-point), which must be orders of magnitude cheaper than an admission,
// and ConnectInputs over a 100-input transaction with the signature cache
// kept empty (cold) and filled (warm). Items per second = transactions, or
// inputs for ConnectInputs.
#include "chain/fetchedinputs.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/options.h"
#include "funding.h"
#include "script/scriptsettings.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace benchfunding;

void BM_MemPoolAccept(benchmark::State& state)
{
    const int nInputs = static_cast<int>(state.range(0));
    static CFunding funding(4000);
    std::vector<CTransaction> vtx = funding.Payments(nInputs);
    mapOptions["-maxsigcachesize"] = "0";  // every signature verified anew
    LoadScriptSettingsFromOptions();
    ClearPool();
    CTxDB txdb("r");
    size_t i = 0;
    for (auto _ : state) {
        if (i == vtx.size()) {
            state.PauseTiming();
            ClearPool();
            i = 0;
            state.ResumeTiming();
        }
        if (!mempool.accept(txdb, vtx[i++], true, nullptr))
            state.SkipWithError("refused");
    }
    mapOptions.erase("-maxsigcachesize");
    LoadScriptSettingsFromOptions();
    ClearPool();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemPoolAccept)->Arg(1)->Arg(2);

// Argument 0: the transaction is already pooled; 1: another pooled
// transaction spends its out-point.
void BM_MemPoolCheapRefusal(benchmark::State& state)
{
    static CFunding funding(2);
    std::vector<CTransaction> vtx = funding.Payments(1);
    ClearPool();
    CTxDB txdb("r");
    mempool.accept(txdb, vtx[0], true, nullptr);
    CTransaction tx = vtx[0];
    if (state.range(0) == 1) {
        tx.vout[0].nValue -= COIN / 10;  // a higher fee on the same out-point
        SignInputs(tx, funding.key);
    }
    for (auto _ : state) {
        if (mempool.accept(txdb, tx, true, nullptr))
            state.SkipWithError("admitted");
    }
    ClearPool();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemPoolCheapRefusal)->Arg(0)->Arg(1);

// Argument 0: the signature cache keeps nothing; 1: it holds every
// signature already.
void BM_ConnectInputs(benchmark::State& state)
{
    const bool fWarm = state.range(0) != 0;
    static CFunding funding(100);
    CTransaction tx = funding.Payments(100)[0];
    FetchedInputs inputs;
    bool fMalformed;
    {
        CTxDB txdb("r");
        if (!FetchInputs(tx, txdb, PendingIndexMap(), false, false, inputs, fMalformed))
            std::abort();
    }
    if (!fWarm) {
        mapOptions["-maxsigcachesize"] = "0";
        LoadScriptSettingsFromOptions();
    }
    PendingIndexMap mapPending;
    for (auto _ : state) {
        if (!ConnectInputs(tx, inputs, mapPending, posInMemPool, nullptr, false, false))
            state.SkipWithError("refused");
        for (auto& item : inputs)
            for (CDiskTxPos& pos : item.second.first.vSpent)
                pos.SetNull();
    }
    mapOptions.erase("-maxsigcachesize");
    LoadScriptSettingsFromOptions();
    state.SetItemsProcessed(state.iterations() * tx.vin.size());
}
BENCHMARK(BM_ConnectInputs)->Arg(0)->Arg(1);

}  // namespace
