#include "wallet/walletbackup.h"

#include "common/datadir.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/db.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

void (*pfnFlushSleepMs)(int nMilliseconds) = SleepMs;

namespace {

// Copies the file into a new file that only its owner may read or write
// (whatever the umask and the source's mode), committed to disk; false, with
// errno set, on any failure.
bool CopyToNewOwnerOnlyFile(const fs::path& pathSrc, const fs::path& pathDest)
{
    const int fdSrc = open(pathSrc.string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fdSrc < 0)
        return false;
    const int fdDest = open(pathDest.string().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fdDest < 0) {
        const int nError = errno;
        close(fdSrc);
        errno = nError;
        return false;
    }
    bool fOk = fchmod(fdDest, 0600) == 0;
    char buffer[65536];
    while (fOk) {
        const ssize_t nRead = read(fdSrc, buffer, sizeof(buffer));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0) {
            fOk = nRead == 0;
            break;
        }
        for (ssize_t nDone = 0; fOk && nDone < nRead;) {
            const ssize_t nWritten = write(fdDest, buffer + nDone, size_t(nRead - nDone));
            if (nWritten < 0 && errno == EINTR)
                continue;
            fOk = nWritten > 0;
            nDone += nWritten > 0 ? nWritten : 0;
        }
    }
    fOk = fOk && fsync(fdDest) == 0;
    const int nError = errno;
    close(fdSrc);
    fOk = close(fdDest) == 0 && fOk;
    if (!fOk) {
        boost::system::error_code ecRemove;
        fs::remove(pathDest, ecRemove);
        errno = nError != 0 ? nError : EIO;
    }
    return fOk;
}

// Copies the detached wallet file at pathSrc to strDest (into it, under
// strFile, when it is a directory). The copy goes to a new file beside the
// destination and is renamed into place, so the wallet file is never opened
// for writing and a failed copy leaves the destination as it was; a
// destination that is the wallet file itself, under any name or link, or a
// symbolic link, is refused.
bool CopyDetachedFile(const fs::path& pathSrc, const std::string& strDest, const std::string& strFile)
{
    fs::path pathDest(strDest);
    boost::system::error_code ec;
    if (fs::is_directory(pathDest, ec))
        pathDest /= strFile;
    const std::string strShown = pathDest.string();
    if (fs::equivalent(pathSrc, pathDest, ec)) {
        WriteLog("error copying wallet.dat to %s - %s\n", strShown.c_str(), "the destination is the wallet file itself");
        return false;
    }
    // A link at the name is not followed: what it points to may be anyone's.
    if (fs::is_symlink(pathDest, ec)) {
        WriteLog("error copying wallet.dat to %s - %s\n", strShown.c_str(), "the destination is a symbolic link");
        return false;
    }

    const fs::path pathTemp =
        pathDest.parent_path() / fs::unique_path(pathDest.filename().string() + ".%%%%-%%%%.tmp");
    ec.clear();  // the tests above leave theirs
    if (!CopyToNewOwnerOnlyFile(pathSrc, pathTemp))
        ec.assign(errno, boost::system::generic_category());
    else if (!ReplaceFile(pathTemp, pathDest))
        ec.assign(errno, boost::system::generic_category());
    if (ec) {
        boost::system::error_code ecRemove;
        fs::remove(pathTemp, ecRemove);
        WriteLog("error copying wallet.dat to %s - %s\n", strShown.c_str(), ec.message().c_str());
        return false;
    }
    WriteLog("copied wallet.dat to %s\n", strShown.c_str());
    return true;
}

}  // namespace

void FlushWalletThread(void* parg)
{
    // The thread's own copy: the wallet's name may go before the thread does.
    const std::unique_ptr<std::string> pstrFile(static_cast<std::string*>(parg));
    const std::string& strFile = *pstrFile;
    NameThread("Quorvella-wallet");

    // One flush thread per process, whichever wallet starts it first.
    static std::atomic<bool> fFlushThreadStarted{false};
    if (fFlushThreadStarted.exchange(true))
        return;

    uint32_t nLastSeen = walletWriteCount;
    uint32_t nLastFlushed = walletWriteCount;
    int64_t nLastChange = CurrentTime();
    while (!fShuttingDown) {
        pfnFlushSleepMs(500);

        const uint32_t nCount = walletWriteCount;
        if (nCount != nLastSeen) {
            nLastSeen = nCount;
            nLastChange = CurrentTime();
        }
        if (nLastFlushed == walletWriteCount || CurrentTime() - nLastChange < 2)
            continue;

        TRY_LOCK(dbEnv.cs_dbEnv, lockDb);
        if (!lockDb)
            continue;
        int nRefCount = 0;
        for (const auto& entry : dbEnv.mapFileUseCount)
            nRefCount += entry.second;
        if (nRefCount == 0 && !fShuttingDown && dbEnv.mapFileUseCount.count(strFile) != 0) {
            WriteLog("Flushing %s\n", strFile.c_str());
            nLastFlushed = walletWriteCount;
            const int64_t nStart = CurrentTimeMillis();
            if (dbEnv.DetachFile(strFile))
                WriteLog("Flushed %s %lldms\n", strFile.c_str(),
                         static_cast<long long>(CurrentTimeMillis() - nStart));
        }
    }
}

bool BackupWallet(const CWallet& wallet, const std::string& strDest)
{
    if (!wallet.fHasFile)
        return false;
    const std::string& strFile = wallet.strFileName;
    return dbEnv.WhenNoHandleOpen(strFile, [&] {
        AssertLockHeld(dbEnv.cs_dbEnv);
        // After a failed write the file alone is not the wallet.
        if (!dbEnv.DetachFile(strFile)) {
            WriteLog("error copying wallet.dat to %s - a write to it failed\n", strDest.c_str());
            return false;
        }
        return CopyDetachedFile(DataDirectory(true) / strFile, strDest, strFile);
    });
}
