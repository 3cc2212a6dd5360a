// CreateNewBlock latency over pools of 100, 1,000 and 5,000 transactions in
// chains of five, each spending the previous one (the first a stored
// output one block deep) and paying 0.1 coin; the template keeps below
// 250,000 bytes, so from about 1,000 transactions on part of the pool stays
// out. Signatures are in the signature cache after the first round, as
// pool admission leaves them.
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/miner.h"
#include "funding.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace benchfunding;

class CBenchKeySource : public CCoinbaseKeySource
{
public:
    CPublicKey ReserveCoinbaseKey() override { return BenchKey().GetPubKey(); }
    void ReturnCoinbaseKey() override {}
};

void BM_CreateNewBlock(benchmark::State& state)
{
    const int nPoolTx = static_cast<int>(state.range(0));
    const int nChainLength = 5;
    static CFunding funding(5000 / nChainLength);
    {
        LOCK(cs_main);
        if (!pBestEntry) {
            CBlockIndexEntry* pentry = InsertBlockIndexEntry(funding.hashBlock);
            pGenesisEntry = pBestEntry = pentry;
            hashBestChain = funding.hashBlock;
            nBestHeight = 0;
        }
    }
    ClearPool();
    {
        LOCK(mempool.cs);
        for (int n = 0; n < nPoolTx / nChainLength; n++) {
            COutPoint prevout = funding.vOutPoints[n];
            int64_t nValue = COIN;
            for (int i = 0; i < nChainLength; i++) {
                CTransaction tx;
                tx.nTime = 2000;
                tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
                nValue -= COIN / 10;
                tx.vout.push_back(CTxOut(nValue, KeyScript(funding.key)));
                SignInputs(tx, funding.key);
                mempool.insert(tx.GetHash(), tx);
                prevout = COutPoint(tx.GetHash(), 0);
            }
        }
    }
    CBenchKeySource keySource;
    for (auto _ : state) {
        std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
        benchmark::DoNotOptimize(pblock);
    }
    state.counters["chosen"] = static_cast<double>(nLastTemplateTxCount);
    ClearPool();
}
BENCHMARK(BM_CreateNewBlock)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
