// The latency of one RPC request with replies of a few hundred bytes to a
// few hundred kilobytes: "listtransactions" of 10, 100 and 1,000 entries and
// "getblock" of the fixture's tip with and without its transactions'
// descriptions, over one kept-alive loopback connection to build/quorvellad
// on the fixture chain and wallet (the command's work included). Beside
// each, in the same run, the same reply bytes served by an in-process replay
// server, without the command's work: the way replies used to leave
// (through the connection's character stream in pieces of its buffer size,
// on a socket with Nagle's algorithm on), and the way they leave now (in one
// piece, TCP_NODELAY). Each iteration is one request; the time is the mean
// latency per request.
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/json.h"
#include "support/util.h"

#include "nodeprocess.h"

#include <boost/asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

const std::string strUser = "bench";
const std::string strPassword = "bench-password-long-enough";

unsigned short FreePort()
{
    asio::io_context ioContext;
    tcp::acceptor acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

std::string Request(const std::string& strBody)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
           Base64Encode(strUser + ":" + strPassword) + "\r\nContent-Type: application/json\r\nContent-Length: " +
           NumberText(strBody.size()) + "\r\n\r\n" + strBody;
}

// One kept-alive client connection.
class CClient
{
public:
    explicit CClient(unsigned short nPort) : tls(ioContext, context), stream(SSLIOStreamDevice(tls, false))
    {
        if (!stream->Connect("127.0.0.1", NumberText(nPort)))
            throw std::runtime_error("no connection");
    }
    // The reply's body; "" on failure.
    std::string Ask(const std::string& strRequest)
    {
        stream << strRequest << std::flush;
        CHttpHeaders mapHeaders;
        std::string strBody;
        if (ReadHttpMessage(stream, mapHeaders, strBody) != 200)
            return "";
        return strBody;
    }

private:
    asio::io_context ioContext;
    asio::ssl::context context{asio::ssl::context::sslv23};
    CTlsStream tls;
    CRpcIoStream stream;
};

// build/quorvellad on the fixture's data directory with its RPC server, for
// the whole run; stopped at exit.
unsigned short NodePort()
{
    static const unsigned short nPort = []() -> unsigned short {
        const CNodeDirectory& dir = FixtureNodeDirectory();
        if (!dir.fReady)
            return 0;
        const unsigned short n = FreePort();
        std::vector<std::string> vArgs = dir.vArgs;
        vArgs.erase(std::remove(vArgs.begin(), vArgs.end(), std::string("-server=0")), vArgs.end());
        vArgs.insert(vArgs.end(), {"-server", "-rpcport=" + NumberText(n), "-rpcuser=" + strUser,
                                   "-rpcpassword=" + strPassword});
        static pid_t pid = Spawn(vArgs);
        if (pid < 0)
            return 0;
        std::atexit([] {
            kill(pid, SIGTERM);
            WaitForExit(pid);
        });
        for (int i = 0; i < 1200; i++) {
            try {
                if (!CClient(n).Ask(Request("{\"method\":\"getblockcount\",\"params\":[],\"id\":1}")).empty())
                    return n;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }();
    return nPort;
}

// The cases' request bodies.
std::string CaseBody(int nCase)
{
    static const std::string strTip = [] {
        CClient client(NodePort());
        CJsonValue reply;
        if (!ReadJson(client.Ask(Request("{\"method\":\"getbestblockhash\",\"params\":[],\"id\":1}")), reply))
            return std::string();
        return FindJsonMember(reply.GetObj(), "result").GetStr();
    }();
    switch (nCase) {
    case 0: return "{\"method\":\"listtransactions\",\"params\":[\"*\",10],\"id\":1}";
    case 1: return "{\"method\":\"listtransactions\",\"params\":[\"*\",100],\"id\":1}";
    case 2: return "{\"method\":\"listtransactions\",\"params\":[\"*\",1000],\"id\":1}";
    case 3: return "{\"method\":\"getblock\",\"params\":[\"" + strTip + "\"],\"id\":1}";
    default: return "{\"method\":\"getblock\",\"params\":[\"" + strTip + "\",true],\"id\":1}";
    }
}

// The replay server: answers every request on a connection with the reply
// body kept for its request body, written the old way or the new one.
class CReplayServer
{
public:
    explicit CReplayServer(bool fNewWayIn)
        : fNewWay(fNewWayIn), acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
    {
        std::thread([this] {
            for (;;) {
                auto conn = std::make_unique<AcceptedConnectionImpl>(ioContext, context, false);
                acceptor.accept(conn->tlsStream.next_layer(), conn->peer);
                if (fNewWay)
                    conn->tlsStream.next_layer().set_option(tcp::no_delay(true));
                std::thread(&CReplayServer::Serve, this, conn.release()).detach();
            }
        }).detach();
    }
    unsigned short Port() const { return acceptor.local_endpoint().port(); }
    void Keep(const std::string& strRequest, const std::string& strReply)
    {
        std::lock_guard<std::mutex> lock(mutex);
        mapReplies[strRequest] = strReply;
    }

private:
    void Serve(AcceptedConnectionImpl* conn)
    {
        std::unique_ptr<AcceptedConnectionImpl> owned(conn);
        for (;;) {
            CHttpHeaders mapHeaders;
            std::string strBody;
            // A failed read ends the stream, which is checked next.
            (void)ReadHttpMessage(conn->Stream(), mapHeaders, strBody);
            if (!conn->Stream())
                return;
            std::string strReply;
            {
                std::lock_guard<std::mutex> lock(mutex);
                strReply = mapReplies[strBody];
            }
            if (fNewWay)
                conn->Write(MakeHttpReply(200, strReply, true));
            else
                conn->Stream() << MakeHttpReply(200, strReply, true) << std::flush;
        }
    }

    const bool fNewWay;
    asio::io_context ioContext;
    asio::ssl::context context{asio::ssl::context::sslv23};
    tcp::acceptor acceptor;
    std::mutex mutex;
    std::map<std::string, std::string> mapReplies;
};

// Never destroyed: their threads live until the process ends.
CReplayServer& ReplayServer(bool fNewWay)
{
    static CReplayServer& oldWay = *new CReplayServer(false);
    static CReplayServer& newWay = *new CReplayServer(true);
    return fNewWay ? newWay : oldWay;
}

enum ReplyServer { NODE, REPLAY_OLD_WRITE, REPLAY_NEW_WRITE };

void RunCase(benchmark::State& state, ReplyServer server)
{
    if (NodePort() == 0) {
        state.SkipWithError("the node did not start");
        return;
    }
    const int nCase = int(state.range(0));
    const std::string strRequestBody = CaseBody(nCase);
    const std::string strRequest = Request(strRequestBody);
    CClient nodeClient(NodePort());
    const std::string strReply = nodeClient.Ask(strRequest);
    if (strReply.empty()) {
        state.SkipWithError("no reply");
        return;
    }
    CReplayServer& replay = ReplayServer(server == REPLAY_NEW_WRITE);
    replay.Keep(strRequestBody, strReply);
    CClient replayClient(replay.Port());
    CClient& client = server == NODE ? nodeClient : replayClient;
    for (auto _ : state) {
        if (client.Ask(strRequest).size() != strReply.size())
            state.SkipWithError("another reply");
    }
    state.counters["reply_bytes"] = double(strReply.size());
}

void BM_RpcReplyNode(benchmark::State& state)
{
    RunCase(state, NODE);
}

void BM_RpcReplyOldWrite(benchmark::State& state)
{
    RunCase(state, REPLAY_OLD_WRITE);
}

void BM_RpcReplyNewWrite(benchmark::State& state)
{
    RunCase(state, REPLAY_NEW_WRITE);
}

// 0-2: listtransactions of 10, 100, 1,000; 3: getblock; 4: getblock with
// the transactions' descriptions.
BENCHMARK(BM_RpcReplyNode)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_RpcReplyOldWrite)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_RpcReplyNewWrite)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
