/*
 * Pins down the text helpers: hex, Base64 and Base32 conversion, wildcard matching, splitting,
 * stripping and integer parsing. Most cases sit in tables that a single loop walks, with weight on
 * malformed input and on limits. MatchWildcard is also compared with a plain recursive matcher on
 * short random texts, then run alone on a text far too long for recursion.
 */
#include "support/util.h"

#include "support/uint256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

TEST(Util, Hex)
{
    typedef std::vector<unsigned char> Bytes;
    // White space may stand between pairs but not inside one, so "1 2" yields nothing. Decoding
    // stops at the first incomplete or invalid pair and keeps the bytes before it: "12zz34" gives
    // 12 and never reaches 34.
    EXPECT_EQ(HexToBytes("12 34"), (Bytes{0x12, 0x34}));
    EXPECT_EQ(HexToBytes("\n 0aFf\t00 "), (Bytes{0x0a, 0xff, 0x00}));
    EXPECT_EQ(HexToBytes("1 2"), Bytes());
    EXPECT_EQ(HexToBytes("123"), (Bytes{0x12}));
    EXPECT_EQ(HexToBytes("12zz34"), (Bytes{0x12}));
    EXPECT_EQ(HexToBytes(std::string("")), Bytes());
    EXPECT_EQ(BytesToHex(HexToBytes(std::string("00ab7f"))), "00ab7f");

    // Stricter than HexToBytes: the text must be non-empty, of even length and digits throughout,
    // so even a trailing blank fails.
    EXPECT_FALSE(IsHexText(""));
    EXPECT_FALSE(IsHexText("abc"));
    EXPECT_FALSE(IsHexText("0g"));
    EXPECT_FALSE(IsHexText("00 "));
    EXPECT_TRUE(IsHexText("0A0b"));
}

TEST(Util, Base64PublishedVectorsAndPadding)
{
    // RFC 4648 section 10.
    const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},
                                {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(Base64Encode(v[0]), v[1]);
        // Starts as true so that a decoder which never writes the flag fails the check below.
        bool fInvalid = true;
        std::vector<unsigned char> vch = Base64Decode(v[1], &fInvalid);
        EXPECT_EQ(std::string(vch.begin(), vch.end()), v[0]);
        EXPECT_FALSE(fInvalid) << v[1];
        EXPECT_EQ(Base64Decode(std::string(v[1])), v[0]);
    }
    EXPECT_EQ(Base64Encode("a"), "YQ==");
    EXPECT_EQ(Base64Encode("abc"), "YWJj");
    // These 24 bits split into 62, 63, 60 and 0, which covers both non-alphanumeric characters, +
    // and /.
    const unsigned char bytes[] = {0xfb, 0xff, 0x00};
    EXPECT_EQ(Base64Encode(bytes, 3), "+/8A");

    struct Case {
        const char* pszText;
        const char* pszBytes;
        bool fInvalid;
    };
    // Bytes decoded before a fault are still returned, so pszBytes is filled even where fInvalid
    // is true. In "YR==" the R is 17, binary 010001: its top two bits finish the "a" and the other
    // four, 0001, should have been zero. In "YWJjZ" the last Z brings six bits, too few for a
    // byte.
    const Case cases[] = {
        {"YQ", "a", true},          // no padding
        {"YQ==", "a", false},
        {"YR==", "a", true},        // leftover bits set
        {"YQ=", "a", true},         // one "=" short
        {"YQ==Y", "a", true},       // alphabet after the padding
        {"YQ==!", "a", false},
        {"YWI=", "ab", false},
        {"YWJ=", "ab", true},
        {"YWI", "ab", true},
        {"YWJj!!", "abc", false},   // whole groups: what follows is not looked at
        {"YWJjZ", "abc", true},     // one character of a group
        {"YW Jj", "a", true},       // stops at the blank: "YW" without padding
    };
    for (const Case& c : cases) {
        // Preset to the wrong answer, so the decoder has to write the flag in either case.
        bool fInvalid = !c.fInvalid;
        std::vector<unsigned char> vch = Base64Decode(c.pszText, &fInvalid);
        EXPECT_EQ(fInvalid, c.fInvalid) << c.pszText;
        EXPECT_EQ(std::string(vch.begin(), vch.end()), c.pszBytes) << c.pszText;
    }
}

TEST(Util, Base32PublishedVectorsAndPadding)
{
    // RFC 4648 section 10, in lower case.
    const char* vectors[][2] = {{"", ""},           {"f", "my======"},       {"fo", "mzxq===="},
                                {"foo", "mzxw6==="}, {"foob", "mzxw6yq="},     {"fooba", "mzxw6ytb"},
                                {"foobar", "mzxw6ytboi======"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(Base32Encode(v[0]), v[1]);
        bool fInvalid = true;
        std::vector<unsigned char> vch = Base32Decode(v[1], &fInvalid);
        EXPECT_EQ(std::string(vch.begin(), vch.end()), v[0]);
        EXPECT_FALSE(fInvalid) << v[1];
    }
    EXPECT_EQ(Base32Encode("a"), "me======");
    EXPECT_EQ(Base32Encode("abcde"), "mfrggzdf");
    // Encoding produces lower case, but decoding takes either case.
    EXPECT_EQ(Base32Decode(std::string("MFRGGZDF")), "abcde");

    struct Case {
        const char* pszText;
        bool fInvalid;
    };
    // Eight characters carry five bytes, so two characters need six "=". "me" is 01100 00100:
    // eight bits make "a" and the two left over are zero. "mf" ends in 00101, which leaves 01 and
    // is invalid. Three characters hold 15 bits, one byte with seven to spare, which two
    // characters would already have covered.
    const Case cases[] = {
        {"me", true},          // no padding
        {"me=====", true},     // five of six
        {"mf======", true},    // leftover bits set
        {"m", true},           // remainders 1, 3, 6 never come from an encoder
        {"mzx", true},
        {"mzxw6y", true},
        {"mzxw6yq=a", true},   // alphabet after the padding
        {"mzxw6yq=!", false},
        {"mfrggzdf!", false},
        {"MZXW6===", false},
    };
    for (const Case& c : cases) {
        bool fInvalid = !c.fInvalid;
        Base32Decode(c.pszText, &fInvalid);
        EXPECT_EQ(fInvalid, c.fInvalid) << c.pszText;
    }
}

TEST(Util, MatchWildcard)
{
    struct Case {
        const char* pszText;
        const char* pszPattern;
        bool fMatch;
    };
    // The pattern must cover the whole text, so a pattern that is only a prefix, such as
    // "192.168.1.", does not match.
    const Case cases[] = {
        {"192.168.1.7", "192.168.1.*", true},
        {"192.168.1.7", "192.168.?.7", true},
        {"192.168.1.7", "192.168.1.", false},
        {"192.168.1.7", "*", true},
        {"192.168.1.7", "*.7", true},
        {"192.168.1.7", "*.8", false},
        {"192.168.1.", "192.168.1.*", true},   // "*" takes the empty run
        {"192.168.1", "192.168.1.?", false},   // "?" is not the end
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"abc", "A*", false},                  // case matters
        {"aXbXc", "a*b*c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pszText, c.pszPattern), c.fMatch) << c.pszText << " / " << c.pszPattern;
    EXPECT_TRUE(MatchWildcard(std::string("10.0.0.1"), std::string("10.*")));
}

// The plain recursive reading of the rule, which takes time exponential in
// the number of stars.
bool MatchWildcardByRecursion(const char* psz, const char* pszPattern)
{
    // Each pass uses up one character of both text and pattern; only a star breaks that step and
    // recurses.
    for (;; psz++, pszPattern++) {
        switch (*pszPattern) {
        case '\0':
            return *psz == '\0';
        case '*':
            // The star either takes nothing and the pattern moves on, or takes one character and
            // stays. For "ab" against "*b", the first way fails on a; the second drops the a, and
            // then the empty star lets b match b.
            return MatchWildcardByRecursion(psz, pszPattern + 1) ||
                   (*psz != '\0' && MatchWildcardByRecursion(psz + 1, pszPattern));
        case '?':
            // Without this check, psz would step past the end of the text.
            if (*psz == '\0')
                return false;
            break;
        default:
            // This also catches the end of the text, since the terminator differs from any pattern
            // character that gets here.
            if (*psz != *pszPattern)
                return false;
            break;
        }
    }
}

TEST(Util, MatchWildcardAgreesWithTheRecursiveRule)
{
    // Texts may hold "*" and "?" too: there they are plain characters.
    const char szAlphabet[] = "ab*?";
    // A fixed seed repeats the same pairs on each run, so a failure can be reproduced and the
    // match count does not drift.
    std::mt19937 rng(20261226);
    auto randomText = [&](size_t nMaxLength) {
        std::string str(rng() % (nMaxLength + 1), 'a');
        // The array also holds a terminator as its fifth element; modulo 4 keeps it out, as it
        // would cut short the text the recursive matcher sees.
        for (char& c : str)
            c = szAlphabet[rng() % 4];
        return str;
    };
    int nMatches = 0;
    for (int i = 0; i < 200000; i++) {
        // Short lengths keep the recursive matcher affordable over 200000 rounds; either string
        // may be empty.
        const std::string strText = randomText(9), strPattern = randomText(7);
        const bool fExpected = MatchWildcardByRecursion(strText.c_str(), strPattern.c_str());
        ASSERT_EQ(MatchWildcard(strText, strPattern), fExpected) << strText << " / " << strPattern;
        nMatches += fExpected;
    }
    // Both answers are well represented.
    EXPECT_GT(nMatches, 20000);
    // Together the bounds demand between 10% and 90% matches; otherwise a matcher giving a
    // constant answer could agree almost throughout.
    EXPECT_LT(nMatches, 180000);
}

TEST(Util, MatchWildcardManyStarsOverALongText)
{
    // The recursive rule tries every way of spreading the text over the
    // stars: this case would not end in a lifetime.
    const std::string strText(2000, 'a');
    std::string strPattern;
    for (int i = 0; i < 30; i++)
        strPattern += "*a";
    // The text has no b, so the match fails only at the last piece, after all 30 "*a" pieces have
    // found a place.
    EXPECT_FALSE(MatchWildcard(strText, strPattern + "*b"));
    // Thirty of the 2000 characters satisfy the "*a" pieces and the last star takes the rest.
    EXPECT_TRUE(MatchWildcard(strText, strPattern + "*"));
    EXPECT_TRUE(MatchWildcard(strText + "b", strPattern + "*b"));
}

TEST(Util, SplitAndStrip)
{
    typedef std::vector<std::string> Pieces;
    Pieces v;
    // Each separator ends a piece, even an empty one, so n separators give n + 1 pieces. Empty
    // text is the exception and gives none.
    SplitOnChar("a,,b", ',', v);
    EXPECT_EQ(v, (Pieces{"a", "", "b"}));
    SplitOnChar("a,", ',', v);  // appends
    EXPECT_EQ(v, (Pieces{"a", "", "b", "a", ""}));
    Pieces w;
    SplitOnChar("", ',', w);
    EXPECT_TRUE(w.empty());
    SplitOnChar(",", ',', w);
    EXPECT_EQ(w, (Pieces{"", ""}));
    // Text without the separator is added whole, after the two empty pieces already in w.
    SplitOnChar("abc", ',', w);
    EXPECT_EQ(w.back(), "abc");

    // Only the run at the front goes: the zeros in "1000" stay, while text made up of nothing else
    // becomes empty.
    EXPECT_EQ(StripLeading("000123", '0'), "123");
    EXPECT_EQ(StripLeading("0000", '0'), "");
    EXPECT_EQ(StripLeading("1000", '0'), "1000");
    EXPECT_EQ(StripLeading("", '0'), "");
}

TEST(Util, LeadingIntegers)
{
    // Each text is read at both widths. White space and one sign may lead, the digits must follow
    // the sign directly, and anything after them is ignored. Values out of range stop at the
    // nearest limit: 2147483648 becomes INT32_MAX in 32 bits but is exact in 64, while -2147483648
    // fits both.
    struct Case {
        const char* psz;
        int32_t n32;
        int64_t n64;
    } cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"  \t+42xyz", 42, 42},
        {"-17 5", -17, -17},
        {"- 1", 0, 0},
        {"2147483647", INT32_MAX, 2147483647},
        {"2147483648", INT32_MAX, 2147483648},
        {"-2147483648", INT32_MIN, -2147483648LL},
        {"-2147483649", INT32_MIN, -2147483649LL},
        {"9223372036854775808", INT32_MAX, INT64_MAX},
        {"-99999999999999999999999", INT32_MIN, INT64_MIN},
        {"\xd9\xa3", 0, 0},  // a non-ASCII digit is no digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInteger<int32_t>(c.psz), c.n32) << c.psz;
        EXPECT_EQ(LeadingInteger<int64_t>(c.psz), c.n64) << c.psz;
    }
}
