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
    if (pfInvalid)
        *pfInvalid = false;
    std::vector<unsigned char> vch;
    vch.reserve(strlen(p) * 3 / 4);

    // Four characters give three bytes; nLeft holds the bits not yet output.
    int nMode = 0;
    int nLeft = 0;
    for (int v; (v = Base64Value(*p)) >= 0; p++) {
        switch (nMode) {
        case 0:
            nLeft = v;
            break;
        case 1:
            vch.push_back(static_cast<unsigned char>((nLeft << 2) | (v >> 4)));
            nLeft = v & 15;
            break;
        case 2:
            vch.push_back(static_cast<unsigned char>((nLeft << 4) | (v >> 2)));
            nLeft = v & 3;
            break;
        case 3:
            vch.push_back(static_cast<unsigned char>((nLeft << 6) | v));
            nLeft = 0;
            break;
        }
        nMode = (nMode + 1) % 4;
    }

    if (pfInvalid) {
        switch (nMode) {
        case 1:
            *pfInvalid = true;
            break;
        case 2:
            *pfInvalid = !IsPaddedEnd(p, nLeft, 2, Base64Value);
            break;
        case 3:
            *pfInvalid = !IsPaddedEnd(p, nLeft, 1, Base64Value);
            break;
        }
    }
    return vch;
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
    if (pfInvalid)
        *pfInvalid = false;
    std::vector<unsigned char> vch;
    vch.reserve(strlen(p) * 5 / 8);

    // Eight characters give five bytes; nLeft holds the bits not yet output.
    int nMode = 0;
    int nLeft = 0;
    for (int v; (v = Base32Value(*p)) >= 0; p++) {
        switch (nMode) {
        case 0:  // 5 bits held
            nLeft = v;
            break;
        case 1:  // 10 bits: one byte out, 2 held
            vch.push_back(static_cast<unsigned char>((nLeft << 3) | (v >> 2)));
            nLeft = v & 3;
            break;
        case 2:  // 7 held
            nLeft = (nLeft << 5) | v;
            break;
        case 3:  // 12 bits: one byte out, 4 held
            vch.push_back(static_cast<unsigned char>((nLeft << 1) | (v >> 4)));
            nLeft = v & 15;
            break;
        case 4:  // 9 bits: one byte out, 1 held
            vch.push_back(static_cast<unsigned char>((nLeft << 4) | (v >> 1)));
            nLeft = v & 1;
            break;
        case 5:  // 6 held
            nLeft = (nLeft << 5) | v;
            break;
        case 6:  // 11 bits: one byte out, 3 held
            vch.push_back(static_cast<unsigned char>((nLeft << 2) | (v >> 3)));
            nLeft = v & 7;
            break;
        case 7:  // 8 bits: one byte out
            vch.push_back(static_cast<unsigned char>((nLeft << 5) | v));
            nLeft = 0;
            break;
        }
        nMode = (nMode + 1) % 8;
    }

    if (pfInvalid) {
        // The padding after a partial group of 2, 4, 5 or 7 characters.
        static const int nPadAfter[8] = {0, -1, 6, -1, 4, 3, -1, 1};
        if (nMode != 0) {
            int nPad = nPadAfter[nMode];
            *pfInvalid = nPad < 0 || !IsPaddedEnd(p, nLeft, nPad, Base32Value);
        }
    }
    return vch;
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
