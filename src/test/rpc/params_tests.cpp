/*
 * Checks how JSON-RPC parameters become amounts, hashes, bytes and 32-bit words, and how parameter
 * lists and objects are type-checked. The tests call the helpers directly, without the command
 * table. Refusals are compared as text: Thrown runs a call and turns what it threw into one
 * string, so the kind of exception, the code and the message are covered by a single equality. The
 * tests share only constants, so their order does not matter.
 */
#include "rpc/params.h"

#include "rpc/jsonrpc.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace {

// What f throws: the error object's compact text, "runtime: " and a runtime
// error's text, or "" when nothing.
template <typename F>
std::string Thrown(F f)
{
    // An exception of another type passes through and fails the test in the framework, so it
    // cannot be mistaken for the "" of a call that threw nothing.
    try {
        f();
    } catch (const CJsonValue& objError) {
        return WriteJson(objError);
    } catch (const std::runtime_error& e) {
        return std::string("runtime: ") + e.what();
    }
    return "";
}

// Compared as exact text, so the member order and the lack of white space count too.
const std::string strInvalidAmount = "{\"code\":-3,\"message\":\"Invalid amount\"}";

}  // namespace

TEST(RpcParams, AmountFromJson)
{
    // The C++ literal picks the JSON kind, 1.0 a real and 5 an int, and both are accepted. Results
    // are in units of 1/100000000 coin: 0.5 * 100000000 = 50000000.
    struct Case {
        CJsonValue value;
        int64_t nAmount;  // -1: refused with "Invalid amount"
    } cases[] = {
        {1.0, 100000000},
        {5, 500000000},  // an int
        {0.5, 50000000},
        {0.00000001, 1},
        {0.000000005, 1},   // a half rounds up
        {0.000000004, 0},   // positive, below half a unit
        {0.123456785, 12345679},
        {21000000.0, 2100000000000000},
        {1000000000.0, 100000000000000000},  // the largest
        {1000000000, 100000000000000000},
        {0.0, -1},
        {0, -1},
        {-0.00000001, -1},
        {-5, -1},
        {1000000000.00001, -1},
        {100000000000.5, -1},
        {1e25, -1},  // refused before scaling
        {std::numeric_limits<double>::max(), -1},
        {INT64_MAX, -1},
        {UINT64_MAX, -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
    };
    // Zero is a valid result, for 0.000000004, although the inputs 0.0 and 0 are refused. The
    // branch therefore asks for below zero, not for zero.
    for (const Case& c : cases) {
        if (c.nAmount < 0) {
            EXPECT_EQ(Thrown([&] { AmountFromJson(c.value); }), strInvalidAmount) << WriteJson(c.value);
        } else {
            EXPECT_EQ(AmountFromJson(c.value), c.nAmount) << WriteJson(c.value);
        }
    }
    // A value of the wrong kind ends in a runtime error instead of the -3 object, and a numeric
    // string is not converted.
    EXPECT_EQ(Thrown([] { AmountFromJson("5"); }), "runtime: value is type str, expected real");
    EXPECT_EQ(Thrown([] { AmountFromJson(CJsonValue()); }), "runtime: value is type null, expected real");
}

TEST(RpcParams, AmountToJson)
{
    // Eight decimals are written even for whole coins, and the sign must survive a whole part of
    // 0, as in -0.12345678.
    EXPECT_EQ(WriteJson(AmountToJson(150000000)), "1.50000000");
    EXPECT_EQ(WriteJson(AmountToJson(200000000)), "2.00000000");
    EXPECT_EQ(WriteJson(AmountToJson(1)), "0.00000001");
    EXPECT_EQ(WriteJson(AmountToJson(0)), "0.00000000");
    EXPECT_EQ(WriteJson(AmountToJson(-12345678)), "-0.12345678");
    EXPECT_EQ(WriteJson(AmountToJson(MAX_RPC_AMOUNT)), "1000000000.00000000");
    // The padded text is still a JSON number, not a string.
    EXPECT_EQ(AmountToJson(1).Type(), JSON_REAL);
    // Amounts up to 21 million coins survive the way out and back.
    for (int64_t n : {int64_t(1), int64_t(99999999), int64_t(123456789012345), int64_t(2100000000000000)})
        EXPECT_EQ(AmountFromJson(AmountToJson(n)), n);
}

TEST(RpcParams, CompactBits)
{
    // The width stays at eight digits: 0x00abcdef keeps its leading zeros.
    EXPECT_EQ(CompactBitsToHex(0x1d00ffff), "1d00ffff");
    EXPECT_EQ(CompactBitsToHex(0x00abcdef), "00abcdef");
    EXPECT_EQ(CompactBitsToHex(0), "00000000");
    EXPECT_EQ(CompactBitsToHex(0xffffffff), "ffffffff");
}

TEST(RpcParams, HexParameters)
{
    const std::string strHash = "00000000000000000000000000000000000000000000000000000000000000ab";
    EXPECT_EQ(ParseHashParam(strHash, "blockhash"), uint256(strHash));
    EXPECT_EQ(ParseHashParam("0A0b", "h"), uint256("0a0b"));  // no length check
    EXPECT_EQ(ParseHexParam("00ff10", "hex"), (std::vector<unsigned char>{0x00, 0xff, 0x10}));

    // pszShown is separate from the value because only a string is quoted in the message; the
    // number 7, null and an array show as ''.
    struct Case {
        CJsonValue value;
        const char* pszShown;
    } refused[] = {
        {"", ""}, {"abc", "abc"}, {"zz", "zz"}, {"0x00", "0x00"}, {" 00", " 00"},
        {7, ""}, {CJsonValue(), ""}, {CJsonArray{"00"}, ""},
    };
    for (const Case& c : refused) {
        const std::string strError = std::string("{\"code\":-8,\"message\":\"txid must be hexadecimal string (not '") +
                                     c.pszShown + "')\"}";
        EXPECT_EQ(Thrown([&] { ParseHashParam(c.value, "txid"); }), strError);
        EXPECT_EQ(Thrown([&] { ParseHexParam(c.value, "txid"); }), strError);
    }
    // The object forms: the member of the key, named by it; missing reads as null.
    const CJsonObject obj{{"txid", "ab"}, {"txid", "zz"}, {"vout", 1}};
    // The first of two equal keys is read: the second txid, zz, would have been refused.
    EXPECT_EQ(ParseHexParam(obj, "txid"), (std::vector<unsigned char>{0xab}));
    EXPECT_EQ(ParseHashParam(obj, "txid"), uint256("ab"));
    EXPECT_EQ(Thrown([&] { ParseHexParam(obj, "vout"); }),
              "{\"code\":-8,\"message\":\"vout must be hexadecimal string (not '')\"}");
    EXPECT_EQ(Thrown([&] { ParseHashParam(obj, "scriptPubKey"); }),
              "{\"code\":-8,\"message\":\"scriptPubKey must be hexadecimal string (not '')\"}");
}

TEST(RpcParams, ParamTypes)
{
    const CJsonArray params{"a", 5, CJsonValue(), CJsonObject()};
    EXPECT_EQ(Thrown([&] { CheckRpcParamTypes(params, {JSON_STR, JSON_INT}); }), "");
    // Kinds are compared strictly here, so an int does not pass for a real, although
    // AmountFromJson takes either.
    EXPECT_EQ(Thrown([&] { CheckRpcParamTypes(params, {JSON_STR, JSON_REAL}); }),
              "{\"code\":-3,\"message\":\"Expected type real, got int\"}");
    EXPECT_EQ(Thrown([&] { CheckRpcParamTypes(params, {JSON_STR, JSON_INT, JSON_BOOL}); }),
              "{\"code\":-3,\"message\":\"Expected type bool, got null\"}");
    // The last argument lets a null stand in any place, here for the bool. The object after it is
    // still compared, as the next check shows.
    EXPECT_EQ(Thrown([&] { CheckRpcParamTypes(params, {JSON_STR, JSON_INT, JSON_BOOL, JSON_OBJ}, true); }), "");
    EXPECT_EQ(Thrown([&] { CheckRpcParamTypes(params, {JSON_STR, JSON_INT, JSON_BOOL, JSON_ARRAY}, true); }),
              "{\"code\":-3,\"message\":\"Expected type array, got obj\"}");
    // Only as far as both lists go.
    EXPECT_EQ(Thrown([] { CheckRpcParamTypes(CJsonArray{"a"}, {JSON_STR, JSON_INT}); }), "");
    EXPECT_EQ(Thrown([] { CheckRpcParamTypes(CJsonArray{"a", 1.5, true}, {JSON_STR, JSON_REAL}); }), "");
    EXPECT_EQ(Thrown([] { CheckRpcParamTypes(CJsonArray{}, {JSON_STR}); }), "");
}

TEST(RpcParams, ObjectTypes)
{
    // The second vout is a string, so the JSON_INT check below passes only because the first one
    // counts.
    const CJsonObject obj{{"txid", "ab"}, {"vout", 1}, {"vout", "dup"}, {"none", CJsonValue()}};
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"txid", JSON_STR}, {"vout", JSON_INT}}); }), "");
    // Two keys missing: the one that sorts first is named.
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"zeta", JSON_INT}, {"alpha", JSON_INT}, {"txid", JSON_STR}}); }),
              "{\"code\":-3,\"message\":\"Missing alpha\"}");
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"txid", JSON_STR}, {"vout", JSON_REAL}}); }),
              "{\"code\":-3,\"message\":\"Expected type real for vout, got int\"}");
    // A member expected to be null is reported missing unless nulls are allowed.
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"none", JSON_NULL}}); }),
              "{\"code\":-3,\"message\":\"Missing none\"}");
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"none", JSON_NULL}}, true); }), "");
    // With nulls allowed a missing member passes, a wrong kind does not.
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"absent", JSON_INT}, {"txid", JSON_STR}}, true); }), "");
    // The absent key is passed over without ending the check, so the wrong kind of txid is still
    // found.
    EXPECT_EQ(Thrown([&] { CheckRpcObjectTypes(obj, {{"absent", JSON_INT}, {"txid", JSON_BOOL}}, true); }),
              "{\"code\":-3,\"message\":\"Expected type bool for txid, got str\"}");
}

TEST(RpcParams, LowWordAsInt32)
{
    // The low 32 bits are kept and read as signed: 4294967296 + 16 leaves 16, and 4294967295
    // becomes -1. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit
    // in an int before the minus is applied.
    const struct {
        uint64_t n;
        int32_t nLow;
    } cases[] = {
        {0, 0},
        {16, 16},
        {2147483647, 2147483647},
        {2147483648u, -2147483647 - 1},
        {4294967295u, -1},
        {4294967296u + 16, 16},
        {UINT64_MAX, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowWordAsInt32(c.n), c.nLow) << c.n;
}
