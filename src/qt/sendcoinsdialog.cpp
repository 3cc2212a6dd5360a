#include "qt/sendcoinsdialog.h"

#include "qt/paymenturi.h"

SendCoinsDialog::SendCoinsDialog(QWidget* parent) : QDialog(parent) {}

void SendCoinsDialog::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}

bool SendCoinsDialog::takePaymentUri(const QString& uri)
{
    return GUIUtil::parsePaymentUriText(uri, &recipient);
}
