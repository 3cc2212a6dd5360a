/*
 * Fills an empty wallet from its file and brings old records up to date. LoadFromFile verifies the
 * file and opens a handle, and LoadWallet walks a cursor over the records, passing each through
 * ReadWalletRecord to the code for its type. What can be judged only after the last record, such
 * as key counts, file version, old transactions and missing history positions, is gathered in a
 * WalletScanTally. Writing starts after the walk and only when no record failed, so repairs and
 * renumbering must stay behind that check. The flush thread is started last, after a load without
 * error.
 */
#include "wallet/walletload.h"

#include "chain/txcheck.h"
#include "common/base58.h"
#include "common/datadir.h"
#include "common/options.h"
#include "crypto/crypter.h"
#include "crypto/key.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/accountentry.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// A plain private key record: its public key from the key, the DER secret
// from the value; loaded into the key store without a write.
bool LoadPlainKey(CWallet* pwallet, const CPublicKey& vchPubKey, const CPrivKey& vchPrivKey, const char* pszKind,
                  std::string& strErr)
{
    CKey key;
    key.ImportPubKey(vchPubKey);
    if (!key.ImportDerPrivKey(vchPrivKey)) {
        strErr = "Error reading wallet database: CPrivKey corrupt";
        return false;
    }
    // The public key in the record's key and the one belonging to the secret must agree, or the
    // wallet would file the secret under another key's id.
    if (key.GetPubKey() != vchPubKey) {
        strErr = FormatText("Error reading wallet database: %s pubkey inconsistency", pszKind);
        return false;
    }
    if (!key.IsConsistent()) {
        strErr = FormatText("Error reading wallet database: invalid %s", pszKind);
        return false;
    }
    // CWallet::AddKey would try to write the key again, and WriteKey fails on an existing "key"
    // record, so the base class is called directly.
    if (!pwallet->CCryptoKeyStore::AddKey(key)) {
        strErr = "Error reading wallet database: LoadKey failed";
        return false;
    }
    return true;
}

// The "tx" record: the transaction checked against its id, then the repair
// of records written in an old layout.
bool LoadTransaction(CWallet* pwallet, CDataStream& ssKey, CDataStream& ssValue, WalletScanTally& tally,
                     std::string& strErr) REQUIRES(pwallet->cs_wallet)
{
    uint256 hash;
    ssKey >> hash;
    // The transaction is read straight into its map entry, which this line creates. A failed read
    // or check must therefore erase the entry, or an unusable transaction would stay in the
    // wallet.
    CWalletTx& wtx = pwallet->mapWallet[hash];
    try {
        ssValue >> wtx;
    } catch (const std::exception&) {
        pwallet->mapWallet.erase(hash);
        // ReadWalletRecord turns the exception into false with the type still "tx", which makes
        // LoadWallet ask for a rescan.
        throw;
    }
    if (!CheckTransaction(wtx) || wtx.GetHash() != hash) {
        pwallet->mapWallet.erase(hash);
        return false;
    }
    wtx.BindWallet(pwallet);

    // In this range the field holds a version number instead of a flag. Bytes left after the
    // transaction are the real flag, an unused byte and the account name; with none left the flag
    // becomes 0.
    if (wtx.fReceivedAtTxTime >= 31404 && wtx.fReceivedAtTxTime <= 31703) {
        if (!ssValue.empty()) {
            signed char fTmp = 0, fUnused = 0;
            ssValue >> fTmp >> fUnused >> wtx.strSendingAccount;
            // Here strErr is only a message for the log. The function goes on to return true, and
            // LoadWallet logs the text without counting an error.
            strErr = FormatText("LoadWallet() upgrading tx ver=%d %d '%s' %s", static_cast<int>(wtx.fReceivedAtTxTime),
                                static_cast<int>(fTmp), wtx.strSendingAccount.c_str(), hash.ToHex().c_str());
            // The signed byte is widened before it becomes unsigned: 1 stays 1, and -1 becomes
            // 4294967295.
            wtx.fReceivedAtTxTime = static_cast<uint32_t>(static_cast<int32_t>(fTmp));
        } else {
            strErr = FormatText("LoadWallet() repairing tx ver=%d %s", static_cast<int>(wtx.fReceivedAtTxTime),
                                hash.ToHex().c_str());
            wtx.fReceivedAtTxTime = 0;
        }
        // Only noted here. LoadWallet writes the repaired record once the whole file has read
        // without error.
        tally.vWalletUpgrade.push_back(hash);
    }
    if (wtx.nOrderPosition == -1)
        tally.fAnyUnordered = true;
    return true;
}

// The type string has already been taken from ssKey, so each branch reads the remaining key fields
// in the order they were written, then the value. False or an exception marks the record as bad;
// its type decides how serious that is.
bool ReadRecordOfType(CWallet* pwallet, CDataStream& ssKey, CDataStream& ssValue, WalletScanTally& tally,
                      const std::string& strType, std::string& strErr) REQUIRES(pwallet->cs_wallet)
{
    if (strType == "name") {
        std::string strAddress, strLabel;
        ssKey >> strAddress;
        ssValue >> strLabel;
        pwallet->mapAddressBook[CBase58Address(strAddress).Destination()] = strLabel;
    } else if (strType == "tx") {
        return LoadTransaction(pwallet, ssKey, ssValue, tally, strErr);
    } else if (strType == "acentry") {
        std::string strAccount;
        uint64_t nNumber = 0;
        ssKey >> strAccount >> nNumber;
        // Keeps the highest number in use, so that the next entry written gets a number above it
        // and replaces no existing one.
        if (nNumber > lastAccountEntryNumber)
            lastAccountEntryNumber = nNumber;
        // One record without a position is enough to call for renumbering, so after the first the
        // remaining entries need not be parsed. "tx" keys sort ahead of "acentry" keys by their
        // shorter length, so a transaction may already have set the flag.
        if (!tally.fAnyUnordered) {
            CAccountLedgerEntry acentry;
            ssValue >> acentry;
            if (acentry.nOrderPosition == -1)
                tally.fAnyUnordered = true;
        }
    } else if (strType == "key" || strType == "wkey") {
        CPublicKey vchPubKey;
        ssKey >> vchPubKey;
        if (strType == "key") {
            tally.nKeys++;
            CPrivKey vchPrivKey;
            ssValue >> vchPrivKey;
            return LoadPlainKey(pwallet, vchPubKey, vchPrivKey, "CPrivKey", strErr);
        }
        CWalletKey wkey;
        ssValue >> wkey;
        return LoadPlainKey(pwallet, vchPubKey, wkey.vchPrivKey, "CWalletKey", strErr);
    } else if (strType == "mkey") {
        uint32_t nId = 0;
        CMasterKey masterKey;
        ssKey >> nId;
        ssValue >> masterKey;
        // Ids must be new to the wallet, so a second load into the same CWallet would fail here as
        // a duplicate.
        if (pwallet->mapMasterKeyRecords.count(nId) != 0) {
            strErr = FormatText("Error reading wallet database: duplicate CMasterKey id %u", nId);
            return false;
        }
        pwallet->mapMasterKeyRecords[nId] = masterKey;
        if (nId > pwallet->nHighestMasterKeyId)
            pwallet->nHighestMasterKeyId = nId;
    } else if (strType == "ckey") {
        tally.nCKeys++;
        CPublicKey vchPubKey;
        std::vector<unsigned char> vchSealedSecret;
        ssKey >> vchPubKey;
        ssValue >> vchSealedSecret;
        if (!pwallet->LoadCryptedKey(vchPubKey, vchSealedSecret)) {
            strErr = "Error reading wallet database: LoadCryptedKey failed";
            return false;
        }
        tally.fIsEncrypted = true;
    } else if (strType == "keymeta") {
        CPublicKey vchPubKey;
        CKeyMetaRecord keyMeta;
        ssKey >> vchPubKey;
        ssValue >> keyMeta;
        tally.nKeyMeta++;
        pwallet->LoadKeyMeta(vchPubKey, keyMeta);
        // An unknown creation time (0) sends a rescan back to the start: 1,
        // "some key has no creation data", which no later record raises
        // (0 would read as "none known" and take the next record's time).
        if (keyMeta.nCreateTime == 0)
            pwallet->nFirstKeyTime = 1;
    } else if (strType == "defaultkey") {
        ssValue >> pwallet->vchDefaultPubKey;
    } else if (strType == "pool") {
        int64_t nIndex = 0;
        CKeyPoolEntry keypool;
        ssKey >> nIndex;
        ssValue >> keypool;
        // A key that no pool operation could hand out.
        if (!keypool.vchPubKey.IsValid()) {
            strErr = FormatText("Error reading wallet database: invalid public key in pool record %lld",
                                static_cast<long long>(nIndex));
            return false;
        }
        pwallet->setKeyPool.insert(nIndex);
        // A pool key's creation time, until its "keymeta" record says better.
        CKeyID keyId = keypool.vchPubKey.ComputeKeyId();
        // Type strings sort by length first, so "pool" (4) is read before "keymeta" (7), and
        // LoadKeyMeta then overwrites this guess. The guess does not touch nFirstKeyTime.
        if (pwallet->mapKeyMeta.count(keyId) == 0)
            pwallet->mapKeyMeta[keyId] = CKeyMetaRecord(keypool.nTime);
    } else if (strType == "version") {
        ssValue >> tally.nFileVersion;
        if (tally.nFileVersion == 10300)
            tally.nFileVersion = 300;
    } else if (strType == "cscript") {
        CScriptID hash;
        CScript script;
        ssKey >> hash;
        ssValue >> script;
        // As with plain keys, the base class is called to avoid writing the script back.
        if (!pwallet->CCryptoKeyStore::AddRedeemScript(script)) {
            strErr = "Error reading wallet database: LoadCScript failed";
            return false;
        }
    } else if (strType == "orderposnext") {
        ssValue >> pwallet->nNextOrderPos;
    }
    // Types without a branch, such as "setting", "acc" and "bestblock", count as read and are left
    // alone, so an unfamiliar type is no error.
    return true;
}

}  // namespace

// strType is filled before the rest is parsed, so the caller can tell a bad key record from a less
// serious one even when the parse throws. In that case strErr may well be empty.
bool ReadWalletRecord(CWallet* pwallet, CDataStream& ssKey, CDataStream& ssValue, WalletScanTally& tally,
                      std::string& strType, std::string& strErr) REQUIRES(pwallet->cs_wallet)
{
    try {
        ssKey >> strType;
        return ReadRecordOfType(pwallet, ssKey, ssValue, tally, strType, strErr);
    } catch (const std::exception&) {
        return false;
    }
}

WalletLoadResult CWalletDB::LoadWallet(CWallet* pwallet)
{
    LOCK(pwallet->cs_wallet);
    WalletScanTally tally;
    bool fNoncriticalErrors = false;
    WalletLoadResult result = WALLET_LOAD_OK;

    try {
        int nMinVersion = 0;
        // Read ahead of the walk, so a file that is too new is turned away before its records are
        // interpreted. An absent record leaves the wallet's levels unchanged.
        if (Read(std::string("minversion"), nMinVersion)) {
            if (nMinVersion > CLIENT_NUMBER)
                return WALLET_LOAD_TOO_NEW;
            pwallet->nFormatLevel = nMinVersion;
            // The ceiling must not lie below the level the file already has.
            pwallet->nFormatCeiling = std::max(pwallet->nFormatCeiling, nMinVersion);
        }

        const CDbCursorOwner pcursor(OpenCursor());
        if (!pcursor) {
            WriteLog("Error getting wallet database cursor\n");
            return WALLET_LOAD_CORRUPT;
        }
        while (true) {
            CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
            CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
            int ret = ReadFromCursor(pcursor.get(), ssKey, ssValue, DB_NEXT);
            if (ret == DB_NOTFOUND)
                break;
            if (ret != 0) {
                WriteLog("Error reading next record from wallet database\n");
                return WALLET_LOAD_CORRUPT;
            }

            std::string strType, strErr;
            // A bad record does not end the walk, so the keys after it are still loaded.
            if (!ReadWalletRecord(pwallet, ssKey, ssValue, tally, strType, strErr)) {
                if (IsKeyRecordType(strType)) {
                    // Nothing below sets the result back, so one bad key record outweighs any
                    // number of good ones or of lesser errors.
                    result = WALLET_LOAD_CORRUPT;
                } else {
                    fNoncriticalErrors = true;
                    // A lost transaction can be found again in the block chain, which is why this
                    // type asks for a rescan.
                    if (strType == "tx")
                        OptionSetDefault("-rescan", "1");
                }
            }
            if (!strErr.empty())
                WriteLog("%s\n", strErr.c_str());
        }
    } catch (const std::exception&) {
        return WALLET_LOAD_CORRUPT;
    }

    // This return also comes before the writes below, so a file with one unreadable label is left
    // unchanged.
    if (result == WALLET_LOAD_OK && fNoncriticalErrors)
        return WALLET_LOAD_NONCRITICAL_ERROR;
    // A damaged file is never written.
    if (result != WALLET_LOAD_OK)
        return result;

    WriteLog("nFileVersion = %d\n", tally.nFileVersion);
    WriteLog("Keys: %u plaintext, %u encrypted, %u w/ metadata, %u total\n", tally.nKeys, tally.nCKeys,
             tally.nKeyMeta, tally.nKeys + tally.nCKeys);
    // Fewer metadata records than keys means that some key's age is unknown: 101 keys with 100
    // "keymeta" records set the time to 1, and a rescan goes back to the start.
    if (tally.nKeys + tally.nCKeys != tally.nKeyMeta)
        pwallet->nFirstKeyTime = 1;

    // A failed write is only logged: the wallet in memory is already repaired, and the old record
    // will be repaired again at the next load.
    for (const uint256& hash : tally.vWalletUpgrade)
        if (!WriteTx(hash, pwallet->mapWallet[hash]))
            LogError("CWalletDB::LoadWallet() : rewriting the upgraded \"tx\" %s failed", hash.ToHex().c_str());

    // Must come before WriteVersion. The old version number then stays in the file, and the next
    // load asks again if the rewrite did not happen.
    if (tally.fIsEncrypted && (tally.nFileVersion == 40000 || tally.nFileVersion == 50000))
        return WALLET_LOAD_NEED_REWRITE;
    if (tally.nFileVersion < CLIENT_NUMBER && !WriteVersion(CLIENT_NUMBER))
        LogError("CWalletDB::LoadWallet() : writing \"version\" failed");
    if (tally.fAnyUnordered)
        return RenumberTransactionOrder(pwallet);
    return WALLET_LOAD_OK;
}

WalletLoadResult CWalletDB::RenumberTransactionOrder(CWallet* pwallet)
{
    LOCK(pwallet->cs_wallet);
    // Every transaction and the entries of the empty account by time,
    // transactions first among equal times.
    typedef std::pair<CWalletTx*, CAccountLedgerEntry*> Item;
    // A multimap keeps equal keys in insertion order, so inserting the transactions before the
    // entries is what puts them first.
    std::multimap<int64_t, Item> mapByTime;
    for (auto& item : pwallet->mapWallet)
        mapByTime.insert(std::make_pair(static_cast<int64_t>(item.second.nReceivedTime), Item(&item.second, nullptr)));
    std::vector<CAccountLedgerEntry> vEntries;
    try {
        ListAccountCreditDebit("", vEntries);
    } catch (const std::exception& e) {
        WriteLog("%s\n", e.what());
        return WALLET_LOAD_FAIL;
    }
    // The map holds pointers into vEntries, so the vector must not grow from here on.
    for (CAccountLedgerEntry& entry : vEntries)
        mapByTime.insert(std::make_pair(entry.nEntryTime, Item(nullptr, &entry)));

    // A reference to the wallet's own counter. The value loaded from "orderposnext" is dropped and
    // built up again from the positions met in the walk.
    int64_t& nOrderPosNext = pwallet->nNextOrderPos;
    nOrderPosNext = 0;
    std::vector<int64_t> vGiven;
    for (auto& item : mapByTime) {
        CWalletTx* const pwtx = item.second.first;
        CAccountLedgerEntry* const pentry = item.second.second;
        // Refers to the position inside whichever record this is, so the changes below reach the
        // object that is then written.
        int64_t& nOrderPos = pwtx != nullptr ? pwtx->nOrderPosition : pentry->nOrderPosition;
        if (nOrderPos == -1) {
            nOrderPos = nOrderPosNext++;
            vGiven.push_back(nOrderPos);
            // Written back, or the next load would number it again and push
            // the later positions up once more.
            if (pwtx != nullptr ? !WriteTx(pwtx->GetHash(), *pwtx)
                                : !WriteAccountLedgerEntry(pentry->nEntryNumber, *pentry))
                return WALLET_LOAD_FAIL;
            continue;
        }
        // Moved on past every position handed out at or below it.
        const int64_t nShift = std::count_if(vGiven.begin(), vGiven.end(), [&](int64_t n) { return n <= nOrderPos; });
        // With positions -1, 0 and 1 in time order, the first gets 0. The second counts one
        // position handed out at or below 0 and moves to 1, the third likewise moves to 2, and the
        // counter ends at 3.
        nOrderPos += nShift;
        nOrderPosNext = std::max(nOrderPosNext, nOrderPos + 1);
        // A record that did not move already stands correctly in the file and needs no write.
        if (nShift == 0)
            continue;
        if (pwtx != nullptr ? !WriteTx(pwtx->GetHash(), *pwtx) : !WriteAccountLedgerEntry(pentry->nEntryNumber, *pentry))
            return WALLET_LOAD_FAIL;
    }
    // The next load finds nothing to number and takes the counter from here.
    if (!WriteOrderPosNext(nOrderPosNext))
        return WALLET_LOAD_FAIL;
    return WALLET_LOAD_OK;
}

namespace {

// Verifies the wallet file before the load reads it: Berkeley DB's reader
// trusts a damaged file and reads past its buffers. A file opened since the
// last flush is detached first; one with an open handle, or not made yet,
// is left to the load.
bool VerifyBeforeLoad(const std::string& strFile)
{
    LOCK(dbEnv.cs_dbEnv);
    // True means that the load may go on, not that the file was verified. Without an opened
    // environment on disk there is nothing to check here.
    if (!dbEnv.Open(DataDirectory(true)) || dbEnv.fInMemory)
        return true;
    auto mi = dbEnv.mapFileUseCount.find(strFile);
    if (mi != dbEnv.mapFileUseCount.end()) {
        if (mi->second > 0)
            return true;
        // A file left to the logs by a failed write is not verified alone.
        if (!dbEnv.DetachFile(strFile))
            return true;
    }
    boost::system::error_code ec;
    if (!boost::filesystem::exists(dbEnv.envDirectory / strFile, ec))
        return true;
    // Any result but Verified makes LoadFromFile return WALLET_LOAD_CORRUPT without reading a
    // record.
    return dbEnv.VerifyFile(strFile, nullptr) == CDBEnv::Verified;
}

}  // namespace

WalletLoadResult CWallet::LoadFromFile(bool& fFirstRunRet)
{
    // A wallet without a file returns at once and leaves fFirstRunRet as the caller set it.
    if (!fHasFile)
        return WALLET_LOAD_OK;
    fFirstRunRet = false;
    if (!VerifyBeforeLoad(strFileName)) {
        WriteLog("LoadFromFile() : %s does not verify\n", strFileName.c_str());
        return WALLET_LOAD_CORRUPT;
    }
    WalletLoadResult result;
    try {
        // The handle is a temporary that is gone when this statement ends, before CDB::Rewrite
        // works on the file.
        result = CWalletDB(strFileName, "cr+").LoadWallet(this);
    } catch (const std::exception& e) {
        // A file Berkeley DB cannot open at all.
        WriteLog("%s\n", e.what());
        return WALLET_LOAD_CORRUPT;
    }
    {
        // The load numbers and drops entries: AddToWallet orders them anew.
        LOCK(cs_wallet);
        mapTxsByOrder.clear();
    }
    if (result == WALLET_LOAD_NEED_REWRITE) {
        // The prefix is how a "pool" key begins on disk: the length 4, then the text. The indexes
        // in memory are cleared only after a successful rewrite, when their records are gone.
        if (CDB::Rewrite(strFileName, "\x04pool")) {
            LOCK(cs_wallet);
            setKeyPool.clear();
        }
        // Returned even when the rewrite succeeded, so the caller learns of it; no flush thread is
        // started on this path.
        return result;
    }
    if (result != WALLET_LOAD_OK)
        return result;

    {
        LOCK(cs_wallet);
        // A first run is recognised by the lack of a valid default key, not by a missing file.
        fFirstRunRet = !vchDefaultPubKey.IsValid();
    }
    // Read here, not in the thread: the options are written on this thread.
    if (OptionBool("-flushwallet", true)) {
        // The thread gets its own copy of the name, because it may outlive this call. If it does
        // not start, nobody else holds the string and it is freed here.
        std::string* pstrFile = new std::string(strFileName);
        if (!NewThread(FlushWalletThread, pstrFile))
            delete pstrFile;
    }
    return WALLET_LOAD_OK;
}
