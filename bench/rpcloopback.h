// The RPC benchmarks' loopback pieces: a free port, the text of a kept-alive
// request with the benchmarks' credentials, a kept-alive client, a plain
// HTTP server that answers through a function, and rounds of load from many
// clients at once with their latency counters. Everything stays on
// 127.0.0.1.
#ifndef QUORVELLA_BENCH_RPCLOOPBACK_H
#define QUORVELLA_BENCH_RPCLOOPBACK_H

#include "rpc/connection.h"

#include <boost/asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// The credentials the benchmarks' servers are given and their clients send.
inline const std::string strBenchRpcUser = "bench";
inline const std::string strBenchRpcPassword = "bench-password-long-enough";

// A loopback port that was free a moment ago.
unsigned short FreePort();

// A kept-alive HTTP POST of the JSON body with the benchmarks' credentials.
std::string RpcRequest(const std::string& strBody);

// One kept-alive client connection to a loopback port; the constructor
// throws std::runtime_error when nothing accepts.
class CRpcClient
{
public:
    explicit CRpcClient(unsigned short nPort);
    // Sends the request text; the reply's body, or "" unless the status is 200.
    std::string Ask(const std::string& strRequest);

private:
    boost::asio::io_context ioContext;
    boost::asio::ssl::context context{boost::asio::ssl::context::sslv23};
    CTlsStream tls;
    CRpcIoStream stream;
};

// The "result" text of getbestblockhash from the server on the port; "" on
// failure.
std::string BestBlockHash(unsigned short nPort);

// A plain HTTP server on a loopback port of its own, beside the node's: the
// same accepted connection, stream and HTTP reader, one thread per
// connection, without JSON-RPC and the command table. Each request's body
// goes to the answer, which writes the reply on the connection. Never
// destroyed (make it with new): its threads live until the process ends.
class CLoopbackHttpServer
{
public:
    typedef std::function<void(AcceptedConnection& conn, const std::string& strBody)> Answer;

    // fNoDelay: TCP_NODELAY on every accepted socket.
    CLoopbackHttpServer(bool fNoDelay, Answer answerIn);
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    unsigned short Port() const;

private:
    void Serve(AcceptedConnectionImpl* conn);

    const Answer answer;
    boost::asio::io_context ioContext;
    boost::asio::ssl::context context{boost::asio::ssl::context::sslv23};
    boost::asio::ip::tcp::acceptor acceptor;
};

// The benchmark's iterations as rounds of load: state.range(0) clients, each
// on a kept-alive connection of its own, share nRequests requests and send
// their share one after another; all start together, and the iteration time
// is the round's, set by hand. Counters: pszRateCounter (replies per
// second), "median_us" and "p99_us" (one reply's latency). The benchmark
// ends with an error when the first reply, asked before the rounds, is
// empty, or when a reply of another size comes.
void RunLoadRounds(benchmark::State& state, unsigned short nPort, const std::string& strRequest, int nRequests,
                   const char* pszRateCounter);

#endif  // QUORVELLA_BENCH_RPCLOOPBACK_H
