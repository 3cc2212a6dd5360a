// Helpers of the wallet-file tests: a fresh file per test and every record
// of a file as hex.
#ifndef QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
#define QUORVELLA_TEST_WALLET_WALLETFIXTURE_H

#include "support/serialize.h"
#include "support/uint256.h"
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
    Dbc* pcursor = db.OpenCursor();
    EXPECT_NE(pcursor, nullptr);
    if (pcursor == nullptr)
        return mapRecords;
    while (true) {
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        int ret = db.ReadFromCursor(pcursor, ssKey, ssValue, DB_NEXT);
        if (ret != 0) {
            EXPECT_EQ(ret, DB_NOTFOUND);
            break;
        }
        mapRecords[Hex(ssKey.str())] = Hex(ssValue.str());
    }
    pcursor->close();
    return mapRecords;
}

// A file name no other test of the process uses.
inline std::string FreshWalletFile()
{
    static int nFiles = 0;
    return "wallet-test-" + std::to_string(++nFiles) + ".dat";
}

#endif  // QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
