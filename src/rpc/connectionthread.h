// The thread that serves one RPC connection: it reads HTTP requests one
// after another, refuses those without the configured Basic credentials,
// runs each JSON-RPC request or batch through the command table and writes
// one reply per request, until the client asks to close, an error reply has
// gone out, the connection breaks or the node shuts down.
#ifndef QUORVELLA_RPC_CONNECTIONTHREAD_H
#define QUORVELLA_RPC_CONNECTIONTHREAD_H

#include "rpc/jsonrpc.h"
#include "support/sync.h"

#include <string>

class AcceptedConnection;

// Held only while a connection thread raises or lowers ROLE_RPC_HANDLERS.
// It is never destroyed: a thread that lowered the counter may still be
// leaving the lock when the stop, which waits for the counter, lets the
// process exit.
extern CReentrantMutex& cs_rpcHandlers;

// Writes a line about a client refused before it authorized (a wrong
// password, no room for its connection): at most 10 such lines a minute,
// whoever the clients are; the first line after some were held back says how
// many. Any thread.
void LogRefusedRpcClient(const std::string& strLine);

// The thread's body, named "Quorvella-rpchand" and counted under
// ROLE_RPC_HANDLERS; it owns the connection and deletes it when it ends.
void ServeRpcConnection(AcceptedConnection* conn);

// The reply text of one request body: a single request's reply, or a
// batch's array of replies (each element's failure in its own reply). A
// single request's failure, or a body that is no JSON object or array, is
// thrown: an error object, or a runtime error for the caller to send as
// -32700. request is the single request as far as it was read, for the id of
// the error reply.
std::string ProcessRpcBody(const std::string& strBody, CRpcRequest& request);

#endif  // QUORVELLA_RPC_CONNECTIONTHREAD_H
