/*
 * Checks the JSON reader and writer against each other and against exact texts, and checks the
 * typed getters of CJsonValue. Values are written and compared as strings, then in many cases
 * parsed again and compared as values, so both directions have to agree on type, order and
 * precision. Getter failures are compared by their exact error text, which RuntimeErrorText
 * delivers, with an empty string standing for success. The locale is process-wide, so the test
 * that needs another one changes it through a guard object.
 */
#include "rpc/json.h"

#include "test/testlog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

namespace {

// For texts that must parse. A failure is reported with the text but does not stop the test, which
// then goes on with whatever value holds.
CJsonValue Parsed(const std::string& str)
{
    CJsonValue value;
    EXPECT_TRUE(ReadJson(str, value)) << str;
    return value;
}

// Switches the C and C++ locales to German (decimal comma) for its lifetime.
class CGermanLocale
{
public:
    // Both old locales are saved before anything changes: setlocale with a null pointer just asks
    // for the name, and a default-constructed std::locale is a copy of the current global one.
    CGermanLocale() : strSaved(setlocale(LC_ALL, nullptr)), localeSaved()
    {
        // The C call reports a missing locale by returning null, while the std::locale constructor
        // would throw, so the C++ side is switched only after the C side has worked.
        fActive = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (fActive)
            std::locale::global(std::locale("de_DE.UTF-8"));
    }
    // Also runs when the test is skipped, because GTEST_SKIP returns from the test body and the
    // guard goes out of scope.
    ~CGermanLocale()
    {
        setlocale(LC_ALL, strSaved.c_str());
        std::locale::global(localeSaved);
    }
    // False when the locale is not installed. The caller has to look at it, since the constructor
    // does not fail.
    bool fActive;

private:
    std::string strSaved;
    std::locale localeSaved;
};

}  // namespace

TEST(Json, RealsInFixedNotationWhateverTheLocale)
{
    CGermanLocale german;
    if (!german.fActive)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (contrib/install-deps.sh --test makes it)";
    char buf[32];
    snprintf(buf, sizeof(buf), "%.1f", 1.5);
    // Without this check the cases below could pass under a locale with a decimal point and prove
    // nothing.
    ASSERT_EQ(std::string(buf), "1,5");  // the locale is really in force

    // Reals are written with eight decimals and rounded there: 0.000000004 falls to zero, while
    // 0.000000006 rises to 0.00000001. JSON has no spelling for infinity or NaN, so these are
    // written as null.
    struct Case {
        double d;
        const char* pszText;
    } cases[] = {
        {0, "0.00000000"},
        {1e-8, "0.00000001"},
        {1.5, "1.50000000"},
        {2, "2.00000000"},
        {1e17, "100000000000000000.00000000"},
        {-12.345, "-12.34500000"},
        {0.000000004, "0.00000000"},
        {0.000000006, "0.00000001"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteJson(CJsonValue(c.d)), c.pszText) << c.d;
        EXPECT_EQ(WriteJsonPretty(CJsonValue(c.d)), c.pszText) << c.d;
    }
    // The largest double has 309 digits before the point; the point and eight decimals add 9. The
    // writer must cope with all 318 characters.
    EXPECT_EQ(WriteJson(CJsonValue(std::numeric_limits<double>::max())).size(), 309u + 9u);
    EXPECT_DOUBLE_EQ(Parsed("1.5").GetReal(), 1.5);
    // "2e3" has to be read as a real, since an int 2000 would not compare equal to 2000.0.
    EXPECT_EQ(Parsed("[1.5, 2e3]"), CJsonValue(CJsonArray{1.5, 2000.0}));
}

TEST(Json, ScalarsAndTheirText)
{
    struct Case {
        // Built by implicit conversion from the plain C++ values in the table. The string literals
        // also check that a const char pointer becomes a str, because C++ would otherwise prefer
        // its built-in conversion to bool.
        CJsonValue value;
        const char* pszText;
        JsonType type;
    } cases[] = {
        {CJsonValue(), "null", JSON_NULL},
        {true, "true", JSON_BOOL},
        {false, "false", JSON_BOOL},
        {0, "0", JSON_INT},
        {-7, "-7", JSON_INT},
        {INT64_MIN, "-9223372036854775808", JSON_INT},
        {INT64_MAX, "9223372036854775807", JSON_INT},
        {UINT64_MAX, "18446744073709551615", JSON_INT},
        {uint32_t(4294967295u), "4294967295", JSON_INT},
        {"", "\"\"", JSON_STR},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\"", JSON_STR},
        {std::string("\b\f\n\r\t\x01\x1f\x7f", 8), "\"\\b\\f\\n\\r\\t\\u0001\\u001f\\u007f\"", JSON_STR},
        {std::string("\0z", 2), "\"\\u0000z\"", JSON_STR},
        {"\xc3\xa9 \xe2\x82\xac", "\"\xc3\xa9 \xe2\x82\xac\"", JSON_STR},   // UTF-8 as it is
        {"\xff\xc3(\x80", "\"\xff\xc3(\x80\"", JSON_STR},                   // invalid UTF-8 too
        {CJsonArray(), "[]", JSON_ARRAY},
        {CJsonObject(), "{}", JSON_OBJ},
    };
    for (const Case& c : cases) {
        // Control characters and 0x7f are escaped, with short forms where JSON has them, while a
        // slash and bytes from 0x80 up pass through unchanged. Strings with a zero byte are built
        // with an explicit length, or they would end there.
        EXPECT_EQ(c.value.Type(), c.type) << c.pszText;
        EXPECT_EQ(WriteJson(c.value), c.pszText);
        // A top-level scalar parses, to the same value.
        CJsonValue back;
        ASSERT_TRUE(ReadJson(c.pszText, back)) << c.pszText;
        EXPECT_EQ(back, c.value) << c.pszText;
        EXPECT_EQ(back.Type(), c.type) << c.pszText;
    }
    EXPECT_EQ(Parsed("18446744073709551615").GetUint64(), UINT64_MAX);
    EXPECT_EQ(Parsed("-9223372036854775808").GetInt64(), INT64_MIN);
    // Beyond 64 bits a number is a real; "2.0" stays a real.
    EXPECT_EQ(Parsed("18446744073709551616").Type(), JSON_REAL);
    EXPECT_EQ(Parsed("-9223372036854775809").Type(), JSON_REAL);
    EXPECT_EQ(Parsed("2.0").Type(), JSON_REAL);
    EXPECT_EQ(Parsed("2e0").Type(), JSON_REAL);
    // The two escapes d83d and de00 are a surrogate pair and must be joined into the single
    // character U+1F600, four bytes in UTF-8, and not be converted one by one.
    EXPECT_EQ(Parsed("\"\\u00e9\\ud83d\\ude00\""), CJsonValue("\xc3\xa9\xf0\x9f\x98\x80"));
    // Correctly rounded from the text.
    EXPECT_EQ(Parsed("0.1").GetReal(), 0.1);
    // Lies just below the smallest normal double, where a parser that rounds in several steps
    // easily goes wrong. Reading the literal in the compiler gives the value to match.
    EXPECT_EQ(Parsed("2.2250738585072011e-308").GetReal(), 2.2250738585072011e-308);
    // Too small for a double gives zero, whereas too large, as 1e400 in RefusedTexts, is an error.
    EXPECT_EQ(Parsed("1e-400").GetReal(), 0.0);
}

// An object is a sequence of name and value pairs and not a map, so members keep their order and a
// name may occur twice. Reading and writing must both preserve this.
TEST(Json, ObjectsKeepOrderAndRepeatedNames)
{
    CJsonObject obj;
    obj.emplace_back("txid", "aa");
    obj.emplace_back("time", 5);
    obj.emplace_back("txid", "bb");
    obj.emplace_back("time", 6);
    obj.emplace_back("list", CJsonArray{1, CJsonObject{{"x", CJsonValue()}}, CJsonArray()});
    const std::string strCompact = "{\"txid\":\"aa\",\"time\":5,\"txid\":\"bb\",\"time\":6,"
                                   "\"list\":[1,{\"x\":null},[]]}";
    EXPECT_EQ(WriteJson(obj), strCompact);
    // Four blanks are added per level, and an empty array stays on one line as "[]" even in the
    // pretty form.
    EXPECT_EQ(WriteJsonPretty(obj),
              "{\n"
              "    \"txid\": \"aa\",\n"
              "    \"time\": 5,\n"
              "    \"txid\": \"bb\",\n"
              "    \"time\": 6,\n"
              "    \"list\": [\n"
              "        1,\n"
              "        {\n"
              "            \"x\": null\n"
              "        },\n"
              "        []\n"
              "    ]\n"
              "}");

    // Read back: same members in the same order, repeats kept.
    CJsonValue back = Parsed(" \n" + WriteJsonPretty(obj) + "\t");
    EXPECT_EQ(back, CJsonValue(obj));
    EXPECT_EQ(WriteJson(back), strCompact);
    // Refers into back, which therefore has to stay alive and unchanged for the checks below.
    const CJsonObject& read = back.GetObj();
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[2].first, "txid");
    EXPECT_EQ(read[2].second.GetStr(), "bb");

    // Lookup takes the first member of the name; a missing one is null.
    EXPECT_EQ(FindJsonMember(read, "txid").GetStr(), "aa");
    EXPECT_EQ(FindJsonMember(read, "time").GetInt(), 5);
    EXPECT_TRUE(FindJsonMember(read, "absent").IsNull());
    EXPECT_TRUE(FindJsonMember(read, "TXID").IsNull());

    // A sendmany-style object as a caller sends it, the address repeated.
    CJsonValue payments = Parsed("{\"addrA\":1.5,\"addrB\":2,\"addrA\":3}");
    // Keeping three members lets the code that handles the payments notice the repeated address; a
    // map would silently have kept one of the amounts.
    ASSERT_EQ(payments.GetObj().size(), 3u);
    EXPECT_EQ(payments.GetObj()[2].first, "addrA");
    EXPECT_EQ(payments.GetObj()[2].second.GetReal(), 3.0);
}

TEST(Json, GetterMismatchTexts)
{
    // The three arrays run in parallel: entry i of each describes the same type, so they must be
    // changed together.
    const CJsonValue values[] = {CJsonObject(), CJsonArray(), "s", true, 1, 1.5, CJsonValue()};
    const JsonType types[] = {JSON_OBJ, JSON_ARRAY, JSON_STR, JSON_BOOL, JSON_INT, JSON_REAL, JSON_NULL};
    const char* const names[] = {"obj", "array", "str", "bool", "int", "real", "null"};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(JsonTypeName(types[i]), std::string(names[i]));
        const CJsonValue& v = values[i];
        EXPECT_EQ(v.Type(), types[i]);
        const std::string strIs = std::string("value is type ") + names[i] + ", expected ";
        // Expects no error when the getter suits the value's type, and otherwise the text naming
        // the actual and the wanted type. For the string "s" and JSON_INT that is "value is type
        // str, expected int".
        auto expectText = [&](JsonType wanted, const std::string& strText) {
            // Only an int converts, and only into a real.
            const bool fAccepted = types[i] == wanted || (wanted == JSON_REAL && types[i] == JSON_INT);
            EXPECT_EQ(strText, fAccepted ? "" : strIs + JsonTypeName(wanted)) << names[i];
        };
        expectText(JSON_OBJ, RuntimeErrorText([&] { v.GetObj(); }));
        expectText(JSON_ARRAY, RuntimeErrorText([&] { v.GetArray(); }));
        expectText(JSON_STR, RuntimeErrorText([&] { v.GetStr(); }));
        expectText(JSON_BOOL, RuntimeErrorText([&] { v.GetBool(); }));
        expectText(JSON_INT, RuntimeErrorText([&] { v.GetInt(); }));
        expectText(JSON_INT, RuntimeErrorText([&] { v.GetInt64(); }));
        expectText(JSON_INT, RuntimeErrorText([&] { v.GetUint64(); }));
        expectText(JSON_REAL, RuntimeErrorText([&] { v.GetReal(); }));
        // The accessors Obj and Array are called on a copy that is not const, since v is a const
        // reference.
        CJsonValue copy = v;
        expectText(JSON_OBJ, RuntimeErrorText([&] { copy.Obj(); }));
        expectText(JSON_ARRAY, RuntimeErrorText([&] { copy.Array(); }));
    }
    // The example text of the error, and the int in a real slot.
    EXPECT_EQ(RuntimeErrorText([] { CJsonValue("5").GetReal(); }), "value is type str, expected real");
    EXPECT_EQ(CJsonValue(5).GetReal(), 5.0);
    // Fails if the conversion goes through a signed 64-bit integer, which would give -1. Both
    // sides round to 2^64, as a double cannot hold the exact number.
    EXPECT_EQ(CJsonValue(UINT64_MAX).GetReal(), 18446744073709551615.0);
    EXPECT_EQ(RuntimeErrorText([] { CJsonValue(5.0).GetInt(); }), "value is type real, expected int");
}

// A number is refused when it does not fit the wanted type and is never wrapped: UINT64_MAX read
// as int64 is an error and not -1. The casts in the table widen first, so that INT32_MAX + 1 does
// not overflow in int.
TEST(Json, IntegerRanges)
{
    struct Case {
        CJsonValue value;
        bool fInt, fInt64, fUint64;
    } cases[] = {
        {0, true, true, true},
        {-1, true, true, false},
        {INT32_MAX, true, true, true},
        {INT32_MIN, true, true, false},
        {int64_t(INT32_MAX) + 1, false, true, true},
        {int64_t(INT32_MIN) - 1, false, true, false},
        {INT64_MAX, false, true, true},
        {INT64_MIN, false, true, false},
        {uint64_t(INT64_MAX) + 1, false, false, true},
        {UINT64_MAX, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string strText = WriteJson(c.value);
        EXPECT_EQ(RuntimeErrorText([&] { c.value.GetInt(); }), c.fInt ? "" : "value is out of range for int") << strText;
        EXPECT_EQ(RuntimeErrorText([&] { c.value.GetInt64(); }), c.fInt64 ? "" : "value is out of range for int64") << strText;
        EXPECT_EQ(RuntimeErrorText([&] { c.value.GetUint64(); }), c.fUint64 ? "" : "value is out of range for uint64") << strText;
        if (c.fInt64 && c.fUint64) {
            EXPECT_EQ(c.value.GetInt64(), int64_t(c.value.GetUint64()));
        }
    }
    // The same number from either side of the signed range is one value.
    EXPECT_EQ(CJsonValue(uint64_t(5)), CJsonValue(5));
    EXPECT_NE(CJsonValue(5), CJsonValue(5.0));
}

TEST(Json, RefusedTexts)
{
    const char* const texts[] = {
        "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "[1 2]", "01", "1.", ".5", "+1",
        "-", "1e", "nul", "True", "'a'", "\"abc", "\"\\x\"", "\"a\nb\"", "1 2", "{} x", "[] []",
        "1e400", "-1e400", "NaN", "Infinity", "/* c */ 1", "[1] // c",
    };
    for (const char* psz : texts) {
        // A known value put in beforehand shows that a failed read leaves its output untouched,
        // including for texts such as "1 2" whose first part is valid.
        CJsonValue value = "unchanged";
        EXPECT_FALSE(ReadJson(psz, value)) << psz;
        EXPECT_EQ(value, CJsonValue("unchanged")) << psz;
    }
    // Nesting up to the depth limit is read; one more level is refused.
    const std::string strDeep = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
    CJsonValue deep;
    EXPECT_TRUE(ReadJson(strDeep, deep));
    EXPECT_EQ(WriteJson(deep), strDeep);
    EXPECT_FALSE(ReadJson("[" + strDeep + "]", deep));
    // A zero byte inside the text is not white space.
    EXPECT_FALSE(ReadJson(std::string("1\0", 2), deep));
}
