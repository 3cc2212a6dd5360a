// SendCoinsDialog: the send page of the main window. A column of recipient
// entries, the spendable balance and, with the coin control option on, a
// frame of coin control figures with a custom change address. Its send
// button checks every entry, asks for confirmation, has the wallet unlocked,
// hands the recipients to WalletModel::sendPayment and turns the outcome
// into a message. Payment URIs handed to the page fill an entry.
//
// A page, never closed: accept and reject (Escape) only clear it. GUI
// thread only.
#ifndef QUORVELLA_QT_SENDCOINSDIALOG_H
#define QUORVELLA_QT_SENDCOINSDIALOG_H

#include "qt/paymentrecipient.h"

#include <QDialog>
#include <QString>

#include <memory>

class SendCoinsEntry;
class WalletModel;

namespace Ui {
class SendCoinsDialogForm;
}

class SendCoinsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendCoinsDialog(QWidget* parent = nullptr);
    ~SendCoinsDialog() override;

    // Not owned, may be null; handed to every entry.
    void attachModel(WalletModel* model);
    // Chains the tab order through the entries, then the add and send
    // buttons; returns the send button.
    QWidget* chainTabOrder(QWidget* prev);
    // Fills the one empty entry, else a new one.
    void fillRecipient(const PaymentRecipient& recipient);
    // fillRecipient, unless a payment is being confirmed or made.
    void offerRecipient(const PaymentRecipient& recipient);
    // False for a URI that does not parse or whose address is not one of the
    // network in use; true otherwise, also when it arrives during a payment
    // and is dropped.
    bool takePaymentUri(const QString& uri);

public slots:
    void clear();
    void reject() override;
    void accept() override;
    SendCoinsEntry* addEntry();
    void updateRemoveEnabled();
    void setBalance(qint64 balance, qint64 stake, qint64 unconfirmedBalance, qint64 immatureBalance);

private slots:
    void on_sendButton_clicked();
    void removeEntry(SendCoinsEntry* entry);
    void updateDisplayUnit();
    void coinControlFeatureChanged(bool enabled);
    void coinControlButtonClicked();
    void coinControlChangeChecked(int state);
    void coinControlChangeEdited(const QString& text);
    void coinControlUpdateLabels();
    void coinControlClipboardQuantity();
    void coinControlClipboardAmount();
    void coinControlClipboardFee();
    void coinControlClipboardAfterFee();
    void coinControlClipboardBytes();
    void coinControlClipboardPriority();
    void coinControlClipboardLowOutput();
    void coinControlClipboardChange();

private:
    std::unique_ptr<Ui::SendCoinsDialogForm> ui;
    WalletModel* walletModel = nullptr;
    // False while a payment is confirmed and made: URIs are dropped.
    bool acceptsNewRecipients = false;

    bool coinControlOn() const;
    void warn(const QString& message);
};

#endif  // QUORVELLA_QT_SENDCOINSDIALOG_H
