/*
 * Fills the pane once at construction and again from a single-shot timer while the details are
 * still missing.
 */
#include "qt/transactiondescdialog.h"

#include "qt/transactiontablemodel.h"

#include "qt/forms/ui_transactiondescdialog.h"

#include <QTimer>

TransactionDescDialog::TransactionDescDialog(const QModelIndex& index, QWidget* parent)
    : QDialog(parent), ui(new Ui::TransactionDescDialogForm), index(index)
{
    ui->setupUi(this);
    fillDetails();
}

void TransactionDescDialog::fillDetails()
{
    const QVariant details = index.data(TransactionTableModel::DetailsHtmlRole);
    // A row removed meanwhile makes the persistent index invalid, which ends the retries with an
    // empty pane.
    if (index.isValid() && !details.isValid()) {
        QTimer::singleShot(100, this, &TransactionDescDialog::fillDetails);
        return;
    }
    ui->detailText->setHtml(details.toString());
}

TransactionDescDialog::~TransactionDescDialog() { delete ui; }
