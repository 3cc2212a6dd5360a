#include "qt/paymenturi.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <string>

namespace {

const char* const ADDR = "mzBc4XEFSdzCDcTxAgf6EZXgsZWpztRhef";

struct CUriCase {
    const char* pszUri;
    bool fAccepted;
    const char* pszAddress;
    const char* pszLabel;
    qint64 nAmount;
};

// ADDR stands for the address; each URI is parsed from its text.
TEST(PaymentUri, ParsesTheTable)
{
    const CUriCase cases[] = {
        {"Quorvella:ADDR", true, ADDR, "", 0},
        {"quorvella:ADDR?amount=1.5&label=Shop", true, ADDR, "Shop", 150000000},
        {"QUORVELLA:ADDR?amount=0.00000001", true, ADDR, "", 1},
        {"Quorvella:ADDR?amount=", true, ADDR, "", 0},
        {"Quorvella:ADDR?amount=abc", false, "", "", 0},
        {"Quorvella:ADDR?amount=1.123456789", false, "", "", 0},
        {"Quorvella:ADDR?amount=2&amount=3", true, ADDR, "", 300000000},
        {"Quorvella:ADDR?label=a&label=b", true, ADDR, "b", 0},
        {"Quorvella:ADDR?req-label=Shop", true, ADDR, "Shop", 0},
        {"Quorvella:ADDR?req-amount=2", true, ADDR, "", 200000000},
        {"Quorvella:ADDR?req-expires=1", false, "", "", 0},
        {"Quorvella:ADDR?message=hi", true, ADDR, "", 0},
        {"Quorvella:ADDR?Label=Shop", true, ADDR, "", 0},
        {"Quorvella:ADDR?REQ-label=Shop", true, ADDR, "", 0},
        {"Quorvella://ADDR", true, ADDR, "", 0},
        {"Quorvella://ADDR?label=Shop", true, ADDR, "Shop", 0},
        {"bitcoin:ADDR", false, "", "", 0},
        {"ADDR", false, "", "", 0},
        {"Quorvella:ADDR?label=a+b", true, ADDR, "a+b", 0},
    };
    for (const CUriCase& c : cases) {
        QString uri = QString::fromLatin1(c.pszUri);
        uri.replace(QLatin1String("ADDR"), QLatin1String(ADDR));
        PaymentRecipient recipient;
        recipient.label = "untouched";
        const bool fAccepted = GUIUtil::parsePaymentUriText(uri, &recipient);
        EXPECT_EQ(fAccepted, c.fAccepted) << c.pszUri;
        if (!fAccepted) {
            EXPECT_EQ(recipient.label, "untouched") << c.pszUri;
            continue;
        }
        EXPECT_EQ(recipient.address.toStdString(), c.pszAddress) << c.pszUri;
        EXPECT_EQ(recipient.label.toStdString(), c.pszLabel) << c.pszUri;
        EXPECT_EQ(recipient.amount, c.nAmount) << c.pszUri;
        EXPECT_TRUE(GUIUtil::parsePaymentUriText(uri, nullptr)) << c.pszUri;
    }
}

// Only "Quorvella://" in exact case is read as "Quorvella:"; the address's
// letters are kept as they are.
TEST(PaymentUri, DoubleSlashFormKeepsTheAddressLetters)
{
    PaymentRecipient recipient;
    ASSERT_TRUE(GUIUtil::parsePaymentUriText("Quorvella://mIxEdCaSe", &recipient));
    EXPECT_EQ(recipient.address, "mIxEdCaSe");
    ASSERT_TRUE(GUIUtil::parsePaymentUri(QUrl("quorvella:mIxEdCaSe"), &recipient));
    EXPECT_EQ(recipient.address, "mIxEdCaSe");
}

// What the request builder writes, the parser reads back: labels with the
// query's own delimiters, a percent sign, a plus and letters outside ASCII.
TEST(PaymentUri, BuilderToParserRoundTrip)
{
    const QString labels[] = {
        "Fish & Chips", "a=b", "100% sure", "1+1", QString::fromUtf8("Café Ärger 日本"), "?#[]@!$'()*,;", "a b",
    };
    for (const QString& label : labels) {
        const QString uri = GUIUtil::buildPaymentUri(ADDR, "1.50", label, "thanks & bye");
        PaymentRecipient recipient;
        ASSERT_TRUE(GUIUtil::parsePaymentUriText(uri, &recipient)) << uri.toStdString();
        EXPECT_EQ(recipient.address, ADDR);
        EXPECT_EQ(recipient.label, label) << uri.toStdString();
        EXPECT_EQ(recipient.amount, 150000000);
    }
    EXPECT_EQ(GUIUtil::buildPaymentUri(ADDR, "", "", ""), QString("Quorvella:") + ADDR);
    EXPECT_EQ(GUIUtil::buildPaymentUri(ADDR, "", "a&b", "c"), QString("Quorvella:") + ADDR + "?label=a%26b&message=c");
    EXPECT_EQ(GUIUtil::buildPaymentUri(ADDR, "2.00", "", "x"), QString("Quorvella:") + ADDR + "?amount=2.00&message=x");
}

}  // namespace
