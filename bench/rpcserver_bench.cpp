// The RPC server under load: "getblockcount" requests over kept-alive
// connections from 1, 8 and 64 clients at once, against the node's listener
// on loopback; beside it, in the same run, a plain HTTP echo of a reply of
// the same size served by the same connection, stream and HTTP code, one
// thread per connection, without JSON-RPC and the command table. Each
// benchmark is one round of 2,000 requests per client, timed by hand;
// counters: requests per second, and the latency of one request at the
// median and the 99th percentile in microseconds. A binary of its own, as the
// server's stop (the shutdown flag) ends the process's RPC server for good.
#include "chain/main.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "rpc/commandtable.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/jsonrpc.h"
#include "rpc/listener.h"
#include "support/sync.h"
#include "support/threads.h"
#include "support/util.h"

#include <boost/asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

const int REQUESTS_PER_CLIENT = 2000;
const std::string strUserPass = "bench:benchpassword-long-enough";

// What the block chain command answers: the best height, under cs_main
// (which the dispatcher holds).
CJsonValue BenchGetBlockCount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getblockcount\nReturns the number of blocks in the longest block chain.");
    return nBestHeight;
}

unsigned short FreePort()
{
    asio::io_context ioContext;
    tcp::acceptor acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

bool CanConnect(unsigned short nPort)
{
    asio::io_context ioContext;
    tcp::socket socket(ioContext);
    boost::system::error_code error;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), nPort), error);
    return !error;
}

// The node's RPC server, started once for the whole run.
unsigned short RpcServerPort()
{
    static const unsigned short nPort = [] {
        const unsigned short n = FreePort();
        mapOptions["-rpcuser"] = "bench";
        mapOptions["-rpcpassword"] = "benchpassword-long-enough";
        mapOptions["-rpcport"] = NumberText(n);
        RegisterRpcCommands();
        rpcMethodTable.SetHandlers({{"getblockcount", BenchGetBlockCount}});
        NewThread(ThreadRPCServer, nullptr);
        while (!CanConnect(n))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return n;
    }();
    return nPort;
}

// The echo: the same accepted connection, stream and HTTP reader and writer,
// one thread per connection, the body sent back.
void ServeEcho(AcceptedConnectionImpl* conn)
{
    std::unique_ptr<AcceptedConnectionImpl> owned(conn);
    for (;;) {
        CHttpHeaders mapHeaders;
        std::string strBody;
        (void)ReadHttpMessage(conn->Stream(), mapHeaders, strBody);  // the stream tells the end
        if (!conn->Stream())
            return;
        conn->Stream() << MakeHttpReply(200, strBody, true) << std::flush;
    }
}

unsigned short EchoServerPort()
{
    static const unsigned short nPort = [] {
        // Never destroyed: the echo's threads may still end their
        // connections while the process exits.
        static asio::io_context& ioContext = *new asio::io_context;
        static asio::ssl::context& context = *new asio::ssl::context(asio::ssl::context::sslv23);
        static tcp::acceptor& acceptor =
            *new tcp::acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        std::thread([] {
            for (;;) {
                auto conn = std::make_unique<AcceptedConnectionImpl>(ioContext, context, false);
                acceptor.accept(conn->tlsStream.next_layer(), conn->peer);
                std::thread(ServeEcho, conn.release()).detach();
            }
        }).detach();
        return acceptor.local_endpoint().port();
    }();
    return nPort;
}

// One client's keep-alive connection.
class CBenchClient
{
public:
    explicit CBenchClient(unsigned short nPort) : tls(ioContext, context), stream(SSLIOStreamDevice(tls, false))
    {
        if (!stream->Connect("127.0.0.1", NumberText(nPort)))
            throw std::runtime_error("no connection");
    }
    // The reply's body.
    std::string Ask(const std::string& strRequest)
    {
        stream << strRequest << std::flush;
        CHttpHeaders mapHeaders;
        std::string strBody;
        if (ReadHttpMessage(stream, mapHeaders, strBody) != 200)
            throw std::runtime_error("request failed");
        return strBody;
    }

private:
    asio::io_context ioContext;
    asio::ssl::context context{asio::ssl::context::sslv23};
    CTlsStream tls;
    CRpcIoStream stream;
};

std::string KeepAliveRequest(const std::string& strBody)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + Base64Encode(strUserPass) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + NumberText(strBody.size()) + "\r\n\r\n" +
           strBody;
}

// Runs the clients, each sending its requests one after another on its own
// connection; reports requests per second and the latency percentiles.
void RunClients(benchmark::State& state, unsigned short nPort, const std::string& strRequest)
{
    const int nClients = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<CBenchClient>> vClients;
        for (int i = 0; i < nClients; i++)
            vClients.push_back(std::make_unique<CBenchClient>(nPort));
        std::vector<std::vector<int64_t>> vLatencies(static_cast<size_t>(nClients));
        std::atomic<int> nReady(0);
        std::atomic<bool> fGo(false);
        std::vector<std::thread> vThreads;
        for (int i = 0; i < nClients; i++) {
            vThreads.emplace_back([&, i] {
                nReady++;
                while (!fGo)
                    std::this_thread::yield();
                std::vector<int64_t>& v = vLatencies[size_t(i)];
                v.reserve(REQUESTS_PER_CLIENT);
                for (int n = 0; n < REQUESTS_PER_CLIENT; n++) {
                    const auto start = std::chrono::steady_clock::now();
                    benchmark::DoNotOptimize(vClients[size_t(i)]->Ask(strRequest));
                    v.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
                }
            });
        }
        while (nReady < nClients)
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        fGo = true;
        for (std::thread& thread : vThreads)
            thread.join();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(dSeconds);

        std::vector<int64_t> vAll;
        for (const std::vector<int64_t>& v : vLatencies)
            vAll.insert(vAll.end(), v.begin(), v.end());
        std::sort(vAll.begin(), vAll.end());
        state.counters["requests_per_s"] = double(vAll.size()) / dSeconds;
        state.counters["median_us"] = double(vAll[vAll.size() / 2]) / 1000;
        state.counters["p99_us"] = double(vAll[vAll.size() * 99 / 100]) / 1000;
    }
}

const std::string strGetBlockCount = "{\"method\":\"getblockcount\",\"params\":[],\"id\":1}";

void BM_RpcGetBlockCount(benchmark::State& state)
{
    RunClients(state, RpcServerPort(), KeepAliveRequest(strGetBlockCount));
}

// The echo's reply is as long as getblockcount's.
void BM_HttpEchoSameSize(benchmark::State& state)
{
    const unsigned short nRpcPort = RpcServerPort();
    const std::string strReply = CBenchClient(nRpcPort).Ask(KeepAliveRequest(strGetBlockCount));
    RunClients(state, EchoServerPort(), KeepAliveRequest(strReply));
}

}  // namespace

BENCHMARK(BM_RpcGetBlockCount)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpEchoSameSize)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The benchmarks, then the server stopped as the shutdown stops it, so that no
// connection thread is still running while the process exits.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fShuttingDown = true;
    EndAllRpcReads();
    while (runningThreadCounts[ROLE_RPC_LISTENER] != 0 || runningThreadCounts[ROLE_RPC_HANDLERS] != 0 ||
           CountRpcConnections() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
