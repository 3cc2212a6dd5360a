// JSON-RPC framing: one request read from its JSON object, reply and error
// objects, the client's request text, the error reply over HTTP, and the one
// table of error codes that the server and every command use.
//
// Failures are thrown as the error object itself (a CJsonValue holding
// {"code": ..., "message": ...}), never wrapped in a std::exception, so that
// the dispatcher and the connection thread can tell them from runtime errors.
#ifndef QUORVELLA_RPC_JSONRPC_H
#define QUORVELLA_RPC_JSONRPC_H

#include "rpc/json.h"

#include <ostream>
#include <string>

// Every code the server produces; no other code is ever sent.
enum RpcErrorCode {
    // The body is not JSON, its top level is neither object nor array, or a
    // runtime error escaped the processing of a body or batch element.
    RPC_PARSE_ERROR = -32700,
    RPC_METHOD_NOT_FOUND = -32601,  // "Method not found"
    RPC_INVALID_REQUEST = -32600,   // a malformed request object
    // Any other failure: a handler's runtime error (usage texts and JSON type
    // errors among them), "No more PoW blocks".
    RPC_FAILURE = -1,
    RPC_SAFE_MODE = -2,          // "Safe mode: " and the warning
    RPC_WRONG_TYPE = -3,         // a value of the wrong type, "Invalid amount", the wrong kind of address
    RPC_WALLET_FAILURE = -4,     // a wallet operation failed
    RPC_INVALID_ITEM = -5,       // an invalid address or key, an unknown block or transaction
    RPC_NOT_ENOUGH_FUNDS = -6,
    RPC_OUT_OF_MEMORY = -7,      // while building work or a template
    RPC_INVALID_PARAMETER = -8,  // hex parameters, invalid values, an unopenable dump file
    RPC_NOT_CONNECTED = -9,      // "Quorvella is not connected!"
    RPC_DOWNLOADING = -10,       // "Quorvella is downloading blocks..."
    RPC_INVALID_ACCOUNT = -11,   // "Invalid account name"
    RPC_KEYPOOL_EMPTY = -12,
    RPC_UNLOCK_NEEDED = -13,     // or unlocked for staking only
    RPC_WRONG_PASSPHRASE = -14,
    RPC_WRONG_ENCRYPTION_STATE = -15,
    RPC_ENCRYPTION_FAILED = -16,
    RPC_ALREADY_UNLOCKED = -17,
    RPC_DATABASE_FAILURE = -20,  // "database error"
    RPC_DECODE_FAILURE = -22,    // a transaction or block not decoded or rejected
};

// The error object: "code", then "message".
CJsonValue MakeRpcError(int nCode, const std::string& strMessage);

// One request. Built empty (null id, no name, no parameters) so that an
// error reply can always quote its id.
class CRpcRequest
{
public:
    CJsonValue id;
    std::string strMethod;
    CJsonArray params;

    // Fills the request from its JSON value or throws an error object
    // (-32600). The id is read first, so later errors carry it. Logs
    // "ThreadRPCServer method=<name>", except for getwork and
    // getblocktemplate.
    void Parse(const CJsonValue& valRequest);
};

// The reply object: "result" (null whenever the error is not), "error", "id".
CJsonValue MakeRpcReplyObject(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id);
// Its compact text and a line feed.
std::string MakeRpcReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id);

// The client's request: "method", "params", "id", compact, and a line feed.
std::string MakeRpcRequest(const std::string& strMethod, const CJsonArray& params, const CJsonValue& id);

// One complete HTTP reply carrying the error object: status 400 for -32600,
// 404 for -32601, 500 for every other code; the connection is to be closed
// afterwards ("Connection: close").
std::string MakeRpcErrorHttpReply(const CJsonValue& objError, const CJsonValue& id);
// Writes that reply and flushes.
void SendRpcErrorReply(std::ostream& stream, const CJsonValue& objError, const CJsonValue& id);

#endif  // QUORVELLA_RPC_JSONRPC_H
