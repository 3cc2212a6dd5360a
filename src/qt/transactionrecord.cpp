/*
 * Splits a wallet transaction into table rows and later derives the display state of each row from
 * the chain. fromWalletTx looks at the net amount and the coin generation tests first, and only
 * what remains is sorted by who owns the inputs and outputs. refreshStatus runs separately,
 * whenever the best height has moved, and rewrites nothing but the status, so amounts and
 * addresses stay as they were when the row was made.
 */
#include "qt/transactionrecord.h"

#include "chain/anchoredtx.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "common/base58.h"
#include "crypto/keyid.h"
#include "script/destination.h"
#include "support/clock.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <cstdio>
#include <map>

namespace {

// Lock times below this are block heights, the others times.
const int64_t LOCKTIME_HEIGHT_BOUND = 500000000;
// Older than this without a peer's request: taken as not relayed.
const int64_t UNSEEN_AFTER_SECONDS = 120;

std::string ValueOf(const std::map<std::string, std::string>& mapValues, const std::string& strKey)
{
    auto mi = mapValues.find(strKey);
    return mi == mapValues.end() ? std::string() : mi->second;
}

// Never requested by a peer although older than two minutes. The
// difference is signed, so a received time in the future never counts.
bool LooksUnbroadcast(const CWalletTx& wtx)
{
    // Received at 1000 and looked at from 1120, the difference is 120 and not yet over the limit;
    // from 1121 it is.
    return NetworkTime() - int64_t(wtx.nReceivedTime) > UNSEEN_AFTER_SECONDS && wtx.CountPeerRequests() == 0;
}

}  // namespace

bool TransactionRow::showTransaction(const CWalletTx& wtx)
{
    // The table cache asks this again at each notification, so a coin generation's rows can go and
    // come back as its block leaves or rejoins the best chain.
    if (wtx.IsCoinBase())
        return wtx.ChainDepthRaw() > 0;
    return true;
}

std::vector<TransactionRow> TransactionRow::fromWalletTx(const CWallet& wallet, const CWalletTx& wtx)
{
    // The table cache already holds this lock when it calls, so the mutex has to be recursive.
    LOCK(wallet.cs_wallet);
    std::vector<TransactionRow> rows;
    const int64_t nTime = wtx.GetEffectiveTime();
    const int64_t nCredit = wtx.GetCredit();
    const int64_t nDebit = wtx.GetDebit();
    const int64_t nNet = nCredit - nDebit;
    const uint256 hash = wtx.GetHash();
    // A copy, so that a missing key never lands in the wallet's map.
    const std::map<std::string, std::string> mapValues = wtx.mapAttributes;

    // The two kind tests are needed besides the net: a coinstake whose credit still counts 0 has a
    // negative net and would otherwise be listed as a payment.
    if (nNet > 0 || wtx.IsCoinBase() || wtx.IsCoinStake()) {
        bool fStakeRowMade = false;
        for (const CTxOut& txout : wtx.vout) {
            if (!IsMine(wallet, txout.scriptPubKey))
                continue;
            TransactionRow row(hash, nTime);
            // Taken before the row is appended, so parts count 0, 1, 2 over the rows made; skipped
            // outputs leave no gap.
            row.partIndex = int(rows.size());
            row.credit = txout.nValue;
            CDestination dest;
            if (ScriptToDestination(txout.scriptPubKey, dest) && IsMineDestination(wallet, dest)) {
                row.kind = ReceivedOnAddress;
                row.address = CBase58Address(dest).ToText();
            } else {
                row.kind = ReceivedFromOther;
                row.address = ValueOf(mapValues, "from");
            }
            if (wtx.IsCoinBase())
                row.kind = Minted;
            if (wtx.IsCoinStake()) {
                // One row for the whole stake result, at the first own output.
                if (fStakeRowMade)
                    continue;
                row.kind = Minted;
                row.credit = stakeResult(wtx);
                fStakeRowMade = true;
            }
            rows.push_back(row);
        }
        return rows;
    }

    const bool fAllFromMe = allInputsFromWallet(wallet, wtx);
    const bool fAllToMe = allOutputsToWallet(wallet, wtx);

    if (fAllFromMe && fAllToMe) {
        // Change is taken out of both sides. With a debit of 100, a credit of 99 and change of 30
        // the row shows -70 and +69, and their sum, -1, is the fee.
        const int64_t nChange = wtx.GetChange();
        TransactionRow row(hash, nTime);
        row.kind = PaidToSelf;
        row.debit = nChange - nDebit;
        row.credit = nCredit - nChange;
        rows.push_back(row);
    } else if (fAllFromMe) {
        // Spending 100 on a foreign output of 60 and change of 39 leaves a fee of 1. The first
        // payment row then shows -61, and further payment rows show their bare output value.
        int64_t nFee = nDebit - wtx.GetValueOut();
        for (const CTxOut& txout : wtx.vout) {
            if (IsMine(wallet, txout.scriptPubKey))
                continue;  // change
            TransactionRow row(hash, nTime);
            row.partIndex = int(rows.size());
            CDestination dest;
            if (ScriptToDestination(txout.scriptPubKey, dest)) {
                row.kind = PaidToAddress;
                row.address = CBase58Address(dest).ToText();
            } else {
                row.kind = PaidToOther;
                row.address = ValueOf(mapValues, "to");
            }
            int64_t nValue = txout.nValue;
            if (nFee > 0) {
                nValue += nFee;  // the first payment row carries the fee
                nFee = 0;
            }
            row.debit = -nValue;
            rows.push_back(row);
        }
    } else {
        // Positive nets were handled above, so nNet is zero or less here and debit keeps its sign.
        TransactionRow row(hash, nTime);
        row.kind = Unclassified;
        row.debit = nNet;
        rows.push_back(row);
    }
    return rows;
}

bool TransactionRow::allInputsFromWallet(const CWallet& wallet, const CWalletTx& wtx)
{
    for (const CTxIn& txin : wtx.vin)
        if (!wallet.IsMine(txin))
            return false;
    return true;
}

bool TransactionRow::allOutputsToWallet(const CWallet& wallet, const CWalletTx& wtx)
{
    for (const CTxOut& txout : wtx.vout)
        if (!IsMine(wallet, txout.scriptPubKey))
            return false;
    return true;
}

int64_t TransactionRow::stakeResult(const CWalletTx& wtx)
{
    // With 1000 spent and outputs of 1005, a matured stake gives 1005 - 1000 = 5. While the credit
    // counts 0 the net is -1000, and the value out gives the same 5.
    const int64_t nNet = wtx.GetCredit() - wtx.GetDebit();
    return nNet > 0 ? nNet : wtx.GetValueOut() - wtx.GetDebit();
}

void TransactionRow::refreshStatus(const CWalletTx& wtx)
{
    LOCK(wtx.pwallet->cs_wallet);
    // Without a known block the largest height is used, so such rows sort after those in blocks.
    // Zero padding makes text order equal number order: height 1200, a coin generation, time
    // 1700000000 and part 2 give "0000001200-1-1700000000-002".
    auto mi = mapBlockIndex.find(wtx.hashBlock);
    const int nBlockHeight = mi != mapBlockIndex.end() ? mi->second->nHeight : 2147483647;
    char szKey[64];
    std::snprintf(szKey, sizeof(szKey), "%010d-%01d-%010u-%03d", nBlockHeight, wtx.IsCoinBase() ? 1 : 0,
                  unsigned(wtx.nReceivedTime), partIndex);
    status.orderKey = szKey;
    status.countsTowardBalance = wtx.CountsAsConfirmed() && wtx.BlocksToMaturity() < 1;
    status.depth = wtx.ChainDepth();
    status.refreshHeight = nBestHeight;

    const int64_t nNow = NetworkTime();
    // Tested before kind and depth, so a transaction that is not final shows as open whatever else
    // is true of it.
    if (!wtx.IsFinal(nBestHeight, nNow)) {
        if (int64_t(wtx.nLockTime) < LOCKTIME_HEIGHT_BOUND) {
            status.state = TransactionRowStatus::OpenByHeight;
            // A lock height of 1005 at best height 1000 gives 6 blocks to come.
            status.openValue = int64_t(wtx.nLockTime) - nBestHeight + 1;
        } else {
            status.state = TransactionRowStatus::OpenByTime;
            status.openValue = wtx.nLockTime;
        }
        return;
    }

    // Minted rows settle by maturity and not by ConfirmationsTarget, so they leave before the
    // depth tests below.
    if (kind == Minted) {
        const int nToMaturity = wtx.BlocksToMaturity();
        if (nToMaturity > 0) {
            status.state = TransactionRowStatus::Maturing;
            if (wtx.ChainDepthRaw() < 1) {
                status.state = TransactionRowStatus::Orphaned;
                return;
            }
            status.blocksToMaturity = nToMaturity;
            if (LooksUnbroadcast(wtx))
                status.state = TransactionRowStatus::MaturingUnseen;
        } else {
            status.state = TransactionRowStatus::Settled;
        }
        return;
    }

    // The order decides: an old transaction no peer has requested shows as Unbroadcast even at
    // depth 3, but a conflict outranks that.
    if (status.depth < 0)
        status.state = TransactionRowStatus::InConflict;
    else if (LooksUnbroadcast(wtx))
        status.state = TransactionRowStatus::Unbroadcast;
    else if (status.depth == 0)
        status.state = TransactionRowStatus::Pending;
    else if (status.depth < ConfirmationsTarget)
        status.state = TransactionRowStatus::Settling;
    else
        status.state = TransactionRowStatus::Settled;
}

// Tests for inequality, so a best height that went down makes rows due as well.
bool TransactionRow::statusNeedsRefresh() const { return BestChainSnapshot().nHeight != status.refreshHeight; }

std::string TransactionRow::txIdText() const
{
    char szPart[16];
    std::snprintf(szPart, sizeof(szPart), "-%03d", partIndex);
    return hash.ToHex() + szPart;
}
