/*
 * Builds the HTML page of details for one wallet transaction. renderHtml holds the wallet lock
 * throughout, works out credit, debit and net once, and appends the sections in display order,
 * with statusHtml supplying the state. The net amount, the kind of transaction and the ownership
 * of its inputs and outputs decide which source and amount lines appear. Labels, notes and
 * addresses taken from attributes are escaped before they join the page, as the small line helpers
 * do not escape.
 */
#include "qt/transactiondesc.h"

#include "chain/anchoredtx.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/base58.h"
#include "crypto/keyid.h"
#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/transactionrecord.h"
#include "script/destination.h"
#include "support/clock.h"
#include "support/log.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"
#include "wallet/wallettx.h"

#include <map>
#include <string>

namespace {

// A lock time below this is a block height; from this value on it is a Unix time.
const int64_t LOCKTIME_HEIGHT_BOUND = 500000000;
// A transaction received longer ago than this that no peer has requested is shown as offline.
const int64_t UNSEEN_AFTER_SECONDS = 120;

// Every amount of the document: VORTA, never the chosen unit.
QString Amount(int64_t nValue, bool fPlusSign = false)
{
    return NorvaneUnits::formatAmountLabelled(0, nValue, fPlusSign);
}

// Inserts both texts as they are: a caller must escape any value that comes from a user or a peer,
// as the From line does.
QString Line(const QString& strLabel, const QString& strValue)
{
    return "<b>" + strLabel + ":</b> " + strValue + "<br>";
}

// The value of the key, read without adding the key to the map.
std::string ValueOf(const std::map<std::string, std::string>& mapValues, const char* pszKey)
{
    // A missing key and an empty value give the same result; the callers test only for empty.
    auto mi = mapValues.find(pszKey);
    return mi == mapValues.end() ? std::string() : mi->second;
}

// The escaped label of the destination and a blank, or nothing.
QString LabelPrefix(const CWallet& wallet, const CDestination& dest) REQUIRES(wallet.cs_wallet)
{
    const std::string label = AddressLabel(wallet, dest);
    if (label.empty())
        return QString();
    return GUIUtil::htmlSafeUtf8(label) + " ";
}

// A "Debit" line for each input that spends a coin of the wallet, then a
// "Credit" line for each output that pays it.
QString DebitAndCreditLines(const CWallet& wallet, const CWalletTx& wtx)
{
    QString html;
    for (const CTxIn& txin : wtx.vin)
        if (wallet.IsMine(txin))
            html += Line(TransactionDesc::tr("Debit"), Amount(-wallet.GetDebit(txin)));
    for (const CTxOut& txout : wtx.vout)
        if (IsMine(wallet, txout.scriptPubKey))
            html += Line(TransactionDesc::tr("Credit"), Amount(wallet.GetCredit(txout)));
    return html;
}

}  // namespace

QString TransactionDesc::statusHtml(const CWalletTx& wtx)
{
    // Finality is tested first, so a transaction still locked shows when it opens, not its depth.
    if (!wtx.IsFinal(nBestHeight, NetworkTime())) {
        // With a lock time of 105 and a best height of 100 the text says 105 - 100 + 1 = 6 blocks.
        if (int64_t(wtx.nLockTime) < LOCKTIME_HEIGHT_BOUND)
            return tr("Open for %n block(s)", "", int(int64_t(wtx.nLockTime) - nBestHeight + 1));
        return tr("Open until %1").arg(GUIUtil::formatTimestamp(wtx.nLockTime));
    }
    const int nDepth = wtx.ChainDepth();
    if (nDepth < 0)
        return tr("conflicted");
    // Both conditions are needed: a transaction received 30 seconds ago is not called offline even
    // if no peer has asked for it yet.
    if (NetworkTime() - int64_t(wtx.nReceivedTime) > UNSEEN_AFTER_SECONDS && wtx.CountPeerRequests() == 0)
        return tr("%1/offline").arg(nDepth);
    // Depths 0 to 9 count as unconfirmed, 10 and above as confirmed.
    if (nDepth < 10)
        return tr("%1/unconfirmed").arg(nDepth);
    return tr("%1 confirmations").arg(nDepth);
}

QString TransactionDesc::renderHtml(const CWallet& wallet, const CWalletTx& wtx)
{
    // Held to the end, because LabelPrefix requires the caller to hold cs_wallet.
    LOCK(wallet.cs_wallet);
    QString html;
    html.reserve(4000);
    html += "<html><font face='verdana, arial, helvetica, sans-serif'>";

    const int64_t nTime = wtx.GetEffectiveTime();
    const int64_t nCredit = wtx.GetCredit();
    const int64_t nDebit = wtx.GetDebit();
    // A maturing coinstake's credit counts 0 while its inputs are debited:
    // its net is what it earned, as its row in the list shows.
    const int64_t nNet = wtx.IsCoinStake() ? TransactionRow::stakeResult(wtx) : nCredit - nDebit;
    const std::map<std::string, std::string>& mapValues = wtx.mapAttributes;
    const std::string strFrom = ValueOf(mapValues, "from");
    const std::string strTo = ValueOf(mapValues, "to");
    const bool fGenerated = wtx.IsCoinBase() || wtx.IsCoinStake();

    // Status, and how far it was broadcast.
    html += "<b>" + tr("Status") + ":</b> " + statusHtml(wtx);
    // Zero means that no peer asked for it; a negative count adds no text at all.
    const int nRequests = wtx.CountPeerRequests();
    if (nRequests == 0)
        html += tr(", has not been successfully broadcast yet");
    else if (nRequests > 0)
        html += tr(", broadcast through %n node(s)", "", nRequests);
    html += "<br>";

    // A time of 0 leaves the date empty instead of showing the epoch.
    html += Line(tr("Date"), nTime ? GUIUtil::formatTimestamp(nTime) : QString());

    // Where the coins came from.
    if (fGenerated) {
        html += Line(tr("Source"), tr("Generated"));
    } else if (!strFrom.empty()) {
        html += Line(tr("From"), GUIUtil::htmlSafeUtf8(strFrom));
    } else if (nNet > 0) {
        // Reached for a net gain without a noted sender: the page names the receiving address,
        // taken from the first output that is the wallet's.
        for (const CTxOut& txout : wtx.vout) {
            if (!IsMine(wallet, txout.scriptPubKey))
                continue;
            CDestination dest;
            if (ScriptToDestination(txout.scriptPubKey, dest) && IsMineDestination(wallet, dest)) {
                std::string label;
                // The return value tells whether the address has an entry, and the label may still
                // be empty; the two cases are worded differently below.
                if (FindAddressLabel(wallet, dest, label)) {
                    html += Line(tr("From"), tr("unknown"));
                    html += "<b>" + tr("To") + ":</b> " + GUIUtil::htmlSafeUtf8(CBase58Address(dest).ToText());
                    if (!label.empty())
                        html += " (" + tr("own address") + ", " + tr("label") + ": " +
                                GUIUtil::htmlSafeUtf8(label) + ")";
                    else
                        html += " (" + tr("own address") + ")";
                    html += "<br>";
                }
            }
            // Ends the search at the first own output, whether or not it produced a line.
            break;
        }
    }

    // The recipient the wallet noted when it paid.
    if (!strTo.empty()) {
        html += "<b>" + tr("To") + ":</b> ";
        html += LabelPrefix(wallet, CBase58Address(strTo).Destination());
        html += GUIUtil::htmlSafeUtf8(strTo) + "<br>";
    }

    // Amounts.
    if (wtx.IsCoinBase() && nCredit == 0) {
        // The transaction's credit is 0 here, so the amount is summed output by output to show
        // what is still to mature.
        int64_t nUnmatured = 0;
        for (const CTxOut& txout : wtx.vout)
            nUnmatured += wallet.GetCredit(txout);
        html += "<b>" + tr("Credit") + ":</b> ";
        // A depth below 1 means the block is not in the main chain, so there is no maturity to
        // count down.
        if (wtx.ChainDepthRaw() < 1)
            html += "(" + tr("not accepted") + ")";
        else
            html += Amount(nUnmatured) + " (" + tr("matures in %n more block(s)", "", wtx.BlocksToMaturity()) + ")";
        html += "<br>";
    } else if (nNet > 0 || wtx.IsCoinStake()) {
        // A coinstake comes here even when its net is 0 or negative, which keeps it out of the
        // payment and fee lines below.
        html += Line(tr("Credit"), Amount(nNet));
    } else {
        const bool fAllFromMe = TransactionRow::allInputsFromWallet(wallet, wtx);
        const bool fAllToMe = TransactionRow::allOutputsToWallet(wallet, wtx);

        // Only when every input is the wallet's does nDebit cover all that was spent, so only then
        // can payments and a fee be told apart.
        if (fAllFromMe) {
            for (const CTxOut& txout : wtx.vout) {
                if (IsMine(wallet, txout.scriptPubKey))
                    continue;
                // The address is written only if no recipient was noted, as the To line above
                // already names that one. The debit line follows in either case.
                CDestination dest;
                if (strTo.empty() && ScriptToDestination(txout.scriptPubKey, dest))
                    html += "<b>" + tr("To") + ":</b> " + LabelPrefix(wallet, dest) +
                            GUIUtil::htmlSafeUtf8(CBase58Address(dest).ToText()) + "<br>";
                html += Line(tr("Debit"), Amount(-txout.nValue));
            }
            if (fAllToMe) {
                // A payment to oneself: change is taken out so that only the moved amount shows.
                // With a credit of 99 and a change of 39, the lines show -60 and 60.
                const int64_t nValue = nCredit - wtx.GetChange();
                html += Line(tr("Debit"), Amount(-nValue));
                html += Line(tr("Credit"), Amount(nValue));
            }
            // What went in less what came out: a debit of 100 and outputs of 99 leave a fee of 1.
            const int64_t nFee = nDebit - wtx.GetValueOut();
            if (nFee > 0)
                html += Line(tr("Transaction fee"), Amount(-nFee));
        } else {
            // Some inputs belong to others, so each own input and output is listed by itself and
            // no fee is given.
            html += DebitAndCreditLines(wallet, wtx);
        }
    }

    // The plus sign is requested here, so that a gain stands out from a loss.
    html += Line(tr("Net amount"), Amount(nNet, true));

    const std::string strMessage = ValueOf(mapValues, "message");
    if (!strMessage.empty())
        html += "<br><b>" + tr("Message") + ":</b><br>" + GUIUtil::htmlSafeUtf8(strMessage, true) + "<br>";
    const std::string strComment = ValueOf(mapValues, "comment");
    if (!strComment.empty())
        html += "<br><b>" + tr("Comment") + ":</b><br>" + GUIUtil::htmlSafeUtf8(strComment, true) + "<br>";

    html += "<b>" + tr("Transaction ID") + ":</b> " + QString::fromStdString(wtx.GetHash().ToHex()) + "<br>";

    // The 60 is part of the translated text, while the countdown in the credit line comes from
    // BlocksToMaturity.
    if (fGenerated)
        html += "<br>" +
                tr("Generated coins must mature 60 blocks before they can be spent. When you generated this block, "
                   "it was broadcast to the network to be added to the block chain. If it fails to get into the "
                   "chain, its state will change to \"not accepted\" and it won't be spendable. This may "
                   "occasionally happen if another node generates a block within a few seconds of yours.") +
                "<br>";

    if (fDebugOutput) {
        html += "<hr><br>" + tr("Debug information") + "<br><br>";
        // Repeats the wallet's own inputs and outputs one by one, whichever amount branch was
        // taken above.
        html += DebitAndCreditLines(wallet, wtx);

        html += "<br><b>" + tr("Transaction") + ":</b><br>" + GUIUtil::htmlSafeUtf8(wtx.ToString(), true);

        CTxDB txdb("r");
        html += "<br><b>" + tr("Inputs") + ":</b>";
        html += "<ul>";
        for (const CTxIn& txin : wtx.vin) {
            CTransaction txPrev;
            // An input whose previous transaction the index cannot supply, as with a coinbase, is
            // left out of the list.
            if (!txdb.ReadTxViaIndex(txin.prevout.hash, txPrev))
                continue;
            // The output number comes from the input, so it is checked before it indexes the
            // outputs of the transaction read.
            if (txin.prevout.n >= txPrev.vout.size())
                continue;
            const CTxOut& prevout = txPrev.vout[txin.prevout.n];
            html += "<li>";
            CDestination dest;
            // A script that yields no destination still gets its item, with amount and ownership
            // but no address.
            if (ScriptToDestination(prevout.scriptPubKey, dest))
                html += LabelPrefix(wallet, dest) + QString::fromStdString(CBase58Address(dest).ToText());
            html += " " + tr("Amount") + "=" + Amount(prevout.nValue);
            html += " IsMine=" + (IsMine(wallet, prevout.scriptPubKey) ? tr("true") : tr("false"));
            html += "</li>";
        }
        html += "</ul>";
    }

    html += "</font></html>";
    return html;
}
