#include "qt/signverifymessagedialog.h"

SignVerifyMessageDialog::SignVerifyMessageDialog(QWidget* parent) : QDialog(parent) {}

void SignVerifyMessageDialog::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}

void SignVerifyMessageDialog::presetSignAddress(const QString&) {}

void SignVerifyMessageDialog::presetVerifyAddress(const QString&) {}

void SignVerifyMessageDialog::openSignTab(bool fShow)
{
    if (fShow)
        show();
}

void SignVerifyMessageDialog::openVerifyTab(bool fShow)
{
    if (fShow)
        show();
}
