#include "qt/askpassphrasedialog.h"

AskPassphraseDialog::AskPassphraseDialog(PassphraseMode, QWidget* parent) : QDialog(parent) {}

void AskPassphraseDialog::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}
