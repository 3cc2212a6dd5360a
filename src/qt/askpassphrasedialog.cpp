/*
 * Shows the fields that one passphrase operation needs and, on OK, hands what was typed to the
 * wallet model. The constructor hides the fields its mode does not use, takes their rows out of
 * the layout and connects the rest to textChanged, which switches the OK button. accept copies the
 * fields into locked strings, calls the model and closes through QDialog::accept or reject; a path
 * that merely breaks out of the switch leaves the dialog open for another try. event and
 * eventFilter both feed fCapsLockOn, a guess at the Caps Lock state that drives the warning label.
 */
#include "qt/askpassphrasedialog.h"

#include "qt/corebridge.h"
#include "qt/walletmodel.h"

#include <ui_askpassphrasedialog.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Limits each field in UTF-16 units, as QLineEdit counts them, and is also the number of bytes
// accept reserves per string. A full field of ASCII text fits that exactly, while a letter such as
// é takes two bytes.
const int MAX_PASSPHRASE_LENGTH = 1024;

// The field's text as UTF-8 up to its first NUL, in locked memory.
void ReadPassphrase(const QLineEdit* edit, LockedString& strOut)
{
    QByteArray utf8 = edit->text().toUtf8();
    strOut.assign(utf8.constData());
    // The array is an ordinary heap copy of the passphrase, so it is overwritten before its memory
    // is given back.
    utf8.fill('\0');
}

void WipeField(QLineEdit* edit)
{
    // setText also drops the field's undo history.
    edit->setText(QString(edit->text().size(), QLatin1Char(' ')));
}

// Digits and punctuation are false here and in IsLowerLetter, so eventFilter draws no conclusion
// from them.
bool IsUpperLetter(QChar ch)
{
    return ch.unicode() < 0x80 ? (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) : ch.isUpper();
}

bool IsLowerLetter(QChar ch)
{
    return ch.unicode() < 0x80 ? (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) : ch.isLower();
}

}  // namespace

AskPassphraseDialog::AskPassphraseDialog(PassphraseMode modeIn, QWidget* parent)
    : QDialog(parent), ui(new Ui::AskPassphraseDialogForm), mode(modeIn), model(nullptr), fCapsLockOn(false)
{
    ui->setupUi(this);
    ui->passEdit1->setMaxLength(MAX_PASSPHRASE_LENGTH);
    ui->passEdit2->setMaxLength(MAX_PASSPHRASE_LENGTH);
    ui->passEdit3->setMaxLength(MAX_PASSPHRASE_LENGTH);
    ui->passEdit1->installEventFilter(this);
    ui->passEdit2->installEventFilter(this);
    ui->passEdit3->installEventFilter(this);

    // Shared by both unlock modes; built ahead of the switch because its cases fall together.
    const QString strUnlockText = tr("This operation needs your wallet passphrase to unlock the wallet.");
    switch (mode) {
    case Encrypt:
        ui->warningLabel->setText(
            tr("Enter the new passphrase to the wallet.<br/>Please use a passphrase of <b>10 or more random "
               "characters</b>, or <b>eight or more words</b>."));
        ui->passLabel1->hide();
        ui->passEdit1->hide();
        setWindowTitle(tr("Encrypt wallet"));
        break;
    case UnlockForStaking:
    case Unlock:
    case Decrypt:
        // No other mode touches the check box. accept reads it after either kind of unlock, so in
        // Unlock it passes on whatever state the form gave it.
        if (mode == UnlockForStaking) {
            ui->stakingCheckBox->setChecked(true);
            ui->stakingCheckBox->show();
        }
        ui->warningLabel->setText(mode == Decrypt
                                      ? tr("This operation needs your wallet passphrase to decrypt the wallet.")
                                      : strUnlockText);
        ui->passLabel2->hide();
        ui->passEdit2->hide();
        ui->passLabel3->hide();
        ui->passEdit3->hide();
        setWindowTitle(mode == Decrypt ? tr("Decrypt wallet") : tr("Unlock wallet"));
        break;
    case ChangePassphrase:
        setWindowTitle(tr("Change passphrase"));
        ui->warningLabel->setText(tr("Enter the old and new passphrase to the wallet."));
        break;
    }
    // Has to follow the switch, which decides what is hidden, and precede the resize, which
    // measures the rows that are left.
    takeHiddenRows();
    // The form's one initial height fits no mode exactly: fit it to the rows
    // this one shows, at the form's width.
    resize(width(), heightForWidth(width()));
    // Sets the OK button for the still empty fields; the signals connected below fire only on a
    // later change.
    textChanged();
    connect(ui->passEdit1, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
    connect(ui->passEdit2, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
    connect(ui->passEdit3, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
}

AskPassphraseDialog::~AskPassphraseDialog()
{
    // setText emits textChanged, whose slot reads the fields and the button box through ui, so the
    // wiping must come before the delete. The widgets themselves belong to the dialog and go with
    // it later; ui is only the structure pointing at them.
    WipeField(ui->passEdit1);
    WipeField(ui->passEdit2);
    WipeField(ui->passEdit3);
    delete ui;
}

void AskPassphraseDialog::attachModel(WalletModel* modelIn)
{
    model = modelIn;
}

// Replaces QDialog::accept as the target of OK, so closing needs the qualified QDialog::accept();
// a plain accept() would start the operation again.
void AskPassphraseDialog::accept()
{
    LockedString oldpass, newpass1, newpass2;
    // Reserved before anything is read, so that a passphrase of up to 1024 bytes is stored without
    // the string having to grow and move.
    oldpass.reserve(MAX_PASSPHRASE_LENGTH);
    newpass1.reserve(MAX_PASSPHRASE_LENGTH);
    newpass2.reserve(MAX_PASSPHRASE_LENGTH);
    if (!model)
        return;
    ReadPassphrase(ui->passEdit1, oldpass);
    ReadPassphrase(ui->passEdit2, newpass1);
    ReadPassphrase(ui->passEdit3, newpass2);

    // LockedString zeroes its memory when it goes, on every path out.
    switch (mode) {
    case Encrypt: {
        // Tests the strings as read, whereas textChanged tests the text of the fields; nothing is
        // asked or changed when either is empty.
        if (newpass1.empty() || newpass2.empty())
            break;
        // Cancel is the default button, so pressing Enter out of habit does not start the
        // encryption. The question comes before the two entries are compared, so a mismatch is
        // reported only after a Yes.
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Confirm wallet encryption"),
            tr("Warning: If you encrypt your wallet and lose your passphrase, you will <b>LOSE ALL OF YOUR "
               "COINS</b>!") +
                "<br><br>" + tr("Are you sure you wish to encrypt your wallet?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            QDialog::reject();
            break;
        }
        if (newpass1 != newpass2) {
            QMessageBox::critical(this, tr("Wallet encryption failed"), tr("The supplied passphrases do not match."));
            break;
        }
        if (model->setEncrypted(true, newpass1)) {
            // The box blocks until it is dismissed, so the user has read about the old backups
            // before quit is called.
            QMessageBox::warning(
                this, tr("Wallet encrypted"),
                "<qt>" +
                    tr("Quorvella will close now to finish the encryption process. Remember that encrypting your "
                       "wallet cannot fully protect your coins from being stolen by malware infecting your "
                       "computer.") +
                    "<br><br><b>" +
                    tr("IMPORTANT: Any previous backups you have made of your wallet file should be replaced with "
                       "the newly generated, encrypted wallet file. For security reasons, previous backups of the "
                       "unencrypted wallet file will become useless as soon as you start using the new, encrypted "
                       "wallet.") +
                    "</b></qt>");
            QCoreApplication::quit();
        } else {
            QMessageBox::critical(this, tr("Wallet encryption failed"),
                                  tr("Wallet encryption failed due to an internal error. Your wallet was not "
                                     "encrypted."));
        }
        QDialog::accept();
        break;
    }
    case UnlockForStaking:
    case Unlock:
        if (model->setLocked(false, oldpass)) {
            // Set only after the unlock succeeded; a wrong passphrase leaves the previous
            // staking-only setting as it was.
            SetUnlockedForStakingOnly(ui->stakingCheckBox->isChecked());
            QDialog::accept();
        } else {
            QMessageBox::critical(this, tr("Wallet unlock failed"),
                                  tr("The passphrase entered for the wallet decryption was incorrect."));
        }
        break;
    case ChangePassphrase:
        // Compared before the model is called, so a mistyped repetition never reaches the wallet
        // and the dialog stays open.
        if (newpass1 != newpass2) {
            QMessageBox::critical(this, tr("Wallet encryption failed"), tr("The supplied passphrases do not match."));
        } else if (model->replacePassphrase(oldpass, newpass1)) {
            QMessageBox::information(this, tr("Wallet encrypted"), tr("Wallet passphrase was successfully changed."));
            QDialog::accept();
        } else {
            QMessageBox::critical(this, tr("Wallet encryption failed"),
                                  tr("The passphrase entered for the wallet decryption was incorrect."));
        }
        break;
    case Decrypt:
        if (model->setEncrypted(false, oldpass))
            QDialog::accept();
        else
            QMessageBox::critical(this, tr("Wallet decryption failed"),
                                  tr("The passphrase entered for the wallet decryption was incorrect."));
        break;
    }
}

// Runs once from the constructor and then on every change of a field. Encrypt leaves out the
// hidden passEdit1, which would otherwise keep OK disabled for good. Whether the two new entries
// agree is not tested here but in accept.
void AskPassphraseDialog::textChanged()
{
    bool fAcceptable = false;
    switch (mode) {
    case Encrypt:
        fAcceptable = !ui->passEdit2->text().isEmpty() && !ui->passEdit3->text().isEmpty();
        break;
    case UnlockForStaking:
    case Unlock:
    case Decrypt:
        fAcceptable = !ui->passEdit1->text().isEmpty();
        break;
    case ChangePassphrase:
        fAcceptable = !ui->passEdit1->text().isEmpty() && !ui->passEdit2->text().isEmpty() &&
                      !ui->passEdit3->text().isEmpty();
        break;
    }
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(fAcceptable);
}

// Relies on isHidden, which is true only for widgets hidden explicitly. isVisible would not do:
// the dialog is not on screen yet during construction, so every widget would count as invisible
// and every row would be taken.
void AskPassphraseDialog::takeHiddenRows()
{
    // A form layout still spaces a row whose widgets are all hidden.
    const auto isHidden = [](QLayoutItem* item) { return !item || (item->widget() && item->widget()->isHidden()); };
    // Goes from the last row to the first because takeRow renumbers the rows after it: with rows 0
    // to 2, taking row 1 turns row 2 into row 1, which a rising loop would skip.
    for (int nRow = ui->formLayout->rowCount() - 1; nRow >= 0; nRow--) {
        if (!isHidden(ui->formLayout->itemAt(nRow, QFormLayout::LabelRole)) ||
            !isHidden(ui->formLayout->itemAt(nRow, QFormLayout::FieldRole)))
            continue;
        // The widgets stay, hidden: the fields are still read and wiped.
        const QFormLayout::TakeRowResult row = ui->formLayout->takeRow(nRow);
        // takeRow hands the layout items to the caller. Deleting an item does not delete its
        // widget, and a row without a label gives a null item, which delete accepts.
        delete row.labelItem;
        delete row.fieldItem;
    }
}

void AskPassphraseDialog::showCapsLockState()
{
    ui->capsLabel->setText(fCapsLockOn ? tr("Warning: The Caps Lock key is on!") : QString());
}

// Sees the key presses that the focused field leaves unhandled, Caps Lock among them. The toggle
// starts from an assumed "off", so it can be the wrong way round until eventFilter corrects it at
// the next letter typed.
bool AskPassphraseDialog::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_CapsLock)
            fCapsLockOn = !fCapsLockOn;
        showCapsLockState();
    }
    return QWidget::event(event);
}

bool AskPassphraseDialog::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString str = keyEvent->text();
        if (!str.isEmpty()) {
            const QChar ch = str.at(0);
            const bool fShift = keyEvent->modifiers() & Qt::ShiftModifier;
            // Caps Lock reverses the effect of Shift: "a" typed with Shift, or "A" without it,
            // means it is on, while "A" with Shift or "a" without means it is off. Keys that give
            // no letter leave the last conclusion standing.
            if ((fShift && IsLowerLetter(ch)) || (!fShift && IsUpperLetter(ch))) {
                fCapsLockOn = true;
                showCapsLockState();
            } else if (ch.isLetter()) {
                fCapsLockOn = false;
                showCapsLockState();
            }
        }
    }
    return QDialog::eventFilter(object, event);
}
