// build/quorvellad on the fixture's data directory (nodeprocess.h) with its
// RPC server on a free loopback port and the benchmarks' credentials
// (rpcloopback.h), started once for the whole run and stopped at exit.
#ifndef QUORVELLA_BENCH_RPCNODE_H
#define QUORVELLA_BENCH_RPCNODE_H

#include "nodeprocess.h"
#include "rpcloopback.h"

#include "support/util.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

// The node's RPC port once it answers (up to two minutes); 0 when it did not
// start.
inline unsigned short FixtureRpcNodePort()
{
    static const unsigned short nPort = []() -> unsigned short {
        const CNodeDirectory& dir = FixtureNodeDirectory();
        if (!dir.fReady)
            return 0;
        const unsigned short n = FreePort();
        std::vector<std::string> vArgs = dir.vArgs;
        vArgs.erase(std::remove(vArgs.begin(), vArgs.end(), std::string("-server=0")), vArgs.end());
        vArgs.insert(vArgs.end(), {"-server", "-rpcport=" + NumberText(n), "-rpcuser=" + strBenchRpcUser,
                                   "-rpcpassword=" + strBenchRpcPassword});
        static pid_t pid = Spawn(vArgs);
        if (pid < 0)
            return 0;
        std::atexit([] {
            kill(pid, SIGTERM);
            WaitForExit(pid);
        });
        for (int i = 0; i < 1200; i++) {
            try {
                if (!CRpcClient(n).Ask(RpcRequest("{\"method\":\"getblockcount\",\"params\":[],\"id\":1}")).empty())
                    return n;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }();
    return nPort;
}

#endif  // QUORVELLA_BENCH_RPCNODE_H
