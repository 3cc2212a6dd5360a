// Helpers of the wallet tests: a wallet on a fresh file, and writes to a
// file that Berkeley DB refuses.
#ifndef QUORVELLA_TEST_WALLET_WALLETFAULTS_H
#define QUORVELLA_TEST_WALLET_WALLETFAULTS_H

#include "common/options.h"
#include "test/wallet/walletfixture.h"
#include "wallet/walletdb.h"
#include "wallet/walletsettings.h"

#include <db_cxx.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <string>

// The shared Berkeley DB handle of a file, refusing every put and delete
// of a key that begins with the prefix (all of them for an empty one).
class CRefusingDb : public Db
{
public:
    CRefusingDb(DbEnv* penv, const std::string& strPrefixIn) : Db(penv, 0), strPrefix(strPrefixIn) {}

    int put(DbTxn* ptxn, Dbt* pkey, Dbt* pdata, u_int32_t nFlags) override
    {
        return Refused(pkey) ? EACCES : Db::put(ptxn, pkey, pdata, nFlags);
    }
    int del(DbTxn* ptxn, Dbt* pkey, u_int32_t nFlags) override
    {
        return Refused(pkey) ? EACCES : Db::del(ptxn, pkey, nFlags);
    }

private:
    std::string strPrefix;

    bool Refused(const Dbt* pkey) const
    {
        return pkey->get_size() >= strPrefix.size() &&
               memcmp(pkey->get_data(), strPrefix.data(), strPrefix.size()) == 0;
    }
};

// While it lives, the file's writes and erases of records whose key begins
// with the prefix (the serialized record type, "\x04pool" for example; every
// record for an empty prefix) fail: new handles on the file take a shared
// handle that refuses them. The first such failure stops every later write
// of the process, as a failed write does; the destructor lets them go on. No handle may be open on the file when it is
// made or destroyed.
class CRefusedWrites
{
public:
    explicit CRefusedWrites(const std::string& strFileIn, const std::string& strPrefix = "")
        : strFile(strFileIn)
    {
        EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 0);
        dbEnv.CloseDatabase(strFile);
        Db* pdb = new CRefusingDb(&dbEnv.bdbEnv, strPrefix);
        EXPECT_EQ(pdb->open(nullptr, strFile.c_str(), "main", DB_BTREE, DB_THREAD, 0), 0);
        dbEnv.mapOpenDb[strFile] = pdb;
    }
    ~CRefusedWrites()
    {
        EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 0);
        // A refused write stops every later one (CDBEnv::fWriteFailed);
        // the next test starts afresh.
        dbEnv.fWriteFailed = false;
        dbEnv.CloseDatabase(strFile);
    }
    CRefusedWrites(const CRefusedWrites&) = delete;
    CRefusedWrites& operator=(const CRefusedWrites&) = delete;

private:
    std::string strFile;
};

// Sets an option of the wallet for the scope, and removes it afterwards;
// the wallet's settings are read from the options each time.
class COptionScope
{
public:
    COptionScope(const std::string& strNameIn, const std::string& strValue) : strName(strNameIn)
    {
        mapOptions[strName] = strValue;
        LoadWalletSettingsFromOptions();
    }
    ~COptionScope()
    {
        mapOptions.erase(strName);
        LoadWalletSettingsFromOptions();
    }

private:
    std::string strName;
};

// Creates a new wallet file and returns its name.
inline std::string NewWalletFile()
{
    const std::string strFile = FreshWalletFile();
    CWalletDB db(strFile, "cr+");
    return strFile;
}

#endif  // QUORVELLA_TEST_WALLET_WALLETFAULTS_H
