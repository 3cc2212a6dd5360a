#include "qt/transactionfilterproxy.h"

#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"

#include <algorithm>
#include <cstdlib>

const QDateTime TransactionFilterProxy::EarliestDate = QDateTime::fromSecsSinceEpoch(0);
const QDateTime TransactionFilterProxy::LatestDate = QDateTime::fromSecsSinceEpoch(0xFFFFFFFFLL);

TransactionFilterProxy::TransactionFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent),
      dateFrom(EarliestDate),
      dateTo(LatestDate),
      kindMask(AllKinds),
      minAmount(0),
      rowCap(-1),
      showInactive(true)
{
}

bool TransactionFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const int kind = index.data(TransactionTableModel::KindRole).toInt();
    const QDateTime date = index.data(TransactionTableModel::DateTimeRole).toDateTime();
    const QString address = index.data(TransactionTableModel::AddressTextRole).toString();
    const QString label = index.data(TransactionTableModel::AddressLabelRole).toString();
    const qint64 amount = std::llabs(index.data(TransactionTableModel::NetAmountRole).toLongLong());
    const int state = index.data(TransactionTableModel::StateRole).toInt();

    if (!showInactive && (state == TransactionRowStatus::InConflict || state == TransactionRowStatus::Orphaned))
        return false;
    if (!(kindBit(kind) & kindMask))
        return false;
    if (date < dateFrom || date > dateTo)
        return false;
    if (!address.contains(searchText, Qt::CaseInsensitive) && !label.contains(searchText, Qt::CaseInsensitive))
        return false;
    return amount >= minAmount;
}

void TransactionFilterProxy::restrictDates(const QDateTime& from, const QDateTime& to)
{
    dateFrom = from;
    dateTo = to;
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

int TransactionFilterProxy::rowCount(const QModelIndex& parent) const
{
    const int count = QSortFilterProxyModel::rowCount(parent);
    return rowCap != -1 ? std::min(count, rowCap) : count;
}
