// TransactionFilterProxy: sorting and filtering between the transaction
// table model and the views. Rows pass when they fall in a date range, are
// of a kind in the kind mask, have the search text in their address or
// label (any letter case), move at least the minimum amount (either way),
// and, unless inactive rows are shown, are neither in conflict nor minted
// and not accepted. A row cap limits only the count the views see.
#ifndef QUORVELLA_QT_TRANSACTIONFILTERPROXY_H
#define QUORVELLA_QT_TRANSACTIONFILTERPROXY_H

#include <QDateTime>
#include <QSortFilterProxyModel>
#include <QString>

class TransactionFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TransactionFilterProxy(QObject* parent = nullptr);

    // Time 0 and time 4294967295.
    static const QDateTime EarliestDate;
    static const QDateTime LatestDate;
    // Every kind.
    static const quint32 AllKinds = 0xFFFFFFFF;
    // The mask bit of a TransactionRow::Kind.
    static quint32 kindBit(int kind) { return 1u << kind; }

    // Both bounds inclusive.
    void restrictDates(const QDateTime& from, const QDateTime& to);
    void restrictAddressPrefix(const QString& text);
    void restrictTypes(quint32 mask);
    void restrictMinAmount(qint64 minimum);
    void showInactiveRows(bool show);
    // -1: no cap. Takes effect at the next count, without filtering again.
    void capRows(int limit);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // The date bounds as milliseconds since the epoch.
    qint64 dateFromMs;
    qint64 dateToMs;
    QString searchText;
    quint32 kindMask;
    qint64 minAmount;
    int rowCap;
    bool showInactive;
};

#endif  // QUORVELLA_QT_TRANSACTIONFILTERPROXY_H
