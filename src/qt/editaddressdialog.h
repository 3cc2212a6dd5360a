// EditAddressDialog: the modal editor of one address book entry, a label and
// an address, in one of four modes: a new receiving entry (the address comes
// from the key pool), a new sending entry (the address typed), or a change
// of an existing receiving entry (label only) or sending entry (label and
// address) of the AddressTableModel.
//
// OK stores the entry and closes; a refusal of the address table keeps the
// dialog open with a message saying why, the fields as typed.
#ifndef QUORVELLA_QT_EDITADDRESSDIALOG_H
#define QUORVELLA_QT_EDITADDRESSDIALOG_H

#include <QDialog>
#include <QString>

class AddressTableModel;
class QDataWidgetMapper;

namespace Ui {
class EditAddressDialogForm;
}

class EditAddressDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        NewReceivingEntry = 0,
        NewSendingEntry = 1,
        EditReceivingEntry = 2,
        EditSendingEntry = 3,
    };

    EditAddressDialog(int mode, QWidget* parent = nullptr);
    ~EditAddressDialog() override;

    // Not owned; null leaves the dialog without a model.
    void attachModel(AddressTableModel* model);
    // The edit modes: fills the fields from this row of the address table
    // itself (not of a proxy).
    void loadEntry(int row);
    // A new sending entry whose address is known beforehand.
    void presetAddress(const QString& address);

    // The address of the entry stored last; empty until one was.
    QString enteredAddress() const { return storedAddress; }
    // Stores the entry; true when the address table took it.
    bool storeEntry();

public slots:
    void accept() override;

private:
    Ui::EditAddressDialogForm* ui;
    QDataWidgetMapper* mapper;
    int mode;
    AddressTableModel* model;
    QString storedAddress;
};

#endif  // QUORVELLA_QT_EDITADDRESSDIALOG_H
