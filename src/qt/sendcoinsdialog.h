// SendCoinsDialog: the send page. For now a blank page with the members
// the main window uses: it keeps the last payment URI it accepted; the
// page itself comes later.
#ifndef QUORVELLA_QT_SENDCOINSDIALOG_H
#define QUORVELLA_QT_SENDCOINSDIALOG_H

#include "qt/paymentrecipient.h"

#include <QDialog>
#include <QString>

class WalletModel;

class SendCoinsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendCoinsDialog(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(WalletModel* model);
    // Whether the text is a payment URI (GUIUtil::parsePaymentUriText);
    // the payment is kept when it is.
    bool takePaymentUri(const QString& uri);

private:
    WalletModel* model = nullptr;
    PaymentRecipient recipient;
};

#endif  // QUORVELLA_QT_SENDCOINSDIALOG_H
