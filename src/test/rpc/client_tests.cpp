/*
 * Runs the command-line client inside the test process and checks its exit code and what it writes
 * to standard output and standard error. One test talks to the RPC server fixture; the other
 * covers failures before connecting and feeds the client fixed HTTP replies from a one-shot server
 * on a loopback port. Port and credentials reach the client through mapOptions, so they have to be
 * set before RunClient is called.
 */
#include "rpc/client.h"

#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"
#include "test/testlog.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// nExit is the value CommandLineRPC returns, not a process status, so it can be larger than 255.
struct COutcome {
    int nExit;
    std::string strOut;
    std::string strErr;
};

// CommandLineRPC on the words (the program's name first).
COutcome RunClient(std::vector<std::string> vArgs)
{
    // The name goes in before the pointers are taken, since vArgv points into the strings of vArgs
    // and a later insertion could move them.
    vArgs.insert(vArgs.begin(), "quorvella-cli");
    std::vector<char*> vArgv;
    for (std::string& str : vArgs)
        vArgv.push_back(&str[0]);
    COutcome outcome;
    // Captures file descriptors 1 and 2 for the duration of the call only. Both are finished
    // before returning, so the test's own messages are not swallowed.
    CCaptureFd out(1), err(2);
    outcome.nExit = CommandLineRPC(int(vArgv.size()), vArgv.data());
    outcome.strOut = out.Finish();
    outcome.strErr = err.Finish();
    return outcome;
}

// A stand-in server on a free loopback port that answers one request with
// the reply text.
class CCannedServer
{
public:
    // Port 0 lets the system pick a free port. The acceptor already listens when the constructor
    // returns, so a client may connect before the thread reaches accept. The reply is copied into
    // the thread, which can outlive the argument.
    explicit CCannedServer(const std::string& strReply)
        : acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
          thread([this, strReply] {
              tcp::socket socket(ioContext);
              acceptor.accept(socket);
              asio::streambuf request;
              // With an error code, read and write do not throw when the client hangs up early; an
              // exception leaving the thread would end the whole test program.
              boost::system::error_code error;
              // Waits for the end of the request's headers only; the body does not matter to a
              // fixed reply.
              asio::read_until(socket, request, "\r\n\r\n", error);
              asio::write(socket, asio::buffer(strReply), error);
          })
    {
    }
    // Waits for the one connection to be served, so each instance needs exactly one client call;
    // without any, the join would not return.
    ~CCannedServer() { thread.join(); }
    unsigned short Port() { return acceptor.local_endpoint().port(); }

private:
    // Members are initialised in this order, so the thread starts last, when the context and the
    // acceptor it uses exist.
    asio::io_context ioContext;
    tcp::acceptor acceptor;
    std::thread thread;
};

// Returns a whole number, a real, a string and an array, so that one reply shows how each is
// printed.
CJsonValue GetInfoObject(const CJsonArray&, bool fHelp)
{
    if (fHelp)
        throw std::runtime_error("getinfo");
    return CJsonObject{{"version", 1000000}, {"balance", 1.5}, {"errors", ""}, {"list", CJsonArray{1}}};
}

}  // namespace

TEST(RpcClient, AgainstTheServer)
{
    CRpcServerFixture server;
    rpcMethodTable.SetHandlers({{"getinfo", GetInfoObject}});
    server.Start();
    // Options before the command are skipped; a string result prints as it is.
    COutcome outcome = RunClient({"-rpcuser=ignored", "/x", "help", "nosuch"});
    EXPECT_EQ(outcome.nExit, 0);
    EXPECT_EQ(outcome.strOut, "help: unknown command: nosuch\n");
    EXPECT_EQ(outcome.strErr, "");
    // Another result prints as pretty JSON.
    outcome = RunClient({"getinfo"});
    EXPECT_EQ(outcome.nExit, 0);
    EXPECT_EQ(outcome.strOut, "{\n    \"version\": 1000000,\n    \"balance\": 1.50000000,\n    \"errors\": \"\",\n"
                              "    \"list\": [\n        1\n    ]\n}\n");
    // An error object: compact on standard error, its code's magnitude as exit code.
    outcome = RunClient({"nosuch", "a"});
    // The exit code is the magnitude of -32601. A shell keeps only its low eight bits, 32601 - 127
    // * 256 = 89, which is still not zero.
    EXPECT_EQ(outcome.nExit, 32601);
    EXPECT_EQ(outcome.strOut, "");
    EXPECT_EQ(outcome.strErr, "error: {\"code\":-32601,\"message\":\"Method not found\"}\n");
    outcome = RunClient({"help", "a", "b"});
    EXPECT_EQ(outcome.nExit, 1);
    EXPECT_EQ(outcome.strErr,
              "error: {\"code\":-1,\"message\":\"help [command]\\nList commands, or get help for a command.\"}\n");
    // A word that does not convert fails before anything is sent.
    outcome = RunClient({"stop", "maybe"});
    // Failures the client reports itself exit with 87 throughout these tests, while an error
    // object from the server exits with a value made from its code.
    EXPECT_EQ(outcome.nExit, 87);
    EXPECT_EQ(outcome.strErr, "error: Error parsing JSON:maybe\n");

    // Wrong credentials.
    mapOptions["-rpcpassword"] = "wrong";
    outcome = RunClient({"help"});
    EXPECT_EQ(outcome.nExit, 87);
    EXPECT_EQ(outcome.strErr, "error: incorrect rpcuser or rpcpassword (authorization failed)\n");
}

TEST(RpcClient, Failures)
{
    COptionsRestorer options;
    // No command.
    COutcome outcome = RunClient({"-testnet"});
    EXPECT_EQ(outcome.nExit, 87);
    EXPECT_EQ(outcome.strOut, "");
    EXPECT_EQ(outcome.strErr, "error: too few parameters\n");
    // No credentials.
    mapOptions.erase("-rpcuser");
    mapOptions.erase("-rpcpassword");
    outcome = RunClient({"help"});
    EXPECT_EQ(outcome.nExit, 87);
    // The 63 characters are the fixed beginning of the message; the rest is left unchecked.
    EXPECT_EQ(outcome.strErr.substr(0, 63), "error: You must set rpcpassword=<password> in the configuration");
    // No server.
    mapOptions["-rpcpassword"] = "p";
    mapOptions["-rpcport"] = NumberText(FreeLoopbackPort());
    outcome = RunClient({"help"});
    EXPECT_EQ(outcome.nExit, 87);
    EXPECT_EQ(outcome.strErr, "error: couldn't connect to server\n");

    // The rows fail at successive stages: the HTTP status, an empty body, text that is not JSON,
    // JSON of the wrong type, and an object without the required members. The last row closes the
    // connection without sending a byte and reads the same as an empty body.
    struct Case {
        std::string strReply;
        std::string strError;
    } cases[] = {
        {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", "error: server returned HTTP error 403\n"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "error: no response from server\n"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n{x}", "error: couldn't parse reply from server\n"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]", "error: value is type array, expected obj\n"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", "error: expected reply to have result, error and id properties\n"},
        {"", "error: no response from server\n"},
    };
    for (const Case& c : cases) {
        // A new server for each row, as one answers a single request; its port differs each time
        // and must be passed on before the client runs.
        CCannedServer canned(c.strReply);
        mapOptions["-rpcport"] = NumberText(canned.Port());
        outcome = RunClient({"getinfo"});
        EXPECT_EQ(outcome.nExit, 87) << c.strReply;
        EXPECT_EQ(outcome.strErr, c.strError);
    }
    // A 404 with its error object, and a null result (nothing printed).
    {
        // Unlike the bare 403 above, this reply has a body with an error object, and that is
        // reported instead of the HTTP status.
        CCannedServer canned(MakeHttpReply(404, MakeRpcReply(CJsonValue(), MakeRpcError(-32601, "Method not found"), 1), false));
        mapOptions["-rpcport"] = NumberText(canned.Port());
        outcome = RunClient({"nosuch"});
        EXPECT_EQ(outcome.nExit, 32601);
        EXPECT_EQ(outcome.strErr, "error: {\"code\":-32601,\"message\":\"Method not found\"}\n");
    }
    // An error never exits with what the shell reads as success (the code
    // modulo 256 is 0): those exit 1; other magnitudes stay.
    const struct {
        int nCode;
        int nExit;
    } codes[] = {{0, 1}, {256, 1}, {-512, 1}, {-1, 1}, {255, 255}, {-257, 257}, {-32601, 32601}};
    for (const auto& c : codes) {
        CCannedServer canned(MakeHttpReply(500, MakeRpcReply(CJsonValue(), MakeRpcError(c.nCode, "x"), 1), false));
        mapOptions["-rpcport"] = NumberText(canned.Port());
        outcome = RunClient({"getinfo"});
        EXPECT_EQ(outcome.nExit, c.nExit) << c.nCode;
        EXPECT_EQ(outcome.strErr, "error: {\"code\":" + std::to_string(c.nCode) + ",\"message\":\"x\"}\n");
    }
    // Codes beyond the range of an exit code end at its largest.
    EXPECT_EQ(ErrorExitCode(INT64_MIN), INT_MAX);
    EXPECT_EQ(ErrorExitCode(int64_t(1) << 40), INT_MAX);
    {
        // With result and error both null the call counts as a success, and not even an empty line
        // is printed.
        CCannedServer canned(MakeHttpReply(200, MakeRpcReply(CJsonValue(), CJsonValue(), 1), false));
        mapOptions["-rpcport"] = NumberText(canned.Port());
        outcome = RunClient({"walletlock"});
        EXPECT_EQ(outcome.nExit, 0);
        EXPECT_EQ(outcome.strOut + outcome.strErr, "");
    }
}
