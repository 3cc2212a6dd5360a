// The Berkeley DB environment that holds the wallet file, and the handle
// through which one file of it is read and written.
//
// dbEnv is the process's one transactional environment, at home in the
// network-specific data directory: its logs live in "database", Berkeley DB's
// error text goes to "db.log". It counts the CDB handles open on each file
// and keeps one shared Db per file, so that a file nobody uses can be closed,
// checkpointed and detached (its log sequence numbers reset: the file on
// disk then holds everything and needs no log files).
//
// Database and log files are readable by their owner only: the wallet file
// and the logs hold private keys. A committed transaction (and a
// write outside one, which commits by itself) survives the process being
// killed: commits write the log to the operating system without syncing it,
// and the next open recovers from the log.
//
// Writes stop before the disk is full: below the free space that block
// storage keeps (MIN_DISK_SPACE) every write and transaction is refused,
// and after a put, delete, commit or checkpoint that failed none is tried
// again in this process (CDBEnv::WriteRefusal): what the wallet holds must
// never run ahead of the file.
//
// Lock order: cs_dbEnv after cs_main and cs_wallet; code that holds cs_dbEnv
// takes no chain or wallet lock.
#ifndef QUORVELLA_WALLET_DB_H
#define QUORVELLA_WALLET_DB_H

#include "common/shutdown.h"
#include "support/assert.h"
#include "support/serialize.h"
#include "support/sync.h"

#include <boost/filesystem/path.hpp>
#include <db_cxx.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Bytes that may hold private keys: wiped when released.
typedef std::vector<unsigned char, ZeroOnFreeAllocator<unsigned char>> CDbBytes;
// One record as salvage found it: (key bytes, value bytes).
typedef std::pair<CDbBytes, CDbBytes> CDbRecord;

// Reads the records of a Berkeley DB dump (salvage output): after the line
// "HEADER=END", a key line and a value line per record, each a blank and the
// bytes in hex, up to "DATA=END" or the end of the text. Salvage output is
// not trusted: a lone key line at the end makes no record, and pairs with a
// malformed line or with salvage's stand-in for a key or value it could not
// find ("UNKNOWN_KEY", "UNKNOWN_DATA") are left out. Appends the records to
// vResult; returns the number of pairs left out.
size_t ReadSalvageDump(std::istream& strDump, std::vector<CDbRecord>& vResult);

// Whether the file at path is, as far as its first page tells, a Berkeley
// DB btree file: the metadata page's magic number, version, page size and
// page type (in either byte order), and a length of whole pages; strReason
// says what is wrong. Berkeley DB's verifier, salvage and open trust a
// damaged metadata page (the verifier frees memory twice on some), so no
// call of theirs may see such a file.
bool IsBtreeDatabaseFile(const boost::filesystem::path& path, std::string& strReason);

// How CDBEnv::WhenNoHandleOpen sleeps between its looks at a file with a
// handle open: 100 ms at a time. A test puts in its own.
extern void (*pfnBusyFileSleepMs)(int nMilliseconds);

class CDBEnv
{
public:
    enum VerifyResult {
        Verified = 0,       // the file verified cleanly
        Salvaged = 1,       // it did not, and the recover function succeeded
        SalvageFailed = 2,  // it did not, and there is no recover function or it failed
    };
    // Rebuilds a damaged file of the environment; true on success.
    typedef bool (*RecoverFunction)(CDBEnv& env, const std::string& strFile);

    // Asks for every file to be detached at shutdown; Flush detaches each
    // file it closes whatever its value.
    bool fDetachDatabases;
    bool fEnvOpen;
    // Opened in memory by MakeMock.
    bool fInMemory;
    boost::filesystem::path envDirectory;
    std::string strEnvPath;
    // Guards mapFileUseCount and mapOpenDb; recursive.
    CReentrantMutex cs_dbEnv;
    // Errors come back as return codes, never as exceptions.
    DbEnv bdbEnv;
    // File name -> number of open CDB handles. A name stays with count 0
    // after its last handle closed, until a flush, backup, rewrite or the
    // wallet flush thread detaches the file and removes it.
    std::map<std::string, int> mapFileUseCount GUARDED_BY(cs_dbEnv);
    // File name -> the file's shared handle, or null when none is open.
    std::map<std::string, Db*> mapOpenDb GUARDED_BY(cs_dbEnv);
    // A put, delete, commit or checkpoint failed (NoteWriteFailure): the
    // files may lack what was written before it, so no file is written,
    // detached or cleared of its logs again, and the process ends with an
    // error.
    std::atomic<bool> fWriteFailed;

    CDBEnv();
    ~CDBEnv();
    CDBEnv(const CDBEnv&) = delete;
    CDBEnv& operator=(const CDBEnv&) = delete;

    // Opens the environment in pathHome (logs in "database", created when
    // missing; errors appended to "db.log"), recovering from the logs. True
    // at once when already open; false once shutdown has started or when
    // Berkeley DB refuses (logged). Callers hold cs_dbEnv or run before any
    // other thread uses the environment.
    [[nodiscard]] bool Open(const boost::filesystem::path& pathHome);
    // Opens the environment in memory instead; throws std::runtime_error
    // when it is already open, during shutdown, or when the open fails.
    void MakeMock();
    // Closes the shared handles and the environment once and removes its
    // region files; the data and log files stay. It is not opened again.
    void EnvShutdown();
    void Close() { EnvShutdown(); }

    // Verifies strFile, which must not have been opened since the last
    // flush; on failure calls recoverFunc (may be null) with this
    // environment and the file name, under cs_dbEnv. A file that is no
    // btree file (CheckFileHeader) is SalvageFailed without either: nothing
    // of Berkeley DB's may read it.
    VerifyResult VerifyFile(const std::string& strFile, RecoverFunction recoverFunc);
    // Salvages the records of strFile, which must not have been opened since
    // the last flush, into vResult (read with ReadSalvageDump). Aggressive
    // salvage reads past damage and may bring back deleted or duplicated
    // records. True only when Berkeley DB reported no error; a
    // non-aggressive salvage that it stops with an error gives no records,
    // and so does a file that is no btree file (CheckFileHeader).
    [[nodiscard]] bool Salvage(const std::string& strFile, bool fAggressive, std::vector<CDbRecord>& vResult);

    // False, logged, when strFile exists and is no btree file
    // (IsBtreeDatabaseFile); asked before every Berkeley DB call on a file
    // that is not open. True in memory.
    bool CheckFileHeader(const std::string& strFile);

    // Why no write may be made now: "Disk space is low!" when the data
    // volume has less than MIN_DISK_SPACE free (or its free space is
    // unknown), "the wallet file could not be written" after a failed
    // write; empty when writes may go on. In memory, or before the
    // environment is open, only the second.
    std::string WriteRefusal() const;
    // Logs the failure of a Berkeley DB call that writes (pszWhat, its
    // code) and sets fWriteFailed; a lock conflict (deadlock, lock not
    // granted) fails only the call itself.
    void NoteWriteFailure(const char* pszWhat, int nCode);

    // Closes and forgets the file's shared handle; after a failed write
    // without writing the cached pages to the file.
    void CloseDatabase(const std::string& strFile);
    // Detaches the file, which has no open handle: its shared handle
    // closed, a checkpoint, its log sequence numbers reset, its use count
    // forgotten. False, with the file left to the logs, after a failed
    // write (fWriteFailed). Callers hold cs_dbEnv.
    [[nodiscard]] bool DetachFile(const std::string& strFile) REQUIRES(cs_dbEnv);
    // Checkpoints, then detaches the file, which must have no open handle.
    // A checkpoint that fails is a write failure; the file then keeps its
    // log sequence numbers, since only the logs hold all of it. False when
    // the file was not detached. Callers hold cs_dbEnv.
    [[nodiscard]] bool CheckpointAndResetLsn(const std::string& strFile) REQUIRES(cs_dbEnv);
    // Closes the file's handle and removes the file; true when removed.
    [[nodiscard]] bool RemoveDatabase(const std::string& strFile);
    // Once no handle is open on strFile, calls fn holding cs_dbEnv (so
    // that none opens meanwhile) and returns its result; looks again every
    // 100 ms until then. False, without calling fn, once shutdown has
    // started.
    bool WhenNoHandleOpen(const std::string& strFile, const std::function<bool()>& fn);
    // Closes, checkpoints and detaches every file without open handles; with
    // fShutdown, and when no file is still in use, also removes the logs no
    // longer needed and closes the environment. After a failed write files
    // are closed but neither detached nor cleared of their logs, which the
    // next start recovers from.
    void Flush(bool fShutdown);
    // Starts a new log file and removes every older one, after a checkpoint,
    // so that nothing logged before (the records of erased secrets among it)
    // stays on disk. False when a step fails or an older log file is still
    // needed (an open transaction). Nothing to do in memory.
    bool DiscardLogHistory();
};

// The process's one environment, closed until CDBEnv::Open.
extern CDBEnv dbEnv;

// Why a wallet write just failed, for its command's error: dbEnv's
// WriteRefusal, or "the wallet file could not be written".
std::string WalletWriteFailure();

// A short-lived handle on one file of dbEnv, used by one thread. Keys and
// values are disk streams; every buffer handed to or returned by Berkeley DB
// is wiped before it is released.
//
// Modes: read-only unless the mode holds '+' or 'w'; the file is created
// when missing only with 'c' ("cr+"), and a new file gets the record
// "version" = CLIENT_NUMBER. Writing through a read-only handle stops the
// process.
class CDB
{
public:
    // Opens dbEnv on the network-specific data directory and the file's one
    // btree database "main". A null pszFile makes a handle on which every
    // operation returns false. Throws std::runtime_error ("env open failed",
    // "CDB() : can't open database file %s, error %d", or "CDB() : %s is
    // not a Berkeley DB btree file" for a file CheckFileHeader refuses).
    explicit CDB(const char* pszFile, const char* pszMode = "r+");
    ~CDB() { Close(); }
    CDB(const CDB&) = delete;
    CDB& operator=(const CDB&) = delete;

    // Ends this handle's use of the file: aborts an open transaction and
    // checkpoints (a writer always, a reader at most once a minute or per
    // "-dblogsize" MiB of log; a writer's checkpoint that fails is a write
    // failure). The shared Db stays open in dbEnv.
    void Close();

    // False for an absent key, a Berkeley DB error or a value that does not
    // parse as T.
    template <typename K, typename T>
    bool Read(const K& key, T& value)
    {
        if (!pdbFile)
            return false;
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        ssKey.reserve(1000);
        ssKey << key;
        Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));

        Dbt datValue;
        datValue.set_flags(DB_DBT_MALLOC);
        int ret = pdbFile->get(pActiveTxn, &datKey, &datValue, 0);
        OPENSSL_cleanse(datKey.get_data(), datKey.get_size());
        if (datValue.get_data() == nullptr)
            return false;

        bool fOk = ret == 0;
        try {
            const char* pch = static_cast<const char*>(datValue.get_data());
            CDataStream ssValue(pch, pch + datValue.get_size(), STREAM_DISK, CLIENT_NUMBER);
            ssValue >> value;
        } catch (const std::exception&) {
            fOk = false;
        }
        ReleaseDbt(datValue);
        return fOk;
    }

    // fOverwrite false: an existing key makes the write fail and keeps its
    // value. Refused (false, nothing written) while CDBEnv::WriteRefusal
    // gives a reason.
    template <typename K, typename T>
    [[nodiscard]] bool Write(const K& key, const T& value, bool fOverwrite = true)
    {
        if (!pdbFile)
            return false;
        ALWAYS_ASSERT(!fReadOnly && "Write called on database in read-only mode");
        if (!WriteAllowed())
            return false;
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        ssKey.reserve(1000);
        ssKey << key;
        Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));

        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        ssValue.reserve(10000);
        ssValue << value;
        Dbt datValue(&ssValue[0], static_cast<u_int32_t>(ssValue.size()));

        int ret = pdbFile->put(pActiveTxn, &datKey, &datValue, fOverwrite ? 0 : DB_NOOVERWRITE);
        OPENSSL_cleanse(datKey.get_data(), datKey.get_size());
        OPENSSL_cleanse(datValue.get_data(), datValue.get_size());
        if (ret != 0 && ret != DB_KEYEXIST)
            dbEnv.NoteWriteFailure("put", ret);
        return ret == 0;
    }

    // True also when the key was absent; refused as Write is.
    template <typename K>
    [[nodiscard]] bool Erase(const K& key)
    {
        if (!pdbFile)
            return false;
        ALWAYS_ASSERT(!fReadOnly && "Erase called on database in read-only mode");
        if (!WriteAllowed())
            return false;
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        ssKey.reserve(1000);
        ssKey << key;
        Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));

        int ret = pdbFile->del(pActiveTxn, &datKey, 0);
        OPENSSL_cleanse(datKey.get_data(), datKey.get_size());
        if (ret != 0 && ret != DB_NOTFOUND)
            dbEnv.NoteWriteFailure("delete", ret);
        return ret == 0 || ret == DB_NOTFOUND;
    }

    template <typename K>
    bool Exists(const K& key)
    {
        if (!pdbFile)
            return false;
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        ssKey.reserve(1000);
        ssKey << key;
        Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));

        int ret = pdbFile->exists(pActiveTxn, &datKey, 0);
        OPENSSL_cleanse(datKey.get_data(), datKey.get_size());
        return ret == 0;
    }

    // Writes ("version", nVersion), overwriting.
    [[nodiscard]] bool WriteVersion(int nVersion) { return Write(std::string("version"), nVersion); }

    // A cursor on the file (the caller closes it, see CDbCursorCloser), or
    // null.
    Dbc* OpenCursor();
    // Moves the cursor by fFlags and puts the record it reaches into the two
    // streams, emptied first and set to the disk type. For DB_SET and
    // DB_SET_RANGE the unread bytes of ssKey are the search key; for
    // DB_GET_BOTH(_RANGE) also those of ssValue the search value. Returns 0,
    // Berkeley DB's code (DB_NOTFOUND at the end), or 99999 when it gave back
    // no bytes.
    int ReadFromCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue,
                       unsigned int fFlags = DB_NEXT);

    // One transaction at a time; the handle's operations run inside it until
    // it is committed or aborted (Close aborts it). A transaction is refused
    // as a write is; a commit that fails is a write failure.
    [[nodiscard]] bool TxnBegin();
    [[nodiscard]] bool TxnCommit();
    [[nodiscard]] bool TxnAbort();

    // Copies strFile record by record into a fresh file, leaving out the
    // records whose key begins with pszSkip (may be null) and setting
    // "version" to CLIENT_NUMBER, then puts the copy in the file's place in
    // one step. Waits until no handle is open on the file
    // (CDBEnv::WhenNoHandleOpen); false when shutdown starts meanwhile or any
    // step fails (logged), with the file untouched.
    static bool Rewrite(const std::string& strFile, const char* pszSkip = nullptr);

protected:
    // The file's shared handle, not owned; null without a file or when closed.
    Db* pdbFile;
    std::string strFile;
    DbTxn* pActiveTxn;
    bool fReadOnly;

private:
    // False, logged, while dbEnv.WriteRefusal gives a reason.
    static bool WriteAllowed();
    // Wipes and frees a buffer that Berkeley DB allocated (DB_DBT_MALLOC).
    static void ReleaseDbt(Dbt& dbt)
    {
        OPENSSL_cleanse(dbt.get_data(), dbt.get_size());
        free(dbt.get_data());
        dbt.set_data(nullptr);
    }
};

// Closes a cursor of CDB::OpenCursor on every way out of its owner's scope,
// exceptions too: a cursor left open keeps its page locked, and a later
// write to that page waits for ever.
struct CDbCursorCloser {
    void operator()(Dbc* pcursor) const { pcursor->close(); }
};
typedef std::unique_ptr<Dbc, CDbCursorCloser> CDbCursorOwner;

#endif  // QUORVELLA_WALLET_DB_H
