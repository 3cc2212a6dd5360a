// The coinstake search over 1,000 coins of the fixture chain
// (test/chain/fixturechain.h): the coin generations of heights 1901 to 2900,
// 31 coins each, in a wallet holding the fixture key, staked at the time of
// height 3000. Without a kernel (a zero target) the search tries every coin
// at 60 timestamps. With one (a target every coin of a coin-day meets) it
// stops at the first coin tried: the coins go into the wallet youngest
// first, which in practice puts the youngest first in the wallet's order, a
// coin of 3.3 hours whose stake is split and takes no extra input. (An
// unsplit kernel here would merge coins of more than a day up to 1000 coins,
// whose coin age, above 922 coin-days, may wrap the reward below 0: then
// merged inputs are dropped until it is positive.) Beside them one kernel test of such a coin, of which the full
// search makes 60,000. A binary of its own: it replaces the process's whole
// chain state.
#include "chain/blockindex.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "primitives/block.h"
#include "test/chain/fixturechain.h"
#include "wallet/wallet.h"

#include "scratchnet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

const int nFirstHeight = 1901;
const int nCoins = 1000;
const uint32_t nNoKernelBits = 0;
const uint32_t nAnyKernelBits = 0x2100ffff;

// The fixture chain and a wallet holding its 1,000 coins; null when the
// import fails.
CWallet* StakingWallet()
{
    static const std::unique_ptr<CWallet> pwallet = []() -> std::unique_ptr<CWallet> {
        UseScratchTestNetwork();
        if (!ImportFixtureChain())
            return nullptr;
        std::unique_ptr<CWallet> pw(new CWallet);
        LOCK2(cs_main, pw->cs_wallet);
        if (!pw->AddKey(FixtureKey()))
            return nullptr;
        // Youngest first (see above).
        for (int nHeight = nFirstHeight + nCoins - 1; nHeight >= nFirstHeight; nHeight--) {
            CBlock block;
            if (!ReadFromDisk(block, FindBlockIndexEntryByHeight(nHeight)))
                return nullptr;
            CWalletTx& wtx = pw->mapWallet[block.vtx[0].GetHash()];
            wtx = CWalletTx(pw.get(), block.vtx[0]);
            if (wtx.SetMerkleBranch(&block) < 20)
                return nullptr;
        }
        return pw;
    }();
    return pwallet.get();
}

uint32_t StakeTime() { return static_cast<uint32_t>(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1)); }

// Range 0: whether a kernel is found.
void BM_CreateCoinStake(benchmark::State& state)
{
    CWallet* pwallet = StakingWallet();
    if (pwallet == nullptr) {
        state.SkipWithError("the fixture chain or its coins did not load");
        return;
    }
    const bool fFound = state.range(0) != 0;
    size_t nInputs = 0, nOutputs = 0;
    for (auto _ : state) {
        CTransaction txNew;
        txNew.nTime = StakeTime();
        CKey key;
        if (pwallet->CreateCoinStake(*pwallet, fFound ? nAnyKernelBits : nNoKernelBits, 60, 0, txNew, key) != fFound) {
            state.SkipWithError(fFound ? "no coinstake made" : "a kernel was found");
            break;
        }
        nInputs = txNew.vin.size();
        nOutputs = txNew.vout.size();
    }
    state.counters["inputs"] = static_cast<double>(nInputs);
    state.counters["outputs"] = static_cast<double>(nOutputs);
}
BENCHMARK(BM_CreateCoinStake)->Arg(0)->Arg(1)->ArgName("found")->Unit(benchmark::kMillisecond)->UseRealTime();

// One kernel test of the coin of height 2400 as the search makes it.
void BM_FixtureKernelTest(benchmark::State& state)
{
    if (StakingWallet() == nullptr) {
        state.SkipWithError("the fixture chain or its coins did not load");
        return;
    }
    CBlock block;
    CTxIndexEntry txindex;
    {
        LOCK(cs_main);
        CTxDB txdb("r");
        if (!ReadFromDisk(block, FindBlockIndexEntryByHeight(2400)) ||
            !txdb.ReadTxIndex(block.vtx[0].GetHash(), txindex)) {
            state.SkipWithError("the coin did not read");
            return;
        }
    }
    const CTransaction txCoin = block.vtx[0];
    block.vtx.clear();
    const COutPoint prevout(txCoin.GetHash(), 0);
    uint32_t nTime = StakeTime();
    for (auto _ : state) {
        uint256 hashProof, target;
        LOCK(cs_main);
        benchmark::DoNotOptimize(CheckStakeKernelHash(nNoKernelBits, block, txindex.pos.nTxPos - txindex.pos.nBlockPos,
                                                      txCoin, prevout, nTime--, hashProof, target, false));
        if (nTime < StakeTime() - 60)
            nTime = StakeTime();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixtureKernelTest);

}  // namespace
