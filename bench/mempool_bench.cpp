// Pool admission and input connection. CTxMemPool::accept of valid one- and
// two-input payments (each signature verified anew), the refusals peers
// cause most (a transaction already pooled, one spending a pooled
// out-point), which must be orders of magnitude cheaper than an admission,
// and ConnectInputs over a 100-input transaction with the signature cache
// kept empty (cold) and filled (warm). Items per second = transactions, or
// inputs for ConnectInputs.
#include "chain/blockfile.h"
#include "chain/fetchedinputs.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/options.h"
#include "crypto/key.h"
#include "primitives/block.h"
#include "script/interpreter.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int64_t COIN = 100000000;

CKey BenchKey()
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = 42;
    CKey key;
    key.SetSecret(vchSecret, true);
    return key;
}

CScript KeyScript(const CKey& key)
{
    return CScript() << key.GetPubKey().Raw() << OP_CHECKSIG;
}

void SignInputs(CTransaction& tx, const CKey& key)
{
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        std::vector<unsigned char> vchSig;
        key.SignDer(SignatureHash(KeyScript(key), tx, i, HASHTYPE_ALL), vchSig);
        vchSig.push_back(HASHTYPE_ALL);
        tx.vin[i].scriptSig = CScript() << vchSig;
    }
}

// A scratch data directory with an index, and funding transactions of
// nOutputs outputs of one coin each to the bench key, stored in the block
// files and indexed.
class CFunding
{
public:
    const CKey key = BenchKey();
    std::vector<COutPoint> vOutPoints;

    explicit CFunding(int nOutputs)
    {
        static bool fDataDir = false;
        if (!fDataDir) {
            std::string strTemplate =
                (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
            if (!mkdtemp(&strTemplate[0]))
                std::abort();
            setenv("XDG_DATA_HOME", strTemplate.c_str(), 1);
            SetLogFilePath((boost::filesystem::path(strTemplate) / "debug.log").string());
            fDataDir = true;
        }
        static unsigned char cSalt = 0;
        CBlock block;
        block.vtx.resize(1);
        block.vtx[0].vin.resize(1);
        block.vtx[0].vin[0].scriptSig = CScript() << std::vector<unsigned char>(4, ++cSalt);
        block.vtx[0].vout.push_back(CTxOut(0, CScript()));
        // Funding transactions of ten outputs each, like ordinary payments.
        for (int n = 0; n < nOutputs; n += 10) {
            CTransaction tx;
            tx.nTime = 1000;
            tx.vin.push_back(CTxIn(uint256(cSalt * 100000 + n + 1), 0));
            for (int i = n; i < nOutputs && i < n + 10; i++)
                tx.vout.push_back(CTxOut(COIN, KeyScript(key)));
            block.vtx.push_back(tx);
        }
        uint32_t nFile, nBlockPos;
        if (!WriteToDisk(block, nFile, nBlockPos))
            std::abort();
        CTxDB txdb("cr+");
        uint32_t nTxPos = nBlockPos + 80 + (block.vtx.size() < 253 ? 1 : 3);
        for (const CTransaction& tx : block.vtx) {
            txdb.UpdateTxIndex(tx.GetHash(), CTxIndexEntry(CDiskTxPos(nFile, nBlockPos, nTxPos), tx.vout.size()));
            nTxPos += tx.SerializedSize();
            if (&tx == &block.vtx[0])
                continue;
            for (uint32_t i = 0; i < tx.vout.size(); i++)
                vOutPoints.push_back(COutPoint(tx.GetHash(), i));
        }
    }

    // Signed payments, each spending nInputs funding outputs of its own and
    // paying them less a fee of 0.1 coin.
    std::vector<CTransaction> Payments(int nInputs) const
    {
        std::vector<CTransaction> vtx;
        for (size_t n = 0; n + nInputs <= vOutPoints.size(); n += nInputs) {
            CTransaction tx;
            tx.nTime = 2000;
            for (int i = 0; i < nInputs; i++)
                tx.vin.push_back(CTxIn(vOutPoints[n + i].hash, vOutPoints[n + i].n));
            tx.vout.push_back(CTxOut(nInputs * COIN - COIN / 10, KeyScript(key)));
            SignInputs(tx, key);
            vtx.push_back(tx);
        }
        return vtx;
    }
};

void ClearPool()
{
    LOCK(mempool.cs);
    mempool.mapPoolTx.clear();
    mempool.mapPoolSpends.clear();
}

void BM_MemPoolAccept(benchmark::State& state)
{
    const int nInputs = static_cast<int>(state.range(0));
    static CFunding funding(4000);
    std::vector<CTransaction> vtx = funding.Payments(nInputs);
    mapOptions["-maxsigcachesize"] = "0";  // every signature verified anew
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
    if (!fWarm)
        mapOptions["-maxsigcachesize"] = "0";
    PendingIndexMap mapPending;
    for (auto _ : state) {
        if (!ConnectInputs(tx, inputs, mapPending, posInMemPool, nullptr, false, false))
            state.SkipWithError("refused");
        for (auto& item : inputs)
            for (CDiskTxPos& pos : item.second.first.vSpent)
                pos.SetNull();
    }
    mapOptions.erase("-maxsigcachesize");
    state.SetItemsProcessed(state.iterations() * tx.vin.size());
}
BENCHMARK(BM_ConnectInputs)->Arg(0)->Arg(1);

}  // namespace
