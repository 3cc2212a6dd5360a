// The helpers every command handler uses to read and check its JSON
// parameters and to write amounts and compact target bits into its results.
// Every failure is thrown as an error object (rpc/jsonrpc.h), except the JSON
// type errors of the value's getters, which are runtime errors.
#ifndef QUORVELLA_RPC_PARAMS_H
#define QUORVELLA_RPC_PARAMS_H

#include "rpc/json.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The largest amount a caller may give: 10^17 base units (10^9 coins).
constexpr int64_t MAX_RPC_AMOUNT = 100000000000000000;

// The amount in coins as a real (150,000,000 units give 1.5).
CJsonValue AmountToJson(int64_t nAmount);

// A real (or int) number of coins in base units, rounded to the nearest unit
// with halves away from zero. At most 0 coins, or more than 10^9, throw -3
// "Invalid amount"; a positive amount below half a unit gives 0. Another kind
// of value throws the getter's runtime error ("... expected real").
int64_t AmountFromJson(const CJsonValue& value);

// The low 32 bits of the number read as a signed 32-bit value, as results
// that show a wider number in 32 bits give it.
int32_t LowWordAsInt32(uint64_t n);

// Exactly 8 lower-case hex digits, most significant byte first.
std::string CompactBitsToHex(uint32_t nBits);

// The hex text of a "str" value (any other kind reads as the empty text)
// must be non-empty, of even length and hex digits only, else -8 "<name>
// must be hexadecimal string (not '<text>')". The hash takes the digits as
// uint256 text (no length check); the bytes are their pairs. The object forms
// read the member of the key (null when absent), named by the key.
uint256 ParseHashParam(const CJsonValue& value, const std::string& strName);
uint256 ParseHashParam(const CJsonObject& obj, const std::string& strKey);
std::vector<unsigned char> ParseHexParam(const CJsonValue& value, const std::string& strName);
std::vector<unsigned char> ParseHexParam(const CJsonObject& obj, const std::string& strKey);

// Checks the parameters' kinds position by position as far as both lists
// go (missing parameters and ones beyond the list are not checked); with
// fAllowNull a null passes anywhere. Throws -3 "Expected type <kind>, got
// <kind>".
void CheckRpcParamTypes(const CJsonArray& params, const std::vector<JsonType>& vExpected,
                        bool fAllowNull = false);

// Checks the members' kinds in ascending key order, the first violation
// reported: without fAllowNull a null or missing member throws -3 "Missing
// <key>" (also where null is the kind expected); another kind throws -3
// "Expected type <kind> for <key>, got <kind>".
void CheckRpcObjectTypes(const CJsonObject& obj, const std::map<std::string, JsonType>& mapExpected,
                         bool fAllowNull = false);

#endif  // QUORVELLA_RPC_PARAMS_H
