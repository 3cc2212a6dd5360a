#include "rpc/paramconvert.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The converted parameters' compact text, or "error: " and the text thrown.
std::string Converted(const std::string& strMethod, const std::vector<std::string>& vWords)
{
    try {
        return WriteJson(ConvertRpcParams(strMethod, vWords));
    } catch (const std::runtime_error& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

TEST(ParamConvert, WordsToParameters)
{
    struct Case {
        const char* pszMethod;
        std::vector<std::string> vWords;
        const char* pszResult;
    } cases[] = {
        // The word 5 at an int and at a real position; 5.5 at an int position, 1 at a bool position.
        {"getblockhash", {"5"}, "[5]"},
        {"settxfee", {"5"}, "[5.00000000]"},
        {"getblockhash", {"5.5"}, "error: value is type real, expected int"},
        {"stop", {"1"}, "error: value is type int, expected bool"},
        {"stop", {"true"}, "[true]"},
        {"sendtoaddress", {"Qaddr", "0.5", "comment"}, "[\"Qaddr\",0.50000000,\"comment\"]"},
        {"settxfee", {"abc"}, "error: Error parsing JSON:abc"},
        {"listunspent", {"1", "100", "[\"a\",\"b\"]"}, "[1,100,[\"a\",\"b\"]]"},
        {"listunspent", {"1", "100", "{}"}, "error: value is type obj, expected array"},
        {"signrawtransaction", {"00ff", "null", "null"}, "[\"00ff\",null,null]"},
        {"signrawtransaction", {"00ff", "[{\"txid\":\"ab\"}]"}, "[\"00ff\",[{\"txid\":\"ab\"}]]"},
        {"signrawtransaction", {"00ff", "notjson"}, "error: Error parsing JSON:notjson"},
        {"createrawtransaction", {"null", "{}"}, "error: value is type null, expected array"},
        {"sendmany", {"", "{\"a\":1,\"a\":2.5}", "6"}, "[\"\",{\"a\":1,\"a\":2.50000000},6]"},
        {"sendalert", {"m", "k", "1", "2", "3", "4", "5", "6"}, "[\"m\",\"k\",1,2,3,4,5,\"6\"]"},
        {"getbalance", {"*", "6"}, "[\"*\",6]"},
        {"getbalance", {"*", "99999999999999999999"}, "error: value is type real, expected int"},
        {"getblocktemplate", {"{\"mode\":\"template\"}"}, "[{\"mode\":\"template\"}]"},
        // A quoted word is read as JSON text again.
        {"getblockhash", {"\"7\""}, "[7]"},
        // Positions the table does not name, and commands it does not know, keep their words.
        {"getinfo", {"5"}, "[\"5\"]"},
        {"getblock", {"00ab", "true", "extra"}, "[\"00ab\",true,\"extra\"]"},
        {"GETBLOCKHASH", {"5"}, "[\"5\"]"},
        {"stop", {}, "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Converted(c.pszMethod, c.vWords), c.pszResult) << c.pszMethod;
}

TEST(ParamConvert, ValuesConvertedInPlace)
{
    CJsonValue value = 3;
    ConvertRpcParamTo(JSON_REAL, value);
    EXPECT_EQ(value.Type(), JSON_REAL);
    CJsonValue null;
    ConvertRpcParamTo(JSON_ARRAY, null, true);
    EXPECT_TRUE(null.IsNull());
    EXPECT_THROW(ConvertRpcParamTo(JSON_ARRAY, null, false), std::runtime_error);
    CJsonValue word = "[1]";
    ConvertRpcParamTo(JSON_ARRAY, word);
    EXPECT_EQ(word, CJsonValue(CJsonArray{1}));
}
