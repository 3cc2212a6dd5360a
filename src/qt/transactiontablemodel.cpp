/*
 * Serves the transaction rows to the views and keeps them in step with the wallet and the chain.
 * The cache loads once at construction; later wallet notifications enter through
 * updateTransaction, wait in a queue and are applied in order of arrival. Statuses take another
 * path: updateConfirmations only announces a new best height, index() refreshes the row it is
 * asked for, and data() formats what that row holds. After the first load cs_main is only tried,
 * so a busy chain delays news instead of blocking the caller. Where both locks are needed, cs_main
 * comes before cs_wallet.
 */
#include "qt/transactiontablemodel.h"

#include "chain/main.h"
#include "common/base58.h"
#include "common/uisignals.h"
#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/transactiondesc.h"
#include "qt/transactionrecord.h"
#include "support/log.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

// One entry per column, in the order of the column texts set in the constructor. data() and
// headerData() check against the number of those texts and then index this array, so a new column
// needs an entry in both.
const int columnAlignments[] = {
    Qt::AlignLeft | Qt::AlignVCenter,  Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
    Qt::AlignLeft | Qt::AlignVCenter,  Qt::AlignRight | Qt::AlignVCenter,
};

// How soon a notification that found cs_main busy is tried again.
const int RETRY_MS = 10;

}  // namespace

// The rows of every listed wallet transaction, ordered by hash; each row is
// owned here on its own, so that its address survives inserts and erases.
class TransactionTableCache
{
public:
    CWallet* const wallet;
    TransactionTableModel* const parent;
    std::vector<std::unique_ptr<TransactionRow>> rows;
    // Notifications not applied yet because cs_main was busy, oldest first.
    std::deque<std::pair<uint256, int>> pending;

    TransactionTableCache(CWallet* walletIn, TransactionTableModel* parentIn) : wallet(walletIn), parent(parentIn) {}

    // Sends no model signals, so it fits only the time before a view is attached; the model's
    // constructor is its one caller here. Unlike the later updates it waits for cs_main.
    void refreshWallet()
    {
        WriteLog("refreshWallet\n");
        rows.clear();
        LOCK2(cs_main, wallet->cs_wallet);
        // The rows take over the order in which mapWallet yields its transactions. The binary
        // searches in rangeOf depend on that order being ascending by hash.
        for (const auto& item : wallet->mapWallet) {
            if (!TransactionRow::showTransaction(item.second))
                continue;
            for (TransactionRow& row : TransactionRow::fromWalletTx(*wallet, item.second))
                rows.push_back(std::make_unique<TransactionRow>(std::move(row)));
        }
    }

    // The positions of the first row with the hash and one past its last.
    std::pair<int, int> rangeOf(const uint256& hash) const
    {
        // For an absent hash both positions are equal and name the place to insert. Among rows
        // with hashes A, C, C, D, looking for C gives {1, 3} and looking for B gives {1, 1}.
        auto lower = std::lower_bound(rows.begin(), rows.end(), hash,
                                      [](const std::unique_ptr<TransactionRow>& row, const uint256& h) {
                                          return row->hash < h;
                                      });
        auto upper = std::upper_bound(lower, rows.end(), hash,
                                      [](const uint256& h, const std::unique_ptr<TransactionRow>& row) {
                                          return h < row->hash;
                                      });
        return {int(lower - rows.begin()), int(upper - rows.begin())};
    }

    // Applies one notification; false, changing nothing, while cs_main is busy.
    bool updateWallet(const uint256& hash, int status)
    {
        TRY_LOCK(cs_main, lockMain);
        if (!lockMain)
            return false;
        WriteLog("updateWallet %s %i\n", hash.ToHex().c_str(), status);
        LOCK(wallet->cs_wallet);
        const CWalletTx* pwtx = FindWalletTx(*wallet, hash);
        const bool fInWallet = pwtx != nullptr;
        const std::pair<int, int> range = rangeOf(hash);
        const int nLower = range.first, nUpper = range.second;
        const bool fInModel = nLower != nUpper;
        const bool fShow = fInWallet && TransactionRow::showTransaction(*pwtx);
        // An update may change whether the transaction is listed, for instance when a coin
        // generation enters the best chain, so it is turned into an insert or a removal by
        // comparing wallet and model. If both agree it stays CT_UPDATED and the rows are left
        // alone; their statuses follow the best height.
        if (status == CT_UPDATED) {
            if (fShow && !fInModel)
                status = CT_NEW;
            else if (!fShow && fInModel)
                status = CT_DELETED;
        }
        WriteLog("   inWallet=%i inModel=%i Index=%i-%i showTransaction=%i derivedStatus=%i\n", fInWallet ? 1 : 0,
                 fInModel ? 1 : 0, nLower, nUpper, fShow ? 1 : 0, status);

        if (status == CT_NEW) {
            // From here on true means that the notification is used up, even where nothing
            // changed. A false would keep it at the head of the queue and hold back those behind
            // it.
            if (fInModel) {
                WriteLog("Warning: updateWallet: Got CT_NEW, but transaction is already in model\n");
                return true;
            }
            if (!fInWallet) {
                WriteLog("Warning: updateWallet: Got CT_NEW, but transaction is not in wallet\n");
                return true;
            }
            if (!fShow)
                return true;
            std::vector<TransactionRow> newRows = TransactionRow::fromWalletTx(*wallet, *pwtx);
            // Qt needs a last row no smaller than the first, so beginInsertRows cannot announce an
            // empty set.
            if (newRows.empty())
                return true;
            std::vector<std::unique_ptr<TransactionRow>> owned;
            owned.reserve(newRows.size());
            for (TransactionRow& row : newRows)
                owned.push_back(std::make_unique<TransactionRow>(std::move(row)));
            // Both ends are inclusive: three rows at position 5 are announced as 5 to 7. Inserting
            // at nLower, where rangeOf would look for the hash, keeps the rows sorted.
            parent->beginInsertRows(QModelIndex(), nLower, nLower + int(owned.size()) - 1);
            rows.insert(rows.begin() + nLower, std::make_move_iterator(owned.begin()),
                        std::make_move_iterator(owned.end()));
            parent->endInsertRows();
        } else if (status == CT_DELETED) {
            if (!fInModel) {
                WriteLog("Warning: updateWallet: Got CT_DELETED, but transaction is not in model\n");
                return true;
            }
            // A range of {5, 8} is announced as 5 to 7. The erase destroys rows that indexes point
            // to, so it has to lie between the two calls, through which Qt invalidates the
            // persistent indexes to them.
            parent->beginRemoveRows(QModelIndex(), nLower, nUpper - 1);
            rows.erase(rows.begin() + nLower, rows.begin() + nUpper);
            parent->endRemoveRows();
        }
        return true;
    }

    // The row at the position, its status refreshed when due and cs_main is
    // free; null outside the cache.
    TransactionRow* rowAt(int idx) const
    {
        if (idx < 0 || idx >= int(rows.size()))
            return nullptr;
        TransactionRow* row = rows[idx].get();
        if (row->statusNeedsRefresh()) {
            // Busy chain: the old status stays, and the row stays due.
            TRY_LOCK(cs_main, lockMain);
            if (lockMain) {
                LOCK(wallet->cs_wallet);
                // A transaction already gone from the wallet leaves the row with its last status
                // until the notification of its removal is applied.
                if (const CWalletTx* pwtx = FindWalletTx(*wallet, row->hash))
                    row->refreshStatus(*pwtx);
            }
        }
        return row;
    }

    // None (an invalid value) while another thread holds the chain; an
    // empty text for a transaction no longer in the wallet.
    QVariant detailsHtml(const TransactionRow& row) const
    {
        // The details dialog reads an invalid value as a request to ask again, so a busy chain
        // must not yield an empty text. A QVariant holding an empty QString is valid and ends the
        // dialog's retries.
        TRY_LOCK(cs_main, lockMain);
        if (!lockMain)
            return QVariant();
        LOCK(wallet->cs_wallet);
        const CWalletTx* pwtx = FindWalletTx(*wallet, row.hash);
        if (!pwtx)
            return QString();
        return TransactionDesc::renderHtml(*wallet, *pwtx);
    }
};

TransactionTableModel::TransactionTableModel(CWallet* walletIn, OptionsModel* optionsIn, QObject* parent)
    : QAbstractTableModel(parent),
      wallet(walletIn),
      options(optionsIn),
      cache(new TransactionTableCache(walletIn, this)),
      lastSeenHeight(0),
      confirmationTimer(new QTimer(this)),
      retryTimer(new QTimer(this))
{
    columns << QString() << tr("Date") << tr("Type") << tr("Address") << tr("Amount");
    // Loaded before the timers and connections exist, so no update can reach a half-filled cache.
    cache->refreshWallet();
    connect(confirmationTimer, &QTimer::timeout, this, &TransactionTableModel::updateConfirmations);
    confirmationTimer->start(500);
    // Starting a running single-shot timer only restarts it, so at most one retry is outstanding
    // however many notifications find the chain busy.
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &TransactionTableModel::applyPendingUpdates);
    // The options may be null; displayUnit() then answers 0 and addresses with a label are shown
    // by the label alone.
    if (options)
        connect(options, &OptionsModel::displayUnitChanged, this,
                &TransactionTableModel::updateDisplayUnit);
}

TransactionTableModel::~TransactionTableModel() = default;

void TransactionTableModel::updateTransaction(const QString& hash, int status)
{
    uint256 updated;
    updated.AssignHex(hash.toStdString().c_str());
    // Queued even when the chain is free, to keep the order. If a CT_NEW overtook a waiting
    // CT_DELETED of the same hash, it would find the rows still in the model and be dropped, and
    // the deletion would then remove them.
    cache->pending.emplace_back(updated, status);
    applyPendingUpdates();
}

void TransactionTableModel::applyPendingUpdates()
{
    // An entry leaves the queue only after it was applied. The first one that finds the chain busy
    // stops the loop, and the later ones wait behind it.
    while (!cache->pending.empty()) {
        const std::pair<uint256, int> update = cache->pending.front();
        if (!cache->updateWallet(update.first, update.second)) {
            retryTimer->start(RETRY_MS);
            return;
        }
        cache->pending.pop_front();
    }
}

void TransactionTableModel::updateConfirmations()
{
    const int height = BestChainSnapshot().nHeight;
    // The timer fires twice a second, but views are told only when the height differs from the
    // last one seen.
    if (height == lastSeenHeight)
        return;
    lastSeenHeight = height;
    const int last = rowCount() - 1;
    if (last < 0)
        return;
    // Creating the two corner indexes refreshes just those two rows. The others are refreshed when
    // a view or the proxy asks for their index in answer to the signal.
    emit dataChanged(index(0, StatusColumn), index(last, StatusColumn));
    emit dataChanged(index(0, AddressColumn), index(last, AddressColumn));
}

void TransactionTableModel::updateDisplayUnit()
{
    const int last = rowCount() - 1;
    // Skipped for an empty table, where row -1 would give an invalid index.
    if (last >= 0)
        emit dataChanged(index(0, AmountColumn), index(last, AmountColumn));
}

int TransactionTableModel::rowCount(const QModelIndex&) const { return int(cache->rows.size()); }

int TransactionTableModel::columnCount(const QModelIndex&) const { return columns.size(); }

QModelIndex TransactionTableModel::index(int row, int column, const QModelIndex&) const
{
    if (column < 0 || column >= columns.size())
        return QModelIndex();
    // Fetching the row here is what brings its status up to date, so data() can read it without
    // asking for cs_main. The pointer travels in the index, and a row number outside the cache
    // gives an invalid index.
    TransactionRow* rec = cache->rowAt(row);
    return rec ? createIndex(row, column, rec) : QModelIndex();
}

int TransactionTableModel::displayUnit() const
{
    return options ? options->chosenUnit() : 0;
}

QString TransactionTableModel::labelOf(const std::string& address) const
{
    LOCK(wallet->cs_wallet);
    std::string label;
    // An address that is not found and one with an empty label look the same to the callers, which
    // treat both as having no label. The wait for cs_wallet happens for each cell that needs a
    // label.
    if (!FindAddressLabel(*wallet, CBase58Address(address).Destination(), label))
        return QString();
    return QString::fromStdString(label);
}

QString TransactionTableModel::formatTxStatus(const TransactionRow& row) const
{
    const TransactionRowStatus& st = row.status;
    // Each state of the enum has its case, so the empty text at the end is reached only by a value
    // outside it.
    switch (st.state) {
    case TransactionRowStatus::Settled:
        return tr("Confirmed (%1 confirmations)").arg(st.depth);
    case TransactionRowStatus::OpenByTime:
        return tr("Open until %1").arg(GUIUtil::formatTimestamp(st.openValue));
    case TransactionRowStatus::OpenByHeight:
        return tr("Open for %n more block(s)", "", int(st.openValue));
    case TransactionRowStatus::Unbroadcast:
        return tr("Offline");
    case TransactionRowStatus::Pending:
        return tr("Unconfirmed");
    case TransactionRowStatus::Settling:
        return tr("Confirming (%1 of %2 recommended confirmations)")
            .arg(st.depth)
            .arg(TransactionRow::ConfirmationsTarget);
    case TransactionRowStatus::InConflict:
        return tr("Conflicted");
    case TransactionRowStatus::Maturing:
        // At depth 30 with 20 blocks to go this reads 30 confirmations, available after 50.
        return tr("Immature (%1 confirmations, will be available after %2)")
            .arg(st.depth)
            .arg(st.depth + st.blocksToMaturity);
    case TransactionRowStatus::MaturingUnseen:
        return tr("This block was not received by any other nodes and will probably not be accepted!");
    case TransactionRowStatus::Orphaned:
        return tr("Generated but not accepted");
    }
    return QString();
}

QString TransactionTableModel::formatTxDate(const TransactionRow& row) const
{
    // A time of 0 means none is known and shows as blank instead of a date in 1970.
    return row.time ? GUIUtil::formatTimestamp(row.time) : QString();
}

QString TransactionTableModel::formatTxType(const TransactionRow& row) const
{
    switch (row.kind) {
    case TransactionRow::Minted:
        return tr("Mined");
    case TransactionRow::PaidToAddress:
    case TransactionRow::PaidToOther:
        return tr("Sent to");
    case TransactionRow::ReceivedOnAddress:
        return tr("Received with");
    case TransactionRow::ReceivedFromOther:
        return tr("Received from");
    case TransactionRow::PaidToSelf:
        return tr("Payment to yourself");
    case TransactionRow::Unclassified:
        break;
    }
    return QString();
}

QString TransactionTableModel::formatTxToAddress(const TransactionRow& row, bool tooltip) const
{
    const QString address = QString::fromStdString(row.address);
    switch (row.kind) {
    case TransactionRow::Minted:
    case TransactionRow::PaidToAddress:
    case TransactionRow::ReceivedOnAddress: {
        const QString label = labelOf(row.address);
        QString text;
        if (!label.isEmpty())
            text = label + " ";
        // For label "Rent" and address X, tooltips and the sort value read "Rent (X)", and so does
        // the cell when the user wants addresses shown. Without a label the address always
        // appears, as "(X)".
        if (label.isEmpty() || tooltip || (options && options->showAddresses()))
            text += "(" + address + ")";
        return text;
    }
    // The text may come from the "from" or "to" attribute and need not be an address, so no label
    // is looked up.
    case TransactionRow::PaidToOther:
    case TransactionRow::ReceivedFromOther:
        return address;
    case TransactionRow::PaidToSelf:
    case TransactionRow::Unclassified:
        break;
    }
    return tr("(n/a)");
}

QString TransactionTableModel::formatTxAmount(const TransactionRow& row, bool showUnconfirmed) const
{
    // Debit is zero or negative, so the sum is the net: a credit of 69 and a debit of -70 show as
    // -1.
    QString text = NorvaneUnits::formatAmount(displayUnit(), row.credit + row.debit, false);
    // Brackets mark an amount the balance does not include yet. AmountTextRole passes false and
    // gets the bare number.
    if (showUnconfirmed && !row.status.countsTowardBalance)
        text = "[" + text + "]";
    return text;
}

QString TransactionTableModel::formatTooltip(const TransactionRow& row) const
{
    QString tooltip = formatTxStatus(row) + "\n" + formatTxType(row);
    // For the remaining kinds the tooltip ends after the type, without an address.
    switch (row.kind) {
    case TransactionRow::PaidToAddress:
    case TransactionRow::PaidToOther:
    case TransactionRow::ReceivedOnAddress:
    case TransactionRow::ReceivedFromOther:
        tooltip += " " + formatTxToAddress(row, true);
        break;
    default:
        break;
    }
    return tooltip;
}

QVariant TransactionTableModel::txStatusDecoration(const TransactionRow& row) const
{
    const TransactionRowStatus& st = row.status;
    // Some states answer with a colour in place of an icon; Qt's item delegates paint that as a
    // filled patch.
    switch (st.state) {
    case TransactionRowStatus::Settled:
        return QIcon(":/icons/transaction_confirmed");
    case TransactionRowStatus::OpenByTime:
    case TransactionRowStatus::OpenByHeight:
        return QColor(64, 64, 255);
    case TransactionRowStatus::Unbroadcast:
        return QColor(192, 192, 192);
    case TransactionRowStatus::Pending:
    case TransactionRowStatus::MaturingUnseen:
    case TransactionRowStatus::Orphaned:
        return QIcon(":/icons/transaction_0");
    case TransactionRowStatus::Settling:
        // Depths 1 to 4 have an icon each, and the rest of the settling range, 5 to 9, shares the
        // fifth.
        if (st.depth >= 1 && st.depth <= 4)
            return QIcon(QString(":/icons/transaction_%1").arg(st.depth));
        return QIcon(":/icons/transaction_5");
    case TransactionRowStatus::InConflict:
        return QIcon(":/icons/transaction_conflicted");
    case TransactionRowStatus::Maturing: {
        // Quarters of the way to maturity: 1 to 4.
        const int64_t part = st.depth * 4 / (st.depth + st.blocksToMaturity) + 1;
        // Depth 30 with 20 blocks to go gives 120 / 50 + 1 = 3. This state is set only with blocks
        // still to go, so from depth 0 upwards the divisor is positive and the quotient stays
        // below 4.
        return QIcon(QString(":/icons/transaction_%1").arg(part));
    }
    }
    return QColor(0, 0, 0);
}

QVariant TransactionTableModel::txAddressDecoration(const TransactionRow& row) const
{
    switch (row.kind) {
    case TransactionRow::Minted:
        return QIcon(":/icons/tx_mined");
    case TransactionRow::PaidToAddress:
    case TransactionRow::PaidToOther:
        return QIcon(":/icons/tx_output");
    case TransactionRow::ReceivedOnAddress:
    case TransactionRow::ReceivedFromOther:
        return QIcon(":/icons/tx_input");
    case TransactionRow::PaidToSelf:
    case TransactionRow::Unclassified:
        break;
    }
    return QIcon(":/icons/tx_inout");
}

// Grey marks an address without a label and a payment to self. The invalid value returned
// otherwise leaves the view its own text colour.
QVariant TransactionTableModel::addressColor(const TransactionRow& row) const
{
    switch (row.kind) {
    case TransactionRow::Minted:
    case TransactionRow::PaidToAddress:
    case TransactionRow::ReceivedOnAddress:
        if (labelOf(row.address).isEmpty())
            return QColor(140, 140, 140);
        break;
    case TransactionRow::PaidToSelf:
        return QColor(140, 140, 140);
    default:
        break;
    }
    return QVariant();
}

QVariant TransactionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || index.column() >= columns.size())
        return QVariant();
    // The pointer is the one index() stored, so the index has to come from this model and its row
    // must still exist. A view above the proxy therefore has its indexes mapped to this model
    // first.
    const TransactionRow* rec = static_cast<const TransactionRow*>(index.internalPointer());
    const int column = index.column();

    switch (role) {
    case Qt::DecorationRole:
        if (column == StatusColumn)
            return txStatusDecoration(*rec);
        if (column == AddressColumn)
            return txAddressDecoration(*rec);
        return QVariant();
    case Qt::DisplayRole:
        switch (column) {
        case DateColumn:
            return formatTxDate(*rec);
        case TypeColumn:
            return formatTxType(*rec);
        case AddressColumn:
            return formatTxToAddress(*rec, false);
        case AmountColumn:
            return formatTxAmount(*rec, true);
        }
        return QVariant();
    // Values for sorting: times and amounts stay numbers, so that 9 comes before 10, and the
    // status sorts by its padded key. The filter proxy multiplies the date value by 1000, so it
    // has to remain in whole seconds.
    case Qt::EditRole:
        switch (column) {
        case StatusColumn:
            return QString::fromStdString(rec->status.orderKey);
        case DateColumn:
            return qint64(rec->time);
        case TypeColumn:
            return formatTxType(*rec);
        case AddressColumn:
            return formatTxToAddress(*rec, true);
        case AmountColumn:
            return qint64(rec->credit + rec->debit);
        }
        return QVariant();
    case Qt::ToolTipRole:
        return formatTooltip(*rec);
    case Qt::TextAlignmentRole:
        return columnAlignments[column];
    case Qt::ForegroundRole:
        // Comes before the other colour rules: a payment that does not count yet is grey in every
        // column, not red in the amount. Maturing rows are exempt and keep the usual colours.
        if (!rec->status.countsTowardBalance && rec->status.state != TransactionRowStatus::Maturing)
            return QColor(128, 128, 128);
        if (column == AmountColumn && rec->credit + rec->debit < 0)
            return QColor(255, 0, 0);
        if (column == AddressColumn)
            return addressColor(*rec);
        return QVariant();
    case KindRole:
        return int(rec->kind);
    case DateTimeRole:
        // Narrowing to 32 unsigned bits keeps the result between the filter proxy's EarliestDate
        // and LatestDate.
        return QDateTime::fromSecsSinceEpoch(qint64(uint32_t(rec->time)));
    case DetailsHtmlRole:
        // Built anew at each request and possibly invalid, so a caller has to be ready to ask
        // again.
        return cache->detailsHtml(*rec);
    case AddressTextRole:
        return QString::fromStdString(rec->address);
    case AddressLabelRole:
        return labelOf(rec->address);
    case NetAmountRole:
        return qint64(rec->credit + rec->debit);
    case RowIdRole:
        return QString::fromStdString(rec->txIdText());
    case CountsForBalanceRole:
        return rec->status.countsTowardBalance;
    case AmountTextRole:
        return formatTxAmount(*rec, false);
    // The state as of the row's last refresh, passed as an int because the filter proxy reads it
    // with toInt and compares it with the enum.
    case StateRole:
        return int(rec->status.state);
    }
    return QVariant();
}

QVariant TransactionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers get nothing, and the range check also guards the two array reads below.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return columns[section];
    if (role == Qt::TextAlignmentRole)
        return columnAlignments[section];
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case StatusColumn:
            return tr("Transaction status. Hover over this field to show number of confirmations.");
        case DateColumn:
            return tr("Date and time that the transaction was received.");
        case TypeColumn:
            return tr("Type of transaction.");
        case AddressColumn:
            return tr("Destination address of transaction.");
        case AmountColumn:
            return tr("Amount removed from or added to balance.");
        }
    }
    return QVariant();
}
