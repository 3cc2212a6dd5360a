/*
 * Gives the benchmarks both ends of a loopback HTTP exchange and a way to load it. Requests are
 * built as text once and sent repeatedly over blocking connections, so each client has one request
 * outstanding at a time. The server runs one detached accepting thread, which hands each
 * connection to a detached thread of its own. The load rounds first ask once for a reference reply
 * size, then start their client threads together and merge the threads' latencies after joining
 * them.
 */
#include "rpcloopback.h"

#include "rpc/http.h"
#include "rpc/json.h"
#include "support/util.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace asio = boost::asio;
using asio::ip::tcp;

unsigned short FreePort()
{
    // Binding to port 0 lets the system choose. The acceptor closes on return, so another process
    // can take the port before the caller binds it.
    asio::io_context ioContext;
    tcp::acceptor acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

std::string RpcRequest(const std::string& strBody)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
           Base64Encode(strBenchRpcUser + ":" + strBenchRpcPassword) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + NumberText(strBody.size()) + "\r\n\r\n" +
           strBody;
}

CRpcClient::CRpcClient(unsigned short nPort) : tls(ioContext, context), stream(SSLIOStreamDevice(tls, false))
{
    if (!stream->Connect("127.0.0.1", NumberText(nPort)))
        throw std::runtime_error("no connection");
}

std::string CRpcClient::Ask(const std::string& strRequest)
{
    // Without the flush the request could stay in the stream's buffer while the read below waits
    // for its reply.
    stream << strRequest << std::flush;
    CHttpHeaders mapHeaders;
    std::string strBody;
    if (ReadHttpMessage(stream, mapHeaders, strBody) != 200)
        return "";
    return strBody;
}

std::string BestBlockHash(unsigned short nPort)
{
    CRpcClient client(nPort);
    CJsonValue reply;
    if (!ReadJson(client.Ask(RpcRequest("{\"method\":\"getbestblockhash\",\"params\":[],\"id\":1}")), reply))
        return "";
    return FindJsonMember(reply.GetObj(), "result").GetStr();
}

// The acceptor already listens when the constructor returns, so Port() is valid and clients can
// connect before the thread reaches accept.
CLoopbackHttpServer::CLoopbackHttpServer(bool fNoDelay, Answer answerIn)
    : answer(std::move(answerIn)), acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    std::thread([this, fNoDelay] {
        for (;;) {
            auto conn = std::make_unique<AcceptedConnectionImpl>(ioContext, context, false);
            acceptor.accept(conn->tlsStream.next_layer(), conn->peer);
            if (fNoDelay)
                conn->tlsStream.next_layer().set_option(tcp::no_delay(true));
            // Ownership passes to the connection's thread through the raw pointer. Answers for
            // different connections can run at once, so the answer must guard any state it shares.
            std::thread(&CLoopbackHttpServer::Serve, this, conn.release()).detach();
        }
    }).detach();
}

unsigned short CLoopbackHttpServer::Port() const
{
    return acceptor.local_endpoint().port();
}

void CLoopbackHttpServer::Serve(AcceptedConnectionImpl* conn)
{
    std::unique_ptr<AcceptedConnectionImpl> owned(conn);
    for (;;) {
        CHttpHeaders mapHeaders;
        std::string strBody;
        // A failed read ends the stream, which is checked next.
        (void)ReadHttpMessage(conn->Stream(), mapHeaders, strBody);
        if (!conn->Stream())
            return;
        answer(*conn, strBody);
    }
}

void RunLoadRounds(benchmark::State& state, unsigned short nPort, const std::string& strRequest, int nRequests,
                   const char* pszRateCounter)
{
    const int nClients = int(state.range(0));
    const size_t nReplyBytes = CRpcClient(nPort).Ask(strRequest).size();
    if (nReplyBytes == 0) {
        state.SkipWithError("no reply");
        return;
    }
    for (auto _ : state) {
        // Sized before the threads start and never resized, so each thread fills its own element
        // without a lock.
        std::vector<std::vector<int64_t>> vLatencies(static_cast<size_t>(nClients));
        std::atomic<int> nReady(0), nOtherReplies(0);
        std::atomic<bool> fGo(false);
        std::vector<std::thread> vThreads;
        for (int i = 0; i < nClients; i++) {
            vThreads.emplace_back([&, i] {
                CRpcClient client(nPort);
                // The first clients take the remainder: 2,000 requests over 128 clients give 80
                // clients 16 and 48 clients 15.
                const int nMine = nRequests / nClients + (i < nRequests % nClients ? 1 : 0);
                std::vector<int64_t>& v = vLatencies[size_t(i)];
                v.reserve(size_t(nMine));
                // Counted only once connected and reserved, which keeps that setup out of the
                // round's time.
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
        // Read before the release, so that no request starts untimed.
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
        state.counters[pszRateCounter] = double(vAll.size()) / dSeconds;
        // Sorted nanoseconds picked by index and turned into microseconds: of 2,000 latencies,
        // index 1000 is the median and 1980 the 99th percentile. At least one request is needed
        // for these indexes to exist.
        state.counters["median_us"] = double(vAll[vAll.size() / 2]) / 1000;
        state.counters["p99_us"] = double(vAll[vAll.size() * 99 / 100]) / 1000;
    }
}
