// Payment URIs: "Quorvella:" (or "Quorvella://"), the payment address, and
// an optional query of key=value items joined by "&":
//   label        the recipient's label
//   amount       whole coins as a decimal number, at most 8 decimals
//   req-<key>    a parameter that must be understood: only req-label and
//                req-amount are, any other refuses the whole URI
// Any other key is ignored; a later label or amount overrides an earlier
// one. The address is taken as it stands: the send page judges it.
#ifndef QUORVELLA_QT_PAYMENTURI_H
#define QUORVELLA_QT_PAYMENTURI_H

#include "qt/paymentrecipient.h"

#include <QString>
#include <QUrl>

namespace GUIUtil {

// A URI text: "Quorvella://" (exact case) is read as "Quorvella:", then the
// text is parsed tolerantly as a URL.
bool parsePaymentUriText(const QString& uri, PaymentRecipient* out);
// A URL whose scheme is "Quorvella" in any case. out may be null; it is
// written only on success (no amount: 0; no label: empty).
bool parsePaymentUri(const QUrl& uri, PaymentRecipient* out);

// The URI of a payment request: "Quorvella:" and the address unchanged,
// then the items amount (the text given, whole coins), label and message,
// each only when not empty, label and message percent-encoded (every UTF-8
// byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%" and two upper-case
// hex digits).
QString buildPaymentUri(const QString& address, const QString& amountText, const QString& label,
                        const QString& message);

}  // namespace GUIUtil

#endif  // QUORVELLA_QT_PAYMENTURI_H
