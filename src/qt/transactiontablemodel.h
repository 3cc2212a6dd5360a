// TransactionTableModel: the wallet's transactions as a table of five
// columns. For now an empty table with the column numbers the main window
// reads; the model itself comes later.
#ifndef QUORVELLA_QT_TRANSACTIONTABLEMODEL_H
#define QUORVELLA_QT_TRANSACTIONTABLEMODEL_H

#include <QAbstractTableModel>

class TransactionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum ColumnIndex {
        StatusColumn = 0,
        DateColumn = 1,
        TypeColumn = 2,
        AddressColumn = 3,
        AmountColumn = 4,
    };

    explicit TransactionTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
};

#endif  // QUORVELLA_QT_TRANSACTIONTABLEMODEL_H
