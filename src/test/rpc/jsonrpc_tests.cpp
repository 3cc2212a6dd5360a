/*
 * Follows a JSON-RPC request from its parsed JSON to the reply text: how CRpcRequest takes it
 * apart, which error object it throws, what it logs, and how results and errors are wrapped. The
 * id links the steps, as it has to be read before anything can fail so that an error reply can
 * still carry it. The client's request builder is checked by parsing its output with the server's
 * class. Error replies are sent into a string stream and read back with the HTTP reader to check
 * their headers and body.
 */
#include "rpc/jsonrpc.h"

#include "rpc/http.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

CJsonValue Parsed(const std::string& str)
{
    CJsonValue value;
    EXPECT_TRUE(ReadJson(str, value)) << str;
    return value;
}

// The error object that parsing the request text throws (null when none),
// and the request as far as it was filled.
CJsonValue ParseError(const std::string& strRequest, CRpcRequest& request)
{
    try {
        request.Parse(Parsed(strRequest));
    } catch (const CJsonValue& objError) {
        return objError;
    }
    return CJsonValue();
}

}  // namespace

TEST(JsonRpc, ParseRequests)
{
    // The expected fields show the order of parsing: id, then method, then params. With bad params
    // the method is already set, and with a bad method the id is. A null method counts as missing,
    // and null params count as an empty array.
    struct Case {
        const char* pszRequest;
        const char* pszError;  // the error object's compact text, or "" when it parses
        const char* pszId;     // the id as read
        const char* pszMethod;
        const char* pszParams;
    } cases[] = {
        {"{\"method\":\"getinfo\",\"params\":[1,\"a\"],\"id\":7}", "", "7", "getinfo", "[1,\"a\"]"},
        {"{\"method\":\"getinfo\"}", "", "null", "getinfo", "[]"},  // no id, no params
        {"{\"method\":\"getinfo\",\"params\":null,\"id\":\"x\"}", "", "\"x\"", "getinfo", "[]"},
        // An object or array id is kept as it came.
        {"{\"id\":{\"a\":[1,{}],\"a\":2},\"method\":\"m\"}", "", "{\"a\":[1,{}],\"a\":2}", "m", "[]"},
        {"{\"id\":[null,true],\"method\":\"m\"}", "", "[null,true]", "m", "[]"},
        // The first of repeated members counts.
        {"{\"method\":\"a\",\"method\":\"b\",\"id\":1,\"id\":2}", "", "1", "a", "[]"},
        {"[]", "{\"code\":-32600,\"message\":\"Invalid Request object\"}", "null", "", "[]"},
        {"\"getinfo\"", "{\"code\":-32600,\"message\":\"Invalid Request object\"}", "null", "", "[]"},
        {"{\"id\":3}", "{\"code\":-32600,\"message\":\"Missing method\"}", "3", "", "[]"},
        {"{\"method\":null,\"id\":3}", "{\"code\":-32600,\"message\":\"Missing method\"}", "3", "", "[]"},
        {"{\"method\":7,\"id\":3}", "{\"code\":-32600,\"message\":\"Method must be a string\"}", "3", "", "[]"},
        {"{\"method\":\"m\",\"params\":{},\"id\":[4]}", "{\"code\":-32600,\"message\":\"Params must be an array\"}", "[4]", "m", "[]"},
        {"{\"method\":\"m\",\"params\":\"a\"}", "{\"code\":-32600,\"message\":\"Params must be an array\"}", "null", "m", "[]"},
    };
    for (const Case& c : cases) {
        // A fresh request for each case, so that the empty method and "[]" expected after an early
        // error are the defaults and not left over from the case before.
        CRpcRequest request;
        CJsonValue error = ParseError(c.pszRequest, request);
        EXPECT_EQ(error.IsNull() ? "" : WriteJson(error), c.pszError) << c.pszRequest;
        EXPECT_EQ(WriteJson(request.id), c.pszId) << c.pszRequest;
        EXPECT_EQ(request.strMethod, c.pszMethod) << c.pszRequest;
        EXPECT_EQ(WriteJson(request.params), c.pszParams) << c.pszRequest;
        // The id reaches the reply unchanged.
        EXPECT_EQ(MakeRpcReply(CJsonValue(), error, request.id),
                  std::string("{\"result\":null,\"error\":") + (error.IsNull() ? "null" : c.pszError) +
                      ",\"id\":" + c.pszId + "}\n");
    }
}

TEST(JsonRpc, MethodLogged)
{
    for (const char* pszMethod : {"getinfo", "getwork", "getblocktemplate", "getworkex"}) {
        // Created before Parse and anew in each round, so that it catches the line of this method
        // alone.
        CLogTail tail;
        CRpcRequest request;
        request.Parse(CJsonObject{{"method", pszMethod}});
        // The two quiet names must match as a whole: "getworkex" begins with "getwork" but is
        // logged.
        const bool fQuiet = std::string(pszMethod) == "getwork" || std::string(pszMethod) == "getblocktemplate";
        EXPECT_EQ(tail.Text(), fQuiet ? "" : std::string("ThreadRPCServer method=") + pszMethod + "\n");
    }
}

TEST(JsonRpc, RepliesAndRequests)
{
    const CJsonValue error = MakeRpcError(RPC_WALLET_FAILURE, "went \"wrong\"");
    EXPECT_EQ(WriteJson(error), "{\"code\":-4,\"message\":\"went \\\"wrong\\\"\"}");
    // MakeRpcReply returns the text with a line feed at its end, while MakeRpcReplyObject below
    // returns a value still to be written. The real 2.0 keeps its eight decimals.
    EXPECT_EQ(MakeRpcReply(2.0, CJsonValue(), 1), "{\"result\":2.00000000,\"error\":null,\"id\":1}\n");
    // With an error the result is null, whatever was given.
    EXPECT_EQ(WriteJson(MakeRpcReplyObject("kept?", error, "a")),
              "{\"result\":null,\"error\":{\"code\":-4,\"message\":\"went \\\"wrong\\\"\"},\"id\":\"a\"}");
    EXPECT_EQ(MakeRpcRequest("listunspent", CJsonArray{1, 100, CJsonArray{"x"}}, 1),
              "{\"method\":\"listunspent\",\"params\":[1,100,[\"x\"]],\"id\":1}\n");
    // The client's request reads back as the server's request.
    CRpcRequest request;
    // The repeated name "a" has to survive both the writing and the parsing, and 2 stays an int
    // beside the real 1.5, so it is written back without decimals.
    request.Parse(Parsed(MakeRpcRequest("sendmany", CJsonArray{"", CJsonObject{{"a", 1.5}, {"a", 2}}}, 1)));
    EXPECT_EQ(request.strMethod, "sendmany");
    EXPECT_EQ(WriteJson(request.params), "[\"\",{\"a\":1.50000000,\"a\":2}]");
}

// The HTTP status follows from the RPC code: an invalid request gives 400, an unknown method 404,
// and the other codes listed here 500. The body carries the RPC code itself in each case.
TEST(JsonRpc, ErrorReplyStatus)
{
    struct Case {
        int nCode;
        const char* pszFirstLine;
    } cases[] = {
        {RPC_INVALID_REQUEST, "HTTP/1.1 400 Bad Request\r\n"},
        {RPC_METHOD_NOT_FOUND, "HTTP/1.1 404 Not Found\r\n"},
        {RPC_PARSE_ERROR, "HTTP/1.1 500 Internal Server Error\r\n"},
        {RPC_FAILURE, "HTTP/1.1 500 Internal Server Error\r\n"},
        {RPC_WRONG_TYPE, "HTTP/1.1 500 Internal Server Error\r\n"},
        {RPC_INVALID_PARAMETER, "HTTP/1.1 500 Internal Server Error\r\n"},
        {RPC_DECODE_FAILURE, "HTTP/1.1 500 Internal Server Error\r\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream stream;
        // The id is an array here, to show that an error reply returns it in the form it came.
        SendRpcErrorReply(stream, MakeRpcError(c.nCode, "text"), CJsonArray{5});
        std::istringstream reply(stream.str());
        CHttpHeaders mapHeaders;
        std::string strBody;
        (void)ReadHttpMessage(reply, mapHeaders, strBody);  // the status line is checked below
        EXPECT_EQ(stream.str().substr(0, strlen(c.pszFirstLine)), c.pszFirstLine) << c.nCode;
        // The reader fills in "keep-alive" for an HTTP/1.1 message without the header, so "close"
        // must have been written by the reply itself.
        EXPECT_EQ(mapHeaders["connection"], "close");
        // The reader takes just as many bytes as Content-Length announces, so a full match also
        // confirms that the length in the reply is right, line feed included.
        EXPECT_EQ(strBody, "{\"result\":null,\"error\":{\"code\":" + std::to_string(c.nCode) +
                               ",\"message\":\"text\"},\"id\":[5]}\n");
    }
}
