// TransactionTableModel: the wallet's transaction history as a table.
//
// It keeps a cache of TransactionRow records (qt/transactionrecord.h) for
// every listed wallet transaction, ordered by transaction hash with the rows
// of one transaction adjacent and in decomposition order. The cache is
// filled once at construction and afterwards changed only by the wallet's
// notifications (updateTransaction), located by bisection. Rows keep their
// address while the cache grows and shrinks: an index's internal pointer is
// its row.
//
// Statuses are refreshed lazily: a 500 ms timer notices a new best height
// and marks the status and address columns changed; each row computes its
// status again when its index is next asked for.
//
// GUI thread only. Reading a wallet transaction's rows, status or details
// needs the chain state too: the model takes cs_main before the wallet's
// cs_wallet and never waits for cs_main. A status refresh or details text
// that finds cs_main busy keeps the old status (the row stays due) or gives
// an empty text; a notification that finds it busy is applied, in order
// with the ones after it, from a short retry timer.
#ifndef QUORVELLA_QT_TRANSACTIONTABLEMODEL_H
#define QUORVELLA_QT_TRANSACTIONTABLEMODEL_H

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

class CWallet;
class OptionsModel;
class QTimer;
class TransactionRow;
class TransactionTableCache;

class TransactionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Neither the wallet nor the options (which may be null: unit 0,
    // addresses only without a label) are owned; the wallet model, which
    // owns this one, is the parent.
    TransactionTableModel(CWallet* wallet, OptionsModel* options, QObject* parent = nullptr);
    ~TransactionTableModel() override;

    enum ColumnIndex {
        StatusColumn = 0,
        DateColumn = 1,
        TypeColumn = 2,
        AddressColumn = 3,
        AmountColumn = 4,
    };

    // The same answer for every column of a row.
    enum RoleIndex {
        KindRole = Qt::UserRole,  // TransactionRow::Kind as int
        DateTimeRole,             // QDateTime of the row's time
        DetailsHtmlRole,          // the wallet transaction's details document; none while the chain is busy
        AddressTextRole,          // the row's address, unchanged
        AddressLabelRole,         // its label in the address book, or empty
        NetAmountRole,            // credit + debit as qint64
        RowIdRole,                // TransactionRow::txIdText
        CountsForBalanceRole,     // bool
        AmountTextRole,           // the amount text without brackets
        StateRole,                // TransactionRowStatus::State as int
    };

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

public slots:
    // A wallet notification: hash as 64 hex digits, status a ChangeType.
    void updateTransaction(const QString& hash, int status);
    // The timer's poll: marks the status and address columns changed once
    // the best height moved.
    void updateConfirmations();
    void updateDisplayUnit();

private:
    // The cache announces its inserts and removals through the model.
    friend class TransactionTableCache;

    CWallet* wallet;
    OptionsModel* options;
    QStringList columns;
    std::unique_ptr<TransactionTableCache> cache;
    int lastSeenHeight;
    QTimer* confirmationTimer;
    // Applies the notifications waiting for cs_main.
    QTimer* retryTimer;

    void applyPendingUpdates();

    QString formatTxStatus(const TransactionRow& row) const;
    QString formatTxDate(const TransactionRow& row) const;
    QString formatTxType(const TransactionRow& row) const;
    QString formatTxToAddress(const TransactionRow& row, bool tooltip) const;
    QString formatTxAmount(const TransactionRow& row, bool showUnconfirmed) const;
    QString formatTooltip(const TransactionRow& row) const;
    QString labelOf(const std::string& address) const;
    QVariant txStatusDecoration(const TransactionRow& row) const;
    QVariant txAddressDecoration(const TransactionRow& row) const;
    QVariant addressColor(const TransactionRow& row) const;
    int displayUnit() const;
};

#endif  // QUORVELLA_QT_TRANSACTIONTABLEMODEL_H
