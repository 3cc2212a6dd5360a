/*
 * Carries the two text fields into the address table by one of two routes: new entries go through
 * insertAddress(), while edits go through a widget mapper bound to a table row. The model must be
 * attached before a row is loaded or anything is stored. On OK, accept() calls storeEntry() and
 * closes on success; otherwise it turns the status the table kept into a message.
 */
#include "qt/editaddressdialog.h"

#include "qt/addresstablemodel.h"
#include "qt/guiutil.h"

#include "qt/forms/ui_editaddressdialog.h"

#include <QDataWidgetMapper>
#include <QMessageBox>

EditAddressDialog::EditAddressDialog(int modeIn, QWidget* parent)
    : QDialog(parent), ui(new Ui::EditAddressDialogForm), mapper(nullptr), mode(modeIn), model(nullptr)
{
    ui->setupUi(this);
    GUIUtil::prepareAddressEdit(ui->addressEdit, this);

    switch (mode) {
    case NewReceivingEntry:
        setWindowTitle(tr("New receiving address"));
        ui->addressEdit->setEnabled(false);
        break;
    case NewSendingEntry:
        setWindowTitle(tr("New sending address"));
        break;
    case EditReceivingEntry:
        setWindowTitle(tr("Edit receiving address"));
        ui->addressEdit->setEnabled(false);
        break;
    case EditSendingEntry:
        setWindowTitle(tr("Edit sending address"));
        break;
    }

    mapper = new QDataWidgetMapper(this);
    // With manual submission, typed text reaches the table only through submit() in storeEntry(),
    // so cancelling an edit changes nothing.
    mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
}

EditAddressDialog::~EditAddressDialog() { delete ui; }

void EditAddressDialog::attachModel(AddressTableModel* modelIn)
{
    model = modelIn;
    if (!model)
        return;
    // setModel() drops existing mappings, so it has to come before the two addMapping() calls.
    mapper->setModel(model);
    mapper->addMapping(ui->labelEdit, AddressTableModel::LabelColumn);
    mapper->addMapping(ui->addressEdit, AddressTableModel::AddressColumn);
}

// Needs the model attached first: the mapper ignores a row outside its model, and the fields would
// stay as they were.
void EditAddressDialog::loadEntry(int row) { mapper->setCurrentIndex(row); }

void EditAddressDialog::presetAddress(const QString& address)
{
    storedAddress = address;
    ui->addressEdit->setText(address);
}

bool EditAddressDialog::storeEntry()
{
    if (!model)
        return false;
    switch (mode) {
    case NewReceivingEntry:
    case NewSendingEntry:
        // An empty string returned here means the table refused the entry, and the final check
        // turns it into false. For a receiving entry the address field is disabled.
        storedAddress = model->insertAddress(mode == NewSendingEntry ? AddressTableModel::SendingType
                                                                     : AddressTableModel::ReceivingType,
                                             ui->labelEdit->text(), ui->addressEdit->text());
        break;
    case EditReceivingEntry:
    case EditSendingEntry:
        // The mapper reports success whenever it has a row, whatever the
        // table answered: the table's status of the address, written last,
        // tells whether the edit was refused.
        if (!mapper->submit())
            break;
        // Only these two statuses count as a refusal here. EditUnchanged passes, so pressing OK
        // without altering a filled-in entry still closes the dialog.
        if (model->lastEditStatus() == AddressTableModel::EditInvalidAddress ||
            model->lastEditStatus() == AddressTableModel::EditDuplicateAddress)
            return false;
        storedAddress = ui->addressEdit->text();
        break;
    }
    return !storedAddress.isEmpty();
}

void EditAddressDialog::accept()
{
    if (!model)
        return;
    if (storeEntry()) {
        QDialog::accept();
        return;
    }
    // Read right after the failed store, because a later edit of the table could replace the
    // status that explains it.
    switch (model->lastEditStatus()) {
    case AddressTableModel::EditInvalidAddress:
        QMessageBox::warning(this, windowTitle(),
                             tr("The entered address \"%1\" is not a valid Quorvella address.")
                                 .arg(ui->addressEdit->text()),
                             QMessageBox::Ok, QMessageBox::Ok);
        break;
    case AddressTableModel::EditDuplicateAddress:
        QMessageBox::warning(this, windowTitle(),
                             tr("The entered address \"%1\" is already in the address book.")
                                 .arg(ui->addressEdit->text()),
                             QMessageBox::Ok, QMessageBox::Ok);
        break;
    case AddressTableModel::EditUnlockFailed:
        QMessageBox::critical(this, windowTitle(), tr("Could not unlock wallet."), QMessageBox::Ok,
                              QMessageBox::Ok);
        break;
    case AddressTableModel::EditKeyPoolFailed:
        QMessageBox::critical(this, windowTitle(), tr("New key generation failed."), QMessageBox::Ok,
                              QMessageBox::Ok);
        break;
    // Neither status names a failure, so no box appears; the dialog simply stays open.
    case AddressTableModel::EditOk:
    case AddressTableModel::EditUnchanged:
        break;
    }
}
