// Reading the wallet file into a wallet: the tally one walk over the records
// keeps, and the decoding of one record by its type.
// CWalletDB::LoadWallet (wallet/walletdb.h) walks the file with these; the
// recovery tests salvaged key records with ReadWalletRecord.
#ifndef QUORVELLA_WALLET_WALLETLOAD_H
#define QUORVELLA_WALLET_WALLETLOAD_H

#include "support/serialize.h"
#include "support/uint256.h"
#include "wallet/walletdb.h"

#include <string>
#include <vector>

class CWallet;

// What one walk over the records saw.
struct WalletScanTally {
    unsigned int nKeys = 0;      // "key" records read ("wkey" not counted)
    unsigned int nCKeys = 0;     // "ckey" records read
    unsigned int nKeyMeta = 0;   // "keymeta" records read
    bool fIsEncrypted = false;   // a "ckey" record was loaded
    bool fAnyUnordered = false;  // a transaction or entry without an order position
    int nFileVersion = 0;        // "version"; 10300 counts as 300
    std::vector<uint256> vWalletUpgrade;  // old-layout "tx" records repaired in memory
};

// Decodes one record into the wallet by its type, which it reads from ssKey
// into strType first (left there also on failure). strErr is set for the
// failures that carry a message and for repaired old transactions; it stays
// empty otherwise. Any stream failure fails the record; a "tx" record that
// fails leaves no entry for its id in mapWallet. Unknown types, "minversion",
// "bestblock", "setting" and "acc" are accepted without effect. The caller
// holds the wallet's cs_wallet.
bool ReadWalletRecord(CWallet* pwallet, CDataStream& ssKey, CDataStream& ssValue, WalletScanTally& tally,
                      std::string& strType, std::string& strErr);

#endif  // QUORVELLA_WALLET_WALLETLOAD_H
