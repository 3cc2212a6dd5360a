/*
 * Stores and fetches index records through one process-wide LevelDB handle. The typed methods
 * build a key and pass it to four private templates, which serialize it, consult the accessor's
 * open batch first and go to the database only when the batch does not settle the matter. The
 * first accessor opens the handle and checks the stored version; later ones just copy the pointer.
 * Because of those copies, the handle may be closed only when no remaining accessor will use the
 * database again.
 */
#include "chain/txdb-leveldb.h"

#include "chain/blockfile.h"
#include "chain/indexedbatch.h"
#include "common/datadir.h"
#include "common/options.h"
#include "support/assert.h"
#include "support/log.h"
#include "support/serialize.h"

#include <boost/filesystem/operations.hpp>

#include <leveldb/cache.h>
#include <leveldb/db.h>
#include <leveldb/filter_policy.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

leveldb::DB* txIndexDb = nullptr;

namespace {

// Made with the shared handle and freed with it.
leveldb::Cache* pBlockCache = nullptr;
const leveldb::FilterPolicy* pFilterPolicy = nullptr;

// Creates the cache and filter on first use and hands out the same objects afterwards, so a second
// open after a wipe reuses them. The filter spends about 10 bits per key, which lets LevelDB
// answer most lookups of absent keys without reading a data block.
leveldb::Options SharedOptions(bool fCreate)
{
    if (pBlockCache == nullptr) {
        // Widened before the shift so the byte count is computed in 64 bits: 25 MiB gives 25 << 20
        // = 26,214,400.
        const uint64_t nMiB = static_cast<uint64_t>(DbCacheMiB());
        pBlockCache = leveldb::NewLRUCache(static_cast<size_t>(nMiB << 20));
    }
    if (pFilterPolicy == nullptr)
        pFilterPolicy = leveldb::NewBloomFilterPolicy(10);
    leveldb::Options options;
    options.block_cache = pBlockCache;
    options.filter_policy = pFilterPolicy;
    options.create_if_missing = fCreate;
    return options;
}

// Batch lookups and database calls both use these bytes, so a key has to serialize identically
// wherever it is built. For a transaction that is 1 length byte, 2 letters and 32 hash bytes, 35
// in all.
template <typename K>
std::string SerializedKey(const K& key)
{
    std::string strKey;
    CStringWriter writer(strKey, STREAM_DISK, CLIENT_NUMBER);
    writer << key;
    return strKey;
}

std::pair<std::string, uint256> TxKey(const uint256& hash)
{
    return std::make_pair(std::string("tx"), hash);
}

}  // namespace

// With fRemoveOld the caller must have closed the database first, since its directory is deleted
// here. LevelDB sets the handle to null when the open fails, so after the exception the next
// accessor starts from scratch.
void init_blockindex(const leveldb::Options& options, bool fRemoveOld)
{
    boost::filesystem::path directory = DataDirectory(true) / "txleveldb";
    if (fRemoveOld) {
        boost::filesystem::remove_all(directory);
        for (uint32_t nFile = 1;; nFile++) {
            boost::filesystem::path pathBlockFile = BlockFilePath(nFile);
            boost::system::error_code ec;
            // The first missing number ends the sweep: with files 1, 2 and 4 present, 1 and 2 are
            // deleted and 4 stays. A failed existence test ends it too, while a file that cannot
            // be removed is passed over.
            if (!boost::filesystem::exists(pathBlockFile, ec))
                break;
            boost::filesystem::remove(pathBlockFile, ec);
        }
    }
    boost::filesystem::create_directory(directory);
    WriteLog("Opening LevelDB in %s\n", directory.string().c_str());
    leveldb::Status status = leveldb::DB::Open(options, directory.string(), &txIndexDb);
    if (!status.ok())
        throw std::runtime_error(FormatText("init_blockindex(): error opening database environment %s",
                                            status.ToString().c_str()));
}

CTxDB::CTxDB(const char* pszMode) : pIndexDb(nullptr), activeBatch(nullptr), fReadOnly(true)
{
    ALWAYS_ASSERT(pszMode);
    // "r" gives a read-only accessor, "r+" and "cr+" writable ones.
    fReadOnly = !strchr(pszMode, '+') && !strchr(pszMode, 'w');
    // Once the handle is open, a 'c' in the mode has no effect and the version is not checked
    // again.
    if (txIndexDb != nullptr) {
        pIndexDb = txIndexDb;
        return;
    }

    const bool fCreate = strchr(pszMode, 'c') != nullptr;
    leveldb::Options options = SharedOptions(fCreate);
    init_blockindex(options, false);
    pIndexDb = txIndexDb;

    // Exists also answers true on a read error, so a version record that cannot be read leads to
    // the exception below and is not mistaken for a new database.
    if (Exists(std::string("version"))) {
        int nVersion = 0;
        if (!ReadVersion(nVersion)) {
            // Nothing is deleted on a guess: the next accessor tries again.
            CloseShared();
            throw std::runtime_error(
                "CTxDB::CTxDB() : the index version cannot be read; the index in \"txleveldb\" is left as "
                "it is");
        }
        WriteLog("Transaction index version is %d\n", nVersion);
        if (nVersion >= TXDB_REQUIRED_VERSION) {
            WriteLog("Opened LevelDB successfully\n");
            return;
        }
        WriteLog("Required index version is %d, removing old database\n", TXDB_REQUIRED_VERSION);
        // The handle is closed before its directory is deleted, and both pointers are cleared so
        // that neither dangles if the reopening throws.
        delete txIndexDb;
        txIndexDb = nullptr;
        pIndexDb = nullptr;
        init_blockindex(options, true);
        pIndexDb = txIndexDb;
    } else if (!fCreate) {
        WriteLog("Opened LevelDB successfully\n");
        return;
    }

    const bool fReadOnlySaved = fReadOnly;
    // A mode such as "cr" creates the database through a read-only accessor, and Write asserts on
    // that flag, so it is lifted for this one record and then put back.
    fReadOnly = false;
    if (!WriteVersion(TXDB_REQUIRED_VERSION))
        LogError("CTxDB() : writing the index version failed");
    fReadOnly = fReadOnlySaved;
    WriteLog("Opened LevelDB successfully\n");
}

CTxDB::~CTxDB()
{
    delete activeBatch;
}

// The database goes first because it uses the filter and the cache until it is destroyed. Calling
// this with nothing open is harmless, as deleting null does nothing.
void CTxDB::CloseShared()
{
    delete txIndexDb;
    txIndexDb = nullptr;
    delete pFilterPolicy;
    pFilterPolicy = nullptr;
    delete pBlockCache;
    pBlockCache = nullptr;
}

bool CTxDB::TxnBegin()
{
    ALWAYS_ASSERT(!activeBatch);
    activeBatch = new CIndexedBatch();
    return true;
}

bool CTxDB::TxnCommit()
{
    ALWAYS_ASSERT(activeBatch);
    leveldb::Status status = pIndexDb->Write(leveldb::WriteOptions(), activeBatch->Batch());
    // The batch is dropped before the status is looked at, so after a failed commit its writes are
    // gone and the caller would have to begin again and repeat them.
    delete activeBatch;
    activeBatch = nullptr;
    if (!status.ok()) {
        WriteLog("LevelDB batch commit failure: %s\n", status.ToString().c_str());
        return false;
    }
    return true;
}

void CTxDB::TxnAbort()
{
    delete activeBatch;
    activeBatch = nullptr;
}

// A batch entry decides the result: an erased one means absent even if the database still holds
// the old value, and a written one supplies its value without a database read. An absent key
// leaves value untouched, but a damaged record can leave it partly filled.
template <typename K, typename T>
bool CTxDB::Read(const K& key, T& value)
{
    std::string strKey = SerializedKey(key);
    const CIndexedBatch::Entry* pentry = activeBatch != nullptr ? activeBatch->Find(strKey) : nullptr;
    if (pentry != nullptr && pentry->fErased)
        return false;
    std::string strValue;
    if (pentry == nullptr) {
        leveldb::Status status = pIndexDb->Get(leveldb::ReadOptions(), strKey, &strValue);
        if (!status.ok()) {
            if (!status.IsNotFound())
                WriteLog("LevelDB read failure: %s\n", status.ToString().c_str());
            return false;
        }
    }
    const std::string& strFound = pentry != nullptr ? pentry->strValue : strValue;
    try {
        CBytesReader reader(strFound.data(), strFound.size(), STREAM_DISK, CLIENT_NUMBER);
        reader >> value;
    } catch (const std::exception& e) {
        // A damaged record: absent to the caller, but not silently.
        LogError("CTxDB::Read() : damaged record (%s)", e.what());
        return false;
    }
    return true;
}

template <typename K>
bool CTxDB::Exists(const K& key)
{
    std::string strKey = SerializedKey(key);
    if (activeBatch != nullptr) {
        // Only a key the batch has not touched falls through to the database.
        if (const CIndexedBatch::Entry* pentry = activeBatch->Find(strKey))
            return !pentry->fErased;
    }
    std::string strValue;
    leveldb::Status status = pIndexDb->Get(leveldb::ReadOptions(), strKey, &strValue);
    // A read error counts as present.
    return !status.IsNotFound();
}

// Inside a batch, true means only that the record was queued; a storage failure shows up later,
// from TxnCommit.
template <typename K, typename T>
bool CTxDB::Write(const K& key, const T& value)
{
    ALWAYS_ASSERT(!fReadOnly && "Write called on database in read-only mode");
    std::string strKey = SerializedKey(key);
    std::string strValue;
    CStringWriter writer(strValue, STREAM_DISK, CLIENT_NUMBER);
    writer << value;
    if (activeBatch != nullptr) {
        activeBatch->Put(std::move(strKey), std::move(strValue));
        return true;
    }
    leveldb::Status status = pIndexDb->Put(leveldb::WriteOptions(), strKey, strValue);
    if (!status.ok()) {
        WriteLog("LevelDB write failure: %s\n", status.ToString().c_str());
        return false;
    }
    return true;
}

template <typename K>
bool CTxDB::Erase(const K& key)
{
    if (pIndexDb == nullptr)
        return false;
    ALWAYS_ASSERT(!fReadOnly && "Erase called on database in read-only mode");
    std::string strKey = SerializedKey(key);
    if (activeBatch != nullptr) {
        activeBatch->Delete(strKey);
        return true;
    }
    leveldb::Status status = pIndexDb->Delete(leveldb::WriteOptions(), strKey);
    // Erasing a key that is not there counts as success.
    return status.ok() || status.IsNotFound();
}

bool CTxDB::ReadTxIndex(const uint256& hash, CTxIndexEntry& txindex)
{
    txindex = CTxIndexEntry();
    if (Read(TxKey(hash), txindex))
        return true;
    // Cleared a second time because a damaged record may have filled some fields before the read
    // failed.
    txindex = CTxIndexEntry();
    return false;
}

bool CTxDB::UpdateTxIndex(const uint256& hash, const CTxIndexEntry& txindex)
{
    return Write(TxKey(hash), txindex);
}

bool CTxDB::EraseTxIndex(const CTransaction& tx)
{
    return Erase(TxKey(tx.GetHash()));
}

// Looks for the key without decoding the record, so a damaged entry gives true here and false from
// ReadTxIndex.
bool CTxDB::HasTxIndex(const uint256& hash)
{
    return Exists(TxKey(hash));
}

bool CTxDB::ReadTxViaIndex(const uint256& hash, CTransaction& tx, CTxIndexEntry& txindex)
{
    tx.SetNull();
    if (!ReadTxIndex(hash, txindex))
        return false;
    // When this fails, txindex still holds the entry that was found, which tells the caller that
    // the transaction is indexed but could not be read from the block files.
    return ReadFromDisk(tx, txindex.pos);
}

bool CTxDB::ReadTxViaIndex(const uint256& hash, CTransaction& tx)
{
    CTxIndexEntry txindex;
    return ReadTxViaIndex(hash, tx, txindex);
}

bool CTxDB::WriteBlockIndex(const CBlockIndexRecord& record)
{
    CBlockIndexRecord recordOut(record);
    uint256 hash = recordOut.GetBlockHash();
    // The key is 1 length byte, the 10 letters of the type and the 32-byte hash, 43 bytes in all.
    return Write(std::make_pair(std::string("blockindex"), hash), recordOut);
}

// While this accessor has a batch open, this returns the hash written in that batch, even though
// it is not yet committed.
bool CTxDB::ReadHashBestChain(uint256& hashBest)
{
    return Read(std::string("hashBestChain"), hashBest);
}

// Written inside a batch, the new best hash reaches the database in the same atomic step as the
// transaction entries changed with it, so the two cannot disagree after a crash.
bool CTxDB::WriteHashBestChain(const uint256& hashBest)
{
    return Write(std::string("hashBestChain"), hashBest);
}

bool CTxDB::ReadSyncCheckpoint(uint256& hashCheckpoint)
{
    return Read(std::string("hashSyncCheckpoint"), hashCheckpoint);
}

bool CTxDB::WriteSyncCheckpoint(const uint256& hashCheckpoint)
{
    return Write(std::string("hashSyncCheckpoint"), hashCheckpoint);
}

bool CTxDB::ReadCheckpointPubKey(std::string& strPubKey)
{
    return Read(std::string("strCheckpointPubKey"), strPubKey);
}

bool CTxDB::WriteCheckpointPubKey(const std::string& strPubKey)
{
    return Write(std::string("strCheckpointPubKey"), strPubKey);
}

bool CTxDB::ReadBestInvalidTrust(CBigNum& bnTrust)
{
    return Read(std::string("bnBestInvalidTrust"), bnTrust);
}

bool CTxDB::WriteBestInvalidTrust(const CBigNum& bnTrust)
{
    return Write(std::string("bnBestInvalidTrust"), bnTrust);
}

bool CTxDB::ReadVersion(int& nVersion)
{
    // Zeroed first because Read leaves its target alone when the record is absent.
    nVersion = 0;
    return Read(std::string("version"), nVersion);
}

bool CTxDB::WriteVersion(int nVersion)
{
    return Write(std::string("version"), nVersion);
}
