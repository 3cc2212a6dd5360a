/*
 * Takes a parsed request apart into id, method and parameters, and builds the texts of requests,
 * replies and HTTP error replies. A request that does not fit is reported by throwing a JSON error
 * object, which has the form the error reply functions take along with an id.
 */
#include "rpc/jsonrpc.h"

#include "rpc/http.h"
#include "support/log.h"

CJsonValue MakeRpcError(int nCode, const std::string& strMessage)
{
    return CJsonObject{{"code", nCode}, {"message", strMessage}};
}

void CRpcRequest::Parse(const CJsonValue& valRequest)
{
    if (valRequest.Type() != JSON_OBJ)
        throw MakeRpcError(RPC_INVALID_REQUEST, "Invalid Request object");
    const CJsonObject& request = valRequest.GetObj();

    // Stored before the checks below can throw, so the id is already available for the error
    // reply. A missing id becomes null.
    id = FindJsonMember(request, "id");

    const CJsonValue& valMethod = FindJsonMember(request, "method");
    if (valMethod.IsNull())
        throw MakeRpcError(RPC_INVALID_REQUEST, "Missing method");
    if (valMethod.Type() != JSON_STR)
        throw MakeRpcError(RPC_INVALID_REQUEST, "Method must be a string");
    strMethod = valMethod.GetStr();
    if (strMethod != "getwork" && strMethod != "getblocktemplate")
        WriteLog("ThreadRPCServer method=%s\n", strMethod.c_str());

    const CJsonValue& valParams = FindJsonMember(request, "params");
    if (valParams.Type() == JSON_ARRAY)
        params = valParams.GetArray();
    else if (valParams.IsNull())
        params = CJsonArray();
    else
        throw MakeRpcError(RPC_INVALID_REQUEST, "Params must be an array");
}

CJsonValue MakeRpcReplyObject(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id)
{
    // An error that is not null forces the result to null, whatever was passed.
    return CJsonObject{
        {"result", error.IsNull() ? result : CJsonValue()},
        {"error", error},
        {"id", id},
    };
}

std::string MakeRpcReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id)
{
    return WriteJson(MakeRpcReplyObject(result, error, id)) + "\n";
}

std::string MakeRpcRequest(const std::string& strMethod, const CJsonArray& params, const CJsonValue& id)
{
    return WriteJson(CJsonObject{{"method", strMethod}, {"params", params}, {"id", id}}) + "\n";
}

std::string MakeRpcErrorHttpReply(const CJsonValue& objError, const CJsonValue& id)
{
    // The error must be an object with an int code; otherwise these getters throw
    // std::runtime_error and no reply is made.
    const int nCode = FindJsonMember(objError.GetObj(), "code").GetInt();
    int nStatus = 500;
    if (nCode == RPC_INVALID_REQUEST)
        nStatus = 400;
    else if (nCode == RPC_METHOD_NOT_FOUND)
        nStatus = 404;
    return MakeHttpReply(nStatus, MakeRpcReply(CJsonValue(), objError, id), false);
}

void SendRpcErrorReply(std::ostream& stream, const CJsonValue& objError, const CJsonValue& id)
{
    stream << MakeRpcErrorHttpReply(objError, id) << std::flush;
}
