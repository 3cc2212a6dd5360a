// The command-line client: one command sent to a running server over HTTP
// (TLS with "-rpcssl") with the Basic credentials of "-rpcuser" and
// "-rpcpassword", the result or the error printed, and an exit code.
//
// The client does not check the server's TLS certificate: with "-rpcssl" the
// connection is encrypted, but the server is not authenticated.
#ifndef QUORVELLA_RPC_CLIENT_H
#define QUORVELLA_RPC_CLIENT_H

#include "rpc/json.h"

#include <cstdint>
#include <string>

// Sends the command to "-rpcconnect" (default 127.0.0.1) on "-rpcport"
// (default 3531, 1996 with "-testnet") and returns the reply object. Every
// failure is a std::runtime_error: no credentials configured, no
// connection, refused credentials (401), an HTTP error other than the
// JSON-RPC ones (400, 404, 500), an empty or unreadable reply.
CJsonObject CallRpcServer(const std::string& strMethod, const CJsonArray& params);

// The exit code of a server's error with the code nCode: its magnitude (at
// most INT_MAX), but 1 where the magnitude is 0 or a multiple of 256, which
// the shell would read as 0, success.
int ErrorExitCode(int64_t nCode);

// Skips the leading options of the arguments, converts and sends the
// command with its words and prints the outcome: a string result as it is,
// any other non-null result as pretty JSON, to standard output with exit
// code 0; "error: " and the error object with ErrorExitCode of its code, or
// "error: " and a runtime error's text with 87, to standard error. Other
// exceptions are reported and passed on.
int CommandLineRPC(int argc, char* argv[]);

// The program quorvella-cli: the command line's options, then
// "Quorvella.conf", then CommandLineRPC. 1 when the configuration file
// cannot be read or an exception other than a runtime error ended the call.
int RunCommandLineClient(int argc, char* argv[]);

#endif  // QUORVELLA_RPC_CLIENT_H
