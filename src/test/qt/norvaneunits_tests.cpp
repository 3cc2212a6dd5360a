/*
 * Pins down how integer amounts turn into decimal text and back in three display units, and how
 * the same units appear as rows of a list model. Formatting and parsing are driven by tables of
 * cases, and a further test feeds formatted text into the parser, so the two must agree on sign,
 * padding and digit limits. The unit numbers 0, 1 and 2 also serve as row numbers and as indexes
 * into the expected arrays, so reordering the units breaks several tests at once. The conversions
 * are called without an object; only the model test builds one.
 */
#include "qt/norvaneunits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The two bytes are UTF-8 for U+03BC, the Greek letter mu, not the similar-looking micro sign
// U+00B5. Written as escapes, the name does not depend on the encoding of this source file.
const QString MICRO_NAME = QString::fromUtf8("\xCE\xBC" "VANT");

struct FormatCase {
    int unit;
    qint64 amount;
    bool plusSign;
    const char* text;
};

struct ParseCase {
    int unit;
    QString text;
    bool ok;
    // The value out holds afterwards; it starts as UNTOUCHED.
    qint64 out;
};

// No case expects 777 as a parsed amount, so an out that was left alone can be told from one that
// was set, even to 0.
constexpr qint64 UNTOUCHED = 777;

// Reaches indexes that the model's own index() refuses.
struct UnitsProbe : NorvaneUnits {
    using NorvaneUnits::createIndex;
};

}  // namespace

TEST(NorvaneUnitsTest, UnitTable)
{
    EXPECT_EQ(NorvaneUnits::unitList(), (QList<int>{0, 1, 2}));

    EXPECT_EQ(NorvaneUnits::unitName(0), "VORTA");
    EXPECT_EQ(NorvaneUnits::unitName(1), "mVANT");
    EXPECT_EQ(NorvaneUnits::unitName(2), MICRO_NAME);
    EXPECT_EQ(NorvaneUnits::unitName(2).at(0).unicode(), 0x03BC);
    EXPECT_EQ(NorvaneUnits::unitDescription(0), "Vantimers");
    EXPECT_EQ(NorvaneUnits::unitDescription(1), "Milli-Vantimers (1 / 1,000)");
    EXPECT_EQ(NorvaneUnits::unitDescription(2), "Micro-Vantimers (1 / 1,000,000)");

    // Each factor is 10 to the power of the unit's decimals, and the two digit counts add up to 16
    // for each unit: 8 + 8, 5 + 11, 2 + 14. A step to the next unit moves three digits across the
    // point.
    const qint64 factors[] = {100000000, 100000, 100};
    const int decimals[] = {8, 5, 2};
    const int whole[] = {8, 11, 14};
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        EXPECT_TRUE(NorvaneUnits::isValidUnit(unit));
        EXPECT_EQ(NorvaneUnits::unitFactor(unit), factors[unit]);
        EXPECT_EQ(NorvaneUnits::fractionDigits(unit), decimals[unit]);
        EXPECT_EQ(NorvaneUnits::totalDigits(unit), whole[unit]);
    }

    // Covers both neighbours of the valid range and both ends of int. The factor falls back to
    // that of unit 0 instead of 0, so dividing by it stays defined, but the factor alone does not
    // reveal a bad unit.
    for (int unit : {3, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(NorvaneUnits::isValidUnit(unit));
        EXPECT_EQ(NorvaneUnits::unitName(unit), "???");
        EXPECT_EQ(NorvaneUnits::unitDescription(unit), "???");
        EXPECT_EQ(NorvaneUnits::unitFactor(unit), 100000000);
        EXPECT_EQ(NorvaneUnits::fractionDigits(unit), 0);
        EXPECT_EQ(NorvaneUnits::totalDigits(unit), 0);
    }
}

TEST(NorvaneUnitsTest, FormatAmount)
{
    const qint64 MIN = std::numeric_limits<qint64>::min();
    const qint64 MAX = std::numeric_limits<qint64>::max();
    // The remainder is padded to the unit's decimals, then loses trailing zeros down to two
    // digits: in unit 0, 12300000 gives "12300000" and so "0.123", while 10000000 stops at "0.10".
    // A plus appears only when asked for and only above zero. An unknown unit gives empty text.
    const FormatCase cases[] = {
        {0, 0, false, "0.00"},
        {0, 0, true, "0.00"},
        {0, 100000000, false, "1.00"},
        {0, 100000000, true, "+1.00"},
        {0, 50000000, false, "0.50"},
        {0, 12300000, false, "0.123"},
        {0, 10000000, false, "0.10"},
        {0, 10, false, "0.0000001"},
        {0, 1, false, "0.00000001"},
        {0, -2500000, false, "-0.025"},
        {0, -2500000, true, "-0.025"},
        {0, 2100000000000000, false, "21000000.00"},
        {1, 123456789, false, "1234.56789"},
        {1, 100000, false, "1.00"},
        {1, 1, true, "+0.00001"},
        {1, -150000000, false, "-1500.00"},
        {2, 1, false, "0.01"},
        {2, 100, false, "1.00"},
        {2, 123456789, false, "1234567.89"},
        {2, -10, false, "-0.10"},
        // The extremes of the 64-bit amount: the smallest has no signed
        // absolute value, its magnitude is taken unsigned.
        {0, MAX, false, "92233720368.54775807"},
        {0, MIN, false, "-92233720368.54775808"},
        {1, MIN, false, "-92233720368547.75808"},
        {2, MIN, false, "-92233720368547758.08"},
        {0, MIN + 1, false, "-92233720368.54775807"},
        {3, 100000000, false, ""},
        {-1, 100000000, true, ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " amount " << c.amount);
        EXPECT_EQ(NorvaneUnits::formatAmount(c.unit, c.amount, c.plusSign), c.text);
    }
}

TEST(NorvaneUnitsTest, FormatAmountLabelled)
{
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(0, 100000000, false), "1.00 VORTA");
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(0, 100000000, true), "+1.00 VORTA");
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(1, -100000, false), "-1.00 mVANT");
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(2, 1, false), "0.01 " + MICRO_NAME);
    // With an unknown unit the number is empty but the separating space stays, hence the leading
    // blank before the question marks.
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(3, 100000000, false), " ???");
    EXPECT_EQ(NorvaneUnits::formatAmountLabelled(-1, 0, true), " ???");
}

TEST(NorvaneUnitsTest, ParseAmount)
{
    // The decimals are padded to the unit's width and joined to the whole part: "0.123" in unit 0
    // becomes "0" and "12300000", read as 12300000. The joined text may have 18 characters at
    // most, sign included, which keeps it below the 19-digit limit of qint64. A lone point passes
    // as 0, but empty text is refused.
    const ParseCase cases[] = {
        {0, "1", true, 100000000},
        {0, "1.", true, 100000000},
        {0, ".5", true, 50000000},
        {0, ".", true, 0},
        {0, "0.00000001", true, 1},
        {0, "0.123", true, 12300000},
        {0, "-0.025", true, -2500000},
        {0, "+1.5", true, 150000000},
        {0, "0", true, 0},
        {0, "1234567890.12345678", true, 123456789012345678},  // 18 digits
        {1, "1234.56789", true, 123456789},
        {1, "1500", true, 150000000},
        {2, "0.01", true, 1},
        {2, "1234567.89", true, 123456789},
        // Refused before conversion: out untouched.
        {0, "1.123456789", false, UNTOUCHED},
        {1, "1.123456", false, UNTOUCHED},
        {2, "0.001", false, UNTOUCHED},
        {0, "1.2.3", false, UNTOUCHED},
        {0, "..", false, UNTOUCHED},
        {0, "", false, UNTOUCHED},
        {1, "", false, UNTOUCHED},
        {2, "", false, UNTOUCHED},
        {2, "12345678901234567890", false, UNTOUCHED},
        {0, "12345678901.12345678", false, UNTOUCHED},  // 19 digits
        {0, "-9999999999.99999999", false, UNTOUCHED},  // the sign counts too
        {3, "1", false, UNTOUCHED},
        {-1, "1", false, UNTOUCHED},
        // Refused by the conversion: out set to 0.
        {0, "1,5", false, 0},
        {0, "1,000.00", false, 0},
        {0, "abc", false, 0},
        {0, "1.5x", false, 0},
        {0, "1.-5", false, 0},
        {0, "0x10", false, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " text \"" << c.text.toStdString() << "\"");
        // Set afresh for each case, so that a result from the case before cannot pass for this
        // one's.
        qint64 out = UNTOUCHED;
        EXPECT_EQ(NorvaneUnits::parseAmount(c.unit, c.text, &out), c.ok);
        EXPECT_EQ(out, c.out);
        // The result pointer is optional: without it the verdict must be the same.
        EXPECT_EQ(NorvaneUnits::parseAmount(c.unit, c.text, nullptr), c.ok);
    }
}

TEST(NorvaneUnitsTest, FormattedAmountsParseBack)
{
    // Up to 17 digits: with a sign the joined text still fits 18 characters.
    const qint64 amounts[] = {0, 1, -1, 99, 12300000, -2500000, 123456789, 2100000000000000,
                              99999999999999999, -99999999999999999};
    for (int unit : NorvaneUnits::unitList()) {
        for (qint64 amount : amounts) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " amount " << amount);
            qint64 out = UNTOUCHED;
            // Asking for the plus sign makes the parser take "+0.123" as well as "-0.025". A
            // refusal ends the test here, as out would then hold no amount to compare.
            ASSERT_TRUE(NorvaneUnits::parseAmount(unit, NorvaneUnits::formatAmount(unit, amount, true), &out));
            EXPECT_EQ(out, amount);
        }
    }
}

TEST(NorvaneUnitsTest, ListModel)
{
    UnitsProbe model;
    EXPECT_EQ(model.rowCount(), 3);
    // The parent is ignored, so even a row reports three rows beneath it.
    EXPECT_EQ(model.rowCount(model.index(1)), 3);

    const QString names[] = {"VORTA", "mVANT", MICRO_NAME};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model.index(row);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), names[row]);
        EXPECT_EQ(index.data(Qt::EditRole).toString(), names[row]);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), NorvaneUnits::unitDescription(row));
        const QVariant id = index.data(Qt::UserRole);
        // Checked apart from the value, because toInt() would also convert a string such as "1".
        EXPECT_EQ(id.type(), QVariant::Int);
        EXPECT_EQ(id.toInt(), row);
        EXPECT_FALSE(index.data(Qt::DecorationRole).isValid());
        EXPECT_FALSE(index.data(Qt::UserRole + 1).isValid());
    }

    // Rows outside the list: invalid for every role, whatever the index.
    for (int row : {3, -1}) {
        const QModelIndex index = model.createIndex(row, 0);
        for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
            EXPECT_FALSE(model.data(index, role).isValid()) << "row " << row << " role " << role;
    }
    EXPECT_FALSE(model.index(3).isValid());
}
