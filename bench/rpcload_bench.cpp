// Replies per second of build/quorvellad on the fixture chain and the fixture
// key's wallet (2,999 coin generations) under load: "getinfo", whose balance
// walk reads every wallet transaction under cs_main, and "getblock" of the
// tip, from 1 and 128 clients on kept-alive connections (128 is as many as
// the server keeps open: more clients would only measure its refusals).
// Each benchmark is one round of requests, timed by hand; counters: replies
// per second, and the latency of one reply at the median and the 99th
// percentile in microseconds.
#include "rpcloopback.h"
#include "rpcnode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Requests of one round, shared by the clients.
const int REQUESTS_GETINFO = 2000;
const int REQUESTS_GETBLOCK = 20000;

std::string GetBlockBody()
{
    static const std::string strBody =
        "{\"method\":\"getblock\",\"params\":[\"" + BestBlockHash(FixtureRpcNodePort()) + "\"],\"id\":1}";
    return strBody;
}

void RunClients(benchmark::State& state, const std::string& strBody, int nRequests)
{
    if (FixtureRpcNodePort() == 0) {
        state.SkipWithError("the node did not start");
        return;
    }
    RunLoadRounds(state, FixtureRpcNodePort(), RpcRequest(strBody), nRequests, "replies_per_s");
}

void BM_RpcGetInfoLoad(benchmark::State& state)
{
    RunClients(state, "{\"method\":\"getinfo\",\"params\":[],\"id\":1}", REQUESTS_GETINFO);
}

void BM_RpcGetBlockLoad(benchmark::State& state)
{
    if (FixtureRpcNodePort() == 0) {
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
