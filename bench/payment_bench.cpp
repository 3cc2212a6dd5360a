// Payment building: BuildTransaction of a payment that spends 1, 10 and 100
// coins 4 blocks deep (coin selection, every input signed in every fee
// round, the supporting-transaction walk through the index), beside
// SignInput of one input, the signing cost per input; each with the keys'
// signing on libsecp256k1 (secp:1) and on OpenSSL as before (secp:0). Items
// per second = inputs.
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/netparams.h"
#include "crypto/key.h"
#include "funding.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "wallet/coincontrol.h"
#include "wallet/keypool.h"
#include "wallet/keystore.h"
#include "wallet/wallet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace benchfunding;

// A wallet holding the funding's coins, their block 4 deep in a best chain
// of index entries.
class CPaymentWallet
{
public:
    CFunding funding;
    CWallet wallet;

    explicit CPaymentWallet(int nCoins) : funding(nCoins)
    {
        if (!wallet.AddKey(funding.key))
            std::abort();
        CBlock block;
        {
            CTxDB txdb("r");
            CTxIndexEntry txindex;
            if (!txdb.ReadTxIndex(funding.vOutPoints[0].hash, txindex) ||
                !ReadFromDisk(block, txindex.pos.nFile, txindex.pos.nBlockPos, true))
                std::abort();
        }
        ClearBlockIndex();
        LOCK2(cs_main, wallet.cs_wallet);
        CBlockIndexEntry* pprev = nullptr;
        for (int nHeight = 0; nHeight <= 4; nHeight++) {
            const uint256 hash = nHeight == 0 ? GenesisHash()
                                 : nHeight == 1 ? funding.hashBlock
                                                : uint256(uint64_t(5000000 + nHeight));
            CBlockIndexEntry* pentry = InsertBlockIndexEntry(hash);
            pentry->nHeight = nHeight;
            pentry->pprev = pprev;
            if (pprev)
                pprev->pnextBest = pentry;
            else
                pGenesisEntry = pentry;
            if (nHeight == 1)
                pentry->hashMerkleRoot = block.BuildMerkleTree();
            pprev = pentry;
        }
        pBestEntry = pprev;
        hashBestChain = pprev->GetBlockHash();
        nBestHeight = pprev->nHeight;
        for (size_t i = 1; i < block.vtx.size(); i++) {
            CWalletTx& wtx = wallet.mapWallet[block.vtx[i].GetHash()];
            wtx = CWalletTx(&wallet, block.vtx[i]);
            wtx.SetMerkleBranch(&block);
        }
    }
    ~CPaymentWallet() { ClearBlockIndex(); }
};

void BM_BuildTransaction(benchmark::State& state)
{
    const int nInputs = static_cast<int>(state.range(0));
    UseSecp256k1Signing(state.range(1) != 0);
    CPaymentWallet bench(nInputs);
    // Needs every coin once the fee for the size is paid.
    const int64_t nPay = nInputs * COIN - (17 * nInputs + 100) * COIN / 1000;
    CManualCoinSelection coinControl;  // selects nothing; only the change address
    coinControl.destChange = BenchKey().GetPubKey().ComputeKeyId();
    const CScript scriptTo = KeyScript(BenchKey());
    for (auto _ : state) {
        CWalletTx wtx;
        CReserveKey reservekey(&bench.wallet);
        int64_t nFee;
        if (!bench.wallet.BuildTransaction(scriptTo, nPay, wtx, reservekey, nFee, &coinControl) ||
            wtx.vin.size() != size_t(nInputs))
            state.SkipWithError("payment not built from every coin");
    }
    UseSecp256k1Signing(true);
    state.SetItemsProcessed(state.iterations() * nInputs);
}
BENCHMARK(BM_BuildTransaction)
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"", "secp"})
    ->Unit(benchmark::kMillisecond);

void BM_SignInput(benchmark::State& state)
{
    UseSecp256k1Signing(state.range(0) != 0);
    CBasicKeyStore keystore;
    keystore.AddKey(BenchKey());
    CTransaction txFrom;
    txFrom.vin.push_back(CTxIn(uint256(uint64_t(7)), 0));
    txFrom.vout.push_back(CTxOut(COIN, KeyScript(BenchKey())));
    CTransaction tx;
    tx.vin.push_back(CTxIn(txFrom.GetHash(), 0));
    tx.vout.push_back(CTxOut(COIN / 2, KeyScript(BenchKey())));
    for (auto _ : state) {
        tx.nTime++;  // a new signature hash each time
        if (!SignInput(keystore, txFrom, tx, 0, HASHTYPE_ALL))
            state.SkipWithError("not signed");
    }
    UseSecp256k1Signing(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignInput)->ArgName("secp")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
