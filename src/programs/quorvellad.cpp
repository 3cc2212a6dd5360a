// quorvellad: the node without GUI, the one every script and test drives.
// It reads the command line and "Quorvella.conf", answers the hub on the
// console, runs the start-up, waits for a request to stop (a termination
// signal, the "stop" command, ...) and runs the shutdown.
//   quorvellad [options]        "-?" or "--help" lists the options
// Exit codes: 0 after a normal run (and after the help text or a
// "-loadblock" import), 1 when the node does not start (its RPC server
// included) or fails, or when a wallet write failed while it ran.
#include "common/config.h"
#include "common/datadir.h"
#include "common/options.h"
#include "node/consolehooks.h"
#include "node/frontendwiring.h"
#include "node/helptext.h"
#include "node/nodestate.h"
#include "node/rpcseam.h"
#include "node/shutdownsequence.h"
#include "node/startupsequence.h"
#include "rpc/listener.h"
#include "support/log.h"
#include "wallet/db.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    ParseCommandLineOptions(argc, argv);
    if (mapOptions.count("-?") || mapOptions.count("--help")) {
        fputs(BuildOptionsHelpText().c_str(), stdout);
        return 0;
    }
    try {
        if (!boost::filesystem::is_directory(DataDirectory(false))) {
            fprintf(stderr, "Error: Specified data directory \"%s\" does not exist.\n",
                    OptionString("-datadir", "").c_str());
            return 1;
        }
        std::string strError;
        if (!ReadConfigFileOptions(mapOptions, mapMultiOptions, strError)) {
            fprintf(stderr, "%s\n", strError.c_str());
            return 1;
        }

        CQuitWaiter quitWaiter;
        WireFrontEnd(ConnectConsoleFrontEnd, InstallRpcServer);
        // A headless node is a server unless told otherwise.
        OptionSetDefaultBool("-server", true);
        fDaemonMode = true;

        if (!RunStartupSequence())
            return 1;
        quitWaiter.Wait();
        RunShutdownSequence();
        if (RpcServerFailed())
            return 1;
        if (dbEnv.fWriteFailed) {
            fputs("Error: a wallet write failed; the next start recovers the wallet file from its logs\n", stderr);
            return 1;
        }
    } catch (const std::exception& e) {
        ReportException(&e, "Runaway exception");
        return 1;
    } catch (...) {
        ReportException(nullptr, "Runaway exception");
        return 1;
    }
    return 0;
}
