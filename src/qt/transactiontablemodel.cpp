#include "qt/transactiontablemodel.h"

TransactionTableModel::TransactionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int TransactionTableModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int TransactionTableModel::columnCount(const QModelIndex&) const
{
    return 5;
}

QVariant TransactionTableModel::data(const QModelIndex&, int) const
{
    return QVariant();
}
