// The console's line splitting and one line run through the node's table:
// the reply and error texts the console shows.
#include "rpc/consolecommand.h"
#include "rpc/consoletokens.h"
#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST(ConsoleTokens, SplitsLikeAShell)
{
    const struct {
        const char* pszLine;
        std::vector<std::string> vWords;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"getinfo", {"getinfo"}},
        {"  a  b\tc\nd  ", {"a", "b", "c", "d"}},
        // a carriage return is no separator
        {"a\rb c\r", {"a\rb", "c\r"}},
        // touching pieces form one word
        {"a'b c'd", {"ab cd"}},
        {"x\"y z\"'w'", {"xy zw"}},
        // empty quotes give an empty word, before a blank and at the end
        {"'' \"\"", {"", ""}},
        {"a ''", {"a", ""}},
        // single quotes keep backslashes and double quotes
        {"'a\\'", {"a\\"}},
        {"'say \"hi\"'", {"say \"hi\""}},
        // in double quotes a backslash escapes only a double quote or a backslash
        {"\"a\\\"b\\\\c\\nd\"", {"a\"b\\c\\nd"}},
        {"\"it's\"", {"it's"}},
        // outside quotes a backslash takes any byte as it is
        {"a\\ b \\'c \\\\ \\n", {"a b", "'c", "\\", "n"}},
        {"sendtoaddress \"an address\" 1", {"sendtoaddress", "an address", "1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> vWords;
        EXPECT_TRUE(SplitConsoleCommand(vWords, c.pszLine)) << c.pszLine;
        EXPECT_EQ(vWords, c.vWords) << c.pszLine;
    }
}

TEST(ConsoleTokens, UnbalancedQuotesAndTrailingBackslashFail)
{
    const struct {
        const char* pszLine;
        std::vector<std::string> vBefore;  // the words appended before the fault
    } cases[] = {
        {"'open", {}},
        {"a \"open", {"a"}},
        {"a b\\", {"a"}},
        {"\"ends in escape\\", {}},
        {"\"x\\\"", {}},
        {"one 'two\" three", {"one"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> vWords;
        EXPECT_FALSE(SplitConsoleCommand(vWords, c.pszLine)) << c.pszLine;
        EXPECT_EQ(vWords, c.vBefore) << c.pszLine;
    }
}

namespace {

CJsonValue EchoParams(const CJsonArray& params, bool) { return params; }
CJsonValue ReturnNumber(const CJsonArray&, bool) { return 42; }
CJsonValue ReturnNull(const CJsonArray&, bool) { return CJsonValue(); }
CJsonValue ReturnText(const CJsonArray&, bool) { return std::string("line one\n<two>"); }
CJsonValue ThrowCodedError(const CJsonArray&, bool) { throw MakeRpcError(-5, "Invalid address"); }
CJsonValue ThrowOddError(const CJsonArray&, bool) { throw CJsonValue(CJsonObject{{"code", "five"}, {"message", "odd"}}); }
CJsonValue ThrowNoMessage(const CJsonArray&, bool) { throw CJsonValue(CJsonObject{{"code", -7}}); }
CJsonValue ThrowRuntime(const CJsonArray&, bool) { throw std::runtime_error("handler broke"); }

}  // namespace

TEST(ConsoleCommand, RepliesAndErrorsAsTheConsoleShowsThem)
{
    CRpcHandlersRestorer handlers;
    rpcMethodTable.SetHandlers({{"sendtoaddress", EchoParams},
                                {"getblockcount", ReturnNumber},
                                {"walletlock", ReturnNull},
                                {"help", ReturnText},
                                {"validateaddress", ThrowCodedError},
                                {"getinfo", ThrowOddError},
                                {"getdifficulty", ThrowNoMessage},
                                {"getbestblockhash", ThrowRuntime}});
    const struct {
        const char* pszLine;
        ConsoleOutcome outcome;
        const char* pszReply;
    } cases[] = {
        {"   ", ConsoleOutcome::NoReply, ""},
        {"getblockcount", ConsoleOutcome::Reply, "42"},
        {"walletlock", ConsoleOutcome::Reply, ""},
        {"help", ConsoleOutcome::Reply, "line one\n<two>"},
        // the quoted blank stays; the amount becomes a real by the conversion table
        {"sendtoaddress \"my addr\" 1 'a comment'", ConsoleOutcome::Reply,
         "[\n    \"my addr\",\n    1.00000000,\n    \"a comment\"\n]"},
        {"sendtoaddress x one", ConsoleOutcome::Error, "Error: Error parsing JSON:one"},
        {"validateaddress x", ConsoleOutcome::Error, "Invalid address (code -5)"},
        {"getinfo", ConsoleOutcome::Error, "{\"code\":\"five\",\"message\":\"odd\"}"},
        {"getdifficulty", ConsoleOutcome::Error, "{\"code\":-7}"},
        {"getbestblockhash", ConsoleOutcome::Error, "handler broke (code -1)"},
        {"nosuchcommand 1 2", ConsoleOutcome::Error, "Method not found (code -32601)"},
        {"getblockcount 'x", ConsoleOutcome::Error, "Parse error: unbalanced ' or \""},
        {"getblockcount x\\", ConsoleOutcome::Error, "Parse error: unbalanced ' or \""},
    };
    for (const auto& c : cases) {
        std::string strReply = "stale";
        EXPECT_EQ(RunConsoleCommand(c.pszLine, strReply), c.outcome) << c.pszLine;
        EXPECT_EQ(strReply, c.pszReply) << c.pszLine;
    }
}
