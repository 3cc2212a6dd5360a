#include "support/util.h"

#include <cstring>

namespace {

const char* const pszBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* const pszBase32 = "abcdefghijklmnopqrstuvwxyz234567";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int Base32Value(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '2' && c <= '7')
        return c - '2' + 26;
    return -1;
}

// Whether a partial final group is well formed: its leftover low bits are
// zero, exactly nPad "=" follow, and after them no character of the alphabet.
bool IsPaddedEnd(const char* p, int nLeftover, int nPad, int (*value)(char))
{
    if (nLeftover != 0)
        return false;
    for (int i = 0; i < nPad; i++) {
        if (p[i] != '=')
            return false;
    }
    return value(p[nPad]) < 0;
}

// Packs nBits-bit symbols into bytes, most significant bit first; a final
// partial group is padded out to whole symbols and then to full groups of
// nGroup characters with "=".
std::string EncodeBits(const unsigned char* pch, size_t nLen, const char* pszAlphabet, int nBits,
                       size_t nGroupBytes, size_t nGroupChars)
{
    std::string str;
    str.reserve((nLen + nGroupBytes - 1) / nGroupBytes * nGroupChars);
    uint32_t nAcc = 0;
    int nAccBits = 0;
    const uint32_t nMask = (1u << nBits) - 1;
    for (size_t i = 0; i < nLen; i++) {
        nAcc = (nAcc << 8) | pch[i];
        nAccBits += 8;
        while (nAccBits >= nBits) {
            nAccBits -= nBits;
            str += pszAlphabet[(nAcc >> nAccBits) & nMask];
        }
    }
    if (nAccBits > 0)
        str += pszAlphabet[(nAcc << (nBits - nAccBits)) & nMask];
    while (str.size() % nGroupChars != 0)
        str += '=';
    return str;
}

// Unpacks nBits-bit symbols into bytes, most significant bit first, up to
// the first character outside the alphabet, as EncodeBits packed them. A
// partial final group of nGroupChars characters is well formed when it
// holds fewer spare bits than a symbol (an encoder writes no other) and
// IsPaddedEnd says so of what follows.
std::vector<unsigned char> DecodeBits(const char* p, bool* pfInvalid, int (*value)(char), int nBits,
                                      size_t nGroupChars)
{
    if (pfInvalid)
        *pfInvalid = false;
    std::vector<unsigned char> vch;
    vch.reserve(strlen(p) * nBits / 8);
    // nAcc holds the nAccBits bits (fewer than 8) not yet output.
    uint32_t nAcc = 0;
    int nAccBits = 0;
    size_t nChars = 0;
    for (int v; (v = value(*p)) >= 0; p++, nChars++) {
        nAcc = (nAcc << nBits) | static_cast<uint32_t>(v);
        nAccBits += nBits;
        if (nAccBits >= 8) {
            nAccBits -= 8;
            vch.push_back(static_cast<unsigned char>(nAcc >> nAccBits));
            nAcc &= (1u << nAccBits) - 1;
        }
    }
    const size_t nPartial = nChars % nGroupChars;
    if (pfInvalid && nPartial != 0)
        *pfInvalid = nAccBits >= nBits ||
                     !IsPaddedEnd(p, static_cast<int>(nAcc), static_cast<int>(nGroupChars - nPartial), value);
    return vch;
}

}  // namespace

bool IsHexText(const std::string& str)
{
    if (str.empty() || str.size() % 2 != 0)
        return false;
    for (char c : str) {
        if (HexDigit(c) < 0)
            return false;
    }
    return true;
}

namespace
{

template <typename Bytes>
Bytes DecodeHexPairs(const char* psz)
{
    Bytes vch;
    for (;;) {
        while (IsSpace(*psz))
            psz++;
        int nHigh = HexDigit(*psz);
        if (nHigh < 0)
            break;
        int nLow = HexDigit(psz[1]);
        if (nLow < 0)
            break;
        vch.push_back(static_cast<unsigned char>(nHigh * 16 + nLow));
        psz += 2;
    }
    return vch;
}

}  // namespace

std::vector<unsigned char> HexToBytes(const char* psz)
{
    return DecodeHexPairs<std::vector<unsigned char>>(psz);
}

std::vector<unsigned char, LockedPageAllocator<unsigned char>> HexToLockedBytes(const char* psz)
{
    return DecodeHexPairs<std::vector<unsigned char, LockedPageAllocator<unsigned char>>>(psz);
}

std::vector<unsigned char> HexToBytes(const std::string& str)
{
    return HexToBytes(str.c_str());
}

std::string Base64Encode(const unsigned char* pch, size_t nLen)
{
    return EncodeBits(pch, nLen, pszBase64, 6, 3, 4);
}

std::string Base64Encode(const std::string& str)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(str.data()), str.size());
}

std::vector<unsigned char> Base64Decode(const char* p, bool* pfInvalid)
{
    return DecodeBits(p, pfInvalid, Base64Value, 6, 4);
}

std::string Base64Decode(const std::string& str)
{
    std::vector<unsigned char> vch = Base64Decode(str.c_str());
    return std::string(vch.begin(), vch.end());
}

std::string Base32Encode(const unsigned char* pch, size_t nLen)
{
    return EncodeBits(pch, nLen, pszBase32, 5, 5, 8);
}

std::string Base32Encode(const std::string& str)
{
    return Base32Encode(reinterpret_cast<const unsigned char*>(str.data()), str.size());
}

std::vector<unsigned char> Base32Decode(const char* p, bool* pfInvalid)
{
    return DecodeBits(p, pfInvalid, Base32Value, 5, 8);
}

std::string Base32Decode(const std::string& str)
{
    std::vector<unsigned char> vch = Base32Decode(str.c_str());
    return std::string(vch.begin(), vch.end());
}

bool MatchWildcard(const char* psz, const char* pszPattern)
{
    // Characters are matched left to right. On a mismatch only the last "*"
    // met needs to take one more character: what an earlier one could take
    // instead, the last one can take as well. So each text position is
    // retried at most once per pattern character.
    const char* pszAfterStar = nullptr;  // the pattern just after the last "*"
    const char* pszStarEnd = nullptr;    // the text just after that "*"'s run
    while (*psz != '\0') {
        if (*pszPattern == '*') {
            pszAfterStar = ++pszPattern;
            pszStarEnd = psz;
        } else if (*pszPattern == '?' || *pszPattern == *psz) {
            psz++;
            pszPattern++;
        } else if (pszAfterStar) {
            pszPattern = pszAfterStar;
            psz = ++pszStarEnd;
        } else {
            return false;
        }
    }
    while (*pszPattern == '*')
        pszPattern++;
    return *pszPattern == '\0';
}

bool MatchWildcard(const std::string& str, const std::string& strPattern)
{
    return MatchWildcard(str.c_str(), strPattern.c_str());
}

void SplitOnChar(const std::string& str, char c, std::vector<std::string>& v)
{
    if (str.empty())
        return;
    size_t nStart = 0;
    for (;;) {
        size_t nPos = str.find(c, nStart);
        if (nPos == std::string::npos) {
            v.push_back(str.substr(nStart));
            return;
        }
        v.push_back(str.substr(nStart, nPos - nStart));
        nStart = nPos + 1;
    }
}

std::string StripLeading(const std::string& str, char c)
{
    size_t nPos = str.find_first_not_of(c);
    return nPos == std::string::npos ? std::string() : str.substr(nPos);
}
