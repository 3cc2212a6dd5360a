/*
 * Turns a command's words into typed JSON parameters. ConvertRpcParams first copies the words into
 * an array of strings, then walks the whole conversion table and hands each matching element to
 * ConvertRpcParamTo, which changes it in place or throws. A command without rows in the table
 * keeps its words as strings, and no row adds or removes an element.
 */
#include "rpc/paramconvert.h"

#include <stdexcept>

namespace {

// The positions (from 0) whose words are converted, per command.
struct CConversion {
    const char* pszMethod;
    size_t nPosition;
    JsonType type;
    // Lets the word null stand for a skipped argument, so signrawtransaction can be given keys
    // without previous outputs.
    bool fAllowNull;
};

const CConversion conversions[] = {
    {"stop", 0, JSON_BOOL, false},
    {"sendtoaddress", 1, JSON_REAL, false},
    {"settxfee", 0, JSON_REAL, false},
    {"getreceivedbyaddress", 1, JSON_INT, false},
    {"getreceivedbyaccount", 1, JSON_INT, false},
    {"listreceivedbyaddress", 0, JSON_INT, false},
    {"listreceivedbyaddress", 1, JSON_BOOL, false},
    {"listreceivedbyaccount", 0, JSON_INT, false},
    {"listreceivedbyaccount", 1, JSON_BOOL, false},
    {"getbalance", 1, JSON_INT, false},
    {"getblock", 1, JSON_BOOL, false},
    {"getblockbynumber", 0, JSON_INT, false},
    {"getblockbynumber", 1, JSON_BOOL, false},
    {"getblockhash", 0, JSON_INT, false},
    {"move", 2, JSON_REAL, false},
    {"move", 3, JSON_INT, false},
    {"sendfrom", 2, JSON_REAL, false},
    {"sendfrom", 3, JSON_INT, false},
    {"listtransactions", 1, JSON_INT, false},
    {"listtransactions", 2, JSON_INT, false},
    {"listaccounts", 0, JSON_INT, false},
    {"walletpassphrase", 1, JSON_INT, false},
    {"walletpassphrase", 2, JSON_BOOL, false},
    {"getblocktemplate", 0, JSON_OBJ, false},
    {"listsinceblock", 1, JSON_INT, false},
    {"sendalert", 2, JSON_INT, false},
    {"sendalert", 3, JSON_INT, false},
    {"sendalert", 4, JSON_INT, false},
    {"sendalert", 5, JSON_INT, false},
    {"sendalert", 6, JSON_INT, false},
    {"sendmany", 1, JSON_OBJ, false},
    {"sendmany", 2, JSON_INT, false},
    {"reservebalance", 0, JSON_BOOL, false},
    {"reservebalance", 1, JSON_REAL, false},
    {"addmultisigaddress", 0, JSON_INT, false},
    {"addmultisigaddress", 1, JSON_ARRAY, false},
    {"listunspent", 0, JSON_INT, false},
    {"listunspent", 1, JSON_INT, false},
    {"listunspent", 2, JSON_ARRAY, false},
    {"getrawtransaction", 1, JSON_INT, false},
    {"createrawtransaction", 0, JSON_ARRAY, false},
    {"createrawtransaction", 1, JSON_OBJ, false},
    {"signrawtransaction", 1, JSON_ARRAY, true},
    {"signrawtransaction", 2, JSON_ARRAY, true},
    {"keypoolrefill", 0, JSON_INT, false},
};

}  // namespace

void ConvertRpcParamTo(JsonType type, CJsonValue& value, bool fAllowNull)
{
    if (fAllowNull && value.IsNull())
        return;
    // Parsing may itself give a string, so the call repeats on the parsed value: the word "5"
    // typed with its quotes becomes the string 5, then the int 5.
    if (value.Type() == JSON_STR) {
        CJsonValue parsed;
        if (!ReadJson(value.GetStr(), parsed))
            throw std::runtime_error("Error parsing JSON:" + value.GetStr());
        // Converting the parsed copy first leaves value unchanged when this throws.
        ConvertRpcParamTo(type, parsed, fAllowNull);
        value = std::move(parsed);
        return;
    }
    // The getters are called for their type error and their results dropped, except for a real,
    // where storing the result turns the int 5 into the real 5.0.
    switch (type) {
    case JSON_ARRAY: value.GetArray(); break;
    case JSON_OBJ: value.GetObj(); break;
    case JSON_BOOL: value.GetBool(); break;
    case JSON_REAL: value = value.GetReal(); break;
    case JSON_INT: value.GetInt64(); break;
    default: break;
    }
}

CJsonArray ConvertRpcParams(const std::string& strMethod, const std::vector<std::string>& vWords)
{
    CJsonArray params(vWords.begin(), vWords.end());
    for (const CConversion& conversion : conversions) {
        // Optional arguments left off have no element at their position, and their rows are
        // skipped.
        if (strMethod == conversion.pszMethod && conversion.nPosition < params.size())
            ConvertRpcParamTo(conversion.type, params[conversion.nPosition], conversion.fAllowNull);
    }
    return params;
}
