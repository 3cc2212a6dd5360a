// The node's start-up and shutdown with the fixture chain, as a user meets
// them: build/quorvellad started on a data directory that holds the imported
// fixture chain and a wallet with the fixture key's 2,999 transactions. The
// time is from the process start to "Done loading" in its log; the counters
// are the start-up's own measures of the block index load and the wallet
// load, and the time from SIGTERM to the process's end. The bare index load
// beside it is BM_LoadFixtureIndex (chainimport_bench.cpp).
#include "test/chain/fixturechain.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Runs the program with the arguments; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& vArgs)
{
    std::vector<char*> vArgv;
    for (const std::string& strArg : vArgs)
        vArgv.push_back(const_cast<char*>(strArg.c_str()));
    vArgv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, vArgv[0], &actions, nullptr, vArgv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitForExit(pid_t pid)
{
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

std::string ReadFrom(const std::string& strPath, size_t nOffset)
{
    std::ifstream file(strPath, std::ios::binary);
    file.seekg(std::streamoff(nOffset));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The milliseconds of the log line that begins with strLabel.
double LoggedMillis(const std::string& strLog, const std::string& strLabel)
{
    size_t nPos = strLog.find("\n" + strLabel);
    return nPos == std::string::npos ? -1 : std::atof(strLog.c_str() + nPos + 1 + strLabel.size());
}

struct CNodeDirectory {
    std::string strDataDir;
    std::vector<std::string> vArgs;
    std::string strLog;
    bool fReady = false;
};

// A data directory with the fixture chain imported and the fixture key's
// transactions in its wallet, made once for the run and removed at exit.
const CNodeDirectory& FixtureNodeDirectory()
{
    static CNodeDirectory dir = [] {
        CNodeDirectory d;
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
        if (mkdtemp(&strTemplate[0]) == nullptr)
            std::abort();
        d.strDataDir = strTemplate;
        static std::string strRemove = strTemplate;
        std::atexit([] { boost::filesystem::remove_all(strRemove); });
        d.vArgs = {QUORVELLA_DAEMON, "-datadir=" + d.strDataDir, "-testnet", "-listen=0", "-connect=127.0.0.1:1",
                   "-upnp=0", "-discover=0", "-irc=0", "-dnsseed=0", "-dns=0", "-staking=0", "-server=0"};
        d.strLog = d.strDataDir + "/testnet/debug.log";
        // The wallet first: the import then records the key's coins in it.
        pid_t pid = Spawn({QUORVELLA_FIXTURE_WALLET, d.strDataDir});
        if (pid < 0 || WaitForExit(pid) != 0)
            return d;
        std::vector<std::string> vImport = d.vArgs;
        vImport.push_back("-loadblock=" + FixtureChainPath());
        pid = Spawn(vImport);
        d.fReady = pid >= 0 && WaitForExit(pid) == 0;
        return d;
    }();
    return dir;
}

void BM_NodeStartupAndShutdown(benchmark::State& state)
{
    const CNodeDirectory& dir = FixtureNodeDirectory();
    if (!dir.fReady) {
        state.SkipWithError("the fixture data directory was not made");
        return;
    }
    double dIndexMs = 0, dWalletMs = 0, dShutdownMs = 0;
    for (auto _ : state) {
        const size_t nLogStart = boost::filesystem::file_size(dir.strLog);
        const auto tStart = std::chrono::steady_clock::now();
        const pid_t pid = Spawn(dir.vArgs);
        std::string strRun;
        while ((strRun = ReadFrom(dir.strLog, nLogStart)).find("\nDone loading\n") == std::string::npos) {
            if (pid < 0 || waitpid(pid, nullptr, WNOHANG) != 0) {
                state.SkipWithError("the node ended before it was done loading");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto tDone = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(tDone - tStart).count());
        dIndexMs += LoggedMillis(strRun, " block index ");
        dWalletMs += LoggedMillis(strRun, " wallet      ");

        const auto tStop = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        if (WaitForExit(pid) != 0) {
            state.SkipWithError("the node did not stop with exit code 0");
            return;
        }
        dShutdownMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStop).count();
    }
    const double dRuns = double(state.iterations());
    state.counters["index_ms"] = dIndexMs / dRuns;
    state.counters["wallet_ms"] = dWalletMs / dRuns;
    state.counters["shutdown_ms"] = dShutdownMs / dRuns;
}
BENCHMARK(BM_NodeStartupAndShutdown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
