// The benchmarks' node processes: build/quorvellad (QUORVELLA_DAEMON) run
// with arguments, waited for and read through its log, and the data
// directory of a node holding the fixture chain and the fixture key's
// wallet, made once for the run.
#ifndef QUORVELLA_BENCH_NODEPROCESS_H
#define QUORVELLA_BENCH_NODEPROCESS_H

#include "test/chain/fixturechain.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs the program with the arguments; its pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& vArgs)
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

inline int WaitForExit(pid_t pid)
{
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

inline std::string ReadFrom(const std::string& strPath, size_t nOffset)
{
    std::ifstream file(strPath, std::ios::binary);
    file.seekg(std::streamoff(nOffset));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A new directory under the system's temporary folder, removed at exit.
inline std::string TemporaryDirectory()
{
    std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
    if (mkdtemp(&strTemplate[0]) == nullptr)
        std::abort();
    static std::vector<std::string> vRemove;
    if (vRemove.empty())
        std::atexit([] {
            for (const std::string& strPath : vRemove)
                boost::filesystem::remove_all(strPath);
        });
    vRemove.push_back(strTemplate);
    return strTemplate;
}

struct CNodeDirectory {
    std::string strDataDir;
    std::vector<std::string> vArgs;
    std::string strLog;
    bool fReady = false;
};

// A data directory with the fixture chain imported and the fixture key's
// transactions in its wallet, made once for the run and removed at exit.
inline const CNodeDirectory& FixtureNodeDirectory()
{
    static CNodeDirectory dir = [] {
        CNodeDirectory d;
        d.strDataDir = TemporaryDirectory();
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

#endif  // QUORVELLA_BENCH_NODEPROCESS_H
