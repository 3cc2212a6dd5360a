/*
 * Translates between payment URI text and a PaymentRecipient. parsePaymentUriText normalises the
 * text and hands it to parsePaymentUri, which fills a local recipient and copies it out only once
 * everything is accepted, so a refusal leaves out untouched. buildPaymentUri writes the reverse
 * form; its message item is skipped by the parser, which reads only label and amount.
 */
#include "qt/paymenturi.h"

#include "qt/norvaneunits.h"

#include <QUrlQuery>

namespace GUIUtil {

namespace {

const QString strScheme = QStringLiteral("Quorvella");

QString PercentEncoded(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

}  // namespace

bool parsePaymentUriText(const QString& uri, PaymentRecipient* out)
{
    QString text = uri;
    // After "//" QUrl would take the address for a host name, lower-casing it and leaving the path
    // empty; base58 is case-sensitive.
    if (text.startsWith(strScheme + "://"))
        text.replace(0, strScheme.size() + 3, strScheme + ":");
    return parsePaymentUri(QUrl(text, QUrl::TolerantMode), out);
}

bool parsePaymentUri(const QUrl& uri, PaymentRecipient* out)
{
    // QUrl lower-cases the scheme, so an exact comparison with the capital Q would fail.
    if (uri.scheme().compare(strScheme, Qt::CaseInsensitive) != 0)
        return false;
    PaymentRecipient recipient;
    recipient.address = uri.path(QUrl::FullyDecoded);
    const QUrlQuery query(uri);
    // Fully decoded: a label may hold the query's own delimiters and "%",
    // which the builder encodes; a "+" stays a "+".
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        QString key = item.first;
        bool mustUnderstand = false;
        // "req-label" is read as "label"; an unknown "req-x" refuses the URI, while an unknown "x"
        // is ignored.
        if (key.startsWith(QLatin1String("req-"))) {
            key.remove(0, 4);
            mustUnderstand = true;
        }
        if (key == QLatin1String("label")) {
            recipient.label = item.second;
        } else if (key == QLatin1String("amount")) {
            // An empty amount is skipped; "1.5" is read in unit 0 as 150000000.
            if (!item.second.isEmpty() && !NorvaneUnits::parseAmount(0, item.second, &recipient.amount))
                return false;
        } else if (mustUnderstand) {
            return false;
        }
    }
    if (out)
        *out = recipient;
    return true;
}

QString buildPaymentUri(const QString& address, const QString& amountText, const QString& label,
                        const QString& message)
{
    QString uri = strScheme + ":" + address;
    int items = 0;
    auto append = [&](const char* key, const QString& value) {
        // Address "X", amount "1.5" and label "a b" give "Quorvella:X?amount=1.5&label=a%20b".
        uri += QLatin1String(items++ == 0 ? "?" : "&") + QLatin1String(key) + "=" + value;
    };
    if (!amountText.isEmpty())
        append("amount", amountText);
    if (!label.isEmpty())
        append("label", PercentEncoded(label));
    if (!message.isEmpty())
        append("message", PercentEncoded(message));
    return uri;
}

}  // namespace GUIUtil
