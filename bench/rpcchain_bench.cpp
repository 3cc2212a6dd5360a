// The chain commands on the fixture chain (test/chain/fixturechain.h):
// getblock with every transaction described, of a block of 1 MB (about
// 4,400 payments of one input and two outputs), and getmininginfo on the
// 3,000 blocks, each through the command table and written as the reply's
// text (commands per second). Beside getmininginfo, the hash-rate estimate
// computed as a walk of the whole chain, as every call did before the walk
// was carried on from the previous tip. A binary of its own: it replaces
// the process's chain state.
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txcheck.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "rpc/chainestimates.h"
#include "rpc/commandtable.h"
#include "rpc/json.h"
#include "test/chain/fixturechain.h"

#include "scratchnet.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool FixtureChainImported()
{
    static const bool fImported = [] {
        UseScratchTestNetwork();
        RegisterRpcCommands();
        return ImportFixtureChain();
    }();
    return fImported;
}

// The command's reply text; a failure stops the run.
std::string ReplyText(benchmark::State& state, const std::string& strCommand, const CJsonArray& params)
{
    try {
        return WriteJson(rpcMethodTable.Execute(strCommand, params));
    } catch (const CJsonValue& objError) {
        state.SkipWithError((strCommand + ": " + WriteJson(objError)).c_str());
        return std::string();
    }
}

// A block of about 1 MB on the fixture's tip, stored and indexed off the
// best chain: its payments spend made-up coins, which the description does
// not look at.
uint256 StoredMegabyteBlock()
{
    static const uint256 hash = [] {
        CBlock block;
        block.hashPrevBlock = FixtureTipHash();
        block.nTime = uint32_t(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1));
        CTransaction coinbase;
        coinbase.nTime = block.nTime;
        coinbase.vin.push_back(CTxIn());
        coinbase.vin[0].scriptSig.AppendInteger(FIXTURE_TIP_HEIGHT + 1);
        CScript scriptFixtureKey;
        scriptFixtureKey.AssignDestination(FixtureKey().GetPubKey().ComputeKeyId());
        coinbase.vout.push_back(CTxOut(3100000000, scriptFixtureKey));
        block.vtx.push_back(coinbase);
        const std::vector<unsigned char> vchSig(72, 0x30), vchPubKey = FixtureKey().GetPubKey().Raw();
        // Up to the largest block a node stores.
        size_t nSize = SerializedSize(block, STREAM_NETWORK, PEER_PROTOCOL_NUMBER) + 2;
        for (uint32_t n = 0;; n++) {
            CTransaction tx;
            tx.nTime = block.nTime;
            uint256 hashPrev;
            hashPrev.AssignHex(std::to_string(n + 1).c_str());
            tx.vin.push_back(CTxIn(hashPrev, n % 3, CScript() << vchSig << vchPubKey));
            CScript scriptPay;
            scriptPay.AssignDestination(CKeyID(Hash160(hashPrev.begin(), hashPrev.end())));
            tx.vout.push_back(CTxOut(100000000 + n, scriptPay));
            tx.vout.push_back(CTxOut(200000000 + n, coinbase.vout[0].scriptPubKey));
            nSize += tx.SerializedSize();
            if (nSize >= MAX_BLOCK_BYTES)
                break;
            block.vtx.push_back(tx);
        }
        block.hashMerkleRoot = block.BuildMerkleTree();
        // A proof of work at the network's limit, which the block reader checks.
        block.nBits = NetParams().bnWorkLimit.ToCompact();
        CBigNum bnTarget;
        bnTarget.FromCompact(block.nBits);
        while (block.GetHash() > bnTarget.ToUint256())
            block.nNonce++;
        uint32_t nFile, nBlockPos;
        LOCK(cs_main);
        if (!WriteToDisk(block, nFile, nBlockPos))
            std::abort();
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(block.GetHash());
        *pentry = CBlockIndexEntry(nFile, nBlockPos, block);
        pentry->phashBlock = &mapBlockIndex.find(block.GetHash())->first;
        pentry->pprev = pBestEntry;
        pentry->nHeight = pBestEntry->nHeight + 1;
        return block.GetHash();
    }();
    return hash;
}

void BM_GetBlockWithTransactions1MB(benchmark::State& state)
{
    if (!FixtureChainImported()) {
        state.SkipWithError("the import failed");
        return;
    }
    const std::string strHash = StoredMegabyteBlock().ToHex();
    size_t nReplyBytes = 0;
    for (auto _ : state) {
        const std::string strReply = ReplyText(state, "getblock", {strHash, true});
        nReplyBytes = strReply.size();
        benchmark::DoNotOptimize(strReply.data());
    }
    state.counters["reply_MB"] = double(nReplyBytes) / 1e6;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetBlockWithTransactions1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetMiningInfo(benchmark::State& state)
{
    if (!FixtureChainImported()) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        const std::string strReply = ReplyText(state, "getmininginfo", {});
        benchmark::DoNotOptimize(strReply.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetMiningInfo)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The estimate as a walk from the genesis on every call.
void BM_PowHashRateByWholeWalk(benchmark::State& state)
{
    if (!FixtureChainImported()) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        LOCK(cs_main);
        int64_t nSpacing = 30;
        const CBlockIndexEntry* pprev = pGenesisEntry;
        for (const CBlockIndexEntry* pentry = pGenesisEntry; pentry; pentry = pentry->pnextBest) {
            if (pentry->IsProofOfStake())
                continue;
            nSpacing = (71 * nSpacing + 2 * (pentry->GetBlockTime() - pprev->GetBlockTime())) / 73;
            if (nSpacing < 30)
                nSpacing = 30;
            pprev = pentry;
        }
        benchmark::DoNotOptimize(GetDifficulty(nullptr) * 4294.967296 / double(nSpacing));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PowHashRateByWholeWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PowHashRateCarriedOn(benchmark::State& state)
{
    if (!FixtureChainImported()) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        LOCK(cs_main);
        benchmark::DoNotOptimize(GetPowMegaHashesPerSecond());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PowHashRateCarriedOn)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
