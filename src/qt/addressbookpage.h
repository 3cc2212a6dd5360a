// AddressBookPage: one half of the address book, the sending addresses
// (type "S") or the receiving ones (type "R"), with their labels.
//
// In manage mode it is a page of the main window: new entries, edits,
// deletion (sending only), copying, QR codes, CSV export, and requests to
// sign (receiving) or verify (sending) a message with an address. In pick
// mode it is a modal chooser whose accepted run leaves the picked address in
// chosenAddress.
#ifndef QUORVELLA_QT_ADDRESSBOOKPAGE_H
#define QUORVELLA_QT_ADDRESSBOOKPAGE_H

#include <QDialog>
#include <QString>

class AddressTableModel;
class OptionsModel;
class QAction;
class QMenu;
class QModelIndex;
class QSortFilterProxyModel;

namespace Ui {
class AddressBookPageForm;
}

class AddressBookPage : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        PickMode = 0,    // modal chooser
        ManageMode = 1,  // page of the main window
    };
    enum Tab {
        SendingAddressesTab = 0,
        ReceivingAddressesTab = 1,
    };

    AddressBookPage(int mode, int tab, QWidget* parent = nullptr);
    ~AddressBookPage() override;

    // Not owned; null leaves the page without entries.
    void attachModel(AddressTableModel* model);
    // Not owned; handed on to the QR code dialogs.
    void attachOptionsModel(OptionsModel* model);

    // The address picked when the chooser was accepted.
    QString chosenAddress;

signals:
    void signMessage(QString address);
    void verifyMessage(QString address);

public slots:
    // The chooser closes with the selected address; the page ignores it.
    void done(int result) override;
    void exportClicked();
    void on_deleteButton_clicked();
    void on_newAddressButton_clicked();
    void on_copyToClipboard_clicked();
    void on_signMessage_clicked();
    void on_verifyMessage_clicked();
    void selectionChanged();
    void on_showQRCode_clicked();
    void contextualMenu(const QPoint& point);
    void onCopyLabelAction();
    void onEditAction();
    // Selects the row of an address just created with "New Address".
    void selectNewAddress(const QModelIndex& parent, int begin, int end);

private:
    Ui::AddressBookPageForm* ui;
    AddressTableModel* model;
    OptionsModel* optionsModel;
    int mode;
    int tab;
    QSortFilterProxyModel* filterProxy;
    QMenu* contextMenu;
    QAction* deleteAction;
    QString addressToHighlight;

    // The address column's display text of the last selected row; empty
    // without one.
    QString lastSelectedAddress() const;
};

#endif  // QUORVELLA_QT_ADDRESSBOOKPAGE_H
