#include "qt/transactiondescdialog.h"

#include "qt/transactiontablemodel.h"

#include "qt/forms/ui_transactiondescdialog.h"

#include <QModelIndex>

TransactionDescDialog::TransactionDescDialog(const QModelIndex& index, QWidget* parent)
    : QDialog(parent), ui(new Ui::TransactionDescDialogForm)
{
    ui->setupUi(this);
    ui->detailText->setHtml(index.data(TransactionTableModel::DetailsHtmlRole).toString());
}

TransactionDescDialog::~TransactionDescDialog() { delete ui; }
