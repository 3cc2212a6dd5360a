#include "rpc/connectionthread.h"

#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "rpc/commandtable.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/plainmutex.h"
#include "support/threads.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

CReentrantMutex& cs_rpcHandlers = *new CReentrantMutex;

namespace {

// Wipes the request's parameters when it goes, whatever the outcome.
struct CWipedParams {
    explicit CWipedParams(CJsonArray& paramsIn) : params(paramsIn) {}
    ~CWipedParams()
    {
        for (CJsonValue& value : params)
            value.Wipe();
    }
    CJsonArray& params;
};

// Wipes the value when it goes, whatever the outcome.
struct CWipedValue {
    explicit CWipedValue(CJsonValue& valueIn) : value(valueIn) {}
    ~CWipedValue() { value.Wipe(); }
    CJsonValue& value;
};

// One batch element's reply object; its failure is its own.
CJsonValue ExecuteBatchElement(const CJsonValue& element)
{
    CRpcRequest request;
    CWipedParams wipe(request.params);
    try {
        request.Parse(element);
        CJsonValue result = rpcMethodTable.Execute(request.strMethod, request.params);
        return MakeRpcReplyObject(result, CJsonValue(), request.id);
    } catch (const CJsonValue& objError) {
        return MakeRpcReplyObject(CJsonValue(), objError, request.id);
    } catch (const std::exception& e) {
        return MakeRpcReplyObject(CJsonValue(), MakeRpcError(RPC_PARSE_ERROR, e.what()), request.id);
    }
}

void WriteUnauthorized(AcceptedConnection& conn)
{
    conn.Write(MakeHttpReply(401, "", false));
}

// A request's body, wiped before it is freed together with what the
// connection's buffer kept of it.
struct CWipedBody {
    explicit CWipedBody(AcceptedConnection& connIn) : conn(connIn) {}
    ~CWipedBody() { Wipe(); }
    void Wipe()
    {
        WipeString(str);
        conn.WipeReadInput();
    }
    AcceptedConnection& conn;
    std::string str;
};

}  // namespace

std::string ProcessRpcBody(const std::string& strBody, CRpcRequest& request)
{
    // The parsed body and the parameters may carry a passphrase.
    CJsonValue valRequest;
    CWipedValue wipeRequest(valRequest);
    CWipedParams wipeParams(request.params);
    if (!ReadJson(strBody, valRequest))
        throw MakeRpcError(RPC_PARSE_ERROR, "Parse error");
    if (valRequest.Type() == JSON_OBJ) {
        request.Parse(valRequest);
        CJsonValue result = rpcMethodTable.Execute(request.strMethod, request.params);
        return MakeRpcReply(result, CJsonValue(), request.id);
    }
    if (valRequest.Type() == JSON_ARRAY) {
        // Each element takes the dispatcher's locks by itself.
        CJsonArray vReplies;
        for (const CJsonValue& element : valRequest.GetArray())
            vReplies.push_back(ExecuteBatchElement(element));
        return WriteJson(vReplies) + "\n";
    }
    throw MakeRpcError(RPC_PARSE_ERROR, "Top-level object parse error");
}

void LogRefusedRpcClient(const std::string& strLine)
{
    static CPlainMutex csLimit;
    static CLogRateLimit limit(10, 60);
    uint64_t nSuppressed = 0;
    {
        CPlainLock lock(csLimit);
        if (!limit.Allow(CurrentTime(), nSuppressed))
            return;
    }
    if (nSuppressed > 0)
        WriteLog("%llu lines about refused RPC clients suppressed\n", static_cast<unsigned long long>(nSuppressed));
    WriteLog("%s", strLine.c_str());
}

void ServeRpcConnection(AcceptedConnection* conn)
{
    NameThread("Quorvella-rpchand");
    {
        LOCK(cs_rpcHandlers);
        runningThreadCounts[ROLE_RPC_HANDLERS]++;
    }

    std::iostream& stream = conn->Stream();
    while (!fShuttingDown) {
        // The credentials are checked once the headers are in, before a
        // byte of the body is read or a byte of memory is spent on it.
        CHttpHeaders mapHeaders;
        int nStatus = 0;
        const int64_t nLength = ReadHttpHead(stream, mapHeaders, nStatus);
        if (mapHeaders.count("authorization") == 0) {
            WriteUnauthorized(*conn);
            break;
        }
        if (!IsHttpAuthorized(mapHeaders)) {
            LogRefusedRpcClient(
                FormatText("ThreadRPCServer incorrect password attempt from %s\n", conn->PeerAddressToString().c_str()));
            // Slows down guessing a short password.
            if (OptionString("-rpcpassword", "").size() < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            WriteUnauthorized(*conn);
            break;
        }
        conn->NoteAuthorized();
        const bool fKeepAlive = mapHeaders["connection"] != "close";
        // The body may carry a passphrase: it is wiped whatever the outcome.
        CWipedBody body(*conn);
        if (nLength > 0)
            ReadHttpBody(stream, size_t(nLength), body.str);

        CRpcRequest request;
        try {
            const std::string strReply = ProcessRpcBody(body.str, request);
            body.Wipe();
            conn->Write(MakeHttpReply(200, strReply, fKeepAlive));
        } catch (const CJsonValue& objError) {
            body.Wipe();
            conn->Write(MakeRpcErrorHttpReply(objError, request.id));
            break;
        } catch (const std::exception& e) {
            body.Wipe();
            conn->Write(MakeRpcErrorHttpReply(MakeRpcError(RPC_PARSE_ERROR, e.what()), request.id));
            break;
        }
        if (!fKeepAlive)
            break;
    }

    conn->Close();
    delete conn;
    {
        LOCK(cs_rpcHandlers);
        runningThreadCounts[ROLE_RPC_HANDLERS]--;
    }
}
