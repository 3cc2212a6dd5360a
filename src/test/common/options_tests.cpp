/*
 * Checks how command line arguments become the two option maps and how the typed readers turn the
 * stored text into strings, numbers and flags. The maps are shared by the whole process, so the
 * fixture saves them before each test and puts them back afterwards. Tests fill them either
 * through Parse, which runs the real parser and replaces the earlier content, or by writing
 * entries directly when only a reader matters. One map holds a single effective value for each
 * name, the other the list of values as they were given.
 */
#include "common/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, std::string> OptionMap;
typedef std::map<std::string, std::vector<std::string>> MultiOptionMap;

// Keeps the process's option maps as they were around each test.
class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapSaved = mapOptions;
        mapMultiSaved = mapMultiOptions;
    }
    void TearDown() override
    {
        mapOptions = mapSaved;
        mapMultiOptions = mapMultiSaved;
    }
    // Takes the arguments by value because it adds the program name in front. The pointers are
    // collected only after that insertion, which may move the strings, and they stay valid until
    // the parser returns.
    static void Parse(std::vector<std::string> vArgs)
    {
        // Fills the place of the program name, which the parser skips. If it were read as an
        // argument, it would be the first non-option and end parsing at once.
        vArgs.insert(vArgs.begin(), "quorvella");
        std::vector<const char*> vArgv;
        for (const std::string& str : vArgs)
            vArgv.push_back(str.c_str());
        ParseCommandLineOptions(int(vArgv.size()), vArgv.data());
    }

private:
    OptionMap mapSaved;
    MultiOptionMap mapMultiSaved;
};

TEST_F(OptionsTest, CommandLineParsing)
{
    struct Case {
        std::vector<std::string> vArgs;
        // Also holds derived entries: "--nofoo" gives "--nofoo", then "-nofoo", then "-foo" with
        // "0".
        OptionMap mapExpected;
        // Holds only names that were really given, so "--nofoo" leaves just its own entry here.
        MultiOptionMap mapMultiExpected;
    };
    // A negated value is read as a flag and then reversed: "-nofoo=yes" reads as 0, which is
    // false, so "-foo" becomes "1", while the bare "-nofoo" counts as true and gives "0".
    const std::vector<Case> vCases = {
        // Names are lower-cased, values keep their case.
        {{"-DataDir=C:\\Data"}, {{"-datadir", "C:\\Data"}}, {{"-datadir", {"C:\\Data"}}}},
        // A slash stands for the dash; no equals sign means an empty value.
        {{"/printtoconsole"}, {{"-printtoconsole", ""}}, {{"-printtoconsole", {""}}}},
        // The first non-option ends parsing.
        {{"-a=1", "x", "-b=2"}, {{"-a", "1"}}, {{"-a", {"1"}}}},
        {{"", "-b=2"}, {}, {}},
        // The value is everything after the first equals sign.
        {{"-rpcpassword=a=B=c"}, {{"-rpcpassword", "a=B=c"}}, {{"-rpcpassword", {"a=B=c"}}}},
        // The last value wins; every value is kept in order.
        {{"-foo=1", "-foo=2"}, {{"-foo", "2"}}, {{"-foo", {"1", "2"}}}},
        {{"-addnode=a", "-Addnode=b", "/ADDNODE=c"},
         {{"-addnode", "c"}},
         {{"-addnode", {"a", "b", "c"}}}},
        // Two dashes count as one unless the one-dash name is given too.
        {{"--foo=3"}, {{"--foo", "3"}, {"-foo", "3"}}, {{"--foo", {"3"}}}},
        {{"--foo=3", "-foo=4"},
         {{"--foo", "3"}, {"-foo", "4"}},
         {{"--foo", {"3"}}, {"-foo", {"4"}}}},
        // Negations.
        {{"-nofoo"}, {{"-nofoo", ""}, {"-foo", "0"}}, {{"-nofoo", {""}}}},
        {{"-nofoo=1"}, {{"-nofoo", "1"}, {"-foo", "0"}}, {{"-nofoo", {"1"}}}},
        {{"-nofoo=0"}, {{"-nofoo", "0"}, {"-foo", "1"}}, {{"-nofoo", {"0"}}}},
        {{"-nofoo=yes"}, {{"-nofoo", "yes"}, {"-foo", "1"}}, {{"-nofoo", {"yes"}}}},
        {{"-nofoo", "-foo=5"},
         {{"-nofoo", ""}, {"-foo", "5"}},
         {{"-nofoo", {""}}, {"-foo", {"5"}}}},
        {{"-foo=5", "-nofoo"},
         {{"-nofoo", ""}, {"-foo", "5"}},
         {{"-foo", {"5"}}, {"-nofoo", {""}}}},
        {{"--nofoo"}, {{"--nofoo", ""}, {"-nofoo", ""}, {"-foo", "0"}}, {{"--nofoo", {""}}}},
    };
    for (const Case& c : vCases) {
        std::string strArgs;
        // The brackets make an empty argument visible in the trace.
        for (const std::string& str : c.vArgs)
            strArgs += "[" + str + "]";
        SCOPED_TRACE(strArgs);
        Parse(c.vArgs);
        EXPECT_EQ(mapOptions, c.mapExpected);
        EXPECT_EQ(mapMultiOptions, c.mapMultiExpected);
    }
}

TEST_F(OptionsTest, ParsingEmptiesTheMapsFirst)
{
    Parse({"-a=1", "-b"});
    Parse({"-c=3"});
    EXPECT_EQ(mapOptions, (OptionMap{{"-c", "3"}}));
    EXPECT_EQ(mapMultiOptions, (MultiOptionMap{{"-c", {"3"}}}));
}

TEST_F(OptionsTest, LongArgumentIsCutBeforeSplitting)
{
    Parse({"-x=" + std::string(20000, 'v')});
    // The argument has 20003 characters and is cut to 9999. "-x=" takes three of them, which
    // leaves 9996 for the value.
    EXPECT_EQ(mapOptions["-x"], std::string(9999 - 3, 'v'));

    // The cut can remove the equals sign altogether.
    Parse({"-" + std::string(9998, 'n') + "=value"});
    // The dash and 9998 letters fill the 9999 characters exactly, so the whole remainder is the
    // name. The check on the size also guards the use of begin() below.
    ASSERT_EQ(mapOptions.size(), 1u);
    EXPECT_EQ(mapOptions.begin()->first.size(), 9999u);
    EXPECT_EQ(mapOptions.begin()->second, "");
}

// A bare flag counts as switched on, yet reads as 0 and as an empty string. The defaults passed in
// all differ from the expected results, so a reader falling back to them would be noticed.
TEST_F(OptionsTest, ReadersOnAGivenEmptyValue)
{
    Parse({"/printtoconsole"});
    EXPECT_TRUE(OptionBool("-printtoconsole", false));
    EXPECT_EQ(OptionInt64("-printtoconsole", 7), 0);
    EXPECT_EQ(OptionString("-printtoconsole", "default"), "");
}

TEST_F(OptionsTest, ReadersOnAnAbsentOptionGiveTheDefaultAndAddNothing)
{
    Parse({"-a=1"});
    EXPECT_EQ(OptionString("-b", "text"), "text");
    EXPECT_EQ(OptionInt64("-b", -12), -12);
    EXPECT_TRUE(OptionBool("-b", true));
    EXPECT_FALSE(OptionBool("-b", false));
    // Looking up "-b" with the map's own operator[] would have added an entry and raised this to
    // 2.
    EXPECT_EQ(mapOptions.size(), 1u);
}

TEST_F(OptionsTest, Int64Reading)
{
    const int64_t nMax = std::numeric_limits<int64_t>::max();
    const int64_t nMin = std::numeric_limits<int64_t>::min();
    // Leading white space, one sign and then digits are read, up to the first other character;
    // without digits the result is 0. The literal "\xa0" "5" is split so that the 5 does not
    // become part of the hex escape.
    const std::vector<std::pair<std::string, int64_t>> vCases = {
        {"42", 42},
        {"  -42abc", -42},
        {"\t\n\v\f\r 12", 12},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"0x10", 0},
        {"1e3", 1},
        {"3.9", 3},
        {"\xa0" "5", 0},  // only ASCII white space is skipped
        {"9223372036854775807", nMax},
        {"9223372036854775808", nMax},
        {"99999999999999999999", nMax},
        {"-9223372036854775808", nMin},
        {"-9223372036854775809", nMin},
        {"-99999999999999999999", nMin},
        // Twenty digits and more: the limit, never a wrapped value.
        {"18446744073709551616", nMax},
        {"18446744073709551620", nMax},
        {"-18446744073709551617", nMin},
        {"123456789012345678901234567890", nMax},
        {"00000000000000000000000000042", 42},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.first);
        mapOptions["-n"] = c.first;
        // The default of 99 is expected nowhere in the table, so text that cannot be read must
        // give 0 and not the default.
        EXPECT_EQ(OptionInt64("-n", 99), c.second);
    }
}

// "-dbcache" sizes both stores' caches: a negative or huge value is held to
// the bounds instead of asking for a cache without bound.
TEST_F(OptionsTest, DbCacheIsHeldToItsBounds)
{
    mapOptions.erase("-dbcache");
    EXPECT_EQ(DbCacheMiB(), 25);
    // The rows lie on and just beyond both limits. The last one is already cut to the largest
    // 64-bit number when read and is then lowered to the upper bound.
    const std::vector<std::pair<std::string, int64_t>> vCases = {
        {"100", 100},
        {"4", DB_CACHE_MIN_MIB},
        {"3", DB_CACHE_MIN_MIB},
        {"0", DB_CACHE_MIN_MIB},
        {"-1", DB_CACHE_MIN_MIB},
        {"-9223372036854775808", DB_CACHE_MIN_MIB},
        {"4096", DB_CACHE_MAX_MIB},
        {"4097", DB_CACHE_MAX_MIB},
        {"99999999999999999999", DB_CACHE_MAX_MIB},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.first);
        mapOptions["-dbcache"] = c.first;
        EXPECT_EQ(DbCacheMiB(), c.second);
    }
}

TEST_F(OptionsTest, BoolReading)
{
    // Apart from the empty string, the text is read as a number and anything but 0 is true. So
    // "1abc" is true, while "true" and "0x1" both read as 0 and are false. 4294967296 would become
    // 0 if it were narrowed to 32 bits.
    const std::vector<std::pair<std::string, bool>> vCases = {
        {"", true},       {"1", true},   {"0", false},         {"2", true},
        {" -1", true},    {"00", false}, {"true", false},      {"yes", false},
        {"0x1", false},   {"1abc", true}, {"4294967296", true}, {"-0", false},
        // Past the 32-bit and the 64-bit range the limit is read, never a
        // wrapped 0.
        {"-4294967296", true}, {"18446744073709551616", true}, {"-18446744073709551616", true},
        {"36893488147419103232", true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.first);
        mapOptions["-f"] = c.first;
        // The default is the opposite of the expected answer, so a result taken from it fails the
        // row.
        EXPECT_EQ(OptionBool("-f", !c.second), c.second);
    }
}

// The return value tells whether the default was stored. An option given with an empty value
// counts as present and is left alone.
TEST_F(OptionsTest, SetDefaultKeepsAPresentValue)
{
    Parse({"-a="});
    EXPECT_FALSE(OptionSetDefault("-a", "x"));
    EXPECT_EQ(OptionString("-a", "unused"), "");

    EXPECT_TRUE(OptionSetDefault("-b", "x"));
    EXPECT_EQ(OptionString("-b", "unused"), "x");
    EXPECT_FALSE(OptionSetDefault("-b", "y"));
    EXPECT_EQ(OptionString("-b", "unused"), "x");

    EXPECT_TRUE(OptionSetDefaultBool("-c", true));
    EXPECT_TRUE(OptionSetDefaultBool("-d", false));
    // Refused because "-c" is already there, even though that value came from an earlier default;
    // it stays "1" below.
    EXPECT_FALSE(OptionSetDefaultBool("-c", false));
    EXPECT_EQ(mapOptions["-c"], "1");
    EXPECT_EQ(mapOptions["-d"], "0");
    // Defaults never reach the multi-value map.
    EXPECT_TRUE(mapMultiOptions.count("-b") == 0);
}

TEST_F(OptionsTest, ApplyNegatedOptionOnAnotherMap)
{
    OptionMap mapSettings = {{"-nolisten", "1"}, {"-noupnp", "0"}, {"-nodes", ""}, {"-x", "1"}};
    // "-nodes" is left out on purpose, so no "-des" may appear. "-x" has no "no" after its dash
    // and must change nothing.
    for (const char* pszName : {"-nolisten", "-noupnp", "-x"})
        ApplyNegatedOption(pszName, mapSettings);
    EXPECT_EQ(mapSettings, (OptionMap{{"-nolisten", "1"},
                                      {"-listen", "0"},
                                      {"-noupnp", "0"},
                                      {"-upnp", "1"},
                                      {"-nodes", ""},
                                      {"-x", "1"}}));
    // An explicit positive option is never overwritten.
    mapSettings["-nodes"] = "1";
    mapSettings["-des"] = "7";
    // By its spelling "-nodes" negates "-des" and would set it to "0", but the value already
    // present stays.
    ApplyNegatedOption("-nodes", mapSettings);
    EXPECT_EQ(mapSettings["-des"], "7");
}

}  // namespace
