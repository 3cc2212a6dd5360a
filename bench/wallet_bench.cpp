// The wallet's trusted balance, which the GUI polls every 500 ms: summed over
// 10,000 and 100,000 confirmed wallet transactions of two outputs each (one
// to the wallet), with every cached amount cleared before each sum (cold)
// and with the caches filled (warm). Each transaction lies in a block of its
// own on the best chain. Items per second = wallet transactions.
//
// And what a block that confirms one of those transactions costs the wallet
// (AddToWallet of the anchored copy): with its own output marked spent by a
// wallet transaction that is neither pooled nor confirmed, the pool and the
// index are asked for a live spender before the flag is cleared; with the
// output unspent nothing is asked.
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/netparams.h"
#include "crypto/key.h"
#include "funding.h"
#include "primitives/script.h"
#include "scratchdir.h"
#include "wallet/wallet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

CKey NumberedKey(unsigned char n)
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = n;
    CKey key;
    key.SetSecret(vchSecret, true);
    return key;
}

CScript PayToKeyHash(const CKey& key)
{
    CScript script;
    script.AssignDestination(key.GetPubKey().ComputeKeyId());
    return script;
}

// A best chain of nTx blocks after the genesis, one wallet transaction in
// each, in a wallet holding the key of one output of every transaction.
class CBenchWallet
{
public:
    CWallet wallet;

    explicit CBenchWallet(int nTx)
    {
        const CKey keyMine = NumberedKey(1);
        if (!wallet.AddKey(keyMine))
            std::abort();
        const CScript scriptMine = PayToKeyHash(keyMine), scriptOther = PayToKeyHash(NumberedKey(2));

        LOCK2(cs_main, wallet.cs_wallet);
        CBlockIndexEntry* pprev = InsertBlockIndexEntry(GenesisHash());
        pprev->nHeight = 0;
        pGenesisEntry = pprev;
        for (int i = 0; i < nTx; i++) {
            CTransaction tx;
            tx.nTime = 1000 + i;
            tx.vin.push_back(CTxIn(uint256(uint64_t(i + 1)), 0));
            tx.vout.push_back(CTxOut(100000 + i, scriptOther));
            tx.vout.push_back(CTxOut(5000000, scriptMine));
            const uint256 hash = tx.GetHash();

            CBlockIndexEntry* pentry = InsertBlockIndexEntry(uint256(uint64_t(1000000 + i)));
            pentry->pprev = pprev;
            pentry->nHeight = pprev->nHeight + 1;
            pentry->hashMerkleRoot = hash;
            pprev->pnextBest = pentry;
            pprev = pentry;

            CWalletTx& wtx = wallet.mapWallet[hash];
            wtx = CWalletTx(&wallet, tx);
            wtx.hashBlock = pentry->GetBlockHash();
            wtx.nIndexInBlock = 0;
        }
        pBestEntry = pprev;
        hashBestChain = pprev->GetBlockHash();
        nBestHeight = pprev->nHeight;
    }

    ~CBenchWallet() { benchfunding::ClearBlockIndex(); }
};

void TrustedBalance(benchmark::State& state, bool fCold)
{
    const int nTx = static_cast<int>(state.range(0));
    CBenchWallet bench(nTx);
    LOCK(cs_main);
    if (bench.wallet.SumTrustedBalance() != int64_t(nTx) * 5000000)
        state.SkipWithError("wrong balance");
    for (auto _ : state) {
        if (fCold)
            bench.wallet.ClearCachedAmounts();
        benchmark::DoNotOptimize(bench.wallet.SumTrustedBalance());
    }
    state.SetItemsProcessed(state.iterations() * nTx);
}

void BM_TrustedBalanceCold(benchmark::State& state) { TrustedBalance(state, true); }
void BM_TrustedBalanceWarm(benchmark::State& state) { TrustedBalance(state, false); }

void ConfirmOwnTransaction(benchmark::State& state, bool fSpent)
{
    ScratchDataDirectory();  // the spender search reads the index
    { CTxDB txdb("cr+"); }
    const int nTx = static_cast<int>(state.range(0));
    CBenchWallet bench(nTx);
    LOCK2(cs_main, bench.wallet.cs_wallet);
    CWalletTx& wtx = bench.wallet.mapWallet.rbegin()->second;
    const CWalletTx wtxConfirmed = wtx;
    CTransaction txSpender;
    txSpender.vin.push_back(CTxIn(wtx.GetHash(), 1));
    txSpender.vout.push_back(CTxOut(1000, CScript()));
    bench.wallet.mapWallet[txSpender.GetHash()] = CWalletTx(&bench.wallet, txSpender);
    for (auto _ : state) {
        if (fSpent)
            wtx.MarkSpent(1);
        if (!bench.wallet.AddToWallet(wtxConfirmed) || wtx.IsSpent(1))
            state.SkipWithError("not confirmed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ConfirmOwnTransactionSpent(benchmark::State& state) { ConfirmOwnTransaction(state, true); }
void BM_ConfirmOwnTransactionUnspent(benchmark::State& state) { ConfirmOwnTransaction(state, false); }

BENCHMARK(BM_TrustedBalanceCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrustedBalanceWarm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmOwnTransactionSpent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfirmOwnTransactionUnspent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
