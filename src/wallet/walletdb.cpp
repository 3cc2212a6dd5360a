/*
 * Stores the wallet's records as database entries whose key begins with a type string such as
 * "tx", "ckey" or "pool", followed by whatever tells records of that type apart. Each method
 * builds its key and passes it to Read, Write or Erase, whose result goes back to the caller. Many
 * of the methods that change a record first raise walletWriteCount, which the flush thread polls
 * to learn when the wallet has stood still. Account ledger entries are numbered from a shared
 * counter and read back by a cursor scan, on which both summing methods are built.
 */
#include "wallet/walletdb.h"

#include "chain/blockindex.h"
#include "crypto/crypter.h"
#include "primitives/transaction.h"
#include "wallet/accountentry.h"
#include "wallet/wallettx.h"

#include <stdexcept>
#include <utility>

// Raised before the database call, so it counts attempts, failed ones included. The flush thread
// only compares it for inequality with values it saw earlier, so wrapping past the 32-bit limit
// does no harm; being atomic lets that thread read it without a lock.
std::atomic<uint32_t> walletWriteCount{0};
// Highest ledger number given out. It must not lie below the numbers already stored for an
// account, or a new entry would get the key of an old one.
uint64_t lastAccountEntryNumber = 0;

// Covers plain keys, sealed keys and the master key records that open them. The match is exact, so
// "keymeta" gives false.
bool IsKeyRecordType(const std::string& strType)
{
    return strType == "key" || strType == "wkey" || strType == "mkey" || strType == "ckey";
}

bool CWalletDB::WriteName(const std::string& strAddress, const std::string& strName)
{
    walletWriteCount++;
    return Write(std::make_pair(std::string("name"), strAddress), strName);
}

bool CWalletDB::EraseName(const std::string& strAddress)
{
    walletWriteCount++;
    return Erase(std::make_pair(std::string("name"), strAddress));
}

bool CWalletDB::WriteTx(const uint256& hash, const CWalletTx& wtx)
{
    walletWriteCount++;
    return Write(std::make_pair(std::string("tx"), hash), wtx);
}

bool CWalletDB::EraseTx(const uint256& hash)
{
    walletWriteCount++;
    return Erase(std::make_pair(std::string("tx"), hash));
}

bool CWalletDB::WriteKey(const CPublicKey& vchPubKey, const CPrivKey& vchPrivKey, const CKeyMetaRecord& keyMeta)
{
    walletWriteCount++;
    // Metadata goes first: when it fails, no key record is written without it.
    if (!Write(std::make_pair(std::string("keymeta"), vchPubKey), keyMeta))
        return false;
    return Write(std::make_pair(std::string("key"), vchPubKey), vchPrivKey, false);
}

bool CWalletDB::WriteCryptedKey(const CPublicKey& vchPubKey, const std::vector<unsigned char>& vchCryptedSecret,
                                const CKeyMetaRecord& keyMeta)
{
    walletWriteCount++;
    if (!Write(std::make_pair(std::string("keymeta"), vchPubKey), keyMeta))
        return false;
    // The sealed key is written before the plain records are erased, so a failure up to here
    // returns with those still in place.
    if (!Write(std::make_pair(std::string("ckey"), vchPubKey), vchCryptedSecret, false))
        return false;
    // Both erases run; either failing leaves a plain key behind.
    const bool fKeyErased = Erase(std::make_pair(std::string("key"), vchPubKey));
    const bool fWKeyErased = Erase(std::make_pair(std::string("wkey"), vchPubKey));
    return fKeyErased && fWKeyErased;
}

// The id is part of the key, so ChangePassphrase, passing the id it found the record under,
// addresses that same record and not a second one.
bool CWalletDB::WriteMasterKey(uint32_t nId, const CMasterKey& masterKey)
{
    walletWriteCount++;
    return Write(std::make_pair(std::string("mkey"), nId), masterKey);
}

bool CWalletDB::WriteCScript(const CScriptID& hash, const CScript& redeemScript)
{
    walletWriteCount++;
    return Write(std::make_pair(std::string("cscript"), hash), redeemScript, false);
}

// The key is the bare type string with no identifier, so a wallet has one such record.
bool CWalletDB::WriteDefaultKey(const CPublicKey& vchPubKey)
{
    walletWriteCount++;
    return Write(std::string("defaultkey"), vchPubKey);
}

bool CWalletDB::WritePool(int64_t nPool, const CKeyPoolEntry& keypool)
{
    walletWriteCount++;
    return Write(std::make_pair(std::string("pool"), nPool), keypool);
}

bool CWalletDB::ReadPool(int64_t nPool, CKeyPoolEntry& keypool)
{
    return Read(std::make_pair(std::string("pool"), nPool), keypool);
}

bool CWalletDB::ErasePool(int64_t nPool)
{
    walletWriteCount++;
    return Erase(std::make_pair(std::string("pool"), nPool));
}

bool CWalletDB::WriteOrderPosNext(int64_t nOrderPosNext)
{
    walletWriteCount++;
    return Write(std::string("orderposnext"), nOrderPosNext);
}

bool CWalletDB::WriteBestBlock(const CChainLocator& locator)
{
    walletWriteCount++;
    return Write(std::string("bestblock"), locator);
}

bool CWalletDB::ReadBestBlock(CChainLocator& locator)
{
    return Read(std::string("bestblock"), locator);
}

bool CWalletDB::WriteMinVersion(int32_t nVersion)
{
    return Write(std::string("minversion"), nVersion);
}

bool CWalletDB::EraseSetting(const std::string& strName)
{
    walletWriteCount++;
    return Erase(std::make_pair(std::string("setting"), strName));
}

bool CWalletDB::WriteAccount(const std::string& strAccount, const CAccountRecord& account)
{
    return Write(std::make_pair(std::string("acc"), strAccount), account);
}

bool CWalletDB::ReadAccount(const std::string& strAccount, CAccountRecord& account)
{
    // Cleared before the lookup, so that a failed read doesn't leave the caller with a public key
    // from an earlier use of the object.
    account.vchPubKey = CPublicKey();
    return Read(std::make_pair(std::string("acc"), strAccount), account);
}

// ("acentry", account, number): a pair's bytes are its first's, then its second's.
static std::pair<std::pair<std::string, std::string>, uint64_t> AccountEntryKey(const std::string& strAccount,
                                                                              uint64_t nEntryNumber)
{
    return std::make_pair(std::make_pair(std::string("acentry"), strAccount), nEntryNumber);
}

bool CWalletDB::WriteAccountLedgerEntry(uint64_t nEntryNumber, const CAccountLedgerEntry& entry)
{
    return Write(AccountEntryKey(entry.strAccountName, nEntryNumber), entry);
}

// Takes the next number, the first being 1 when the counter stands at 0. The number is used up
// even if the write fails.
bool CWalletDB::WriteAccountLedgerEntry(const CAccountLedgerEntry& entry)
{
    return WriteAccountLedgerEntry(++lastAccountEntryNumber, entry);
}

// Appends to entries without clearing it; "*" selects every account. A throw midway leaves the
// entries found so far in the vector.
void CWalletDB::ListAccountCreditDebit(const std::string& strAccount, std::vector<CAccountLedgerEntry>& entries)
{
    const bool fAllAccounts = strAccount == "*";
    const CDbCursorOwner pcursor(OpenCursor());
    if (!pcursor)
        throw std::runtime_error("CWalletDB::ListAccountCreditDebit() : cannot create DB cursor");
    // The first read lands on the first key at or after the one given, later reads step forward.
    // For an account "rent" with entries 3 and 7, the search starts at number 0, lands on 3, steps
    // to 7, and stops at the next record, which is no longer one of that account's.
    unsigned int fFlags = DB_SET_RANGE;
    while (true) {
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        if (fFlags == DB_SET_RANGE)
            ssKey << AccountEntryKey(fAllAccounts ? std::string() : strAccount, 0);
        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        const int ret = ReadFromCursor(pcursor.get(), ssKey, ssValue, fFlags);
        fFlags = DB_NEXT;
        // Running off the end of the database is the normal finish, not an error.
        if (ret == DB_NOTFOUND)
            break;
        if (ret != 0)
            throw std::runtime_error("CWalletDB::ListAccountCreditDebit() : error scanning DB");

        std::string strType;
        ssKey >> strType;
        // Records of all types share one key order, so the scan can run on into another type once
        // the ledger entries are through.
        if (strType != "acentry")
            break;
        CAccountLedgerEntry entry;
        ssKey >> entry.strAccountName;
        if (!fAllAccounts && entry.strAccountName != strAccount)
            break;
        ssValue >> entry;
        // The number is the last part of the key, left in the stream after type and name. With it
        // a caller can write the entry back under the same key.
        ssKey >> entry.nEntryNumber;
        entries.push_back(entry);
    }
}

namespace {

// nSum += nAmount, both kept within -MAX_MONEY..MAX_MONEY.
void AddLedgerAmount(int64_t& nSum, int64_t nAmount)
{
    // Both bounded by MAX_MONEY, so the addition cannot overflow.
    if (nAmount < -MAX_MONEY || nAmount > MAX_MONEY)
        throw std::runtime_error("CWalletDB::SumAccountCreditDebit() : value out of range");
    nSum += nAmount;
    // Checked after every addition, so the order counts: amounts of MAX_MONEY, 1 and -1 throw at
    // the second, although the full total would be in range.
    if (nSum < -MAX_MONEY || nSum > MAX_MONEY)
        throw std::runtime_error("CWalletDB::SumAccountCreditDebit() : value out of range");
}

}  // namespace

// Gives 0 for an account without entries; "*" gives one total over all accounts.
int64_t CWalletDB::SumAccountCreditDebit(const std::string& strAccount)
{
    std::vector<CAccountLedgerEntry> entries;
    ListAccountCreditDebit(strAccount, entries);
    int64_t nSum = 0;
    for (const CAccountLedgerEntry& entry : entries)
        AddLedgerAmount(nSum, entry.nAmount);
    return nSum;
}

// Needs one scan for all accounts. An account without entries is absent from the map, and the
// range limit applies to each account's sum separately.
std::map<std::string, int64_t> CWalletDB::SumAccountCreditDebitOfAll()
{
    std::vector<CAccountLedgerEntry> entries;
    ListAccountCreditDebit("*", entries);
    std::map<std::string, int64_t> mapSums;
    for (const CAccountLedgerEntry& entry : entries)
        AddLedgerAmount(mapSums[entry.strAccountName], entry.nAmount);
    return mapSums;
}
