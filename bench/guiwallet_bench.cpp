// The GUI wallet model on a wallet of 100,000 transactions (one coin to the
// wallet each, every one confirmed): what a new block costs the GUI thread
// (the poll after the height change: the four balance sums, nothing
// announced since nothing changed), and sendPayment of one recipient with
// the fee question answered yes (the balance check over the spendable
// outputs, coin selection, building and signing, the commit into the pool).
// Everything runs on the calling thread, the GUI thread: the CPU column is
// its time. Beside them, one of the four sums alone.
//
// The transaction history on the same wallet: the table model's first load
// (every row decomposed), the refresh after a new block as a sorted and
// filtered view sees it (the poll's change of the status and address
// columns makes the proxy test every row again, which refreshes every
// status), and one incremental insert through the proxy.
//
// A binary of its own: the model needs the toolkit's application object.
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/base58.h"
#include "common/netparams.h"
#include "common/uisignals.h"
#include "crypto/key.h"
#include "funding.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"
#include "scratchdir.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

namespace {

using namespace benchfunding;

CKeyID NumberedKeyId(unsigned char n)
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = n;
    CKey key;
    key.SetSecret(vchSecret, true);
    return key.GetPubKey().ComputeKeyId();
}

// nTx wallet transactions stored in one block file record and indexed (so
// the pool finds what a payment spends), each anchored in an index entry
// of its own on a best chain.
class CLargeWallet
{
    static std::string MakeWalletFile()
    {
        static int nFiles = 0;
        ScratchDataDirectory();
        const std::string strFile = "gui-bench-" + std::to_string(++nFiles) + ".dat";
        { CWalletDB db(strFile, "cr+"); }
        return strFile;
    }

public:
    const CKey key = BenchKey();
    // On a file of its own, which a commit writes to.
    const std::string strFile = MakeWalletFile();
    CWallet wallet{strFile};
    CBlockIndexEntry* pTip = nullptr;
    uint64_t nNextEntry = 1;

    explicit CLargeWallet(int nTx)
    {
        if (!wallet.AddKey(key))
            std::abort();
        CBlock block;
        for (int i = 0; i < nTx; i++) {
            CTransaction tx;
            tx.nTime = 1000;
            tx.vin.push_back(CTxIn(uint256(uint64_t(i + 1)), 0));
            tx.vout.push_back(CTxOut(COIN, KeyScript(key)));
            block.vtx.push_back(tx);
        }
        uint32_t nFile, nBlockPos;
        if (!WriteToDisk(block, nFile, nBlockPos))
            std::abort();
        {
            CTxDB txdb("cr+");
            uint32_t nTxPos = nBlockPos + 80 + 5;
            for (const CTransaction& tx : block.vtx) {
                if (!txdb.UpdateTxIndex(tx.GetHash(), CTxIndexEntry(CDiskTxPos(nFile, nBlockPos, nTxPos), 1)))
                    std::abort();
                nTxPos += tx.SerializedSize();
            }
        }

        LOCK2(cs_main, wallet.cs_wallet);
        wallet.vchDefaultPubKey = key.GetPubKey();  // change without a key pool
        pTip = InsertBlockIndexEntry(GenesisHash());
        pTip->nHeight = 0;
        pGenesisEntry = pTip;
        for (const CTransaction& tx : block.vtx) {
            CBlockIndexEntry* pentry = AppendEntry();
            pentry->hashMerkleRoot = tx.GetHash();
            CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
            wtx = CWalletTx(&wallet, tx);
            wtx.hashBlock = pentry->GetBlockHash();
            wtx.nIndexInBlock = 0;
        }
        // Deep enough for every selection tier.
        for (int i = 0; i < 10; i++)
            AppendEntry();
    }
    ~CLargeWallet() { ClearBlockIndex(); }

    // A new best block holding nothing of the wallet's.
    CBlockIndexEntry* AppendEntry() REQUIRES(cs_main)
    {
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(uint256(uint64_t(10000000) + nNextEntry++));
        pentry->pprev = pTip;
        pentry->nHeight = pTip->nHeight + 1;
        pentry->nTime = 2000;
        pTip->pnextBest = pentry;
        pTip = pentry;
        pBestEntry = pentry;
        hashBestChain = pentry->GetBlockHash();
        nBestHeight = pentry->nHeight;
        PublishBestChain(pentry->GetBlockTime());
        return pentry;
    }
};

void BM_GuiBalanceCheckAfterNewBlock(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    WalletModel model(&bench.wallet, nullptr);
    model.pollBalanceChanged();  // the first read fills the caches
    if (model.spendableBalance() != state.range(0) * COIN)
        state.SkipWithError("wrong balance");
    for (auto _ : state) {
        state.PauseTiming();
        {
            LOCK(cs_main);
            bench.AppendEntry();
        }
        state.ResumeTiming();
        model.pollBalanceChanged();
    }
}
BENCHMARK(BM_GuiBalanceCheckAfterNewBlock)->Arg(100000)->Unit(benchmark::kMillisecond);

// For comparison: one of the four sums alone, on the same wallet.
void BM_GuiTrustedBalanceSumAlone(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    LOCK(cs_main);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.wallet.SumTrustedBalance());
}
BENCHMARK(BM_GuiTrustedBalanceSumAlone)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GuiSendPaymentOneRecipient(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    WalletModel model(&bench.wallet, nullptr);
    boost::signals2::scoped_connection fee = uiSignals.ConfirmFee.connect([](int64_t, const std::string&) { return true; });
    const QString strTo = QString::fromStdString(CBase58Address(NumberedKeyId(7)).ToText());
    for (auto _ : state) {
        const SendResult result = model.sendPayment({{strTo, "", COIN / 2}}, nullptr);
        if (result.status != Sent)
            state.SkipWithError("not sent");
    }
    ClearPool();
}
BENCHMARK(BM_GuiSendPaymentOneRecipient)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GuiHistoryFirstLoad(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TransactionTableModel model(&bench.wallet, nullptr);
        if (model.rowCount() != state.range(0))
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_GuiHistoryFirstLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The history's table under the proxy the views put on it, sorted by date.
struct CHistoryView {
    TransactionTableModel model;
    TransactionFilterProxy proxy;
    explicit CHistoryView(CWallet* wallet) : model(wallet, nullptr)
    {
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(true);
        proxy.setSortRole(Qt::EditRole);
        proxy.sort(TransactionTableModel::DateColumn, Qt::DescendingOrder);
    }
};

void BM_GuiHistoryRefreshAfterNewBlock(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    CHistoryView view(&bench.wallet);
    view.model.updateConfirmations();  // the first poll
    for (auto _ : state) {
        state.PauseTiming();
        {
            LOCK(cs_main);
            bench.AppendEntry();
        }
        state.ResumeTiming();
        view.model.updateConfirmations();
    }
    if (view.proxy.index(0, 0).data(TransactionTableModel::StateRole).toInt() != TransactionRowStatus::Settled)
        state.SkipWithError("not refreshed");
}
BENCHMARK(BM_GuiHistoryRefreshAfterNewBlock)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// For comparison: the poll with no view on the model, and the statuses of
// one screen of rows asked for afterwards.
void BM_GuiHistoryRefreshOneScreen(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    TransactionTableModel model(&bench.wallet, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        {
            LOCK(cs_main);
            bench.AppendEntry();
        }
        state.ResumeTiming();
        model.updateConfirmations();
        for (int i = 0; i < 30; i++)
            benchmark::DoNotOptimize(model.index(i, 0).data(TransactionTableModel::StateRole));
    }
}
BENCHMARK(BM_GuiHistoryRefreshOneScreen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GuiHistoryInsertOne(benchmark::State& state)
{
    CLargeWallet bench(static_cast<int>(state.range(0)));
    CHistoryView view(&bench.wallet);
    uint64_t nNext = 1;
    for (auto _ : state) {
        state.PauseTiming();
        CTransaction tx;
        tx.nTime = 3000;
        tx.vin.push_back(CTxIn(uint256(uint64_t(5000000) + nNext++), 0));
        tx.vout.push_back(CTxOut(COIN, KeyScript(bench.key)));
        const uint256 hash = tx.GetHash();
        {
            LOCK(bench.wallet.cs_wallet);
            bench.wallet.mapWallet[hash] = CWalletTx(&bench.wallet, tx);
        }
        const QString strHash = QString::fromStdString(hash.ToHex());
        state.ResumeTiming();
        view.model.updateTransaction(strHash, CT_NEW);
        state.PauseTiming();
        if (view.model.rowCount() != state.range(0) + 1)
            state.SkipWithError("not inserted");
        {
            LOCK(bench.wallet.cs_wallet);
            bench.wallet.mapWallet.erase(hash);
        }
        view.model.updateTransaction(strHash, CT_DELETED);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GuiHistoryInsertOne)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
