#include "qt/askpassphrasedialog.h"

AskPassphraseDialog::AskPassphraseDialog(PassphraseMode passphraseMode, QWidget* parent)
    : QDialog(parent), mode(passphraseMode)
{
}

void AskPassphraseDialog::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}
