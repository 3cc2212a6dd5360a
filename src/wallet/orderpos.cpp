#include "wallet/orderpos.h"

#include <charconv>

void StoreOrderPos(int64_t nOrderPos, std::map<std::string, std::string>& mapValue)
{
    if (nOrderPos == -1)
        return;
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof(buf), nOrderPos);
    mapValue["n"] = std::string(buf, result.ptr);
}

int64_t ParseLeadingInt64(const std::string& str)
{
    const char* p = str.data();
    const char* const pEnd = p + str.size();
    while (p != pEnd && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        p++;
    bool fNegative = false;
    if (p != pEnd && (*p == '+' || *p == '-')) {
        fNegative = *p == '-';
        p++;
    }
    // The digits as an unsigned magnitude, saturating like the C library.
    uint64_t nMagnitude = 0;
    const char* pDigits = p;
    while (p != pEnd && *p >= '0' && *p <= '9')
        p++;
    if (p == pDigits)
        return 0;
    auto result = std::from_chars(pDigits, p, nMagnitude);
    const uint64_t nLimit = fNegative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (result.ec == std::errc::result_out_of_range || nMagnitude > nLimit)
        nMagnitude = nLimit;
    if (fNegative)
        return nMagnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(nMagnitude);
    return int64_t(nMagnitude);
}

void LoadOrderPos(int64_t& nOrderPos, const std::map<std::string, std::string>& mapValue)
{
    auto it = mapValue.find("n");
    nOrderPos = it == mapValue.end() ? -1 : ParseLeadingInt64(it->second);
}
