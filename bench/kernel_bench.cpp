#include "chain/kernel.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "crypto/hash.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

const uint32_t nTime0 = 1700000000;

uint256 NumberHash(uint32_t n)
{
    return DoubleSha256(reinterpret_cast<const unsigned char*>(&n), reinterpret_cast<const unsigned char*>(&n + 1));
}

// A best chain of nEntries entries 60 s apart, two in three of them
// proof-of-stake, each with the modifier the index would give it; entry
// nFromHeight is the block of blockFrom.
class CBenchChain
{
public:
    CBenchChain(int nEntries, int nFromHeight)
    {
        blockFrom.nTime = nTime0 + 60 * nFromHeight;
        blockFrom.nBits = 0x1e0fffff;
        CBlockIndexEntry* pprev = nullptr;
        for (int h = 0; h < nEntries; h++) {
            const uint256 hash = h == nFromHeight ? blockFrom.GetHash() : NumberHash(h);
            uint32_t nFlags = 0;
            if (h % 3)
                nFlags |= ENTRY_PROOF_OF_STAKE;
            if (hash.begin()[0] & 1)
                nFlags |= ENTRY_STAKE_ENTROPY;
            CBlockIndexEntry* pentry = InsertBlockIndexEntry(hash);
            pentry->pprev = pprev;
            pentry->nHeight = h;
            pentry->nTime = nTime0 + 60 * h;
            pentry->nFlags = nFlags;
            if (pprev)
                pprev->pnextBest = pentry;
            if (pentry->IsProofOfStake())
                pentry->hashProof = NumberHash(1000000 + h);
            bool fGenerated = false;
            ComputeNextStakeModifier(pprev, pentry->nStakeModifier, fGenerated);
            if (fGenerated)
                pentry->nFlags |= ENTRY_STAKE_MODIFIER;
            vEntries.push_back(pentry);
            pprev = pentry;
        }
        pBestEntry = pprev;
        nBestHeight = pprev->nHeight;
    }

    ~CBenchChain()
    {
        for (CBlockIndexEntry* pentry : vEntries) {
            mapBlockIndex.erase(pentry->GetBlockHash());
            delete pentry;
        }
        ForgetBlockIndexEntries();
        pBestEntry = nullptr;
        nBestHeight = -1;
    }

    CBlock blockFrom;
    std::vector<CBlockIndexEntry*> vEntries;
};

}  // namespace

// One kernel test as the coinstake search makes it, one candidate second
// each: the block hash of blockFrom, the modifier walk over the ~180 entries
// of the selection interval after it, the weight and the kernel hash.
static void BM_CheckStakeKernelHash(benchmark::State& state)
{
    CBenchChain chain(1000, 100);
    CTransaction txPrev;
    txPrev.nTime = chain.blockFrom.nTime;
    txPrev.vout.resize(1);
    txPrev.vout[0].nValue = 1000 * 100000000LL;
    const COutPoint prevout(txPrev.GetHash(), 0);
    uint32_t nTimeTx = chain.blockFrom.nTime + 100000;
    uint256 hashProof, target;
    int64_t nPassed = 0;
    for (auto _ : state) {
        nPassed += CheckStakeKernelHash(0x1d00ffff, chain.blockFrom, 81, txPrev, prevout, nTimeTx++, hashProof,
                                        target, false);
        benchmark::DoNotOptimize(hashProof);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["passed"] = static_cast<double>(nPassed);
}
BENCHMARK(BM_CheckStakeKernelHash);

// The new modifier at the start of an interval: the candidates of 10,554 s
// (about 176 entries), their sort and the 64 lottery rounds.
static void BM_ComputeNextStakeModifier(benchmark::State& state)
{
    CBenchChain chain(1000, 0);
    // An entry whose successor starts a new 300-second interval.
    const CBlockIndexEntry* pindexPrev = chain.vEntries[900];
    while (pindexPrev->pnextBest->GeneratedStakeModifier() == false)
        pindexPrev = pindexPrev->pnextBest;
    for (auto _ : state) {
        uint64_t nModifier = 0;
        bool fGenerated = false;
        ComputeNextStakeModifier(pindexPrev, nModifier, fGenerated);
        benchmark::DoNotOptimize(nModifier);
        if (!fGenerated)
            state.SkipWithError("no new interval");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeNextStakeModifier);
