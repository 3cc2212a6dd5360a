#include "common/datadir.h"

#include "common/options.h"
#include "support/log.h"
#include "support/sync.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool fTestNet = false;

namespace {

// Set (with release order) once the path of that kind is final; a reader that
// sees it set may read the path without the lock.
std::atomic<bool> fPathCached[2] = {{false}, {false}};

struct CDataDirectoryCache {
    CReentrantMutex cs;
    boost::filesystem::path path[2];
};

// Built on first use, so that callers from other static initialisers are safe.
CDataDirectoryCache& Cache()
{
    static CDataDirectoryCache cache;
    return cache;
}

const boost::filesystem::path& EmptyPath()
{
    static const boost::filesystem::path pathEmpty;
    return pathEmpty;
}

// An absolute path from the environment variable, else HOME joined with the
// given relative path; empty when neither is usable.
boost::filesystem::path UserFolder(const char* pszVariable, const char* pszUnderHome)
{
    const char* pszValue = getenv(pszVariable);
    if (pszValue && pszValue[0] == '/')
        return boost::filesystem::path(pszValue);
    const char* pszHome = getenv("HOME");
    if (pszHome && pszHome[0] == '/')
        return boost::filesystem::path(pszHome) / pszUnderHome;
    return boost::filesystem::path();
}

std::string ErrorText(int nError)
{
    char buf[256];
    return strerror_r(nError, buf, sizeof(buf));
}

}  // namespace

const boost::filesystem::path& DataDirectory(bool fNetSpecific)
{
    const int nKind = fNetSpecific ? 1 : 0;
    CDataDirectoryCache& cache = Cache();
    if (fPathCached[nKind].load(std::memory_order_acquire))
        return cache.path[nKind];

    LOCK(cache.cs);
    if (fPathCached[nKind].load(std::memory_order_relaxed))
        return cache.path[nKind];

    boost::filesystem::path path;
    auto it = mapOptions.find("-datadir");
    if (it != mapOptions.end()) {
        // An empty value is the current directory.
        path = boost::filesystem::absolute(it->second);
        boost::system::error_code ec;
        if (!boost::filesystem::is_directory(path, ec))
            return EmptyPath();
    } else {
        path = DefaultDataDirectory();
    }
    if (fNetSpecific && fTestNet)
        path /= "testnet";
    // The data directory holds the wallet, the log of every payment and the
    // RPC password: a new one is its user's alone.
    if (boost::filesystem::create_directory(path))
        boost::filesystem::permissions(path, boost::filesystem::owner_all);

    cache.path[nKind] = path;
    fPathCached[nKind].store(true, std::memory_order_release);
    return cache.path[nKind];
}

boost::filesystem::path DefaultDataDirectory()
{
    return ShellFolderPath(SHELL_FOLDER_APPDATA, true) / "Quorvella";
}

boost::filesystem::path ShellFolderPath(ShellFolder folder, bool fCreate)
{
    boost::filesystem::path path = folder == SHELL_FOLDER_STARTUP
                                       ? UserFolder("XDG_CONFIG_HOME", ".config") / "autostart"
                                       : UserFolder("XDG_DATA_HOME", ".local/share");
    boost::system::error_code ec;
    if (!path.has_root_directory() || (fCreate && !boost::filesystem::is_directory(path, ec) &&
                                       !boost::filesystem::create_directories(path, ec))) {
        WriteLog("SHGetSpecialFolderPathA() failed, could not obtain requested path.\n");
        return boost::filesystem::path();
    }
    return path;
}

bool ReplaceFile(const boost::filesystem::path& source,
                 const boost::filesystem::path& destination)
{
    return rename(source.c_str(), destination.c_str()) == 0;
}

bool CommitFile(FILE* file)
{
    bool fDone = true;
    if (fflush(file) != 0) {
        WriteLog("CommitFile() : fflush failed: %s\n", ErrorText(errno).c_str());
        fDone = false;
    }
    if (fsync(fileno(file)) != 0) {
        WriteLog("CommitFile() : fsync failed: %s\n", ErrorText(errno).c_str());
        fDone = false;
    }
    return fDone;
}
