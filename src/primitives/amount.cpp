/*
 * Converts amounts between base units and decimal text in integer arithmetic alone, so no rounding
 * creeps in. Formatting splits the magnitude at the point and adds the sign last; parsing collects
 * whole digits and decimals separately and joins them at the end. The result is written only after
 * every check has passed.
 */
#include "primitives/amount.h"

#include "support/util.h"

std::string AmountToText(int64_t n, bool fPlus)
{
    // The magnitude in unsigned arithmetic, so the smallest int64 has one too.
    uint64_t nAbs = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    std::string strFraction = NumberText(nAbs % UNITS_PER_COIN);
    std::string str = NumberText(nAbs / UNITS_PER_COIN) + "." +
                      std::string(8 - strFraction.size(), '0') + strFraction;

    // Drop trailing zeros while two decimals would still remain.
    size_t nEnd = str.size();
    // 150000000 starts as "1.50000000" and stops at "1.50", where the third character from the end
    // is the point.
    while (str[nEnd - 1] == '0' && IsDigit(str[nEnd - 3]))
        nEnd--;
    str.resize(nEnd);

    if (n < 0)
        str.insert(0, "-");
    else if (fPlus && n > 0)
        str.insert(0, "+");
    return str;
}

bool TextToAmount(const char* psz, int64_t& nRet)
{
    const char* p = psz;
    while (IsSpace(*p))
        p++;
    const char* pWhole = p;
    while (IsDigit(*p))
        p++;
    size_t nWholeDigits = p - pWhole;
    int64_t nUnits = 0;
    if (*p == '.') {
        p++;
        int64_t nPlace = UNITS_PER_COIN / 10;
        // A ninth decimal is left unread here and then refused as trailing text.
        while (IsDigit(*p) && nPlace > 0) {
            nUnits += nPlace * (*p - '0');
            nPlace /= 10;
            p++;
        }
    }
    for (; *p; p++) {
        if (!IsSpace(*p))
            return false;
    }
    // Ten digits keep the product below 10^18, which fits int64, though it can exceed MAX_MONEY.
    if (nWholeDigits > 10)
        return false;
    int64_t nWhole = 0;
    for (size_t i = 0; i < nWholeDigits; i++)
        nWhole = nWhole * 10 + (pWhole[i] - '0');
    nRet = nWhole * UNITS_PER_COIN + nUnits;
    return true;
}

bool TextToAmount(const std::string& str, int64_t& nRet)
{
    return TextToAmount(str.c_str(), nRet);
}
