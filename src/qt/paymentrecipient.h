// What a payment from the GUI is made of and how it ended: the recipients
// that the send page, its recipient entries and payment URIs fill in, and
// the outcome that WalletModel::sendPayment returns to the send page.
#ifndef QUORVELLA_QT_PAYMENTRECIPIENT_H
#define QUORVELLA_QT_PAYMENTRECIPIENT_H

#include <QString>

// One recipient of a payment.
struct PaymentRecipient {
    QString address;  // payment address text (checksummed base58)
    QString label;    // label to keep in the address book; may be empty
    qint64 amount = 0;  // base units
};

// The outcome of a payment. Only OverBalanceWithFee carries a fee.
enum SendStatus {
    Sent = 0,                // committed, or nothing to send (empty list)
    BadAmount = 1,           // an amount is zero or negative
    BadAddress = 2,          // an address is not valid on this network
    OverBalance = 3,         // the total is above the available balance
    OverBalanceWithFee = 4,  // the total plus the fee is above it
    RepeatedAddress = 5,     // one address text stands in two recipients
    BuildFailed = 6,         // the wallet could not build the payment
    CommitRejected = 7,      // the wallet refused to commit it
    Cancelled = 8,           // the user declined the fee question
};

struct SendResult {
    SendStatus status = Sent;
    qint64 fee = 0;  // the fee that did not fit (OverBalanceWithFee), else 0
    // 64 lower-case hex digits of the committed payment's id; empty unless
    // the status is Sent after a commit.
    QString txid;
};

#endif  // QUORVELLA_QT_PAYMENTRECIPIENT_H
