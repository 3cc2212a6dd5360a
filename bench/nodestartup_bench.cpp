// The node's start-up and shutdown with the fixture chain, as a user meets
// them: build/quorvellad started on a data directory that holds the imported
// fixture chain and a wallet with the fixture key's 2,999 transactions. The
// time is from the process start to "Done loading" in its log; the counters
// are the start-up's own measures of the block index load and the wallet
// load, and the time from SIGTERM to the process's end. The bare index load
// beside it is BM_LoadFixtureIndex (chainimport_bench.cpp).
#include "nodeprocess.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

// The milliseconds of the log line that begins with strLabel.
double LoggedMillis(const std::string& strLog, const std::string& strLabel)
{
    size_t nPos = strLog.find("\n" + strLabel);
    return nPos == std::string::npos ? -1 : std::atof(strLog.c_str() + nPos + 1 + strLabel.size());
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
