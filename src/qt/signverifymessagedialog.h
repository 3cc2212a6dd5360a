// SignVerifyMessageDialog: signs a message with the key of one of the
// wallet's addresses, and checks a signature against an address and a
// message. The main window keeps one, attaches the wallet model and opens
// it on either tab, presetting an address when it has one to offer; the
// fields keep what they hold between uses.
//
// Every outcome shows in the tab's status label, red for a failure and
// green for success; none changes the wallet. Signing asks the wallet
// model for an unlock, which relocks the wallet afterwards when it had to
// unlock it.
#ifndef QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H
#define QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H

#include <QDialog>

class QValidatedLineEdit;
class QLabel;
class WalletModel;

namespace Ui {
class SignVerifyMessageDialogForm;
}

class SignVerifyMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignVerifyMessageDialog(QWidget* parent = nullptr);
    ~SignVerifyMessageDialog() override;

    // Not owned; may be null.
    void attachModel(WalletModel* model);
    // The address into the tab's address field; the message field gets the
    // focus.
    void presetSignAddress(const QString& address);
    void presetVerifyAddress(const QString& address);
    // Makes the tab current; shows the dialog when show is set.
    void openSignTab(bool show);
    void openVerifyTab(bool show);

protected:
    // A click into or focus on a field of the current tab clears its status;
    // the signature output then selects its whole text.
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void on_addressBookButton_SM_clicked();
    void on_pasteButton_SM_clicked();
    void on_signMessageButton_SM_clicked();
    void on_copySignatureButton_SM_clicked();
    void on_clearButton_SM_clicked();
    void on_addressBookButton_VM_clicked();
    void on_verifyMessageButton_VM_clicked();
    void on_clearButton_VM_clicked();

private:
    Ui::SignVerifyMessageDialogForm* ui;
    WalletModel* model;

    // The address check of both tabs: false, with the field marked and the
    // status set, for an address that is not a key-hash address of the
    // network in use.
    bool checkAddress(QValidatedLineEdit* edit, QLabel* status);
};

#endif  // QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H
