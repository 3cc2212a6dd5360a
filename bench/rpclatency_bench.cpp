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
#include "rpc/http.h"

#include "rpcloopback.h"
#include "rpcnode.h"

#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// The cases' request bodies.
std::string CaseBody(int nCase)
{
    static const std::string strTip = BestBlockHash(FixtureRpcNodePort());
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
    explicit CReplayServer(bool fNewWay)
        : server(*new CLoopbackHttpServer(fNewWay, [this, fNewWay](AcceptedConnection& conn,
                                                                   const std::string& strBody) {
              const std::string strReply = MakeHttpReply(200, Reply(strBody), true);
              if (fNewWay)
                  conn.Write(strReply);
              else
                  conn.Stream() << strReply << std::flush;
          }))
    {
    }
    unsigned short Port() const { return server.Port(); }
    void Keep(const std::string& strRequest, const std::string& strReply)
    {
        std::lock_guard<std::mutex> lock(mutex);
        mapReplies[strRequest] = strReply;
    }

private:
    std::string Reply(const std::string& strRequest)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mapReplies[strRequest];
    }

    std::mutex mutex;
    std::map<std::string, std::string> mapReplies;
    // Last, as its threads read the replies kept.
    CLoopbackHttpServer& server;
};

// Never destroyed: their servers' threads live until the process ends.
CReplayServer& ReplayServer(bool fNewWay)
{
    static CReplayServer& oldWay = *new CReplayServer(false);
    static CReplayServer& newWay = *new CReplayServer(true);
    return fNewWay ? newWay : oldWay;
}

enum ReplyServer { NODE, REPLAY_OLD_WRITE, REPLAY_NEW_WRITE };

void RunCase(benchmark::State& state, ReplyServer server)
{
    if (FixtureRpcNodePort() == 0) {
        state.SkipWithError("the node did not start");
        return;
    }
    const int nCase = int(state.range(0));
    const std::string strRequestBody = CaseBody(nCase);
    const std::string strRequest = RpcRequest(strRequestBody);
    CRpcClient nodeClient(FixtureRpcNodePort());
    const std::string strReply = nodeClient.Ask(strRequest);
    if (strReply.empty()) {
        state.SkipWithError("no reply");
        return;
    }
    CReplayServer& replay = ReplayServer(server == REPLAY_NEW_WRITE);
    replay.Keep(strRequestBody, strReply);
    CRpcClient replayClient(replay.Port());
    CRpcClient& client = server == NODE ? nodeClient : replayClient;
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
