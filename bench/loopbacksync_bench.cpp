// The fixture chain synced over the peer protocol on 127.0.0.1: a node
// holding it (FixtureNodeDirectory) serves a node started on an empty data
// directory and connected only to it. Blocks per second from the second
// node's start until its best chain is the fixture's tip; the import of the
// same file beside it is BM_ImportFixtureChain (chainimport_bench.cpp).
#include "nodeprocess.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(sa);
    int nPort = -1;
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa)) == 0 &&
        getsockname(fd, reinterpret_cast<struct sockaddr*>(&sa), &len) == 0)
        nPort = ntohs(sa.sin_port);
    close(fd);
    return nPort;
}

// Waits until the log shows the text after nOffset; false when the process
// ended first.
bool WaitForLogText(pid_t pid, const std::string& strLog, size_t nOffset, const std::string& strText)
{
    while (ReadFrom(strLog, nOffset).find(strText) == std::string::npos) {
        if (pid < 0 || waitpid(pid, nullptr, WNOHANG) != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BM_LoopbackSyncFixtureChain(benchmark::State& state)
{
    const CNodeDirectory& dir = FixtureNodeDirectory();
    const int nPort = FreeLoopbackPort();
    if (!dir.fReady || nPort < 0) {
        state.SkipWithError("the fixture data directory or a port was not found");
        return;
    }
    const std::string strPort = std::to_string(nPort);
    std::vector<std::string> vSource;
    for (const std::string& strArg : dir.vArgs)
        if (strArg != "-listen=0")
            vSource.push_back(strArg);
    vSource.insert(vSource.end(), {"-listen=1", "-port=" + strPort, "-bind=127.0.0.1:" + strPort});
    const size_t nSourceLogStart =
        boost::filesystem::exists(dir.strLog) ? boost::filesystem::file_size(dir.strLog) : 0;
    const pid_t pidSource = Spawn(vSource);
    if (!WaitForLogText(pidSource, dir.strLog, nSourceLogStart, "\nDone loading\n")) {
        state.SkipWithError("the serving node did not start");
        return;
    }
    // The tip's line in the follower's log, as SetBestChain writes it.
    const std::string strTipLine = "  height=" + std::to_string(FIXTURE_TIP_HEIGHT) + "  ";

    for (auto _ : state) {
        const std::string strFollowerDir = TemporaryDirectory();
        const auto tStart = std::chrono::steady_clock::now();
        const pid_t pidFollower =
            Spawn({QUORVELLA_DAEMON, "-datadir=" + strFollowerDir, "-testnet", "-listen=0",
                   "-connect=127.0.0.1:" + strPort, "-upnp=0", "-discover=0", "-irc=0", "-dnsseed=0", "-dns=0",
                   "-staking=0", "-server=0"});
        if (!WaitForLogText(pidFollower, strFollowerDir + "/testnet/debug.log", 0, strTipLine)) {
            state.SkipWithError("the follower ended before it reached the tip");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count());
        kill(pidFollower, SIGTERM);
        WaitForExit(pidFollower);
        boost::filesystem::remove_all(strFollowerDir);
    }
    kill(pidSource, SIGTERM);
    WaitForExit(pidSource);
    state.SetItemsProcessed(state.iterations() * FIXTURE_TIP_HEIGHT);
}
BENCHMARK(BM_LoopbackSyncFixtureChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
