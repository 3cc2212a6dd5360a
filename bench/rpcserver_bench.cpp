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

#include "rpcloopback.h"

#include <boost/asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

const int REQUESTS_PER_CLIENT = 2000;

// What the block chain command answers: the best height, under cs_main
// (which the dispatcher holds).
CJsonValue BenchGetBlockCount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getblockcount\nReturns the number of blocks in the longest block chain.");
    return nBestHeight;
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
        mapOptions["-rpcuser"] = strBenchRpcUser;
        mapOptions["-rpcpassword"] = strBenchRpcPassword;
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

// The echo: the request's body sent back.
unsigned short EchoServerPort()
{
    static const unsigned short nPort =
        (new CLoopbackHttpServer(false, [](AcceptedConnection& conn, const std::string& strBody) {
            conn.Stream() << MakeHttpReply(200, strBody, true) << std::flush;
        }))->Port();
    return nPort;
}

const std::string strGetBlockCount = "{\"method\":\"getblockcount\",\"params\":[],\"id\":1}";

void BM_RpcGetBlockCount(benchmark::State& state)
{
    RunLoadRounds(state, RpcServerPort(), RpcRequest(strGetBlockCount), REQUESTS_PER_CLIENT * int(state.range(0)),
                  "requests_per_s");
}

// The echo's reply is as long as getblockcount's.
void BM_HttpEchoSameSize(benchmark::State& state)
{
    const std::string strReply = CRpcClient(RpcServerPort()).Ask(RpcRequest(strGetBlockCount));
    RunLoadRounds(state, EchoServerPort(), RpcRequest(strReply), REQUESTS_PER_CLIENT * int(state.range(0)),
                  "requests_per_s");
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
