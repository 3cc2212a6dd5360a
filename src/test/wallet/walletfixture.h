// Helpers of the wallet-file tests: a fresh file per test and every record
// of a file as hex.
#ifndef QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
#define QUORVELLA_TEST_WALLET_WALLETFIXTURE_H

#include "support/serialize.h"
#include "support/uint256.h"
#include "test/wallet/filetestutil.h"
#include "wallet/db.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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

#endif  // QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
