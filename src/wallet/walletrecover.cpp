#include "wallet/walletrecover.h"

#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletload.h"

#include "support/clock.h"
#include "support/log.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

bool RecoverWalletFile(CDBEnv& env, const std::string& strFile, const SalvagedRecordFilter& fnKeep)
{
    if (!env.CheckFileHeader(strFile))
        return false;
    const std::string strFileBackup = FormatText("wallet.%lld.bak", static_cast<long long>(CurrentTime()));
    int ret = env.bdbEnv.dbrename(nullptr, strFile.c_str(), nullptr, strFileBackup.c_str(), DB_AUTO_COMMIT);
    if (ret != 0) {
        WriteLog("Failed to rename %s to %s\n", strFile.c_str(), strFileBackup.c_str());
        return false;
    }
    WriteLog("Renamed %s to %s\n", strFile.c_str(), strFileBackup.c_str());

    std::vector<CDbRecord> vSalvaged;
    bool fSuccess = env.Salvage(strFileBackup, true, vSalvaged);
    if (vSalvaged.empty()) {
        WriteLog("Salvage(aggressive) found no records in %s.\n", strFileBackup.c_str());
        return false;
    }
    WriteLog("Salvage(aggressive) found %zu records\n", vSalvaged.size());

    std::unique_ptr<Db> pdbCopy(new Db(&env.bdbEnv, 0));
    ret = pdbCopy->open(nullptr, strFile.c_str(), "main", DB_BTREE, DB_CREATE, S_IRUSR | S_IWUSR);
    if (ret > 0) {
        WriteLog("Cannot create database file %s\n", strFile.c_str());
        pdbCopy->close(0);
        return false;
    }

    DbTxn* ptxn = nullptr;
    if (env.bdbEnv.txn_begin(nullptr, &ptxn, DB_TXN_WRITE_NOSYNC) != 0)
        ptxn = nullptr;
    for (CDbRecord& record : vSalvaged) {
        if (fnKeep && !fnKeep(record))
            continue;
        Dbt datKey(record.first.data(), static_cast<u_int32_t>(record.first.size()));
        Dbt datValue(record.second.data(), static_cast<u_int32_t>(record.second.size()));
        // A key met again keeps its first value; only the operating
        // system's errors (positive codes) fail the recovery.
        if (pdbCopy->put(ptxn, &datKey, &datValue, DB_NOOVERWRITE) > 0)
            fSuccess = false;
    }
    if (ptxn != nullptr && ptxn->commit(0) != 0)
        fSuccess = false;
    if (pdbCopy->close(0) != 0)
        fSuccess = false;
    return fSuccess;
}

bool CWalletDB::Recover(CDBEnv& env, const std::string& strFile, bool fKeysOnly)
{
    if (!fKeysOnly)
        return RecoverWalletFile(env, strFile, SalvagedRecordFilter());

    // The key records that decode, tried on a wallet of their own.
    CWallet walletScratch;
    WalletScanTally tally;
    auto keepKeys = [&](const CDbRecord& record) {
        const char* pchKey = reinterpret_cast<const char*>(record.first.data());
        const char* pchValue = reinterpret_cast<const char*>(record.second.data());
        CDataStream ssKey(pchKey, pchKey + record.first.size(), STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(pchValue, pchValue + record.second.size(), STREAM_DISK, CLIENT_NUMBER);
        std::string strType, strErr;
        LOCK(walletScratch.cs_wallet);
        const bool fRead = ReadWalletRecord(&walletScratch, ssKey, ssValue, tally, strType, strErr);
        if (!IsKeyRecordType(strType))
            return false;
        if (!fRead) {
            WriteLog("WARNING: CWalletDB::Recover skipping %s: %s\n", strType.c_str(), strErr.c_str());
            return false;
        }
        return true;
    };
    return RecoverWalletFile(env, strFile, keepKeys);
}

bool CWalletDB::Recover(CDBEnv& env, const std::string& strFile) { return Recover(env, strFile, false); }
