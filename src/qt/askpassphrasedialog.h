// AskPassphraseDialog: the modal dialog that encrypts the wallet, unlocks
// it (fully or for staking only), changes its passphrase or is asked to
// decrypt it. The opener builds it on the stack with a mode, attaches the
// wallet model and runs exec(); the dialog reads the passphrases into
// locked memory, asks for confirmation where needed, calls the wallet
// model, reports the outcome in message boxes and closes itself on
// success. After a successful first encryption it ends the event loop
// (QCoreApplication::quit), so that the program shuts the node down.
//
// The fields are wiped (their text replaced by blanks, which also clears
// their undo history) before the dialog goes.
#ifndef QUORVELLA_QT_ASKPASSPHRASEDIALOG_H
#define QUORVELLA_QT_ASKPASSPHRASEDIALOG_H

#include <QDialog>

class WalletModel;

namespace Ui {
class AskPassphraseDialogForm;
}

// The numbers are fixed: the main window computes them.
enum PassphraseMode : int {
    Encrypt = 0,           // new passphrase and its repetition
    UnlockForStaking = 1,  // passphrase, "For staking only" shown and checked
    Unlock = 2,            // passphrase
    ChangePassphrase = 3,  // old passphrase, new one and its repetition
    Decrypt = 4,           // passphrase; the wallet model always refuses
};

class AskPassphraseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AskPassphraseDialog(PassphraseMode mode, QWidget* parent = nullptr);
    // Wipes the three fields, then deletes the form.
    ~AskPassphraseDialog() override;

    // Not owned; null leaves OK without effect.
    void attachModel(WalletModel* model);

    // Carries out the mode's operation; closes only where it succeeded (or
    // was cancelled at the confirmation).
    void accept() override;

public slots:
    // OK is enabled exactly while the fields the mode needs are non-empty.
    void textChanged();

    // Caps Lock inference; both pass every event on.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Ui::AskPassphraseDialogForm* ui;
    PassphraseMode mode;
    WalletModel* model;
    bool fCapsLockOn;

    // Takes the rows whose widgets the mode hid out of the form's layout,
    // so that they take no space.
    void takeHiddenRows();
    void showCapsLockState();
};

#endif  // QUORVELLA_QT_ASKPASSPHRASEDIALOG_H
