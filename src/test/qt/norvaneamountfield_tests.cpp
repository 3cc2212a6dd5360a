/*
 * Exercises the amount field both through its public calls and through the child widgets a user
 * types into. An amount is a 64-bit count of base units, shown with 8, 5 or 2 decimals in the
 * three units, and a unit switch must change only the text: 150000000 reads 1.50000000, 1500.00000
 * or 1500000.00. Empty or unparsable text gives the amount 0 with the valid flag false, so only
 * the flag tells it from an entered zero. Each test works on fields of its own and looks up their
 * children through FieldParts.
 */
#include "qt/norvaneamountfield.h"
#include "qt/norvaneunits.h"
#include "qt/qvaluecombobox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The style of the number box while it is marked invalid; an unmarked box has an empty style
// sheet.
const char* const INVALID_STYLE = "background:#FF8080";

// The field's own children: the number box, its line edit and the chooser.
struct FieldParts {
    // A part that is not found stays null, and a missing box leaves the line edit null too instead
    // of being dereferenced.
    explicit FieldParts(NorvaneAmountField& field)
        : box(field.findChild<QDoubleSpinBox*>()),
          chooser(field.findChild<QValueComboBox*>()),
          edit(box ? box->findChild<QLineEdit*>() : nullptr)
    {
    }
    // Members are initialized in the order of declaration, so the box has to stay ahead of the
    // line edit that is looked up inside it. The pointers are owned by the field and must not
    // outlive it.
    QDoubleSpinBox* box;
    QValueComboBox* chooser;
    QLineEdit* edit;
};

// Sets the default locale for one test and puts the old one back.
class ScopedDefaultLocale
{
public:
    // The old default is read in the initializer, before the body replaces it.
    explicit ScopedDefaultLocale(const QLocale& locale) : saved(QLocale())
    {
        QLocale::setDefault(locale);
    }
    // Runs also when a failed assertion leaves the test early, so the locale does not leak into
    // later tests.
    ~ScopedDefaultLocale() { QLocale::setDefault(saved); }

private:
    QLocale saved;
};

// The text typed in one unit, the text expected after switching to the other, and the amount in
// base units. An empty shown text also means that the amount is expected to be invalid.
struct UnitSwitchCase {
    int fromUnit;
    const char* typed;
    int toUnit;
    const char* shown;
    qint64 amount;
};

}  // namespace

TEST(NorvaneAmountFieldTest, StartsEmptyInTheFirstUnit)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    ASSERT_TRUE(parts.box && parts.chooser && parts.edit);

    EXPECT_EQ(parts.chooser->count(), 3);
    EXPECT_EQ(parts.chooser->currentIndex(), 0);
    EXPECT_EQ(parts.chooser->currentText(), "VORTA");
    EXPECT_EQ(parts.chooser->toolTip(), "Vantimers");
    EXPECT_EQ(parts.box->text(), "");
    EXPECT_EQ(field.amountText(), "");
    // Starts as the opposite of the expected value, so the check proves that the call wrote the
    // flag.
    bool valid = true;
    EXPECT_EQ(field.amount(&valid), 0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(parts.box->decimals(), 8);
    EXPECT_DOUBLE_EQ(parts.box->maximum(), 99999999.99999999);
    EXPECT_EQ(parts.box->locale(), QLocale::c());
    EXPECT_EQ(field.focusProxy(), parts.box);
    // Qt's item delegates and data mappers read and write a widget's user property by default, so
    // this name decides what they exchange.
    EXPECT_STREQ(field.metaObject()->userProperty().name(), "value");
}

TEST(NorvaneAmountFieldTest, UnitSwitchKeepsTheBaseUnitAmount)
{
    // A decimal-comma default locale must not reach the box.
    ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // For example, 12.34 with two decimals is 1234 base units; with five decimals that is 0.01234,
    // and with eight 0.00001234.
    const UnitSwitchCase cases[] = {
        {0, "1.5", 1, "1500.00000", 150000000},
        {0, "1.5", 2, "1500000.00", 150000000},
        {0, "0.123", 2, "123000.00", 12300000},
        {0, "0.00000001", 2, "0.01", 1},
        {1, "1500", 0, "1.50000000", 150000000},
        {2, "12.34", 1, "0.01234", 1234},
        {2, "12.34", 0, "0.00001234", 1234},
        {0, "", 1, "", 0},
    };
    for (const UnitSwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " from " << c.fromUnit << " to " << c.toUnit);
        NorvaneAmountField field;
        FieldParts parts(field);
        field.selectUnit(c.fromUnit);
        QTest::keyClicks(parts.box, c.typed);
        // Makes sure that the box took each key as typed, since its validator could refuse some.
        // The padding with zeros appears only after the switch.
        ASSERT_EQ(parts.box->text(), c.typed);

        field.selectUnit(c.toUnit);
        EXPECT_EQ(parts.chooser->currentIndex(), c.toUnit);
        EXPECT_EQ(parts.chooser->toolTip(), NorvaneUnits::unitDescription(c.toUnit));
        EXPECT_EQ(parts.box->decimals(), NorvaneUnits::fractionDigits(c.toUnit));
        EXPECT_EQ(parts.box->text(), c.shown);
        bool valid = false;
        EXPECT_EQ(field.amount(&valid), c.amount);
        EXPECT_EQ(valid, *c.shown != '\0');
    }
}

TEST(NorvaneAmountFieldTest, UnparsableTextIsEmptiedOnUnitSwitch)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    field.selectUnit(2);
    // Three decimals in a two-decimal unit: the box's line edit holds what
    // its own validator would not let the keyboard type.
    parts.edit->setText("1.234");
    bool valid = true;
    EXPECT_EQ(field.amount(&valid), 0);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(field.checkAmount());

    // The text 1.234 would fit this unit's five decimals, but it was no amount in the unit it was
    // entered in, so there is nothing to convert. The switch also removes the mark that the failed
    // check left.
    field.selectUnit(1);
    EXPECT_EQ(parts.box->text(), "");
    EXPECT_EQ(parts.box->styleSheet(), "");
}

// The box uses the C locale, where a comma separates groups of digits and does not begin a
// fraction, so the key has to be turned into a point.
TEST(NorvaneAmountFieldTest, CommaKeyEntersAPoint)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    QTest::keyClicks(parts.box, "1");
    QTest::keyClick(parts.box, Qt::Key_Comma);
    QTest::keyClicks(parts.box, "5");
    EXPECT_EQ(parts.box->text(), "1.5");
    bool valid = false;
    EXPECT_EQ(field.amount(&valid), 150000000);
    EXPECT_TRUE(valid);

    // In a unit with two decimals the comma also starts the fraction.
    field.reset();
    field.selectUnit(2);
    QTest::keyClicks(parts.box, "7");
    QTest::keyClick(parts.box, Qt::Key_Comma);
    QTest::keyClicks(parts.box, "25");
    EXPECT_EQ(parts.box->text(), "7.25");
    // 7.25 with two decimals is 725 base units.
    EXPECT_EQ(field.amount(), 725);
}

TEST(NorvaneAmountFieldTest, CheckAmountMarksAndFocusClears)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    // Focus events reach a widget only in an active window, so the focus part below needs the
    // window shown and activated first.
    field.show();
    QApplication::setActiveWindow(&field);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));

    struct CheckCase {
        const char* typed;
        bool valid;
    };
    // Checking is stricter than parsing: zero is a readable amount but does not pass here, while a
    // single base unit does.
    const CheckCase cases[] = {{"0", false}, {"0.00", false}, {"", false}, {"0.00000001", true}, {"12", true}};
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.typed);
        field.reset();
        QTest::keyClicks(parts.box, c.typed);
        EXPECT_EQ(field.checkAmount(), c.valid);
        EXPECT_EQ(parts.box->styleSheet(), c.valid ? "" : INVALID_STYLE);
    }

    QLineEdit other(&field);
    other.show();
    // The focus is put elsewhere first, so that focusing the box later is a real change that
    // raises a focus event. The key clicks are sent straight to the box and do not move the focus.
    other.setFocus();
    field.reset();
    QTest::keyClicks(parts.box, "0");
    ASSERT_FALSE(field.checkAmount());
    ASSERT_EQ(parts.box->styleSheet(), INVALID_STYLE);
    parts.box->setFocus();
    EXPECT_TRUE(parts.box->hasFocus());
    EXPECT_EQ(parts.box->styleSheet(), "");

    field.showValidity(false);
    EXPECT_EQ(parts.box->styleSheet(), INVALID_STYLE);
    field.showValidity(true);
    EXPECT_EQ(parts.box->styleSheet(), "");
}

TEST(NorvaneAmountFieldTest, ValuePropertyAndText)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    QSignalSpy changed(&field, &NorvaneAmountField::textChanged);

    // setProperty returns true only for a declared property that accepts the value, so a misspelt
    // or missing one stops the test here.
    ASSERT_TRUE(field.setProperty("value", qint64(123456789)));
    EXPECT_EQ(parts.box->text(), "1.23456789");
    EXPECT_EQ(field.property("value").toLongLong(), 123456789);
    // Only at least one signal is required, because filling the box may change its text in more
    // than one step.
    EXPECT_GE(changed.count(), 1);

    field.selectUnit(1);
    EXPECT_EQ(parts.box->text(), "1234.56789");
    EXPECT_EQ(field.property("value").toLongLong(), 123456789);

    // A zero that was set is shown and valid, unlike an empty field, which also reads as 0.
    field.setAmount(0);
    EXPECT_EQ(field.amountText(), "0.00000");
    bool valid = false;
    EXPECT_EQ(field.amount(&valid), 0);
    EXPECT_TRUE(valid);

    field.fillFromText("2.5");
    EXPECT_EQ(field.amountText(), "2.50000");
    // The text is read in the current unit: 2.5 with five decimals is 250000 base units.
    EXPECT_EQ(field.amount(), 250000);
    field.fillFromText("");
    EXPECT_EQ(field.amountText(), "");

    // Typing announces every change of the text.
    changed.clear();
    QTest::keyClicks(parts.box, "42");
    EXPECT_EQ(changed.count(), 2);

    // The second unit is still selected here, so the reset has to bring back the first unit and
    // its eight decimals as well as empty the text.
    field.reset();
    EXPECT_EQ(parts.chooser->currentIndex(), 0);
    EXPECT_EQ(field.amountText(), "");
    EXPECT_EQ(parts.box->decimals(), 8);
}

TEST(NorvaneAmountFieldTest, UnitLimits)
{
    NorvaneAmountField field;
    FieldParts parts(field);
    // Each maximum is sixteen nines, that is 9999999999999999 base units, with the point moved by
    // the unit's decimals. So many digits are at the edge of what a double holds, hence the
    // comparison with a tolerance.
    const double maxima[] = {99999999.99999999, 99999999999.99999, 99999999999999.99};
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        field.selectUnit(unit);
        EXPECT_EQ(parts.chooser->currentIndex(), unit);
        EXPECT_EQ(parts.box->decimals(), NorvaneUnits::fractionDigits(unit));
        EXPECT_DOUBLE_EQ(parts.box->maximum(), maxima[unit]);
    }
}

TEST(NorvaneAmountFieldTest, ChainTabOrderReturnsTheNumberBox)
{
    QWidget form;
    QLineEdit before(&form);
    NorvaneAmountField field(&form);
    QLineEdit after(&form);
    FieldParts parts(field);

    // The field was created before the last edit and so came ahead of it in the focus chain; the
    // call has to move the number box behind it. The returned widget is where a form goes on
    // chaining.
    QWidget* last = field.chainTabOrder(&after);
    EXPECT_EQ(last, parts.box);
    EXPECT_EQ(after.nextInFocusChain(), parts.box);
}
