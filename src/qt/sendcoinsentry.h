// SendCoinsEntry: one recipient row of the send page: the address with its
// address-book, paste and remove buttons, a label and an amount. It checks
// and marks its own fields, yields its content as a PaymentRecipient and can
// be filled from one. An address typed that the address book knows brings
// its label along. The page creates, orders and deletes the entries; an
// entry only asks for its removal (removeEntry).
#ifndef QUORVELLA_QT_SENDCOINSENTRY_H
#define QUORVELLA_QT_SENDCOINSENTRY_H

#include "qt/paymentrecipient.h"

#include <QFrame>

#include <memory>

class WalletModel;

namespace Ui {
class SendCoinsEntryForm;
}

class SendCoinsEntry : public QFrame
{
    Q_OBJECT

public:
    explicit SendCoinsEntry(QWidget* parent = nullptr);
    ~SendCoinsEntry() override;

    // Not owned, may be null. Clears the entry.
    void attachModel(WalletModel* model);
    // True when the amount is above 0 and the address valid; marks every
    // bad field.
    bool checkInput();
    PaymentRecipient recipient() const;
    // The recipient's label replaces any label the address book brought.
    void fillFrom(const PaymentRecipient& value);
    // Only the address field counts.
    bool isEmpty() const;
    void focusAddress();
    // Chains the tab order from prev (null: starts at the address field)
    // through the entry's fields; returns the last of them.
    QWidget* chainTabOrder(QWidget* prev);

signals:
    void removeEntry(SendCoinsEntry* entry);
    void payAmountChanged();

public slots:
    void setRemoveEnabled(bool enabled);
    void clear();

private slots:
    void on_deleteButton_clicked();
    void on_payTo_textChanged(const QString& address);
    void on_addressBookButton_clicked();
    void on_pasteButton_clicked();
    void updateDisplayUnit();

private:
    std::unique_ptr<Ui::SendCoinsEntryForm> ui;
    WalletModel* walletModel = nullptr;
};

#endif  // QUORVELLA_QT_SENDCOINSENTRY_H
