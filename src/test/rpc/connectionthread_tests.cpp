/*
 * Runs the connection thread's function on scripted input and checks the HTTP replies:
 * authorization, single requests, batches, keep-alive and the shutdown. Serve wraps the input in a
 * CStringConnection, calls ServeRpcConnection on the test's own thread and parses the bytes
 * gathered in the shared record back into replies. The fixture sets the credentials before any
 * request is served. The last test needs no connection and checks the limit on log lines about
 * refused clients.
 */
#include "rpc/connectionthread.h"

#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "test/rpc/rpcfixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CReply {
    int nStatus;
    // Keyed by lower-case header names, which is how the tests look them up.
    CHttpHeaders mapHeaders;
    std::string strBody;
};

// The connection thread's work on the input, run here: the HTTP replies it
// wrote, in order.
class ConnectionThreadTest : public ::testing::Test
{
protected:
    // The restorers are members, so they are constructed before this body runs and see the options
    // and handlers as they were before it changes them.
    ConnectionThreadTest()
    {
        // At 24 characters this is not under the 20 below which a wrong password is answered late,
        // so only a test that shortens it meets the delay.
        mapOptions["-rpcpassword"] = "pass12345678901234567890";
        RegisterRpcCommands();
        rpcUserColonPassword = strUserPass;
    }
    ~ConnectionThreadTest() override { rpcUserColonPassword = ""; }

    std::vector<CReply> Serve(const std::string& strInput)
    {
        // A new record for each call, so nothing from an earlier connection is left in it. It is
        // shared with the connection and outlives it, which lets a test look at fClosed
        // afterwards.
        record = std::make_shared<CStringConnectionRecord>();
        const int nHandlers = runningThreadCounts[ROLE_RPC_HANDLERS];
        // The function takes over the raw pointer and must delete the connection, which fDeleted
        // confirms below. The count of handler threads must also come back to its value from
        // before the call.
        ServeRpcConnection(new CStringConnection(strInput, record));
        EXPECT_EQ(runningThreadCounts[ROLE_RPC_HANDLERS], nHandlers);
        EXPECT_TRUE(record->fDeleted);
        std::istringstream written(record->strWritten);
        std::vector<CReply> vReplies;
        // The peek finds the end after the last reply, where another ReadHttpMessage would add a
        // reply that was never written. If nothing was written the vector stays empty, which the
        // tests read as no answer.
        while (written.peek() != EOF) {
            CReply reply;
            reply.nStatus = ReadHttpMessage(written, reply.mapHeaders, reply.strBody);
            vReplies.push_back(reply);
        }
        return vReplies;
    }
    // Builds a request with the right credentials. strHeaders holds whole header lines with their
    // own "\r\n", as in the "Connection: close" case.
    std::string Request(const std::string& strBody, const std::string& strHeaders = "")
    {
        return RpcHttpRequest(strBody, strUserPass, strHeaders);
    }

    const std::string strUserPass = "user:pass12345678901234567890";
    std::shared_ptr<CStringConnectionRecord> record;
    COptionsRestorer options;
    CRpcHandlersRestorer handlers;
};

}  // namespace

TEST_F(ConnectionThreadTest, Authorization)
{
    // No header: the 401 page at once, nothing logged.
    CLogTail tail;
    std::vector<CReply> replies = Serve("POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].nStatus, 401);
    EXPECT_EQ(replies[0].strBody.size(), 296u);
    // A request without credentials is not counted as a password attempt, so it leaves no line.
    EXPECT_EQ(tail.Text(), "");

    // Wrong credentials: logged with the peer's address; answered after 250
    // ms when the password is shorter than 20 characters.
    mapOptions["-rpcpassword"] = "pass567890123456789";  // 19
    // Nineteen characters is the longest password that still brings the delay. Only the option
    // changes; the fixture's rpcUserColonPassword stays, and "user:wrong" does not match it. Just
    // a lower bound is checked, so a slow machine cannot fail the test.
    const auto start = std::chrono::steady_clock::now();
    replies = Serve(RpcHttpRequest("{\"method\":\"help\"}", "user:wrong"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].nStatus, 401);
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    EXPECT_EQ(tail.Text(), "ThreadRPCServer incorrect password attempt from 10.1.2.3\n");

    // A broken connection reads as a request without the header; the 401
    // written to it is dropped, and the thread ends.
    replies = Serve("");
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(record->fClosed);
}

TEST_F(ConnectionThreadTest, SingleRequests)
{
    // The id comes back as it was sent, even an array, and is null where no request object could
    // be read. The status follows the error code: -32601 gives 404, -32600 gives 400, and the
    // other errors here give 500.
    struct Case {
        std::string strBody;
        int nStatus;
        std::string strReply;
    } cases[] = {
        {"{\"method\":\"help\",\"params\":[\"nosuch\"],\"id\":[1,{\"a\":2}]}", 200,
         "{\"result\":\"help: unknown command: nosuch\",\"error\":null,\"id\":[1,{\"a\":2}]}\n"},
        {"42", 500, "{\"result\":null,\"error\":{\"code\":-32700,\"message\":\"Top-level object parse error\"},\"id\":null}\n"},
        {"{\"method\":", 500, "{\"result\":null,\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null}\n"},
        {"{\"method\":\"nosuch\",\"id\":7}", 404,
         "{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":7}\n"},
        {"{\"method\":7,\"id\":\"x\"}", 400,
         "{\"result\":null,\"error\":{\"code\":-32600,\"message\":\"Method must be a string\"},\"id\":\"x\"}\n"},
        {"{\"method\":\"help\",\"params\":[1,2],\"id\":1}", 500,
         "{\"result\":null,\"error\":{\"code\":-1,\"message\":\"help [command]\\nList commands, or get help for a "
         "command.\"},\"id\":1}\n"},
    };
    for (const Case& c : cases) {
        // Keep-alive is asked for; an error reply still ends the connection.
        std::vector<CReply> replies = Serve(Request(c.strBody) + Request("{\"method\":\"help\"}"));
        // Two requests go in, so the number of replies tells whether the connection was kept: two
        // after a 200, one after an error.
        const size_t nExpected = c.nStatus == 200 ? 2 : 1;
        ASSERT_EQ(replies.size(), nExpected) << c.strBody;
        EXPECT_EQ(replies[0].nStatus, c.nStatus) << c.strBody;
        EXPECT_EQ(replies[0].strBody, c.strReply);
        EXPECT_EQ(replies[0].mapHeaders["connection"], c.nStatus == 200 ? "keep-alive" : "close");
        EXPECT_EQ(replies[0].mapHeaders["content-type"], "application/json");
        // True for the 200 case as well, because there the input runs out after the second
        // request.
        EXPECT_TRUE(record->fClosed);
    }
}

TEST_F(ConnectionThreadTest, Batches)
{
    // A batch gets one reply with status 200 although four of its five entries fail. Errors stand
    // in the entries' own results, in the order of the requests, and a failed entry does not stop
    // those after it. The bare 5 has no id to return, so its id is null.
    std::vector<CReply> replies = Serve(Request(
        "[{\"method\":\"nosuch\",\"id\":1},{\"method\":\"help\",\"params\":[\"nosuch\"],\"id\":2},"
        "5,{\"id\":3},{\"method\":\"help\",\"params\":[7],\"id\":4}]"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].nStatus, 200);
    EXPECT_EQ(replies[0].strBody,
              "[{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":1},"
              "{\"result\":\"help: unknown command: nosuch\",\"error\":null,\"id\":2},"
              "{\"result\":null,\"error\":{\"code\":-32600,\"message\":\"Invalid Request object\"},\"id\":null},"
              "{\"result\":null,\"error\":{\"code\":-32600,\"message\":\"Missing method\"},\"id\":3},"
              "{\"result\":null,\"error\":{\"code\":-1,\"message\":\"value is type int, expected str\"},\"id\":4}]\n");
    // An empty batch is no error: it is answered with an empty array.
    replies = Serve(Request("[]"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].nStatus, 200);
    EXPECT_EQ(replies[0].strBody, "[]\n");
}

TEST_F(ConnectionThreadTest, KeepAlive)
{
    const std::string strHelp = "{\"method\":\"help\",\"params\":[\"nosuch\"]}";
    // Two requests on one HTTP/1.1 connection without the header: both
    // answered; the end of the input ends the connection.
    std::vector<CReply> replies = Serve(Request(strHelp) + Request(strHelp));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].mapHeaders["connection"], "keep-alive");
    EXPECT_EQ(replies[1].mapHeaders["connection"], "keep-alive");
    EXPECT_TRUE(record->fClosed);
    // "Connection: close": answered so, and the rest is not read.
    replies = Serve(Request(strHelp, "Connection: close\r\n") + Request(strHelp));
    // The second request is valid and would have been answered, so a single reply shows that the
    // connection ended after the first.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].mapHeaders["connection"], "close");
    EXPECT_TRUE(record->fClosed);
    // HTTP/1.0 without the header: close.
    replies = Serve(RpcHttpRequest(strHelp, strUserPass, "", "HTTP/1.0") + Request(strHelp));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].mapHeaders["connection"], "close");
    // Once the shutdown has begun, the answer in progress is the last one;
    // a connection started then reads nothing.
    rpcMethodTable.SetHandlers({{"getinfo", [](const CJsonArray&, bool) -> CJsonValue {
                                     // Raises the flag while its own request is being answered,
                                     // with the next one already waiting in the input.
                                     fShuttingDown = true;
                                     return "stopping";
                                 }}});
    replies = Serve(Request("{\"method\":\"getinfo\"}") + Request(strHelp));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].strBody, "{\"result\":\"stopping\",\"error\":null,\"id\":null}\n");
    EXPECT_TRUE(record->fClosed);
    // Served with the flag still set by the handler above, so the connection starts during the
    // shutdown.
    replies = Serve(Request(strHelp));
    // The flag is global; left set, it would keep the connections of later tests from being read.
    fShuttingDown = false;
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(record->fClosed);
}

// Clients that never authorize cannot grow the log without bound: ten lines a
// minute, whoever sends them.
TEST(RefusedRpcClients, LinesAreBoundedAcrossClients)
{
    CLogTail log;
    // Each line names a different client, so a limit kept per address would let all 25 through.
    for (int i = 0; i < 25; i++)
        LogRefusedRpcClient("ThreadRPCServer incorrect password attempt from 127.0.0." + std::to_string(i) + "\n");
    const std::string strLog = log.Text();
    size_t nLines = 0;
    // Stepping one past the start of a match keeps find from returning the same one again.
    for (size_t nPos = 0; (nPos = strLog.find("incorrect password attempt", nPos)) != std::string::npos; nPos++)
        nLines++;
    EXPECT_EQ(nLines, 10u) << strLog;
    // The first ten calls, 0 to 9, are logged and number 10 is the first one dropped, so the limit
    // keeps the earliest lines and not the latest.
    EXPECT_NE(strLog.find("from 127.0.0.9\n"), std::string::npos);
    EXPECT_EQ(strLog.find("from 127.0.0.10\n"), std::string::npos);
}
