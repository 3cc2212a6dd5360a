/*
 * Signs a message with the key of an address on one tab and verifies a signed message on the
 * other; widgets and slots ending in _SM belong to the first, those in _VM to the second. Both
 * actions first pass their address through checkAddress, then turn the result of a core bridge
 * call into a colored status line. Signing also needs the wallet model, to unlock the wallet;
 * verifying works without one. An event filter on the input fields wipes the status once the user
 * returns to them.
 */
#include "qt/signverifymessagedialog.h"

#include "qt/addressbookpage.h"
#include "qt/corebridge.h"
#include "qt/guiutil.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/walletmodel.h"

#include <ui_signverifymessagedialog.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>

namespace {

// Any valid address of the coin, shown as an example.
const char* const EXAMPLE_ADDRESS = "oXxiKBL7nReaf2pSaApXge6gy2MEtrrZoH";

const char* const STYLE_FAILURE = "QLabel { color: red; }";
const char* const STYLE_SUCCESS = "QLabel { color: green; }";

// Sets color and text together: clearing a status label elsewhere removes only its text, so the
// color of the last result would otherwise stay for the next one.
void ShowStatus(QLabel* label, bool fSuccess, const QString& text)
{
    label->setStyleSheet(fSuccess ? STYLE_SUCCESS : STYLE_FAILURE);
    label->setText(text);
}

}  // namespace

SignVerifyMessageDialog::SignVerifyMessageDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::SignVerifyMessageDialogForm), model(nullptr)
{
    // Creates the widgets and connects the on_..._clicked slots by object name; a button renamed
    // in the form loses its slot unless the slot is renamed too.
    ui->setupUi(this);
    const QString example = " (" + tr("e.g.") + " " + EXAMPLE_ADDRESS + ")";
    ui->addressIn_SM->setToolTip(tr("The address to sign the message with") + example);
    ui->addressIn_VM->setToolTip(tr("The address the message was signed with") + example);
    ui->addressIn_SM->setPlaceholderText(tr("Enter a Quorvella address") + example);
    ui->addressIn_VM->setPlaceholderText(tr("Enter a Quorvella address") + example);
    ui->signatureOut_SM->setPlaceholderText(tr("Click \"Sign Message\" to generate signature"));
    ui->signatureIn_VM->setPlaceholderText(tr("Enter Quorvella signature"));

    GUIUtil::prepareAddressEdit(ui->addressIn_SM, this);
    GUIUtil::prepareAddressEdit(ui->addressIn_VM, this);

    // The fields are watched but the buttons are not, so a click on a sign or verify button does
    // not pass through eventFilter.
    ui->addressIn_SM->installEventFilter(this);
    ui->messageIn_SM->installEventFilter(this);
    ui->signatureOut_SM->installEventFilter(this);
    ui->addressIn_VM->installEventFilter(this);
    ui->messageIn_VM->installEventFilter(this);
    ui->signatureIn_VM->installEventFilter(this);

    ui->signatureOut_SM->setFont(GUIUtil::fixedPitchFont());
    ui->signatureIn_VM->setFont(GUIUtil::fixedPitchFont());
}

SignVerifyMessageDialog::~SignVerifyMessageDialog()
{
    // Frees only the form's struct of pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void SignVerifyMessageDialog::attachModel(WalletModel* modelIn)
{
    model = modelIn;
}

void SignVerifyMessageDialog::presetSignAddress(const QString& address)
{
    ui->addressIn_SM->setText(address);
    // With the address in place, the message is what the user enters next.
    ui->messageIn_SM->setFocus();
}

void SignVerifyMessageDialog::presetVerifyAddress(const QString& address)
{
    ui->addressIn_VM->setText(address);
    ui->messageIn_VM->setFocus();
}

void SignVerifyMessageDialog::openSignTab(bool show)
{
    // The index is looked up from the page, so the tabs may be reordered in the form.
    ui->tabWidget->setCurrentIndex(ui->tabWidget->indexOf(ui->tabSignMessage));
    // The parameter hides QWidget::show, hence the explicit this.
    if (show)
        this->show();
}

void SignVerifyMessageDialog::openVerifyTab(bool show)
{
    ui->tabWidget->setCurrentIndex(ui->tabWidget->indexOf(ui->tabVerifyMessage));
    if (show)
        this->show();
}

// Returns true only for a valid address that refers to a key. Otherwise it marks the field, writes
// the reason to the given status label and returns false, so a caller just returns.
bool SignVerifyMessageDialog::checkAddress(QValidatedLineEdit* edit, QLabel* status)
{
    switch (CheckMessageAddress(edit->text())) {
    case MessageAddressStatus::Valid:
        return true;
    case MessageAddressStatus::Invalid:
        edit->setValid(false);
        ShowStatus(status, false,
                   tr("The entered address is invalid.") + " " + tr("Please check the address and try again."));
        return false;
    case MessageAddressStatus::NotAKey:
        // Leaves the switch for the message below it, which is reached in no other listed case.
        break;
    }
    edit->setValid(false);
    ShowStatus(status, false,
               tr("The entered address does not refer to a key.") + " " + tr("Please check the address and try again."));
    return false;
}

void SignVerifyMessageDialog::on_signMessageButton_SM_clicked()
{
    // Cleared before any check, so that a failed attempt does not leave the signature of an
    // earlier message beside the new text.
    ui->signatureOut_SM->clear();
    if (!checkAddress(ui->addressIn_SM, ui->statusLabel_SM))
        return;
    if (!model)
        return;
    // The guard lives until the method returns and so spans the signing call below; it must stay a
    // named local.
    const WalletUnlockGuard unlock(model->acquireUnlock());
    if (!unlock.isValid()) {
        ShowStatus(ui->statusLabel_SM, false, tr("Wallet unlock was cancelled."));
        return;
    }
    QString signature;
    // The message is taken as plain text, just as the verify slot takes it, so the same text
    // entered on both tabs is signed and verified alike. The signature is shown only in the Signed
    // case.
    switch (SignMessageText(ui->addressIn_SM->text(), ui->messageIn_SM->document()->toPlainText(), signature)) {
    case MessageSignStatus::NoPrivateKey:
        ShowStatus(ui->statusLabel_SM, false, tr("Private key for the entered address is not available."));
        break;
    case MessageSignStatus::Failed:
        ShowStatus(ui->statusLabel_SM, false, "<nobr>" + tr("Message signing failed.") + "</nobr>");
        break;
    case MessageSignStatus::Signed:
        ShowStatus(ui->statusLabel_SM, true, "<nobr>" + tr("Message signed.") + "</nobr>");
        ui->signatureOut_SM->setText(signature);
        break;
    }
}

// Needs neither model nor unlock, as verifying uses no private key: address, message and signature
// are enough.
void SignVerifyMessageDialog::on_verifyMessageButton_VM_clicked()
{
    if (!checkAddress(ui->addressIn_VM, ui->statusLabel_VM))
        return;
    switch (VerifyMessageText(ui->addressIn_VM->text(), ui->messageIn_VM->document()->toPlainText(),
                              ui->signatureIn_VM->text())) {
    case MessageVerifyStatus::NotDecodable:
        ui->signatureIn_VM->setValid(false);
        ShowStatus(ui->statusLabel_VM, false,
                   tr("The signature could not be decoded.") + " " + tr("Please check the signature and try again."));
        break;
    case MessageVerifyStatus::NoKeyFound:
        ui->signatureIn_VM->setValid(false);
        ShowStatus(ui->statusLabel_VM, false,
                   tr("The signature did not match the message digest.") + " " +
                       tr("Please check the signature and try again."));
        break;
    // No field is marked here, unlike in the two cases above: a mismatch alone does not tell which
    // of the three texts is wrong.
    case MessageVerifyStatus::OtherAddress:
        ShowStatus(ui->statusLabel_VM, false, "<nobr>" + tr("Message verification failed.") + "</nobr>");
        break;
    case MessageVerifyStatus::Verified:
        ShowStatus(ui->statusLabel_VM, true, "<nobr>" + tr("Message verified.") + "</nobr>");
        break;
    }
}

namespace {

// The address chosen in the address book's tab, or an empty text when the
// book was closed without a choice (or the wallet has no book).
QString ChooseAddress(WalletModel* model, AddressBookPage::Tab tab, QWidget* parent)
{
    if (!model || !model->addressBookModel())
        return QString();
    AddressBookPage chooser(AddressBookPage::PickMode, tab, parent);
    chooser.attachModel(model->addressBookModel());
    // exec blocks until the book is closed; the chosen address is returned by value, as the
    // chooser ends with this function.
    return chooser.exec() == QDialog::Accepted ? chooser.chosenAddress : QString();
}

}  // namespace

void SignVerifyMessageDialog::on_addressBookButton_SM_clicked()
{
    // Signing takes a private key, so the choice is among the wallet's receiving addresses; the
    // verify tab offers the sending addresses, which belong to others.
    const QString address = ChooseAddress(model, AddressBookPage::ReceivingAddressesTab, this);
    // Closing the book without a choice keeps the address already entered.
    if (!address.isEmpty())
        presetSignAddress(address);
}

void SignVerifyMessageDialog::on_addressBookButton_VM_clicked()
{
    const QString address = ChooseAddress(model, AddressBookPage::SendingAddressesTab, this);
    if (!address.isEmpty())
        presetVerifyAddress(address);
}

void SignVerifyMessageDialog::on_pasteButton_SM_clicked()
{
    // Goes through presetSignAddress, so the focus moves on to the message as it does after a
    // choice from the book.
    presetSignAddress(QApplication::clipboard()->text());
}

void SignVerifyMessageDialog::on_copySignatureButton_SM_clicked()
{
    QApplication::clipboard()->setText(ui->signatureOut_SM->text());
}

void SignVerifyMessageDialog::on_clearButton_SM_clicked()
{
    // Also takes away the mark that checkAddress may have left on the field.
    ui->addressIn_SM->clearAndMarkValid();
    ui->messageIn_SM->clear();
    ui->signatureOut_SM->clear();
    ui->statusLabel_SM->clear();
    ui->addressIn_SM->setFocus();
}

void SignVerifyMessageDialog::on_clearButton_VM_clicked()
{
    ui->addressIn_VM->clearAndMarkValid();
    // This field can be marked bad by a failed verification, so it is reset to valid as well; the
    // signature output of the other tab is never marked and is simply cleared.
    ui->signatureIn_VM->clearAndMarkValid();
    ui->messageIn_VM->clear();
    ui->statusLabel_VM->clear();
    ui->addressIn_VM->setFocus();
}

bool SignVerifyMessageDialog::eventFilter(QObject* object, QEvent* event)
{
    // A click into a watched field or its gaining focus means the user is moving on, so the
    // current tab's status no longer applies.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (ui->tabWidget->currentWidget() == ui->tabSignMessage) {
            ui->statusLabel_SM->clear();
            if (object == ui->signatureOut_SM) {
                // Selects the whole signature, ready to copy. The event is consumed, since the
                // field's own handling of a mouse press would set the cursor and drop the
                // selection.
                ui->signatureOut_SM->selectAll();
                return true;
            }
        } else if (ui->tabWidget->currentWidget() == ui->tabVerifyMessage) {
            ui->statusLabel_VM->clear();
        }
    }
    return QDialog::eventFilter(object, event);
}
