// Replies per second of build/quorvellad on the fixture chain and the fixture
// key's wallet (2,999 coin generations) under load: "getinfo", whose balance
// walk reads every wallet transaction under cs_main, and "getblock" of the
// tip, from 1 and 128 clients on kept-alive connections (128 is as many as
// the server keeps open: more clients would only measure its refusals).
// Each benchmark is one round of requests, timed by hand; counters: replies
// per second, and the latency of one reply at the median and the 99th
// percentile in microseconds.
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/json.h"
#include "support/util.h"

#include "nodeprocess.h"

#include <boost/asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

const std::string strUser = "bench";
const std::string strPassword = "bench-password-long-enough";
// Requests of one round, shared by the clients.
const int REQUESTS_GETINFO = 2000;
const int REQUESTS_GETBLOCK = 20000;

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

std::string GetBlockBody()
{
    static const std::string strBody = [] {
        CClient client(NodePort());
        CJsonValue reply;
        if (!ReadJson(client.Ask(Request("{\"method\":\"getbestblockhash\",\"params\":[],\"id\":1}")), reply))
            return std::string();
        return "{\"method\":\"getblock\",\"params\":[\"" + FindJsonMember(reply.GetObj(), "result").GetStr() +
               "\"],\"id\":1}";
    }();
    return strBody;
}

// The clients share the round's requests, each sending its own one after
// another on its own connection.
void RunClients(benchmark::State& state, const std::string& strBody, int nRequests)
{
    if (NodePort() == 0) {
        state.SkipWithError("the node did not start");
        return;
    }
    const int nClients = int(state.range(0));
    const std::string strRequest = Request(strBody);
    const size_t nReplyBytes = CClient(NodePort()).Ask(strRequest).size();
    if (nReplyBytes == 0) {
        state.SkipWithError("no reply");
        return;
    }
    for (auto _ : state) {
        std::vector<std::vector<int64_t>> vLatencies(static_cast<size_t>(nClients));
        std::atomic<int> nReady(0), nOtherReplies(0);
        std::atomic<bool> fGo(false);
        std::vector<std::thread> vThreads;
        for (int i = 0; i < nClients; i++) {
            vThreads.emplace_back([&, i] {
                CClient client(NodePort());
                const int nMine = nRequests / nClients + (i < nRequests % nClients ? 1 : 0);
                std::vector<int64_t>& v = vLatencies[size_t(i)];
                v.reserve(size_t(nMine));
                nReady++;
                while (!fGo)
                    std::this_thread::yield();
                for (int n = 0; n < nMine; n++) {
                    const auto start = std::chrono::steady_clock::now();
                    if (client.Ask(strRequest).size() != nReplyBytes)
                        nOtherReplies++;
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
        if (nOtherReplies != 0)
            state.SkipWithError("another reply");

        std::vector<int64_t> vAll;
        for (const std::vector<int64_t>& v : vLatencies)
            vAll.insert(vAll.end(), v.begin(), v.end());
        std::sort(vAll.begin(), vAll.end());
        state.counters["replies_per_s"] = double(vAll.size()) / dSeconds;
        state.counters["median_us"] = double(vAll[vAll.size() / 2]) / 1000;
        state.counters["p99_us"] = double(vAll[vAll.size() * 99 / 100]) / 1000;
    }
}

void BM_RpcGetInfoLoad(benchmark::State& state)
{
    RunClients(state, "{\"method\":\"getinfo\",\"params\":[],\"id\":1}", REQUESTS_GETINFO);
}

void BM_RpcGetBlockLoad(benchmark::State& state)
{
    if (NodePort() == 0) {
        state.SkipWithError("the node did not start");
        return;
    }
    RunClients(state, GetBlockBody(), REQUESTS_GETBLOCK);
}

}  // namespace

BENCHMARK(BM_RpcGetInfoLoad)->Arg(1)->Arg(128)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RpcGetBlockLoad)->Arg(1)->Arg(128)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
