#include "wallet/walletbackup.h"

#include "common/datadir.h"
#include "common/options.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/db.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Detaches the file: its shared handle closed, the environment
// checkpointed, its log sequence numbers reset. The caller holds cs_dbEnv
// and no handle is open on the file.
void DetachFile(const std::string& strFile)
{
    dbEnv.CloseDatabase(strFile);
    dbEnv.CheckpointAndResetLsn(strFile);
    dbEnv.mapFileUseCount.erase(strFile);
}

}  // namespace

void FlushWalletThread(void* parg)
{
    // The thread's own copy: the wallet's name may go before the thread does.
    const std::unique_ptr<std::string> pstrFile(static_cast<std::string*>(parg));
    const std::string& strFile = *pstrFile;
    NameThread("Quorvella-wallet");

    static bool fFlushThreadStarted = false;
    if (fFlushThreadStarted)
        return;
    fFlushThreadStarted = true;
    if (!OptionBool("-flushwallet", true))
        return;

    uint32_t nLastSeen = walletWriteCount;
    uint32_t nLastFlushed = walletWriteCount;
    int64_t nLastChange = CurrentTime();
    while (!fShuttingDown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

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
            WriteLog("Flushing wallet.dat\n");
            nLastFlushed = walletWriteCount;
            const int64_t nStart = CurrentTimeMillis();
            DetachFile(strFile);
            WriteLog("Flushed wallet.dat %lldms\n", static_cast<long long>(CurrentTimeMillis() - nStart));
        }
    }
}

bool BackupWallet(const CWallet& wallet, const std::string& strDest)
{
    if (!wallet.fHasFile)
        return false;
    const std::string& strFile = wallet.strFileName;
    while (!fShuttingDown) {
        {
            LOCK(dbEnv.cs_dbEnv);
            auto mi = dbEnv.mapFileUseCount.find(strFile);
            if (mi == dbEnv.mapFileUseCount.end() || mi->second == 0) {
                DetachFile(strFile);
                boost::filesystem::path pathSrc = DataDirectory(true) / strFile;
                boost::filesystem::path pathDest(strDest);
                if (boost::filesystem::is_directory(pathDest))
                    pathDest /= strFile;
                try {
                    boost::filesystem::copy_file(pathSrc, pathDest,
                                                 boost::filesystem::copy_options::overwrite_existing);
                    WriteLog("copied wallet.dat to %s\n", pathDest.string().c_str());
                    return true;
                } catch (const boost::filesystem::filesystem_error& e) {
                    WriteLog("error copying wallet.dat to %s - %s\n", pathDest.string().c_str(), e.what());
                    return false;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
