// The data directory of the benchmarks that replace the chain state: a
// scratch directory on the test network.
#ifndef QUORVELLA_BENCH_SCRATCHNET_H
#define QUORVELLA_BENCH_SCRATCHNET_H

#include "common/datadir.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <string>

// Makes the process's data directory a new scratch directory, removed at
// exit, and puts the process on the test network; later calls do nothing.
inline void UseScratchTestNetwork()
{
    static const bool fDone = [] {
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
        if (mkdtemp(&strTemplate[0]) == nullptr)
            std::abort();
        setenv("XDG_DATA_HOME", strTemplate.c_str(), 1);
        static std::string strRemove = strTemplate;
        std::atexit([] { boost::filesystem::remove_all(strRemove); });
        SetLogFilePath((boost::filesystem::path(strTemplate) / "debug.log").string());
        DataDirectory(false);  // the parent of "testnet"
        fTestNet = true;
        return true;
    }();
    (void)fDone;
}

#endif  // QUORVELLA_BENCH_SCRATCHNET_H
