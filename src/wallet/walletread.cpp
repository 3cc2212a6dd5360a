/*
 * Looks things up in mapWallet, mapAddressBook and setKeyPool and hands back rows, sums, copies or
 * pointers into mapWallet. FindWalletTx is the lookup that FindWalletOutput and CoinOrigin build
 * on; AddressLabel, itself built on FindAddressLabel, supplies the receipt labels of WalletTxRows.
 * ReadBalances gathers four totals in one pass and holds back a failed total until the pass is
 * over. Nothing here locks cs_main or cs_wallet, so iterators and pointers are good only under the
 * caller's locks.
 */
#include "wallet/walletread.h"

#include "primitives/amount.h"
#include "script/destination.h"
#include "wallet/ismine.h"
#include "wallet/wallettx.h"

#include <exception>
#include <stdexcept>

const CWalletTx* FindWalletTx(const CWallet& wallet, const uint256& hash)
{
    auto mi = wallet.mapWallet.find(hash);
    return mi == wallet.mapWallet.end() ? nullptr : &mi->second;
}

size_t WalletTxCount(const CWallet& wallet) { return wallet.mapWallet.size(); }

std::vector<CWalletTxRow> WalletTxRows(const CWallet& wallet, const CWalletTx& wtx, const std::string& strAccount,
                                       int nMinDepth)
{
    DestinationAmounts listReceived, listSent;
    int64_t nFee;
    std::string strSentAccount;
    wtx.GetAmounts(listReceived, listSent, nFee, strSentAccount);
    const bool fAllAccounts = strAccount == "*";
    std::vector<CWalletTxRow> rows;

    // Sends ignore nMinDepth, which is tested further down for receipts only. Each send row
    // repeats the whole fee: two outputs with a fee of 10 give two rows that both say 10, so the
    // fees of the rows must not be added up.
    if (!wtx.IsCoinStake() && (fAllAccounts || strAccount == strSentAccount)) {
        for (const auto& sent : listSent)
            rows.push_back(CWalletTxRow{WalletTxRowKind::Send, strSentAccount, sent.first, -sent.second, nFee});
    }

    const int nDepth = wtx.ChainDepth();
    // The sends already gathered are still returned when the transaction is too shallow or in
    // conflict.
    if (listReceived.empty() || nDepth < nMinDepth)
        return rows;
    const bool fGenerated = wtx.IsCoinBase() || wtx.IsCoinStake();
    // Depth is tested before maturity, so a generated transaction at depth 0 is an Orphan, not
    // Immature. At depth 5 with blocks still to wait it is Immature, with none left Generate.
    const WalletTxRowKind kind = !fGenerated                   ? WalletTxRowKind::Receive
                                 : nDepth <= 0                 ? WalletTxRowKind::Orphan
                                 : wtx.BlocksToMaturity() <= 0 ? WalletTxRowKind::Generate
                                                               : WalletTxRowKind::Immature;
    for (const auto& received : listReceived) {
        const std::string strLabel = AddressLabel(wallet, received.first);
        if (!fAllAccounts && strAccount != strLabel)
            continue;
        // A coinstake's one receipt is the stake's net gain.
        rows.push_back(
            CWalletTxRow{kind, strLabel, received.first, wtx.IsCoinStake() ? -nFee : received.second, 0});
        // Reached only by a receipt that passed the label test, so another account's receipt does
        // not end the search. A stake of 100 that pays out 103 has a fee of -3 and gives one row
        // of +3.
        if (wtx.IsCoinStake())
            break;
    }
    return rows;
}

namespace {

// One running sum of ReadBalances: its first failure is kept, and the sum
// takes nothing more after it.
struct CCheckedSum {
    int64_t& nTotal;
    const char* pszError;
    std::exception_ptr pFailure;

    // The values read the chain.
    template <typename Value>
    void Add(Value value) REQUIRES(cs_main)
    {
        // After a failure value() is not even called, so nTotal stays where it stood and the first
        // error is not replaced.
        if (pFailure)
            return;
        // value() runs inside the try, which is why Add takes a callable and not a number: a
        // std::runtime_error from working out the credit is kept just like a sum out of range.
        // Other exception types leave ReadBalances at once.
        try {
            if (!AddMoney(nTotal, value()))
                throw std::runtime_error(pszError);
        } catch (const std::runtime_error&) {
            pFailure = std::current_exception();
        }
    }
};

}  // namespace

CWalletBalances ReadBalances(const CWallet& wallet)
{
    CWalletBalances balances;
    CCheckedSum trusted{balances.nTrusted, "CWallet::SumTrustedBalance() : value out of range", nullptr};
    CCheckedSum stake{balances.nStake, "CWallet::SumImmatureStake() : value out of range", nullptr};
    CCheckedSum unconfirmed{balances.nUnconfirmed, "CWallet::SumUnconfirmedBalance() : value out of range", nullptr};
    CCheckedSum immature{balances.nImmature, "CWallet::SumImmatureBalance() : value out of range", nullptr};
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        const auto availableCredit = [&]() REQUIRES(cs_main) { return wtx.GetAvailableCredit(); };
        const bool fConfirmed = wtx.CountsAsConfirmed();
        if (fConfirmed)
            trusted.Add(availableCredit);
        if (!wtx.IsFinal() || !fConfirmed)
            unconfirmed.Add(availableCredit);
        const bool fCoinBase = wtx.IsCoinBase(), fCoinStake = wtx.IsCoinStake();
        if ((fCoinBase || fCoinStake) && wtx.ChainDepth() > 0 && wtx.BlocksToMaturity() > 0)
            (fCoinBase ? immature : stake).Add([&]() { return wallet.GetCredit(wtx); });
    }
    // Failures are thrown only now so that the order of this list decides, not the order of the
    // walk: if immature fails at the second transaction and trusted at the ninth, the caller gets
    // the error of trusted.
    for (const CCheckedSum* pSum : {&trusted, &stake, &unconfirmed, &immature}) {
        if (pSum->pFailure)
            std::rethrow_exception(pSum->pFailure);
    }
    return balances;
}

std::vector<CSpendableOutput> SpendableOutputs(const CWallet& wallet, bool fOnlyConfirmed,
                                               const CManualCoinSelection* pSelection)
{
    std::vector<CSpendableOutput> outputs;
    wallet.ListSpendableOutputs(outputs, fOnlyConfirmed, pSelection);
    return outputs;
}

bool FindWalletOutput(const CWallet& wallet, const COutPoint& outPoint, CSpendableOutput& outputRet)
{
    const CWalletTx* pwtx = FindWalletTx(wallet, outPoint.hash);
    if (!pwtx || outPoint.n >= pwtx->vout.size())
        return false;
    const int nDepth = pwtx->ChainDepth();
    // Depth 0 passes, so an output not yet in a block is found too. outputRet is written only on
    // success.
    if (nDepth < 0)
        return false;
    outputRet = CSpendableOutput{pwtx, int(outPoint.n), nDepth};
    return true;
}

bool CoinOrigin(const CWallet& wallet, const CSpendableOutput& output, CDestination& destRet)
{
    const CWalletTx* pwtx = output.pwtx;
    unsigned int n = unsigned(output.i);
    // Walks back one transaction per round until the output is not change or the first input is
    // not the wallet's. Both steps read the same input, so n must be taken before pwtx moves on.
    // The starting output is not checked: output.pwtx must be set and output.i in range.
    while (wallet.IsChangeOutput(pwtx->vout[n]) && !pwtx->vin.empty() && wallet.IsMine(pwtx->vin[0])) {
        // IsMine of the input found its transaction and output.
        n = pwtx->vin[0].prevout.n;
        pwtx = FindWalletTx(wallet, pwtx->vin[0].prevout.hash);
    }
    return ScriptToDestination(pwtx->vout[n].scriptPubKey, destRet);
}

bool FindAddressLabel(const CWallet& wallet, const CDestination& dest, std::string& strLabelRet)
{
    auto mi = wallet.mapAddressBook.find(dest);
    if (mi == wallet.mapAddressBook.end())
        return false;
    strLabelRet = mi->second;
    return true;
}

std::string AddressLabel(const CWallet& wallet, const CDestination& dest)
{
    std::string strLabel;
    (void)FindAddressLabel(wallet, dest, strLabel);
    return strLabel;
}

std::vector<CAddressBookEntry> ReadAddressBook(const CWallet& wallet)
{
    std::vector<CAddressBookEntry> entries;
    entries.reserve(wallet.mapAddressBook.size());
    for (const auto& [dest, strLabel] : wallet.mapAddressBook)
        entries.push_back(CAddressBookEntry{dest, strLabel, IsMineDestination(wallet, dest)});
    return entries;
}

std::vector<CDestination> AddressesWithLabel(const CWallet& wallet, const std::string& strLabel)
{
    // An empty strLabel matches entries whose label is empty, not destinations without an entry.
    std::vector<CDestination> dests;
    for (const auto& entry : wallet.mapAddressBook) {
        if (entry.second == strLabel)
            dests.push_back(entry.first);
    }
    return dests;
}

size_t KeyPoolSize(const CWallet& wallet) { return wallet.setKeyPool.size(); }
