// The block and transaction index: one LevelDB database in "txleveldb" in the
// network-specific data directory. Keys and values are disk-stream records;
// a key is its type string (a length byte and the text) and, for the
// per-item kinds, a 32-byte hash:
//
//   ("tx", txid)              CTxIndexEntry          35-byte key
//   ("blockindex", hash)      CBlockIndexRecord      43-byte key
//   "hashBestChain"           uint256
//   "hashSyncCheckpoint"      uint256
//   "strCheckpointPubKey"     string (hex text)
//   "bnBestInvalidTrust"      CBigNum
//   "version"                 int32 (TXDB_REQUIRED_VERSION)
//
// Keys compare bytewise, so every block record lies in one range.
//
// CTxDB is a short-lived accessor that a caller keeps on its stack. All
// accessors share one handle, txIndexDb, which the first one opens (the
// start-up's "cr+" accessor, before any other thread uses the index) and
// which stays open for the life of the process. Writes between TxnBegin and
// TxnCommit go to a batch that this accessor's own reads already see and no
// other accessor sees before the commit; such a read looks the key up in the
// batch's own index (chain/indexedbatch.h), so the last operation on a key
// wins and a key erased in the batch reads as absent. Nothing is synced to
// disk at once.
//
// Data errors give false; misuse that only a programming error can cause (a
// null mode, a write through a read-only accessor, a nested batch) stops the
// process through an assertion.
#ifndef QUORVELLA_CHAIN_TXDB_LEVELDB_H
#define QUORVELLA_CHAIN_TXDB_LEVELDB_H

#include "chain/blockindex.h"
#include "common/chainlock.h"
#include "crypto/bignum.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <string>

class CIndexedBatch;
namespace leveldb
{
class DB;
struct Options;
}  // namespace leveldb

// The index format this program writes and requires. An index whose stored
// version is 70507 or lower is wiped, with every block file, and rebuilt.
constexpr int TXDB_REQUIRED_VERSION = 70508;

// The shared handle; null until the first accessor opens it.
extern leveldb::DB* txIndexDb;

// Opens "txleveldb" into txIndexDb. With fRemoveOld it first deletes that
// directory and the block files numbered 1, 2, ... up to the first one
// missing. Throws std::runtime_error "init_blockindex(): error opening
// database environment <status>" when LevelDB cannot open it.
void init_blockindex(const leveldb::Options& options, bool fRemoveOld);

class CTxDB
{
public:
    // pszMode: letters; '+' or 'w' make the accessor writable, 'c' lets the
    // first accessor create a missing database. The first accessor of the
    // process opens the shared handle and applies the version rule: a
    // readable stored version above 70507 is kept, a lower one wipes the
    // index and the block files, an unreadable one fails the open (throws
    // std::runtime_error, deleting nothing), and a missing one is written
    // only in a 'c' mode. Throws what init_blockindex throws.
    explicit CTxDB(const char* pszMode);
    // Discards an open batch unwritten; the shared handle stays open.
    ~CTxDB();
    CTxDB(const CTxDB&) = delete;
    CTxDB& operator=(const CTxDB&) = delete;

    // A batch: at most one per accessor. TxnCommit writes it in one atomic
    // step and discards it whatever the outcome.
    [[nodiscard]] bool TxnBegin();
    [[nodiscard]] bool TxnCommit();
    void TxnAbort();

    // The entry is null (null position, no spender) when there is none.
    bool ReadTxIndex(const uint256& hash, CTxIndexEntry& txindex);
    [[nodiscard]] bool UpdateTxIndex(const uint256& hash, const CTxIndexEntry& txindex);
    // True also when there was no entry.
    [[nodiscard]] bool EraseTxIndex(const CTransaction& tx);
    bool HasTxIndex(const uint256& hash);
    // The index entry, then the transaction from the block files. The
    // transaction is in its null state when there is no entry.
    bool ReadTxViaIndex(const uint256& hash, CTransaction& tx, CTxIndexEntry& txindex);
    bool ReadTxViaIndex(const uint256& hash, CTransaction& tx);

    // Written under the record's block hash (CBlockIndexRecord::GetBlockHash),
    // which the stored record carries.
    [[nodiscard]] bool WriteBlockIndex(const CBlockIndexRecord& record);

    bool ReadHashBestChain(uint256& hashBest);
    [[nodiscard]] bool WriteHashBestChain(const uint256& hashBest);
    bool ReadSyncCheckpoint(uint256& hashCheckpoint);
    [[nodiscard]] bool WriteSyncCheckpoint(const uint256& hashCheckpoint);
    bool ReadCheckpointPubKey(std::string& strPubKey);
    [[nodiscard]] bool WriteCheckpointPubKey(const std::string& strPubKey);
    bool ReadBestInvalidTrust(CBigNum& bnTrust);
    [[nodiscard]] bool WriteBestInvalidTrust(const CBigNum& bnTrust);
    // nVersion is 0 when there is no readable record.
    bool ReadVersion(int& nVersion);
    [[nodiscard]] bool WriteVersion(int nVersion);

    // At start-up (chain/indexload.cpp): every block record into
    // mapBlockIndex, trust sums and modifier checksums recomputed, the best
    // chain, the sync checkpoint and the best invalid trust restored, and the
    // newest "-checkblocks" blocks (default 2500; 0: all) of the best chain
    // checked again at "-checklevel" (default 1, up to 6; above 6 also the
    // block signatures). A problem found moves the best chain back to the
    // parent of the lowest bad block; a failed move fails the load. True also
    // when the map was already loaded, the load was cut short by
    // fShutdownAsked, or nothing is stored.
    bool LoadBlockIndex() REQUIRES(cs_main);

    // Closes the shared handle and frees its cache and filter; the next
    // accessor opens it again.
    static void CloseShared();

private:
    leveldb::DB* pIndexDb;           // txIndexDb, not owned
    CIndexedBatch* activeBatch;      // owned; null outside a batch
    bool fReadOnly;

    template <typename K, typename T>
    bool Read(const K& key, T& value);
    template <typename K, typename T>
    [[nodiscard]] bool Write(const K& key, const T& value);
    template <typename K>
    [[nodiscard]] bool Erase(const K& key);
    template <typename K>
    bool Exists(const K& key);
};

#endif  // QUORVELLA_CHAIN_TXDB_LEVELDB_H
