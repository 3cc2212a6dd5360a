// Helpers of the wallet-file tests: a fresh file per test and every record
// of a file as hex; made-up wallet transactions.
#ifndef QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
#define QUORVELLA_TEST_WALLET_WALLETFIXTURE_H

#include "primitives/transaction.h"
#include "support/serialize.h"
#include "support/uint256.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/wallet/filetestutil.h"
#include "wallet/db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Key bytes -> value bytes, both as lower-case hex.
typedef std::map<std::string, std::string> HexRecords;

inline std::string Hex(const std::string& str) { return BytesToHex(str.begin(), str.end()); }

// Every record of the file, walked with a cursor of the handle.
inline HexRecords ReadHexRecords(CDB& db)
{
    HexRecords mapRecords;
    for (const auto& [strKey, strValue] : ReadRecords(db))
        mapRecords[Hex(strKey)] = Hex(strValue);
    return mapRecords;
}

// A file name no other test of the process uses.
inline std::string FreshWalletFile()
{
    static int nFiles = 0;
    return "wallet-test-" + std::to_string(++nFiles) + ".dat";
}

// A transaction at nTime with an input per out-point (when none, one of a
// foreign coin, output nTime) and the outputs given: distinct times, distinct
// ids.
inline CTransaction MadeUpTx(uint32_t nTime, const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
{
    CTransaction tx;
    tx.nTime = nTime;
    for (const COutPoint& prevout : vPrevOut)
        tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    if (vPrevOut.empty())
        tx.vin.push_back(CTxIn(FilledHash(0xee), nTime));
    tx.vout = vOut;
    return tx;
}

// Stores the accounting entry number nNumber of the account "", with amount
// and time 0, whose comment does not read: the map behind its NUL announces
// a pair that is not there. Through Berkeley DB itself, as the handle's
// writer only takes values that read.
inline void PutUnreadableAccountEntry(const std::string& strFile, uint64_t nNumber)
{
    CDB db(strFile.c_str(), "r+");
    CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
    ssKey << std::make_pair(std::make_pair(std::string("acentry"), std::string()), nNumber);
    const std::vector<unsigned char> vchValue =
        HexToBytes("40420f00" "0000000000000000" "0000000000000000" "00" "0378" "00" "01");
    Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));
    Dbt datValue(const_cast<unsigned char*>(vchValue.data()), static_cast<u_int32_t>(vchValue.size()));
    ASSERT_EQ(dbEnv.mapOpenDb[strFile]->put(nullptr, &datKey, &datValue, 0), 0);
}

// The locks Berkeley DB holds in the environment: a cursor left open keeps
// one on its page.
inline uint32_t HeldDbLocks()
{
    DB_LOCK_STAT* pstat = nullptr;
    EXPECT_EQ(dbEnv.bdbEnv.lock_stat(&pstat, 0), 0);
    const uint32_t nLocks = pstat != nullptr ? pstat->st_nlocks : 0;
    free(pstat);
    return nLocks;
}

#endif  // QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
