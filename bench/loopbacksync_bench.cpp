// The fixture chain synced over the peer protocol on 127.0.0.1: one or three
// nodes holding it (FixtureNodeDirectory and copies of it) serve a node
// started on an empty data directory and connected only to them. Blocks per
// second from the end of the second node's start-up ("Done loading", after
// which it connects) until its best chain is the fixture's tip, as the
// import of the same file beside it, BM_ImportFixtureChain
// (chainimport_bench.cpp), times the import alone; the counter "startup"
// is the seconds before, most of them the new wallet's key pool written
// key by key.
//
// With QUORVELLA_BENCH_BASE_DAEMON naming another build's quorvellad (an
// earlier commit's, say), the same syncs run with that program too, as
// BM_LoopbackSyncFixtureChainBase, for a before-and-after comparison in one
// run.
#include "nodeprocess.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int MAX_SOURCES = 3;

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

// Waits until the log shows the text after nOffset, reading only what was
// added since the last look (the nodes share the machine with the reader),
// and moves nOffset behind the text; false when the process ended first.
bool WaitForLogText(pid_t pid, const std::string& strLog, size_t& nOffset, const std::string& strText)
{
    std::string strTail;  // the bytes from nOffset on that were read
    for (;;) {
        const std::string strNew = ReadFrom(strLog, nOffset + strTail.size());
        strTail += strNew;
        const size_t nFound = strTail.find(strText);
        if (nFound != std::string::npos) {
            nOffset += nFound + strText.size();
            return true;
        }
        // Only the end that may begin the text is kept.
        if (strTail.size() >= strText.size()) {
            const size_t nDrop = strTail.size() - strText.size() + 1;
            strTail.erase(0, nDrop);
            nOffset += nDrop;
        }
        if (pid < 0 || waitpid(pid, nullptr, WNOHANG) != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The data directories of the sources: the fixture node's and copies of it,
// made once while no node runs in it.
const std::vector<std::string>& SourceDirectories()
{
    static const std::vector<std::string> vDirs = [] {
        std::vector<std::string> v;
        const CNodeDirectory& dir = FixtureNodeDirectory();
        if (!dir.fReady)
            return v;
        v.push_back(dir.strDataDir);
        for (int i = 1; i < MAX_SOURCES; i++) {
            const std::string strCopy = TemporaryDirectory();
            boost::system::error_code ec;
            boost::filesystem::copy(dir.strDataDir, strCopy, boost::filesystem::copy_options::recursive, ec);
            if (ec)
                return std::vector<std::string>();
            v.push_back(strCopy);
        }
        return v;
    }();
    return vDirs;
}

// The node arguments every process of the benchmark gets, on the data
// directory, with its program.
std::vector<std::string> NodeArgs(const std::string& strDaemon, const std::string& strDataDir)
{
    return {strDaemon, "-datadir=" + strDataDir, "-testnet", "-upnp=0", "-discover=0", "-irc=0", "-dnsseed=0",
            "-dns=0", "-staking=0", "-server=0"};
}

void SyncFixtureChain(benchmark::State& state, const std::string& strDaemon)
{
    const int nSources = static_cast<int>(state.range(0));
    const std::vector<std::string>& vDirs = SourceDirectories();
    if (int(vDirs.size()) < nSources) {
        state.SkipWithError("the fixture data directories were not made");
        return;
    }
    // Each source listens on a port of its own and connects to nothing.
    std::vector<pid_t> vSources;
    std::vector<std::string> vConnect;
    bool fStarted = true;
    for (int i = 0; i < nSources && fStarted; i++) {
        const int nPort = FreeLoopbackPort();
        const std::string strPort = std::to_string(nPort);
        std::vector<std::string> vArgs = NodeArgs(strDaemon, vDirs[i]);
        vArgs.insert(vArgs.end(), {"-listen=1", "-port=" + strPort, "-bind=127.0.0.1:" + strPort,
                                   "-connect=127.0.0.1:1"});
        const std::string strLog = vDirs[i] + "/testnet/debug.log";
        size_t nLogStart = boost::filesystem::exists(strLog) ? boost::filesystem::file_size(strLog) : 0;
        const pid_t pid = Spawn(vArgs);
        fStarted = nPort > 0 && WaitForLogText(pid, strLog, nLogStart, "\nDone loading\n");
        if (pid >= 0)
            vSources.push_back(pid);
        vConnect.push_back("-connect=127.0.0.1:" + strPort);
    }
    // The tip's line in the follower's log, as SetBestChain writes it.
    const std::string strTipLine = "  height=" + std::to_string(FIXTURE_TIP_HEIGHT) + "  ";

    double dStartupSeconds = 0;
    for (auto _ : state) {
        if (!fStarted) {
            state.SkipWithError("a serving node did not start");
            break;
        }
        const std::string strFollowerDir = TemporaryDirectory();
        std::vector<std::string> vArgs = NodeArgs(strDaemon, strFollowerDir);
        vArgs.push_back("-listen=0");
        vArgs.insert(vArgs.end(), vConnect.begin(), vConnect.end());
        const std::string strLog = strFollowerDir + "/testnet/debug.log";
        size_t nLogRead = 0;
        const auto tSpawn = std::chrono::steady_clock::now();
        const pid_t pidFollower = Spawn(vArgs);
        const bool fLoaded = WaitForLogText(pidFollower, strLog, nLogRead, "\nDone loading\n");
        const auto tStart = std::chrono::steady_clock::now();
        if (!fLoaded || !WaitForLogText(pidFollower, strLog, nLogRead, strTipLine)) {
            state.SkipWithError("the follower ended before it reached the tip");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count());
        dStartupSeconds += std::chrono::duration<double>(tStart - tSpawn).count();
        kill(pidFollower, SIGTERM);
        WaitForExit(pidFollower);
        boost::filesystem::remove_all(strFollowerDir);
    }
    for (pid_t pid : vSources) {
        kill(pid, SIGTERM);
        WaitForExit(pid);
    }
    state.SetItemsProcessed(state.iterations() * FIXTURE_TIP_HEIGHT);
    state.counters["sources"] = nSources;
    state.counters["startup"] = benchmark::Counter(dStartupSeconds, benchmark::Counter::kAvgIterations);
}

void BM_LoopbackSyncFixtureChain(benchmark::State& state)
{
    SyncFixtureChain(state, QUORVELLA_DAEMON);
}
BENCHMARK(BM_LoopbackSyncFixtureChain)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_LoopbackSyncFixtureChainBase(benchmark::State& state)
{
    const char* pszBase = std::getenv("QUORVELLA_BENCH_BASE_DAEMON");
    if (pszBase == nullptr || *pszBase == '\0') {
        state.SkipWithError("QUORVELLA_BENCH_BASE_DAEMON names no program to compare with");
        return;
    }
    SyncFixtureChain(state, pszBase);
}
BENCHMARK(BM_LoopbackSyncFixtureChainBase)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
