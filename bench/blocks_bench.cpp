// Connecting a synthetic chain of 200 blocks of 100 two-input payments
// (blocks per second; inputs per second in the counter) with the signature
// cache off and warm, and the latency of a reorganisation of depth 1, 10 and
// 100 between two branches of empty blocks. Each connection runs through the
// best-chain switch: the chain is disconnected back to the genesis untimed,
// then connected again in one batch. The blocks carry a nearly free proof of
// work, which the switch does not look at.
#include "chain/bestchain.h"
#include "chain/blockaccept.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "chain/genesis.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "crypto/bignum.h"
#include "funding.h"
#include "script/scriptsettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace benchfunding;

namespace {

CBlock MineOn(const uint256& hashPrev, int nHeight, const std::vector<CTransaction>& vtx, uint32_t nSalt)
{
    CBlock block;
    block.hashPrevBlock = hashPrev;
    block.nTime = GENESIS_TIME + 120 * nHeight;
    block.nBits = NetParams().bnWorkLimit.ToCompact();
    CTransaction coinbase;
    coinbase.nTime = block.nTime;
    coinbase.vin.push_back(CTxIn());
    coinbase.vin[0].scriptSig.AppendInteger(nHeight).AppendInteger(nSalt);
    coinbase.vout.push_back(CTxOut(COIN, KeyScript(BenchKey())));
    block.vtx.push_back(coinbase);
    block.vtx.insert(block.vtx.end(), vtx.begin(), vtx.end());
    block.hashMerkleRoot = block.BuildMerkleTree();
    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    while (block.GetHash() > bnTarget.ToUint256())
        block.nNonce++;
    return block;
}

// The test network's genesis, stored and indexed, then the easy work limit.
CBlock& Genesis()
{
    static CBlock genesis = [] {
        CFunding funding(0);  // the data directory and the index
        fTestNet = true;
        CBlock block = BuildGenesisBlock(NetParams());
        uint32_t nFile, nBlockPos;
        LOCK(cs_main);
        if (!WriteToDisk(block, nFile, nBlockPos) || !AddToBlockIndex(block, nFile, nBlockPos, uint256()))
            std::abort();
        static CNetworkParams easyWork = NetParams();
        easyWork.bnWorkLimit = CBigNum(~uint256() >> 1);
        SetNetParamsOverride(&easyWork);
        return block;
    }();
    return genesis;
}

// Accepts the chain on top of the genesis; returns its blocks.
std::vector<CBlock> AcceptChain(const uint256& hashFork, int nForkHeight, int nLength, int nPayments, uint32_t nSalt)
{
    std::vector<CTransaction> vPayments;
    if (nPayments) {
        CFunding funding(2 * nPayments * nLength);
        vPayments = funding.Payments(2);
    }
    std::vector<CBlock> vBlocks;
    uint256 hashPrev = hashFork;
    LOCK(cs_main);
    for (int n = 0; n < nLength; n++) {
        std::vector<CTransaction> vtx(vPayments.begin() + n * nPayments, vPayments.begin() + (n + 1) * nPayments);
        vBlocks.push_back(MineOn(hashPrev, nForkHeight + n + 1, vtx, nSalt));
        if (!AcceptBlock(vBlocks.back()))
            std::abort();
        hashPrev = vBlocks.back().GetHash();
    }
    return vBlocks;
}

void SwitchTo(CBlock& block)
{
    CTxDB txdb("r+");
    if (!SetBestChain(block, txdb, mapBlockIndex.at(block.GetHash())))
        std::abort();
}

void BM_ConnectChain(benchmark::State& state)
{
    const bool fWarm = state.range(0) != 0;
    CBlock& genesis = Genesis();
    // Built with the cache off, so the cold run starts with none of the
    // chain's signatures in it (a cache that is off is still looked up).
    mapOptions["-maxsigcachesize"] = "0";
    LoadScriptSettingsFromOptions();
    static std::vector<CBlock> vChain = AcceptChain(genesis.GetHash(), 0, 200, 100, 1);
    mapOptions["-maxsigcachesize"] = fWarm ? "100000" : "0";
    LoadScriptSettingsFromOptions();
    LOCK(cs_main);
    SwitchTo(vChain.back());  // the tip, filling the cache when it is on
    for (auto _ : state) {
        state.PauseTiming();
        SwitchTo(genesis);
        ClearPool();
        state.ResumeTiming();
        SwitchTo(vChain.back());
    }
    mapOptions.erase("-maxsigcachesize");
    LoadScriptSettingsFromOptions();
    state.SetItemsProcessed(state.iterations() * vChain.size());
    state.counters["inputs"] = benchmark::Counter(state.iterations() * 200.0 * 100 * 2, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConnectChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Alternates between two branches of the given depth on the chain's tip.
void BM_ReorganizeDepth(benchmark::State& state)
{
    const int nDepth = static_cast<int>(state.range(0));
    CBlock& genesis = Genesis();
    LOCK(cs_main);
    SwitchTo(genesis);
    // The function runs more than once per depth: new blocks each time.
    static uint32_t nSalt = 1000;
    nSalt += 2;
    std::vector<CBlock> vA = AcceptChain(genesis.GetHash(), 0, nDepth, 0, nSalt);
    std::vector<CBlock> vB = AcceptChain(genesis.GetHash(), 0, nDepth + 1, 0, nSalt + 1);
    bool fToA = true;
    for (auto _ : state) {
        SwitchTo(fToA ? vA.back() : vB.back());
        fToA = !fToA;
    }
}
BENCHMARK(BM_ReorganizeDepth)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
