// Small text routines shared by the whole node: hex, Base64 and Base32, a
// wildcard match, splitting and stripping, and decimal numbers.
//
// White space, wherever a routine here skips it, is the six ASCII characters
// space, tab, line feed, vertical tab, form feed and carriage return; no byte
// above 0x7f is white space. Nothing here depends on the locale.
#ifndef QUORVELLA_SUPPORT_UTIL_H
#define QUORVELLA_SUPPORT_UTIL_H

#include "support/allocators.h"

#include <cstddef>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The six white-space characters above, and the ten decimal digits.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// The value of a hex digit of either case; -1 for any other character.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An integer in decimal, "-" before negative numbers.
template <typename T>
std::string NumberText(T n)
{
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof(buf), n);
    return std::string(buf, result.ptr);
}

// The leading decimal integer of a text as a T: white space, then at most
// one sign, then digits up to the first non-digit; 0 without digits; a value
// beyond T's range gives the nearest limit (where C's atoi is undefined).
template <typename T>
T LeadingInteger(const std::string& str)
{
    size_t i = 0;
    while (i < str.size() && IsSpace(str[i]))
        i++;
    bool fNegative = false;
    if (i < str.size() && (str[i] == '+' || str[i] == '-')) {
        fNegative = str[i] == '-';
        i++;
    }
    // The magnitude as unsigned, stopping at the limit before it can wrap.
    const uint64_t nLimit = fNegative ? uint64_t(std::numeric_limits<T>::max()) + 1
                                      : uint64_t(std::numeric_limits<T>::max());
    uint64_t nMagnitude = 0;
    for (; i < str.size() && IsDigit(str[i]); i++) {
        const uint64_t nDigit = uint64_t(str[i] - '0');
        if (nMagnitude > (nLimit - nDigit) / 10) {
            nMagnitude = nLimit;
            break;
        }
        nMagnitude = nMagnitude * 10 + nDigit;
    }
    if (!fNegative)
        return T(nMagnitude);
    return nMagnitude == nLimit ? std::numeric_limits<T>::min() : T(-int64_t(nMagnitude));
}

// Non-empty, even length, only hex digits.
bool IsHexText(const std::string& str);

// The bytes of the text's hex digit pairs. White space may stand between
// pairs, not inside one; the first other character ends the conversion
// silently and a lone trailing digit is dropped. Never fails.
std::vector<unsigned char> HexToBytes(const char* psz);
std::vector<unsigned char> HexToBytes(const std::string& str);
// The same into locked memory, for secrets.
std::vector<unsigned char, LockedPageAllocator<unsigned char>> HexToLockedBytes(const char* psz);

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

#endif  // QUORVELLA_SUPPORT_UTIL_H
