// AskPassphraseDialog: asks for the wallet passphrase to encrypt, unlock,
// change the passphrase or decrypt. For now a blank dialog with the
// members the main window uses (run, it is only closed, Rejected); the
// dialog itself comes later.
#ifndef QUORVELLA_QT_ASKPASSPHRASEDIALOG_H
#define QUORVELLA_QT_ASKPASSPHRASEDIALOG_H

#include <QDialog>

class WalletModel;

// The numbers are fixed: the main window computes them.
enum PassphraseMode : int {
    Encrypt = 0,
    UnlockForStaking = 1,
    Unlock = 2,
    ChangePassphrase = 3,
    Decrypt = 4,
};

class AskPassphraseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AskPassphraseDialog(PassphraseMode mode, QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(WalletModel* model);

private:
    WalletModel* model = nullptr;
};

#endif  // QUORVELLA_QT_ASKPASSPHRASEDIALOG_H
