/*
 * Runs one recipient row: the widgets come from the generated form, and setupUi connects the
 * on_..._... slots to them by name. Whatever changes the address, be it typing, pasting, the
 * address book or fillFrom, ends in on_payTo_textChanged, which may fill in the label. The wallet
 * model supplies the address book, the address check and the display unit; without it the row
 * still works, with those steps left out. A caller runs checkInput before it relies on recipient,
 * which reads the fields unchecked.
 */
#include "qt/sendcoinsentry.h"

#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"
#include "qt/forms/ui_sendcoinsentry.h"

#include <QApplication>
#include <QClipboard>

SendCoinsEntry::SendCoinsEntry(QWidget* parent) : QFrame(parent), ui(new Ui::SendCoinsEntryForm)
{
    ui->setupUi(this);
    ui->addAsLabel->setPlaceholderText(tr("Enter a label for this address to add it to your address book"));
    ui->payTo->setPlaceholderText(tr("Enter a Quorvella address") + " (" + tr("e.g.") +
                                  " oHPgDzSKBwNbzsu82ZwByHogz7LZsgh9Ce)");
    setFocusPolicy(Qt::TabFocus);
    // Focus given to the frame lands in the address field.
    setFocusProxy(ui->payTo);
    GUIUtil::prepareAddressEdit(ui->payTo, this);
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
SendCoinsEntry::~SendCoinsEntry() = default;

void SendCoinsEntry::attachModel(WalletModel* model)
{
    walletModel = model;
    if (model && model->optionsRef())
        connect(model->optionsRef(), &OptionsModel::displayUnitChanged, this, &SendCoinsEntry::updateDisplayUnit);
    // UniqueConnection keeps a repeated attachModel from emitting payAmountChanged twice for one
    // edit.
    connect(ui->payAmount, &NorvaneAmountField::textChanged, this, &SendCoinsEntry::payAmountChanged,
            Qt::UniqueConnection);
    // Comes after walletModel is set, as clear takes the display unit from it.
    clear();
}

void SendCoinsEntry::setRemoveEnabled(bool enabled) { ui->deleteButton->setEnabled(enabled); }

void SendCoinsEntry::clear()
{
    // The address is cleared before the label: the change may run on_payTo_textChanged, and a
    // label set there must not survive.
    ui->payTo->clearAndMarkValid();
    ui->addAsLabel->clearAndMarkValid();
    ui->payAmount->reset();
    ui->payTo->setFocus();
    updateDisplayUnit();
}

void SendCoinsEntry::on_deleteButton_clicked() { emit removeEntry(this); }

void SendCoinsEntry::on_payTo_textChanged(const QString& address)
{
    if (!walletModel || !walletModel->addressBookModel())
        return;
    const QString label = walletModel->addressBookModel()->labelOf(address);
    // An address without a label leaves the label field as it is, so a text typed there is kept.
    if (!label.isEmpty())
        ui->addAsLabel->setText(label);
}

void SendCoinsEntry::on_addressBookButton_clicked()
{
    if (!walletModel)
        return;
    AddressBookPage chooser(AddressBookPage::PickMode, AddressBookPage::SendingAddressesTab, this);
    chooser.attachModel(walletModel->addressBookModel());
    if (chooser.exec() == QDialog::Accepted) {
        // Setting the text also brings the label, through on_payTo_textChanged; only the amount is
        // then left to enter.
        ui->payTo->setText(chooser.chosenAddress);
        ui->payAmount->setFocus();
    }
}

void SendCoinsEntry::on_pasteButton_clicked()
{
    ui->payTo->setText(QApplication::clipboard()->text(QClipboard::Clipboard));
}

void SendCoinsEntry::updateDisplayUnit()
{
    if (walletModel && walletModel->optionsRef())
        ui->payAmount->selectUnit(walletModel->optionsRef()->chosenUnit());
}

bool SendCoinsEntry::checkInput()
{
    // Both fields are checked without an early return, so one call can mark both.
    bool valid = false;
    if (ui->payAmount->checkAmount()) {
        // An amount of 0 can pass checkAmount, so it is marked as bad here.
        if (ui->payAmount->amount() > 0)
            valid = true;
        else
            ui->payAmount->showValidity(false);
    }
    // Without a model only the field's own validator judges the address.
    if (!ui->payTo->hasAcceptableInput() || (walletModel && !walletModel->isValidAddress(ui->payTo->text()))) {
        ui->payTo->setValid(false);
        valid = false;
    }
    return valid;
}

PaymentRecipient SendCoinsEntry::recipient() const
{
    PaymentRecipient value;
    value.address = ui->payTo->text();
    value.label = ui->addAsLabel->text();
    value.amount = ui->payAmount->amount();
    return value;
}

void SendCoinsEntry::fillFrom(const PaymentRecipient& value)
{
    // The address must be set before the label: its change handler may write the address book's
    // label, which the next line then replaces, even with an empty one.
    ui->payTo->setText(value.address);
    ui->addAsLabel->setText(value.label);
    ui->payAmount->setAmount(value.amount);
}

bool SendCoinsEntry::isEmpty() const { return ui->payTo->text().isEmpty(); }

void SendCoinsEntry::focusAddress() { ui->payTo->setFocus(); }

QWidget* SendCoinsEntry::chainTabOrder(QWidget* prev)
{
    if (prev)
        setTabOrder(prev, ui->payTo);
    setTabOrder(ui->payTo, ui->addressBookButton);
    setTabOrder(ui->addressBookButton, ui->pasteButton);
    setTabOrder(ui->pasteButton, ui->deleteButton);
    setTabOrder(ui->deleteButton, ui->addAsLabel);
    // The amount field chains its own parts behind the label and returns the last, which the
    // caller can pass as prev to the next entry.
    return ui->payAmount->chainTabOrder(ui->addAsLabel);
}
