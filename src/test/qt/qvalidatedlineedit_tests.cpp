#include "qt/norvaneaddressvalidator.h"
#include "qt/qvalidatedlineedit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const INVALID_STYLE = "background:#FF8080";

struct ValidateCase {
    QString input;
    QValidator::State state;
    QString cleaned;
};

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

TEST(QValidatedLineEditTest, InvalidMarkClearsOnEditFocusAndClear)
{
    QWidget window;
    QValidatedLineEdit other(&window);
    QValidatedLineEdit edit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other.setFocus();

    edit.setValid(false);
    EXPECT_EQ(edit.styleSheet(), INVALID_STYLE);
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.text(), "a");
    EXPECT_EQ(edit.styleSheet(), "");

    edit.setValid(false);
    edit.setFocus();
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.styleSheet(), "");

    edit.setValid(false);
    edit.clearAndMarkValid();
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.styleSheet(), "");

    // Marking a valid field valid again leaves it alone.
    edit.setStyleSheet("color:blue");
    edit.markValid();
    edit.setValid(true);
    EXPECT_EQ(edit.styleSheet(), "color:blue");
}

TEST(NorvaneAddressValidatorTest, CleansAndValidates)
{
    const QString alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    const ValidateCase cases[] = {
        {"", QValidator::Intermediate, ""},
        {" \t\r\n\v\f", QValidator::Intermediate, ""},
        {U("\xE2\x80\x8B\xEF\xBB\xBF\xC2\xA0"), QValidator::Intermediate, ""},
        {alphabet, QValidator::Acceptable, alphabet},
        {"QaBc9\n", QValidator::Acceptable, "QaBc9"},
        {" Qa b\tc\r\n", QValidator::Acceptable, "Qabc"},
        // zero-width space and no-break space, no-break and em space, next line
        {U("Q\xE2\x80\x8B" "a\xEF\xBB\xBF" "b"), QValidator::Acceptable, "Qab"},
        {U("\xC2\xA0Qa\xE2\x80\x83" "b\xC2\x85"), QValidator::Acceptable, "Qab"},
        {"Qa0b", QValidator::Invalid, "Qa0b"},
        {"QaOb", QValidator::Invalid, "QaOb"},
        {"QaIb", QValidator::Invalid, "QaIb"},
        {"Qalb", QValidator::Invalid, "Qalb"},
        {"Qa-b", QValidator::Invalid, "Qa-b"},
        {"Q a+b", QValidator::Invalid, "Qa+b"},
        {U("Q\xC3\xA4" "b"), QValidator::Invalid, U("Q\xC3\xA4" "b")},      // a letter, not ASCII
        {U("Q\xEF\xBC\x91"), QValidator::Invalid, U("Q\xEF\xBC\x91")},      // full-width digit one
        {U("Q\xE2\x80\x8C" "a"), QValidator::Invalid, U("Q\xE2\x80\x8C" "a")},  // zero-width non-joiner stays
    };
    NorvaneAddressValidator validator;
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QString input = c.input;
        int pos = input.size();
        EXPECT_EQ(validator.validate(input, pos), c.state);
        EXPECT_EQ(input, c.cleaned);
    }
}

TEST(NorvaneAddressValidatorTest, FieldRefusesKeystrokesAndCleansPastes)
{
    QValidatedLineEdit edit;
    NorvaneAddressValidator validator;
    edit.setValidator(&validator);

    QTest::keyClicks(&edit, "Q0OIla1 z");
    EXPECT_EQ(edit.text(), "Qa1z");

    edit.clear();
    edit.insert(" Qab\tc\n");
    EXPECT_EQ(edit.text(), "Qabc");
    EXPECT_TRUE(edit.hasAcceptableInput());

    edit.clear();
    edit.insert("Qa0");
    EXPECT_EQ(edit.text(), "");
}
