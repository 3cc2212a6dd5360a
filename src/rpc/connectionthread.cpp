#include "rpc/connectionthread.h"

#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "rpc/commandtable.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "support/log.h"
#include "support/threads.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

CReentrantMutex cs_rpcHandlers;

namespace {

// One batch element's reply object; its failure is its own.
CJsonValue ExecuteBatchElement(const CJsonValue& element)
{
    CRpcRequest request;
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

void WriteUnauthorized(std::iostream& stream)
{
    stream << MakeHttpReply(401, "", false) << std::flush;
}

}  // namespace

std::string ProcessRpcBody(const std::string& strBody, CRpcRequest& request)
{
    CJsonValue valRequest;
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

void ServeRpcConnection(AcceptedConnection* conn)
{
    NameThread("Quorvella-rpchand");
    {
        LOCK(cs_rpcHandlers);
        runningThreadCounts[ROLE_RPC_HANDLERS]++;
    }

    std::iostream& stream = conn->Stream();
    while (!fShuttingDown) {
        CHttpHeaders mapHeaders;
        std::string strBody;
        ReadHttpMessage(stream, mapHeaders, strBody);
        if (mapHeaders.count("authorization") == 0) {
            WriteUnauthorized(stream);
            break;
        }
        if (!IsHttpAuthorized(mapHeaders)) {
            WriteLog("ThreadRPCServer incorrect password attempt from %s\n", conn->PeerAddressToString().c_str());
            // Slows down guessing a short password.
            if (OptionString("-rpcpassword", "").size() < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            WriteUnauthorized(stream);
            break;
        }
        const bool fKeepAlive = mapHeaders["connection"] != "close";

        CRpcRequest request;
        try {
            const std::string strReply = ProcessRpcBody(strBody, request);
            // The body may carry a passphrase: it goes before the reply.
            std::fill(strBody.begin(), strBody.end(), '\0');
            stream << MakeHttpReply(200, strReply, fKeepAlive) << std::flush;
        } catch (const CJsonValue& objError) {
            SendRpcErrorReply(stream, objError, request.id);
            break;
        } catch (const std::exception& e) {
            SendRpcErrorReply(stream, MakeRpcError(RPC_PARSE_ERROR, e.what()), request.id);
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
