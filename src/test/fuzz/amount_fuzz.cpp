// Amounts: text from arbitrary bytes is read as the plain grammar written
// here reads it (white space, at most ten whole digits, a point with at most
// eight decimals, white space); any amount is written as the plain formatter
// here writes it, and an amount of at most ten whole digits reads back from
// its text.
#include "primitives/amount.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

bool PlainSpace(char c)
{
    return c != '\0' && strchr(" \t\n\v\f\r", c) != nullptr;
}

bool PlainDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool PlainRead(const std::string& strIn, int64_t& nAmount)
{
    const std::string str = strIn.substr(0, strIn.find('\0'));
    size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && PlainSpace(str[nBegin]))
        nBegin++;
    while (nEnd > nBegin && PlainSpace(str[nEnd - 1]))
        nEnd--;
    const std::string strNumber = str.substr(nBegin, nEnd - nBegin);
    const size_t nPoint = strNumber.find('.');
    const std::string strWhole = strNumber.substr(0, nPoint);
    const std::string strDecimals = nPoint == std::string::npos ? "" : strNumber.substr(nPoint + 1);
    for (const std::string& strPart : {strWhole, strDecimals})
        for (char c : strPart)
            if (!PlainDigit(c))
                return false;
    if (strWhole.size() > 10 || strDecimals.size() > 8)
        return false;
    uint64_t nWhole = 0, nUnits = 0;
    for (char c : strWhole)
        nWhole = nWhole * 10 + uint64_t(c - '0');
    for (size_t i = 0; i < 8; i++)
        nUnits = nUnits * 10 + (i < strDecimals.size() ? uint64_t(strDecimals[i] - '0') : 0);
    nAmount = int64_t(nWhole * 100000000 + nUnits);
    return true;
}

std::string PlainText(int64_t n, bool fPlus)
{
    const uint64_t nAbs = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    std::string strDecimals = std::to_string(nAbs % 100000000);
    strDecimals.insert(0, 8 - strDecimals.size(), '0');
    while (strDecimals.size() > 2 && strDecimals.back() == '0')
        strDecimals.pop_back();
    const std::string strSign = n < 0 ? "-" : fPlus && n > 0 ? "+" : "";
    return strSign + std::to_string(nAbs / 100000000) + "." + strDecimals;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const int64_t nAny = int64_t(bytes.TakeUint64());
    const bool fPlus = bytes.TakeByte() & 1;
    const std::string str = bytes.TakeRestAsText();

    const int64_t nUnchanged = 0x5a5a5a5a5a5a5a5a;
    int64_t nAmount = nUnchanged, nPlain = nUnchanged;
    const bool fRead = TextToAmount(str, nAmount);
    FUZZ_CHECK(fRead == PlainRead(str, nPlain));
    FUZZ_CHECK(nAmount == nPlain);
    if (fRead)
        FUZZ_CHECK(AmountToText(nAmount) == PlainText(nAmount, false));

    const std::string strText = AmountToText(nAny, fPlus);
    FUZZ_CHECK(strText == PlainText(nAny, fPlus));
    const uint64_t nAbs = nAny < 0 ? 0 - uint64_t(nAny) : uint64_t(nAny);
    int64_t nBack = nUnchanged;
    const bool fReadBack = TextToAmount(strText, nBack);
    FUZZ_CHECK(fReadBack == (nAny >= 0 && !(fPlus && nAny > 0) && nAbs / 100000000 <= 9999999999u));
    FUZZ_CHECK(fReadBack ? nBack == nAny : nBack == nUnchanged);
    return 0;
}
