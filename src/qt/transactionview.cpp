#include "qt/transactionview.h"

TransactionView::TransactionView(QWidget* parent) : QWidget(parent) {}

void TransactionView::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}

void TransactionView::showDetails() {}

void TransactionView::exportClicked() {}

void TransactionView::focusTransaction(const QModelIndex&) {}
