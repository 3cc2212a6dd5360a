#include "wallet/walletrecover.h"

#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletload.h"

#include "support/clock.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

// Writes the records that fnKeep accepts into the new file strSalvaged, in
// order, the first of equal keys winning; false on an error of the
// operating system (logged).
bool WriteSalvagedFile(CDBEnv& env, const std::string& strSalvaged, std::vector<CDbRecord>& vSalvaged,
                       const SalvagedRecordFilter& fnKeep)
{
    std::unique_ptr<Db> pdbCopy(new Db(&env.bdbEnv, 0));
    int ret = pdbCopy->open(nullptr, strSalvaged.c_str(), "main", DB_BTREE, DB_CREATE | DB_EXCL,
                            S_IRUSR | S_IWUSR);
    if (ret != 0) {
        WriteLog("Cannot create database file %s\n", strSalvaged.c_str());
        pdbCopy->close(0);
        return false;
    }

    bool fWritten = true;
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
            fWritten = false;
    }
    if (ptxn != nullptr && ptxn->commit(0) != 0)
        fWritten = false;
    if (pdbCopy->close(0) != 0)
        fWritten = false;
    if (!fWritten)
        WriteLog("Cannot write database file %s\n", strSalvaged.c_str());
    return fWritten;
}

// Removes strFile of env, which no handle has open, when it exists; false
// when that fails.
bool RemoveIfPresent(CDBEnv& env, const std::string& strFile)
{
    boost::system::error_code ec;
    boost::filesystem::remove(env.envDirectory / strFile, ec);
    return !ec;
}

}  // namespace

std::string SalvagedFileName(const std::string& strFile) { return strFile + ".salvaged"; }

bool RecoverWalletFile(CDBEnv& env, const std::string& strFile, const SalvagedRecordFilter& fnKeep)
{
    if (!env.CheckFileHeader(strFile))
        return false;
    const std::string strSalvaged = SalvagedFileName(strFile);
    // What an earlier recovery left.
    if (!RemoveIfPresent(env, strSalvaged)) {
        WriteLog("Cannot remove stale database file %s\n", strSalvaged.c_str());
        return false;
    }

    std::vector<CDbRecord> vSalvaged;
    const bool fSalvaged = env.Salvage(strFile, true, vSalvaged);
    if (vSalvaged.empty()) {
        WriteLog("Salvage(aggressive) found no records in %s.\n", strFile.c_str());
        return false;
    }
    WriteLog("Salvage(aggressive) found %zu records\n", vSalvaged.size());

    if (!WriteSalvagedFile(env, strSalvaged, vSalvaged, fnKeep)) {
        if (!RemoveIfPresent(env, strSalvaged))
            WriteLog("Cannot remove database file %s\n", strSalvaged.c_str());
        WriteLog("%s is left as it was\n", strFile.c_str());
        return false;
    }
    if (!fSalvaged) {
        WriteLog("Salvage of %s met errors: %s is left as it was, the records read are in %s\n",
                 strFile.c_str(), strFile.c_str(), strSalvaged.c_str());
        return false;
    }

    // The damaged file goes to the backup's name and the salvaged one to the
    // file's in one transaction: a crash leaves the one or the other, never
    // neither.
    const std::string strFileBackup = FormatText("wallet.%lld.bak", static_cast<long long>(CurrentTime()));
    DbTxn* ptxn = nullptr;
    int ret = env.bdbEnv.txn_begin(nullptr, &ptxn, 0);
    if (ret == 0)
        ret = env.bdbEnv.dbrename(ptxn, strFile.c_str(), nullptr, strFileBackup.c_str(), 0);
    if (ret == 0)
        ret = env.bdbEnv.dbrename(ptxn, strSalvaged.c_str(), nullptr, strFile.c_str(), 0);
    if (ret == 0)
        ret = ptxn->commit(0);
    else if (ptxn != nullptr)
        ptxn->abort();
    if (ret != 0) {
        WriteLog("Failed to rename %s to %s: %s is left as it was, the records read are in %s\n",
                 strFile.c_str(), strFileBackup.c_str(), strFile.c_str(), strSalvaged.c_str());
        return false;
    }
    WriteLog("Renamed %s to %s\n", strFile.c_str(), strFileBackup.c_str());
    return true;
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
