// quorvella-cli: sends one command to a running node's RPC server and prints
// the answer.
//   quorvella-cli [options] <command> [parameters...]
// Options: "-rpcuser", "-rpcpassword", "-rpcconnect", "-rpcport", "-rpcssl",
// "-testnet", "-datadir", "-conf"; "Quorvella.conf" is read for what the
// command line leaves out. Exit codes: 0, the magnitude of the server's
// error code, 87 for a failure of the client, 1 when the configuration file
// cannot be read.
#include "rpc/client.h"

int main(int argc, char* argv[])
{
    return RunCommandLineClient(argc, argv);
}
