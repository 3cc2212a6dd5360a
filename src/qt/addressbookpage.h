// AddressBookPage: the sending or receiving addresses, as a page of the
// main window or as a chooser. For now a blank dialog with the members the
// main window uses; the page itself comes later.
#ifndef QUORVELLA_QT_ADDRESSBOOKPAGE_H
#define QUORVELLA_QT_ADDRESSBOOKPAGE_H

#include <QDialog>
#include <QString>

class AddressTableModel;
class OptionsModel;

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

    // Not owned; null accepted.
    void attachModel(AddressTableModel* model);
    void attachOptionsModel(OptionsModel* model);

public slots:
    void exportClicked();

signals:
    // The address to sign or verify a message with.
    void signMessage(const QString& address);
    void verifyMessage(const QString& address);

private:
    AddressTableModel* model = nullptr;
    OptionsModel* optionsModel = nullptr;
};

#endif  // QUORVELLA_QT_ADDRESSBOOKPAGE_H
