/*
 * Runs the library's self-test once, collects what it logs and takes that text apart from front to
 * back. The lines for the single tests must match exactly, the summary must match a pattern, and
 * the sizes captured from it must lie within bounds.
 */
#include "ruvedize/selftest.h"

#include "test/testlog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// One full run, about as long as the rest of the library's tests together.
TEST(RuvedizeSelfTest, PassesAndLogsItsLines)
{
    // Has to exist before the run whose lines it collects.
    CLogTail log;
    ZcRunSelfTest();
    std::string strExpected = "RuveDize v0.11 self-test routine\n";
    for (const char* psz : {"an RSA modulus can be generated", "parameter sizes are correct",
                            "group/field parameters can be generated",
                            "parameter generation is correct", "coins can be minted",
                            "the accumulator works", "the commitment equality PoK works",
                            "a minted coin can be spent"})
        strExpected += std::string("Testing if ") + psz + " ...\n\t[PASS]\n";
    const std::string strText = log.Text();
    // Stops the test on a mismatch: the substr below would throw if the text were shorter than the
    // expected part.
    ASSERT_EQ(strText.substr(0, strExpected.size()), strExpected) << strText;

    std::smatch match;
    // A named string, because match keeps iterators into it that are read further down.
    const std::string strSummary = strText.substr(strExpected.size());
    ASSERT_TRUE(std::regex_match(strSummary, match,
                                 std::regex("\nAverage coin size is ([0-9]+) bytes\\.\n"
                                            "Serial number size is ([0-9]+) bytes\\.\n"
                                            "Spend proof size is ([0-9]+) bytes\\.\n"
                                            "\n8 out of 8 tests passed\\.\n\n")))
        << strSummary;
    // Coin values lie below a 1024-bit modulus; serial numbers below a
    // 256-bit order.
    EXPECT_GE(std::stoi(match[1]), 120);
    EXPECT_LE(std::stoi(match[1]), 134);
    EXPECT_GE(std::stoi(match[2]), 28);
    EXPECT_LE(std::stoi(match[2]), 32);
    EXPECT_GT(std::stoi(match[3]), 20000);
    EXPECT_NE(ZcTestModulus(), 0);
    EXPECT_EQ(ZcTestModulus().bitSize() / 2, 1024);  // 2047 or 2048 bits
}
