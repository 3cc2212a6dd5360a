// The wallet file's records: one accessor per record kind on a handle of the
// wallet file, and the small value records that only the file holds.
//
// Keys and values are disk streams of version CLIENT_NUMBER. Every key starts
// with its record type as a string ("tx", "key", ...), then the kind's key
// fields; Berkeley DB orders records by their key bytes, so the records of a
// kind are contiguous and come in the byte order of their key fields (an
// int64 key field by its little-endian bytes, a string by its length first).
//
// Writes replace an existing record, except those of "key", "ckey" and
// "cscript", which fail when the key exists. The accessors marked counted
// add one to walletWriteCount before they write or erase, whether or not
// that succeeds; the flush thread watches the counter. They take no lock:
// callers that change wallet maps and then write hold cs_wallet.
#ifndef QUORVELLA_WALLET_WALLETDB_H
#define QUORVELLA_WALLET_WALLETDB_H

#include "crypto/key.h"
#include "crypto/keyid.h"
#include "primitives/script.h"
#include "support/serialize.h"
#include "support/uint256.h"
#include "wallet/db.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAccountLedgerEntry;  // wallet/accountentry.h
class CChainLocator;        // chain/blockindex.h
class CMasterKey;           // crypto/crypter.h
class CWallet;              // wallet/wallet.h
class CWalletTx;            // wallet/wallettx.h

// Counted wallet writes since the process started; any thread writes.
extern std::atomic<uint32_t> walletWriteCount;
// The largest accounting entry number loaded or handed out.
extern uint64_t lastAccountEntryNumber;

// "key", "wkey", "mkey" and "ckey": the records whose loss makes a wallet
// unusable.
bool IsKeyRecordType(const std::string& strType);

// When a key was made ("keymeta"): version (always 1), creation time (0 when
// not known).
class CKeyMetaRecord
{
public:
    int32_t nVersion;
    int64_t nCreateTime;

    CKeyMetaRecord() : nVersion(1), nCreateTime(0) {}
    explicit CKeyMetaRecord(int64_t nCreateTimeIn) : nVersion(1), nCreateTime(nCreateTimeIn) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(nCreateTime);
    }
};

// A key of the key pool ("pool"): when it joined the pool and its public key.
class CKeyPoolEntry
{
public:
    int64_t nTime;
    CPublicKey vchPubKey;

    CKeyPoolEntry() : nTime(0) {}
    CKeyPoolEntry(int64_t nTimeIn, const CPublicKey& vchPubKeyIn) : nTime(nTimeIn), vchPubKey(vchPubKeyIn) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(nTime);
        field(vchPubKey);
    }
};

// An old private key record ("wkey"), still read and erased, never written.
class CWalletKey
{
public:
    CPrivKey vchPrivKey;
    int64_t nTimeCreated;
    int64_t nTimeExpires;
    std::string strComment;

    CWalletKey() : nTimeCreated(0), nTimeExpires(0) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(vchPrivKey);
        field(nTimeCreated);
        field(nTimeExpires);
        field(strComment);
    }
};

// An account's current receiving key ("acc").
class CAccountRecord
{
public:
    CPublicKey vchPubKey;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(vchPubKey);
    }
};

// The result of loading the wallet file (CWalletDB::LoadWallet).
enum WalletLoadResult {
    WALLET_LOAD_OK = 0,
    // A key record ("key", "wkey", "mkey", "ckey") did not read, the cursor
    // failed, or the walk met an exception.
    WALLET_LOAD_CORRUPT = 1,
    // Every key record read, some other record did not.
    WALLET_LOAD_NONCRITICAL_ERROR = 2,
    // "minversion" lies above CLIENT_NUMBER.
    WALLET_LOAD_TOO_NEW = 3,
    // A write-back of the order renumbering failed.
    WALLET_LOAD_FAIL = 4,
    // An encrypted wallet of file version 40000 or 50000: it must be
    // rewritten without its key pool.
    WALLET_LOAD_NEED_REWRITE = 5,
};

// A handle on the wallet file (mode "r+" unless given; the load uses "cr+").
// Writes are true only when Berkeley DB took the put, erases also when the
// key was absent, reads false for an absent key or a value that does not
// parse; everything is false on a handle without an open database.
class CWalletDB : public CDB
{
public:
    explicit CWalletDB(const std::string& strFileName, const char* pszMode = "r+")
        : CDB(strFileName.c_str(), pszMode)
    {
    }

    // ("name", address text) -> label. Counted.
    [[nodiscard]] bool WriteName(const std::string& strAddress, const std::string& strName);
    [[nodiscard]] bool EraseName(const std::string& strAddress);

    // ("tx", id) -> the wallet transaction. Counted.
    [[nodiscard]] bool WriteTx(const uint256& hash, const CWalletTx& wtx);
    [[nodiscard]] bool EraseTx(const uint256& hash);

    // ("keymeta", pub) -> metadata (replaced), then ("key", pub) -> the DER
    // private key (never replaced). Counted once; false when either write
    // fails, the metadata staying.
    [[nodiscard]] bool WriteKey(const CPublicKey& vchPubKey, const CPrivKey& vchPrivKey, const CKeyMetaRecord& keyMeta);
    // ("keymeta", pub) -> metadata, ("ckey", pub) -> the sealed secret (never
    // replaced), then erases the plain "key" and "wkey" records of the key.
    // Counted once. False when a write fails, and also when an erase fails
    // (an absent record is no failure): a plain key left behind is not a
    // success.
    [[nodiscard]] bool WriteCryptedKey(const CPublicKey& vchPubKey, const std::vector<unsigned char>& vchCryptedSecret,
                         const CKeyMetaRecord& keyMeta);
    // ("mkey", id) -> master key record. Counted.
    [[nodiscard]] bool WriteMasterKey(uint32_t nId, const CMasterKey& masterKey);
    // ("cscript", script id) -> redeem script, never replaced. Counted.
    [[nodiscard]] bool WriteCScript(const CScriptID& hash, const CScript& redeemScript);
    // "defaultkey" -> public key. Counted.
    [[nodiscard]] bool WriteDefaultKey(const CPublicKey& vchPubKey);

    // ("pool", index) -> key pool entry. Write and erase counted.
    [[nodiscard]] bool WritePool(int64_t nPool, const CKeyPoolEntry& keypool);
    bool ReadPool(int64_t nPool, CKeyPoolEntry& keypool);
    [[nodiscard]] bool ErasePool(int64_t nPool);

    // "orderposnext" -> next history position. Counted.
    [[nodiscard]] bool WriteOrderPosNext(int64_t nOrderPosNext);
    // "bestblock" -> locator. The write is counted.
    [[nodiscard]] bool WriteBestBlock(const CChainLocator& locator);
    bool ReadBestBlock(CChainLocator& locator);
    // "minversion" -> the wallet's format level. Not counted.
    [[nodiscard]] bool WriteMinVersion(int32_t nVersion);

    // ("setting", name) -> value. Write and erase counted.
    template <typename T>
    [[nodiscard]] bool WriteSetting(const std::string& strName, const T& value)
    {
        walletWriteCount++;
        return Write(std::make_pair(std::string("setting"), strName), value);
    }
    [[nodiscard]] bool EraseSetting(const std::string& strName);
    // False for an absent record and for one that does not read as T.
    template <typename T>
    bool ReadSetting(const std::string& strName, T& value)
    {
        return Read(std::make_pair(std::string("setting"), strName), value);
    }

    // ("acc", name) -> account record. Not counted. The read empties the
    // record's key first.
    [[nodiscard]] bool WriteAccount(const std::string& strAccount, const CAccountRecord& account);
    bool ReadAccount(const std::string& strAccount, CAccountRecord& account);

    // ("acentry", entry's account, number) -> entry, replaced. Not counted.
    [[nodiscard]] bool WriteAccountLedgerEntry(uint64_t nEntryNumber, const CAccountLedgerEntry& entry);
    // The same under the next number after lastAccountEntryNumber, which
    // moves on to it.
    [[nodiscard]] bool WriteAccountLedgerEntry(const CAccountLedgerEntry& entry);
    // Appends the account's entries ("*": every account's) in the file's key
    // order, entry numbers filled in. Throws std::runtime_error when no
    // cursor opens or the scan fails.
    void ListAccountCreditDebit(const std::string& strAccount, std::vector<CAccountLedgerEntry>& entries);
    // The sum of the listed entries' amounts; throws std::runtime_error
    // "CWalletDB::SumAccountCreditDebit() : value out of range" when an
    // amount or the running sum leaves -MAX_MONEY..MAX_MONEY.
    int64_t SumAccountCreditDebit(const std::string& strAccount);
    // The same sum for every account with entries, by account name, with the
    // same range check and error.
    std::map<std::string, int64_t> SumAccountCreditDebitOfAll();

    // Reads every record into the new wallet under its cs_wallet
    // (wallet/walletload.cpp). A load without error then writes the repaired
    // old transactions, the current "version" and the renumbered history;
    // a damaged file is never written.
    WalletLoadResult LoadWallet(CWallet* pwallet);
    // Numbers the transactions and the empty account's entries that have no
    // history position, in time order, moving later positions up to make
    // room; the numbered and the moved records are written back, and the
    // next position ("orderposnext"). WALLET_LOAD_OK, or WALLET_LOAD_FAIL
    // when a write-back or the listing fails.
    WalletLoadResult RenumberTransactionOrder(CWallet* pwallet);

    // Rebuilds a damaged wallet file of env from its salvaged records
    // (wallet/walletrecover.cpp): every record, or with fKeysOnly the key
    // records that decode. The damaged file stays as "wallet.<time>.bak";
    // one that is no btree file at all (CDBEnv::CheckFileHeader) is left
    // alone, and the recovery fails.
    static bool Recover(CDBEnv& env, const std::string& strFile, bool fKeysOnly);
    // Every record: the recover function of the start-up's file check.
    static bool Recover(CDBEnv& env, const std::string& strFile);
};

#endif  // QUORVELLA_WALLET_WALLETDB_H
