// The data directory of the benchmarks that write block files or the index
// in the main benchmark binary: a scratch directory for the whole run, named
// through "-datadir" and removed at exit.
#ifndef QUORVELLA_BENCH_SCRATCHDIR_H
#define QUORVELLA_BENCH_SCRATCHDIR_H

#include "common/options.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <string>

inline const boost::filesystem::path& ScratchDataDirectory()
{
    static const boost::filesystem::path path = [] {
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
        if (mkdtemp(&strTemplate[0]) == nullptr)
            abort();
        mapOptions["-datadir"] = strTemplate;
        std::atexit([] { boost::filesystem::remove_all(mapOptions["-datadir"]); });
        return boost::filesystem::path(strTemplate);
    }();
    return path;
}

#endif  // QUORVELLA_BENCH_SCRATCHDIR_H
