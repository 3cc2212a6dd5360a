/*
 * Checks the conversion between amounts in units of 0.00000001 and decimal text in both
 * directions, and the range-checked addition of amounts. The tables concentrate on the edges: the
 * ends of int64, the digit limits of the text form, and MAX_MONEY. A refused conversion or
 * addition must leave its output variable as it was.
 */
#include "primitives/amount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

TEST(Amount, AmountToText)
{
    struct Case {
        int64_t n;
        bool fPlus;
        const char* pszText;
    };
    // Two decimals are kept at least and further trailing zeros are dropped: 150000000 gives
    // "1.50", 1000 gives "0.00001". The plus sign goes to positive amounts only, so zero has none.
    // The int64 minimum has no positive counterpart in int64, so its digits cannot come from plain
    // negation.
    const Case cases[] = {
        {0, false, "0.00"},
        {0, true, "0.00"},
        {1, false, "0.00000001"},
        {1000, false, "0.00001"},
        {100000000, false, "1.00"},
        {150000000, false, "1.50"},
        {-150000000, false, "-1.50"},
        {-150000000, true, "-1.50"},
        {10000000, true, "+0.10"},
        {12345678, false, "0.12345678"},
        {123456789000000000LL, false, "1234567890.00"},
        {999999999999999999LL, false, "9999999999.99999999"},
        {std::numeric_limits<int64_t>::max(), false, "92233720368.54775807"},
        {std::numeric_limits<int64_t>::min(), false, "-92233720368.54775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountToText(c.n, c.fPlus), c.pszText) << c.n;
}

TEST(Amount, TextToAmount)
{
    struct Case {
        const char* pszText;
        bool fOk;
        int64_t n;
    };
    // Ten integer digits and eight decimals stay below 10^18 units, which fits int64. White space
    // is accepted around the number but not inside it, and blank text reads as zero. In the last
    // entry the literal is split because "\xa01" would be read as one longer hex escape.
    const Case cases[] = {
        {" 12.5 ", true, 1250000000},
        {"1234567890", true, 123456789000000000LL},
        {"9999999999.99999999", true, 999999999999999999LL},
        {".5", true, 50000000},
        {"5.", true, 500000000},
        {"0.00000001", true, 1},
        {"007", true, 700000000},
        {"", true, 0},
        {" \t\r\n\v\f", true, 0},
        {".", true, 0},
        {"0.000000001", false, 0},  // nine decimals
        {"-1", false, 0},
        {"+1", false, 0},
        {"1,000", false, 0},
        {"12345678901", false, 0},  // eleven integer digits
        {"00000000001", false, 0},  // leading zeros count
        {"1 .5", false, 0},
        {"1 2", false, 0},
        {"1.2.3", false, 0},
        {"1e5", false, 0},
        {"\xa0" "1", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted text gives a negative amount, so -42 still being there shows that a refused
        // text wrote nothing.
        int64_t n = -42;
        EXPECT_EQ(TextToAmount(c.pszText, n), c.fOk) << "'" << c.pszText << "'";
        EXPECT_EQ(n, c.fOk ? c.n : -42) << "'" << c.pszText << "'";
    }
}

TEST(Amount, AmountTextRoundTrips)
{
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(10), int64_t(123456789), int64_t(100000000),
                      int64_t(2100000000000000LL), int64_t(999999999999999999LL)}) {
        int64_t nBack = -1;
        ASSERT_TRUE(TextToAmount(AmountToText(n), nBack)) << n;
        EXPECT_EQ(nBack, n);
        // A positive amount starts with "+", which TextToAmount refuses, so that character is cut
        // off first; zero has no sign to cut.
        ASSERT_TRUE(TextToAmount(AmountToText(n, true).substr(n > 0 ? 1 : 0), nBack)) << n;
        EXPECT_EQ(nBack, n);
    }
}

// Each step of a sum: the value and the new total within 0..MAX_MONEY, the
// total untouched otherwise, and no overflow at the ends of int64.
TEST(Amount, AddMoneyKeepsValueAndTotalInRange)
{
    const int64_t nMax = std::numeric_limits<int64_t>::max(), nMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t nTotal, nValue;
        bool fAdded;
    };
    // The old total is checked too: -1 + 1 would land on 0, yet it is refused because -1 is out of
    // range.
    const Case cases[] = {
        {0, 0, true},
        {0, MAX_MONEY, true},
        {MAX_MONEY - 1, 1, true},
        {MAX_MONEY, 0, true},
        {MAX_MONEY, 1, false},
        {1, MAX_MONEY, false},
        {0, MAX_MONEY + 1, false},
        {0, -1, false},
        {-1, 1, false},
        {MAX_MONEY + 1, -1, false},
        {MAX_MONEY, nMax, false},
        {0, nMin, false},
        {nMax, nMax, false},
    };
    for (const Case& c : cases) {
        int64_t nTotal = c.nTotal;
        EXPECT_EQ(AddMoney(nTotal, c.nValue), c.fAdded) << c.nTotal << " + " << c.nValue;
        // The sum is computed only where the addition is expected to succeed; for nMax + nMax it
        // would overflow in the test itself.
        EXPECT_EQ(nTotal, c.fAdded ? c.nTotal + c.nValue : c.nTotal) << c.nTotal << " + " << c.nValue;
    }
    EXPECT_TRUE(MoneyRange(0) && MoneyRange(MAX_MONEY));
    EXPECT_FALSE(MoneyRange(-1) || MoneyRange(MAX_MONEY + 1));
}
