/*
 * Decides for each source row whether the views may see it, then trims the count they are given.
 * The restrict setters and showInactiveRows store their criterion and call invalidateFilter, which
 * makes filterAcceptsRow judge the rows again; a row must satisfy all criteria at once. capRows
 * only stores its number, which rowCount applies to the rows that passed.
 */
#include "qt/transactionfilterproxy.h"

#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"

#include <algorithm>
#include <cstdlib>

const QDateTime TransactionFilterProxy::EarliestDate = QDateTime::fromSecsSinceEpoch(0);
const QDateTime TransactionFilterProxy::LatestDate = QDateTime::fromSecsSinceEpoch(0xFFFFFFFFLL);

TransactionFilterProxy::TransactionFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent),
      dateFromMs(EarliestDate.toMSecsSinceEpoch()),
      dateToMs(LatestDate.toMSecsSinceEpoch()),
      kindMask(AllKinds),
      minAmount(0),
      rowCap(-1),
      showInactive(true)
{
}

bool TransactionFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Each value is read only once the tests before it passed: a new block
    // tests every row again, and the label and local date-time cost most.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const int state = index.data(TransactionTableModel::StateRole).toInt();
    if (!showInactive && (state == TransactionRowStatus::InConflict || state == TransactionRowStatus::Orphaned))
        return false;
    const int kind = index.data(TransactionTableModel::KindRole).toInt();
    // Kind 1 has bit 2, so a mask of 2 passes only Minted rows. The shift needs kinds from 0 to
    // 31.
    if (!(kindBit(kind) & kindMask))
        return false;
    // The row's time (the date column's sort value, whole seconds) against
    // the bounds as instants: the order of their date-times, without a
    // local-time conversion per row.
    const qint64 timeMs = sourceModel()->index(sourceRow, TransactionTableModel::DateColumn, sourceParent)
                              .data(Qt::EditRole)
                              .toLongLong() *
                          1000;
    // A row without an effective time has 0 here, which equals the default lower bound and so
    // passes it.
    if (timeMs < dateFromMs || timeMs > dateToMs)
        return false;
    // A match in either text is enough, and the label is looked up only after the address failed
    // to match.
    if (!searchText.isEmpty() &&
        !index.data(TransactionTableModel::AddressTextRole).toString().contains(searchText, Qt::CaseInsensitive) &&
        !index.data(TransactionTableModel::AddressLabelRole).toString().contains(searchText, Qt::CaseInsensitive))
        return false;
    // With a minimum of 500 a payment of -700 passes just as a receipt of +700 does.
    return std::llabs(index.data(TransactionTableModel::NetAmountRole).toLongLong()) >= minAmount;
}

void TransactionFilterProxy::restrictDates(const QDateTime& from, const QDateTime& to)
{
    dateFromMs = from.toMSecsSinceEpoch();
    dateToMs = to.toMSecsSinceEpoch();
    invalidateFilter();
}

void TransactionFilterProxy::restrictAddressPrefix(const QString& text)
{
    searchText = text;
    invalidateFilter();
}

void TransactionFilterProxy::restrictTypes(quint32 mask)
{
    kindMask = mask;
    invalidateFilter();
}

void TransactionFilterProxy::restrictMinAmount(qint64 minimum)
{
    minAmount = minimum;
    invalidateFilter();
}

void TransactionFilterProxy::showInactiveRows(bool show)
{
    showInactive = show;
    invalidateFilter();
}

void TransactionFilterProxy::capRows(int limit) { rowCap = limit; }

// Counts after filtering: 40 accepted rows under a cap of 5 count as 5, the first ones in sort
// order, while 3 accepted rows stay 3.
int TransactionFilterProxy::rowCount(const QModelIndex& parent) const
{
    const int count = QSortFilterProxyModel::rowCount(parent);
    return rowCap != -1 ? std::min(count, rowCap) : count;
}
