/*
 * Converts an order position to decimal text under "n" and back, with -1 standing for none.
 */
#include "wallet/orderpos.h"

#include "support/util.h"

#include <charconv>

void StoreOrderPos(int64_t nOrderPos, std::map<std::string, std::string>& mapValue)
{
    if (nOrderPos == -1)
        return;
    // The longest int64_t text has 20 characters, sign included, so it fits.
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof(buf), nOrderPos);
    mapValue["n"] = std::string(buf, result.ptr);
}

void LoadOrderPos(int64_t& nOrderPos, const std::map<std::string, std::string>& mapValue)
{
    auto it = mapValue.find("n");
    nOrderPos = it == mapValue.end() ? -1 : LeadingInteger<int64_t>(it->second);
}
