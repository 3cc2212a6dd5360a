/*
 * Reads and checks command parameters and formats numbers for results. Both hex parsers go through
 * HexParamText, so the text is checked in full before any digit is converted, and their object
 * forms look up the member and pass it on with its key as the name. The two type checks stop at
 * the first mismatch by throwing.
 */
#include "rpc/params.h"

#include "primitives/amount.h"
#include "rpc/jsonrpc.h"
#include "support/util.h"

CJsonValue AmountToJson(int64_t nAmount)
{
    // A double holds whole numbers exactly up to 2^53, so amounts above 9,007,199,254,740,992
    // units may lose their last digits.
    return double(nAmount) / double(UNITS_PER_COIN);
}

int64_t AmountFromJson(const CJsonValue& value)
{
    const double dCoins = value.GetReal();
    // Compared in coins before scaling, so the scaled value always fits; the
    // negated form also refuses a NaN.
    if (!(dCoins > 0 && dCoins <= double(MAX_RPC_AMOUNT / UNITS_PER_COIN)))
        throw MakeRpcError(RPC_WRONG_TYPE, "Invalid amount");
    // The cast drops the fraction, so adding one half rounds to nearest: 0.000000014 coins is 1.4
    // units, 1.9 after the addition, and gives 1. This works for positive numbers, which the check
    // above ensures.
    return int64_t(dCoins * double(UNITS_PER_COIN) + 0.5);
}

int32_t LowWordAsInt32(uint64_t n)
{
    const uint32_t nLow = uint32_t(n);
    // Avoids casting a value above INT32_MAX: for 0xFFFFFFFE the complement is 1, and -1 - 1 gives
    // -2. Subtracting 1 last keeps every step in range down to INT32_MIN.
    return nLow <= uint32_t(INT32_MAX) ? int32_t(nLow) : -int32_t(~nLow) - 1;
}

std::string CompactBitsToHex(uint32_t nBits)
{
    // Shifting fixes the byte order whatever the machine's own: 0x1d00ffff gives 1d, 00, ff, ff.
    const unsigned char vch[4] = {(unsigned char)(nBits >> 24), (unsigned char)(nBits >> 16),
                                  (unsigned char)(nBits >> 8), (unsigned char)nBits};
    return BytesToHex(vch, vch + 4);
}

namespace {

// The checked hex text of a parameter.
std::string HexParamText(const CJsonValue& value, const std::string& strName)
{
    const std::string strHex = value.Type() == JSON_STR ? value.GetStr() : std::string();
    if (!IsHexText(strHex))
        throw MakeRpcError(RPC_INVALID_PARAMETER,
                           strName + " must be hexadecimal string (not '" + strHex + "')");
    return strHex;
}

}  // namespace

uint256 ParseHashParam(const CJsonValue& value, const std::string& strName)
{
    return uint256(HexParamText(value, strName));
}

uint256 ParseHashParam(const CJsonObject& obj, const std::string& strKey)
{
    return ParseHashParam(FindJsonMember(obj, strKey), strKey);
}

std::vector<unsigned char> ParseHexParam(const CJsonValue& value, const std::string& strName)
{
    return HexToBytes(HexParamText(value, strName));
}

std::vector<unsigned char> ParseHexParam(const CJsonObject& obj, const std::string& strKey)
{
    return ParseHexParam(FindJsonMember(obj, strKey), strKey);
}

void CheckRpcParamTypes(const CJsonArray& params, const std::vector<JsonType>& vExpected,
                        bool fAllowNull)
{
    for (size_t i = 0; i < vExpected.size() && i < params.size(); i++) {
        const JsonType type = params[i].Type();
        if (type != vExpected[i] && !(fAllowNull && type == JSON_NULL))
            throw MakeRpcError(RPC_WRONG_TYPE, std::string("Expected type ") +
                                                   JsonTypeName(vExpected[i]) + ", got " +
                                                   JsonTypeName(type));
    }
}

void CheckRpcObjectTypes(const CJsonObject& obj, const std::map<std::string, JsonType>& mapExpected,
                         bool fAllowNull)
{
    for (const auto& expected : mapExpected) {
        const CJsonValue& value = FindJsonMember(obj, expected.first);
        // Tested before the kind, so an absent member is reported as missing and not as a null of
        // the wrong kind.
        if (!fAllowNull && value.IsNull())
            throw MakeRpcError(RPC_WRONG_TYPE, "Missing " + expected.first);
        if (value.Type() != expected.second && !(fAllowNull && value.IsNull()))
            throw MakeRpcError(RPC_WRONG_TYPE, std::string("Expected type ") +
                                                   JsonTypeName(expected.second) + " for " +
                                                   expected.first + ", got " +
                                                   JsonTypeName(value.Type()));
    }
}
