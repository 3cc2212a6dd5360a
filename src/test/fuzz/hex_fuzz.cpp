// Hex text from arbitrary bytes: IsHexText, HexToBytes and uint256's
// AssignHex agree with the plain readings written here, and bytes written as
// hex read back to themselves.
#include "support/uint256.h"
#include "support/util.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

int PlainDigit(char c)
{
    const char* pszDigits = "0123456789abcdef0123456789ABCDEF";
    const char* p = c != '\0' ? strchr(pszDigits, c) : nullptr;
    return p ? int(p - pszDigits) % 16 : -1;
}

bool PlainSpace(char c)
{
    return c != '\0' && strchr(" \t\n\v\f\r", c) != nullptr;
}

bool PlainIsHex(const std::string& str)
{
    if (str.empty() || str.size() % 2 == 1)
        return false;
    for (char c : str)
        if (PlainDigit(c) < 0)
            return false;
    return true;
}

// White space may stand before each pair; anything else, a lone digit
// included, ends the bytes. The text ends at its first zero byte.
std::vector<unsigned char> PlainHexBytes(const std::string& strIn)
{
    const std::string str = strIn.substr(0, strIn.find('\0'));
    std::vector<unsigned char> vch;
    size_t i = 0;
    for (;;) {
        while (i < str.size() && PlainSpace(str[i]))
            i++;
        if (i + 1 >= str.size() || PlainDigit(str[i]) < 0 || PlainDigit(str[i + 1]) < 0)
            return vch;
        vch.push_back(static_cast<unsigned char>(PlainDigit(str[i]) * 16 + PlainDigit(str[i + 1])));
        i += 2;
    }
}

// uint256 hex: white space, an optional 0x, then the run of digits, of
// which the last 64 count; lower case, padded with zeros in front.
std::string PlainUint256Hex(const std::string& strIn)
{
    const std::string str = strIn.substr(0, strIn.find('\0'));
    size_t i = 0;
    while (i < str.size() && PlainSpace(str[i]))
        i++;
    if (str.compare(i, 2, "0x") == 0 || str.compare(i, 2, "0X") == 0)
        i += 2;
    std::string strDigits;
    for (; i < str.size() && PlainDigit(str[i]) >= 0; i++)
        strDigits += "0123456789abcdef"[PlainDigit(str[i])];
    if (strDigits.size() > 64)
        strDigits = strDigits.substr(strDigits.size() - 64);
    return std::string(64 - strDigits.size(), '0') + strDigits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string str(reinterpret_cast<const char*>(data), size);

    FUZZ_CHECK(IsHexText(str) == PlainIsHex(str));
    const std::vector<unsigned char> vch = HexToBytes(str);
    FUZZ_CHECK(vch == PlainHexBytes(str));
    FUZZ_CHECK(HexToBytes(std::string(str.c_str())) == vch);

    uint256 n;
    n.AssignHex(str.c_str());
    FUZZ_CHECK(n.ToHex() == PlainUint256Hex(str));
    uint256 nBack;
    nBack.AssignHex(n.ToHex().c_str());
    FUZZ_CHECK(nBack == n);

    // The input's bytes as hex, plain and with blanks between the pairs.
    const std::string strHex = BytesToHex(data, data + size);
    FUZZ_CHECK(strHex.size() == 2 * size && IsHexText(strHex) == (size > 0));
    FUZZ_CHECK(HexToBytes(strHex) == std::vector<unsigned char>(data, data + size));
    std::string strSpaced;
    for (size_t i = 0; i < strHex.size(); i += 2)
        strSpaced += (i % 4 == 0 ? " " : "\t\n") + strHex.substr(i, 2);
    FUZZ_CHECK(HexToBytes(strSpaced) == std::vector<unsigned char>(data, data + size));
    return 0;
}
