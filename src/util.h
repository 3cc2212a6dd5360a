// Small text routines shared by the whole node: amounts, hex, Base64 and
// Base32, a wildcard match, splitting and stripping, and the version texts.
//
// White space, wherever a routine here skips it, is the six ASCII characters
// space, tab, line feed, vertical tab, form feed and carriage return; no byte
// above 0x7f is white space. Nothing here depends on the locale.
#ifndef QUORVELLA_UTIL_H
#define QUORVELLA_UTIL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An amount in base units (100,000,000 per coin) as text: always a point and
// at least two decimals, trailing zeros beyond them dropped ("1.00", "1.50",
// "0.12345678"); "-" before negative amounts, "+" before positive ones when
// fPlus. Zero never gets a sign.
std::string AmountToText(int64_t n, bool fPlus = false);

// Parses an amount: optional white space, up to ten integer digits, an
// optional point with up to eight decimals, optional white space. An empty
// text, white space or a lone point give 0. On any other text returns false
// and leaves nRet unchanged.
bool TextToAmount(const char* psz, int64_t& nRet);
bool TextToAmount(const std::string& str, int64_t& nRet);

// Non-empty, even length, only hex digits.
bool IsHexText(const std::string& str);

// The bytes of the text's hex digit pairs. White space may stand between
// pairs, not inside one; the first other character ends the conversion
// silently and a lone trailing digit is dropped. Never fails.
std::vector<unsigned char> HexToBytes(const char* psz);
std::vector<unsigned char> HexToBytes(const std::string& str);

// RFC 4648 Base64 with "=" padding.
std::string Base64Encode(const unsigned char* pch, size_t nLen);
std::string Base64Encode(const std::string& str);

// Decodes up to the first character outside the alphabet ("=", white space
// and the end included) and returns the whole bytes decoded so far. When
// pfInvalid is given it tells whether the text ended badly: a partial group
// that no encoder writes, or one without its exact padding.
std::vector<unsigned char> Base64Decode(const char* p, bool* pfInvalid = nullptr);
std::string Base64Decode(const std::string& str);

// RFC 4648 Base32 in lower case with "=" padding; decoding accepts either case.
std::string Base32Encode(const unsigned char* pch, size_t nLen);
std::string Base32Encode(const std::string& str);
std::vector<unsigned char> Base32Decode(const char* p, bool* pfInvalid = nullptr);
std::string Base32Decode(const std::string& str);

// Whether the text matches the pattern: "?" is any one character, "*" any
// run (the empty one too), everything else itself, case sensitive.
bool MatchWildcard(const char* psz, const char* pszPattern);
bool MatchWildcard(const std::string& str, const std::string& strPattern);

// Appends to v the pieces of str between occurrences of c, empty pieces
// included; nothing for an empty str.
void SplitOnChar(const std::string& str, char c, std::vector<std::string>& v);

// str without its leading copies of c.
std::string StripLeading(const std::string& str, char c);

// The product name in the peer user-agent text, the build text and the date
// beside it in the start-up banner.
extern const std::string strClientName;
extern const std::string strClientBuild;
extern const std::string strClientDate;

// A version number as "major.minor.revision" with ".build" when not 0
// (1000000 gives "1.0.0").
std::string VersionToText(int nVersion);

// A copy of strClientBuild.
std::string FullVersionText();

// The peer user-agent text: "/name:version/", with "(c1; c2)" before the
// closing slash when there are comments.
std::string SubVersionText(const std::string& strName, int nClientVersion,
                           const std::vector<std::string>& vComments);

#endif  // QUORVELLA_UTIL_H
