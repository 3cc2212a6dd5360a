// Helpers of the wallet-file tests: a fresh file per test and every record
// of a file as hex; made-up wallet transactions.
#ifndef QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
#define QUORVELLA_TEST_WALLET_WALLETFIXTURE_H

#include "primitives/transaction.h"
#include "support/serialize.h"
#include "support/uint256.h"
#include "test/fixtures.h"
#include "test/wallet/filetestutil.h"
#include "wallet/db.h"

#include <gtest/gtest.h>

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

#endif  // QUORVELLA_TEST_WALLET_WALLETFIXTURE_H
