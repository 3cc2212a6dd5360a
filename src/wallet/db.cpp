/*
 * Opens, checks, salvages, rewrites and closes the wallet's Berkeley DB files through one shared
 * environment, dbEnv. A CDB is one user's session: it opens the environment if needed, raises the
 * file's use count and borrows the shared handle; Close lowers the count and leaves that handle
 * open for the next session. Closing the handle and detaching the file from the logs falls to
 * Flush, DetachFile and RewriteFile, which need the count at zero. cs_dbEnv guards the count and
 * the handle map. After NoteWriteFailure sets fWriteFailed, checkpoints and detaches stop and the
 * logs are kept for the next start's recovery.
 */
#include "wallet/db.h"

#include "chain/diskspace.h"
#include "common/datadir.h"
#include "common/options.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/util.h"
#include "wallet/walletsettings.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

CDBEnv dbEnv;
// The wait between two looks at a busy file in WhenNoHandleOpen, held in a pointer so that another
// function can take its place.
void (*pfnBusyFileSleepMs)(int nMilliseconds) = SleepMs;

namespace {

// Mode of every file the environment creates: owner read and write.
const int FILE_MODE_OWNER_ONLY = S_IRUSR | S_IWUSR;

// The stream's unread bytes as Berkeley DB takes them.
Dbt StreamDbt(CDataStream& ss)
{
    // The Dbt points into the stream without copying, so the stream must outlive it unchanged. An
    // empty stream has no first byte to point at.
    return Dbt(ss.empty() ? nullptr : &ss[0], static_cast<u_int32_t>(ss.size()));
}

// Empties the stream and fills it with a copy of the bytes, as a disk stream.
void FillStream(CDataStream& ss, const Dbt& dbt)
{
    ss.nType = STREAM_DISK;
    ss.erase(ss.begin(), ss.end());
    ss.write(static_cast<const char*>(dbt.get_data()), dbt.get_size());
}

// Text whose memory is wiped when freed, since the dump lines carry private keys in hex.
typedef std::basic_string<char, std::char_traits<char>, ZeroOnFreeAllocator<char>> CWipedText;
typedef std::basic_stringstream<char, std::char_traits<char>, ZeroOnFreeAllocator<char>> CWipedTextStream;

// A data line of a dump: a blank, then the bytes as pairs of hex digits.
bool ReadDumpLine(const CWipedText& strLine, CDbBytes& vch)
{
    // One blank and whole pairs make the length odd: " 0a1b" is 5 characters and gives 2 bytes. A
    // blank alone is valid and means an empty key or value.
    if (strLine.empty() || strLine[0] != ' ' || strLine.size() % 2 == 0)
        return false;
    for (size_t i = 1; i < strLine.size(); i++) {
        if (!std::isxdigit(static_cast<unsigned char>(strLine[i])))
            return false;
    }
    std::vector<unsigned char> vchRead = HexToBytes(strLine.c_str());
    vch.assign(vchRead.begin(), vchRead.end());
    // HexToBytes returns an ordinary vector, so the bytes are wiped by hand once copied.
    OPENSSL_cleanse(vchRead.data(), vchRead.size());
    return true;
}

bool IsBytes(const CDbBytes& vch, const char* psz)
{
    return vch.size() == std::strlen(psz) && std::memcmp(vch.data(), psz, vch.size()) == 0;
}

// The type of the records DiscardLogHistory writes to fill a log file up to
// its end: one of the types left to applications. The transaction id after
// it is 0 (no transaction), so recovery passes over such records.
const u_int32_t LOG_FILLER_RECORD = DB_user_BEGIN + 1;

}  // namespace

// Key lines and value lines alternate after the header. Records are appended to vResult, and the
// return value counts the pairs left out. A dump without a "HEADER=END" line is read to its end
// there and yields no records.
size_t ReadSalvageDump(std::istream& strDump, std::vector<CDbRecord>& vResult)
{
    CWipedText strLine;
    while (std::getline(strDump, strLine) && strLine != "HEADER=END") {
    }

    size_t nSkipped = 0;
    CWipedText strKeyLine, strValueLine;
    while (std::getline(strDump, strKeyLine) && strKeyLine != "DATA=END") {
        // A key line without a value line makes no record.
        if (!std::getline(strDump, strValueLine) || strValueLine == "DATA=END")
            break;
        CDbRecord record;
        // Salvage writes these in place of a key or value it could not find.
        if (!ReadDumpLine(strKeyLine, record.first) || !ReadDumpLine(strValueLine, record.second) ||
            IsBytes(record.first, "UNKNOWN_KEY") || IsBytes(record.second, "UNKNOWN_DATA")) {
            nSkipped++;
            // Both lines of the pair are already read, so keys and values stay in step after a
            // skipped one.
            continue;
        }
        // Moved rather than copied, so no second copy of the bytes is left behind.
        vResult.push_back(std::move(record));
    }
    return nSkipped;
}

// Judges the file by its first 26 bytes and its length, without opening it through Berkeley DB.
// strReason is set only when the answer is false.
bool IsBtreeDatabaseFile(const boost::filesystem::path& path, std::string& strReason)
{
    // The page size bounds and the type of a btree's metadata page
    // (P_BTREEMETA), which Berkeley DB keeps to its own headers.
    const uint32_t MIN_PAGE_SIZE = 512, MAX_PAGE_SIZE = 65536;
    const unsigned char BTREE_META_PAGE = 9;

    boost::system::error_code ec;
    const uintmax_t nFileSize = boost::filesystem::file_size(path, ec);
    unsigned char vchHeader[26];
    // If the size cannot be read the file is not opened at all, which ends in the same refusal as
    // a short file.
    std::FILE* file = ec ? nullptr : std::fopen(path.string().c_str(), "rb");
    const bool fRead = file != nullptr && std::fread(vchHeader, 1, sizeof(vchHeader), file) == sizeof(vchHeader);
    if (file != nullptr)
        std::fclose(file);
    if (!fRead || nFileSize < MIN_PAGE_SIZE) {
        strReason = "shorter than a page";
        return false;
    }
    // The metadata page's fields: magic number at 12, version at 16, page
    // size at 20, page type at 25; in the byte order of the machine that
    // made the file.
    auto ReadField = [&](size_t nOffset, bool fSwapped) {
        // Builds the number byte by byte, so the result does not depend on this machine's own
        // order. The bytes 00 10 00 00 read as 4096 unswapped, and 00 00 10 00 as 4096 swapped.
        uint32_t n = 0;
        for (int i = 0; i < 4; i++)
            n |= uint32_t(vchHeader[nOffset + (fSwapped ? 3 - i : i)]) << (8 * i);
        return n;
    };
    bool fSwapped = false;
    // The magic number reveals the byte order, and the fields after it are read in that same
    // order.
    if (ReadField(12, false) != DB_BTREEMAGIC) {
        fSwapped = true;
        if (ReadField(12, true) != DB_BTREEMAGIC) {
            strReason = "no btree magic number";
            return false;
        }
    }
    const uint32_t nVersion = ReadField(16, fSwapped);
    const uint32_t nPageSize = ReadField(20, fSwapped);
    if (nVersion < DB_BTREEOLDVER || nVersion > DB_BTREEVERSION) {
        strReason = FormatText("btree version %u", nVersion);
        return false;
    }
    // The last test holds for powers of two only: 4096 & 4095 is 0, while 5000 & 4999 is not.
    if (nPageSize < MIN_PAGE_SIZE || nPageSize > MAX_PAGE_SIZE || (nPageSize & (nPageSize - 1)) != 0) {
        strReason = FormatText("page size %u", nPageSize);
        return false;
    }
    if (vchHeader[25] != BTREE_META_PAGE) {
        strReason = FormatText("first page of type %u", static_cast<unsigned int>(vchHeader[25]));
        return false;
    }
    // Catches a file that was cut short: 10000 bytes in 4096-byte pages leave 1808 over.
    if (nFileSize % nPageSize != 0) {
        strReason = FormatText("%llu bytes, not a whole number of %u-byte pages",
                               static_cast<unsigned long long>(nFileSize), nPageSize);
        return false;
    }
    return true;
}

//
// CDBEnv
//

CDBEnv::CDBEnv()
    : fDetachDatabases(false), fEnvOpen(false), fInMemory(false), bdbEnv(DB_CXX_NO_EXCEPTIONS),
      fWriteFailed(false)
{
}

CDBEnv::~CDBEnv()
{
    EnvShutdown();
}

// Once the environment is open, further calls return true and ignore pathHome. After a failure
// fEnvOpen stays false.
bool CDBEnv::Open(const boost::filesystem::path& pathHome)
{
    if (fEnvOpen)
        return true;
    if (fShuttingDown)
        return false;

    envDirectory = pathHome;
    strEnvPath = pathHome.string();
    const boost::filesystem::path pathLogDir = pathHome / "database";
    boost::system::error_code ec;
    boost::filesystem::create_directory(pathLogDir, ec);
    const boost::filesystem::path pathErrorFile = pathHome / "db.log";
    WriteLog("dbenv.open LogDir=%s ErrorFile=%s\n", pathLogDir.string().c_str(),
             pathErrorFile.string().c_str());

    unsigned int nEnvFlags = 0;
    // DB_PRIVATE keeps the environment's regions in this process's memory instead of in files
    // other processes could share.
    if (OptionBool("-privdb", true))
        nEnvFlags |= DB_PRIVATE;
    const int64_t nDbCache = DbCacheMiB();
    // The directory and the cache, log and lock sizes come before bdbEnv.open, which lays out the
    // environment from them.
    bdbEnv.set_lg_dir(pathLogDir.string().c_str());
    // The cache size goes in as whole GiB plus remaining bytes, which keeps each part within 32
    // bits: 1500 MiB is passed as 1 and 476 * 1048576.
    bdbEnv.set_cachesize(static_cast<u_int32_t>(nDbCache / 1024),
                         static_cast<u_int32_t>((nDbCache % 1024) * 1048576), 1);
    bdbEnv.set_lg_bsize(1048576);
    bdbEnv.set_lg_max(10485760);
    bdbEnv.set_lk_max_locks(537000);
    bdbEnv.set_lk_max_objects(10000);
    bdbEnv.set_errfile(std::fopen(pathErrorFile.string().c_str(), "a"));
    // Commits write the log without syncing it: they survive a crash of the
    // process, not of the machine.
    bdbEnv.set_flags(DB_AUTO_COMMIT, 1);
    bdbEnv.set_flags(DB_TXN_WRITE_NOSYNC, 1);
    // Lets Berkeley DB delete log files by itself once they are no longer needed.
    bdbEnv.log_set_config(DB_LOG_AUTO_REMOVE, 1);
    // DB_RECOVER runs recovery from the logs before anything else uses the environment; this
    // brings back commits that had reached only the log. DB_THREAD allows the handles to be shared
    // between threads.
    int ret = bdbEnv.open(strEnvPath.c_str(),
                          DB_CREATE | DB_INIT_LOCK | DB_INIT_LOG | DB_INIT_MPOOL | DB_INIT_TXN |
                              DB_THREAD | DB_RECOVER | nEnvFlags,
                          FILE_MODE_OWNER_ONLY);
    if (ret != 0)
        return LogError("CDB() : error %s (%d) opening database environment", DbEnv::strerror(ret), ret);

    fEnvOpen = true;
    fInMemory = false;
    return true;
}

// An environment without a home directory or files: data and logs stay in memory and vanish with
// it. Unlike Open, it throws on failure, also when an environment is already open.
void CDBEnv::MakeMock()
{
    if (fEnvOpen)
        throw std::runtime_error("CDBEnv::MakeMock(): already initialized");
    if (fShuttingDown)
        throw std::runtime_error("CDBEnv::MakeMock(): during shutdown");

    WriteLog("CDBEnv::MakeMock()\n");
    bdbEnv.set_cachesize(1, 0, 1);
    // With in-memory logs the buffer has to hold more than one log file: 40 MiB against files of
    // 10 MiB.
    bdbEnv.set_lg_bsize(10485760 * 4);
    bdbEnv.set_lg_max(10485760);
    bdbEnv.set_lk_max_locks(10000);
    bdbEnv.set_lk_max_objects(10000);
    bdbEnv.set_flags(DB_AUTO_COMMIT, 1);
    bdbEnv.log_set_config(DB_LOG_IN_MEMORY, 1);
    int ret = bdbEnv.open(nullptr,
                          DB_CREATE | DB_INIT_LOCK | DB_INIT_LOG | DB_INIT_MPOOL | DB_INIT_TXN |
                              DB_THREAD | DB_PRIVATE,
                          FILE_MODE_OWNER_ONLY);
    if (ret != 0)
        throw std::runtime_error(FormatText("CDBEnv::MakeMock(): error %d opening database environment", ret));

    fEnvOpen = true;
    fInMemory = true;
}

// Does nothing unless the environment is open, so the destructor may call it after Flush(true) has
// already done the work.
void CDBEnv::EnvShutdown()
{
    if (!fEnvOpen)
        return;
    fEnvOpen = false;
    // The shared handles first: each one holds memory of its own, and the
    // environment must outlive them.
    {
        LOCK(cs_dbEnv);
        for (auto& entry : mapOpenDb)
            CloseDatabase(entry.first);
    }
    // Fetched while bdbEnv is still usable; the second handle below goes on writing to the same
    // error file.
    FILE* fileError = nullptr;
    bdbEnv.get_errfile(&fileError);
    int ret = bdbEnv.close(0);
    if (ret != 0)
        WriteLog("EnvShutdown exception: %s (%d)\n", DbEnv::strerror(ret), ret);
    if (!fInMemory) {
        // A closed DbEnv cannot be used again, so a fresh one removes the region files. Without
        // the force flag this leaves an environment that is still in use alone.
        DbEnv envRemove(DB_CXX_NO_EXCEPTIONS);
        envRemove.set_errfile(fileError);
        envRemove.remove(strEnvPath.c_str(), 0);
    }
}

// A missing file passes, as there is nothing to object to yet, and so does any name in memory
// mode.
bool CDBEnv::CheckFileHeader(const std::string& strFile)
{
    if (fInMemory)
        return true;
    const boost::filesystem::path path = envDirectory / strFile;
    boost::system::error_code ec;
    if (!boost::filesystem::exists(path, ec))
        return true;
    std::string strReason;
    if (IsBtreeDatabaseFile(path, strReason))
        return true;
    WriteLog("%s is not a Berkeley DB btree file: %s\n", strFile.c_str(), strReason.c_str());
    return false;
}

// The file must have no use-count entry at all, not even a zero one: it has not been opened by a
// CDB, or was detached since. recoverFunc runs while cs_dbEnv is held; with a null one, damage is
// only reported.
CDBEnv::VerifyResult CDBEnv::VerifyFile(const std::string& strFile, RecoverFunction recoverFunc)
{
    LOCK(cs_dbEnv);
    ALWAYS_ASSERT(mapFileUseCount.count(strFile) == 0);
    if (!CheckFileHeader(strFile))
        return SalvageFailed;

    // Verifying consumes the handle: it is neither closed nor used again.
    Db db(&bdbEnv, 0);
    int result = db.verify(strFile.c_str(), nullptr, nullptr, 0);
    if (result == 0)
        return Verified;
    if (recoverFunc == nullptr)
        return SalvageFailed;
    return recoverFunc(*this, strFile) ? Salvaged : SalvageFailed;
}

// The return value and vResult are separate answers: an aggressive run over a damaged file returns
// false yet still fills vResult with what it could read.
bool CDBEnv::Salvage(const std::string& strFile, bool fAggressive, std::vector<CDbRecord>& vResult)
{
    LOCK(cs_dbEnv);
    ALWAYS_ASSERT(mapFileUseCount.count(strFile) == 0);
    if (!CheckFileHeader(strFile))
        return false;

    u_int32_t flags = DB_SALVAGE;
    if (fAggressive)
        flags |= DB_AGGRESSIVE;

    // The dump holds every record in hex, private keys too.
    CWipedTextStream strDump;
    Db db(&bdbEnv, 0);
    // With DB_SALVAGE, verify writes the records it finds to the stream as text, which
    // ReadSalvageDump takes apart below.
    int result = db.verify(strFile.c_str(), nullptr, &strDump, flags);
    if (result == DB_VERIFY_BAD) {
        WriteLog("Error: Salvage found errors, all data may not be recoverable.\n");
        if (!fAggressive) {
            WriteLog("Error: Rerun with aggressive mode to ignore errors and continue.\n");
            return false;
        }
    }
    if (result != 0 && result != DB_VERIFY_BAD) {
        WriteLog("ERROR: db salvage failed: %d\n", result);
        return false;
    }

    size_t nSkipped = ReadSalvageDump(strDump, vResult);
    if (nSkipped > 0)
        WriteLog("Salvage: left out %zu records that Berkeley DB could only half read\n", nSkipped);
    return result == 0;
}

// An empty text means that writing is allowed. An earlier write failure outranks the disk check,
// and a memory environment needs no disk space.
std::string CDBEnv::WriteRefusal() const
{
    if (fWriteFailed)
        return "the wallet file could not be written";
    if (fEnvOpen && !fInMemory && !HasDiskSpace(envDirectory))
        return "Disk space is low!";
    return std::string();
}

// Meant for after a failed write: where no lasting refusal applies, as after a lock conflict, it
// still gives a text.
std::string WalletWriteFailure()
{
    const std::string strRefusal = dbEnv.WriteRefusal();
    return strRefusal.empty() ? "the wallet file could not be written" : strRefusal;
}

void CDBEnv::NoteWriteFailure(const char* pszWhat, int nCode)
{
    // A lock conflict fails only its own write.
    if (nCode == DB_LOCK_DEADLOCK || nCode == DB_LOCK_NOTGRANTED)
        return;
    LogError("CDBEnv : %s failed: %s (%d); the wallet file is not written again", pszWhat,
             DbEnv::strerror(nCode), nCode);
    // This stays set: sessions already open meet it at their next WriteAllowed, and closing a file
    // then no longer syncs it.
    fWriteFailed = true;
}

// The map keeps its entry with a null handle, which tells the next CDB to open the file anew. The
// use count is not touched.
void CDBEnv::CloseDatabase(const std::string& strFile)
{
    LOCK(cs_dbEnv);
    auto mi = mapOpenDb.find(strFile);
    if (mi != mapOpenDb.end() && mi->second != nullptr) {
        Db* pdb = mi->second;
        // After a failed write nothing more goes to the file: what the cache
        // holds is in the logs, which the next start recovers from.
        pdb->close(fWriteFailed ? DB_NOSYNC : 0);
        delete pdb;
        mi->second = nullptr;
    }
}

// The handle is closed first, since the log positions can be reset only in a file nobody has open.
// The count entry goes only on success, so a later Flush comes back to a file that could not be
// detached.
bool CDBEnv::DetachFile(const std::string& strFile)
{
    CloseDatabase(strFile);
    if (!CheckpointAndResetLsn(strFile))
        return false;
    mapFileUseCount.erase(strFile);
    return true;
}

// The checkpoint brings the cached pages into the file; lsn_reset then clears the log positions
// stored in its pages. After both, the file no longer depends on this environment's logs.
bool CDBEnv::CheckpointAndResetLsn(const std::string& strFile)
{
    if (fWriteFailed)
        return false;
    int ret = bdbEnv.txn_checkpoint(0, 0, 0);
    if (ret != 0) {
        NoteWriteFailure("checkpoint", ret);
        return false;
    }
    if (fInMemory)
        return true;
    ret = bdbEnv.lsn_reset(strFile.c_str(), 0);
    if (ret != 0) {
        NoteWriteFailure("detach", ret);
        return false;
    }
    return true;
}

bool CDBEnv::RemoveDatabase(const std::string& strFile)
{
    CloseDatabase(strFile);
    LOCK(cs_dbEnv);
    return bdbEnv.dbremove(nullptr, strFile.c_str(), nullptr, DB_AUTO_COMMIT) == 0;
}

// Runs fn under cs_dbEnv, so no other thread can open a CDB on the file between the count check
// and the end of fn. The lock is free during the sleep, which lets current users close. On
// shutdown it returns false without running fn.
bool CDBEnv::WhenNoHandleOpen(const std::string& strFile, const std::function<bool()>& fn)
{
    while (!fShuttingDown) {
        {
            LOCK(cs_dbEnv);
            auto mi = mapFileUseCount.find(strFile);
            if (mi == mapFileUseCount.end() || mi->second == 0)
                return fn();
        }
        pfnBusyFileSleepMs(100);
    }
    return false;
}

// Closes and detaches each file whose use count is zero. With fShutdown it also closes the
// environment, provided that no file is left in the map or a write has failed.
void CDBEnv::Flush(bool fShutdown)
{
    int64_t nStart = CurrentTimeMillis();
    const char* pszShutdown = fShutdown ? "true" : "false";
    WriteLog("Flush(%s)%s\n", pszShutdown, fEnvOpen ? "" : " db not started");
    if (!fEnvOpen)
        return;

    LOCK(cs_dbEnv);
    auto mi = mapFileUseCount.begin();
    while (mi != mapFileUseCount.end()) {
        const std::string strFile = mi->first;
        int nRefCount = mi->second;
        WriteLog("%s refcount=%d\n", strFile.c_str(), nRefCount);
        // A file in use keeps its entry, and that entry keeps the environment open at the end of a
        // shutdown flush.
        if (nRefCount != 0) {
            ++mi;
            continue;
        }
        CloseDatabase(strFile);
        if (fWriteFailed) {
            // Only the logs hold all of it.
            WriteLog("%s closed, not detached: a write failed\n", strFile.c_str());
            ++mi;
            continue;
        }
        WriteLog("%s checkpoint\n", strFile.c_str());
        int ret = bdbEnv.txn_checkpoint(0, 0, 0);
        if (ret != 0) {
            NoteWriteFailure("checkpoint", ret);
            ++mi;
            continue;
        }
        WriteLog("%s detach\n", strFile.c_str());
        if (!fInMemory && (ret = bdbEnv.lsn_reset(strFile.c_str(), 0)) != 0) {
            NoteWriteFailure("detach", ret);
            ++mi;
            continue;
        }
        WriteLog("%s closed\n", strFile.c_str());
        // A detached file loses its entry altogether, which VerifyFile and Salvage require of a
        // file they are given.
        mi = mapFileUseCount.erase(mi);
    }
    WriteLog("DBFlush(%s)%s ended %15lldms\n", pszShutdown, "",
             static_cast<long long>(CurrentTimeMillis() - nStart));

    // Closes without removing any log, because the logs may hold commits the files lack.
    if (fShutdown && fWriteFailed) {
        EnvShutdown();
        return;
    }
    if (fShutdown && mapFileUseCount.empty()) {
        char** listp = nullptr;
        // All files are detached by now, so the logs that Berkeley DB no longer needs can be
        // deleted.
        bdbEnv.log_archive(&listp, DB_ARCH_REMOVE);
        if (listp != nullptr)
            free(listp);
        EnvShutdown();
    }
}

// Moves the log on to a new file and deletes the older ones, so that past contents of the wallet
// file do not stay in them. The steps depend on their order: fill up the current file, checkpoint
// into the next, then remove. True only when a single log file remains.
bool CDBEnv::DiscardLogHistory()
{
    if (!fEnvOpen)
        return false;
    if (fInMemory)
        return true;
    LOCK(cs_dbEnv);
    DB_LOG_STAT* pstat = nullptr;
    if (bdbEnv.log_stat(&pstat, 0) != 0 || pstat == nullptr)
        return false;
    const u_int32_t nOldFile = pstat->st_cur_file;
    const u_int32_t nFileSize = pstat->st_lg_size;
    free(pstat);

    // Berkeley DB starts the next file when a record no longer fits in the
    // current one.
    std::vector<unsigned char> vchFiller(65536, 0);
    // The record type comes first; the zeros behind it serve as the transaction id and as padding.
    std::memcpy(vchFiller.data(), &LOG_FILLER_RECORD, sizeof(LOG_FILLER_RECORD));
    Dbt datFiller(vchFiller.data(), static_cast<u_int32_t>(vchFiller.size()));
    DbLsn lsn;
    lsn.file = nOldFile;
    // The limit stops a log that does not move on. A 10 MiB file takes 160 fillers of 64 KiB, so
    // the loop gives up once n passes 161.
    for (u_int32_t n = 0; lsn.file == nOldFile; n++) {
        if (n > nFileSize / vchFiller.size() + 1 || bdbEnv.log_put(&lsn, &datFiller, 0) != 0)
            return false;
    }
    // DB_FORCE writes a checkpoint even when nothing has changed. It lands in the new file, and
    // with it recovery no longer needs the older ones.
    if (bdbEnv.txn_checkpoint(0, 0, DB_FORCE) != 0 || bdbEnv.log_flush(nullptr) != 0)
        return false;
    char** listp = nullptr;
    if (bdbEnv.log_archive(&listp, DB_ARCH_REMOVE) != 0)
        return false;
    free(listp);

    // Only the new file is left.
    listp = nullptr;
    if (bdbEnv.log_archive(&listp, DB_ARCH_LOG) != 0)
        return false;
    size_t nFiles = 0;
    for (char** ppsz = listp; ppsz != nullptr && *ppsz != nullptr; ppsz++)
        nFiles++;
    free(listp);
    // More than one file means that an older one is still needed, for instance by an open
    // transaction; that counts as failure.
    return nFiles == 1;
}

//
// CDB
//

CDB::CDB(const char* pszFile, const char* pszMode) : pdbFile(nullptr), pActiveTxn(nullptr)
{
    // A '+' or 'w' in the mode allows writing; 'c' creates a missing file but does not by itself
    // allow writes. A null file name gives a session without a handle, for which the cursor and
    // transaction methods report failure.
    fReadOnly = std::strchr(pszMode, '+') == nullptr && std::strchr(pszMode, 'w') == nullptr;
    if (pszFile == nullptr)
        return;
    const bool fCreate = std::strchr(pszMode, 'c') != nullptr;
    unsigned int nFlags = DB_THREAD;
    if (fCreate)
        nFlags |= DB_CREATE;

    // Held to the end of the constructor, so that counting, opening and storing the handle are one
    // step for other threads.
    LOCK(dbEnv.cs_dbEnv);
    if (!dbEnv.Open(DataDirectory(true)))
        throw std::runtime_error("env open failed");

    strFile = pszFile;
    // Remembered because the increment creates the entry, and a zero entry differs from none:
    // VerifyFile refuses a file that has one.
    const bool fCounted = dbEnv.mapFileUseCount.count(strFile) != 0;
    ++dbEnv.mapFileUseCount[strFile];
    // A handle opened by an earlier session is shared as it is, whatever mode this one asks for; a
    // new slot starts out null.
    pdbFile = dbEnv.mapOpenDb[strFile];
    if (pdbFile != nullptr)
        return;

    // Leaves the use count and the shared-handle slot as they were; called
    // under the lock taken above.
    auto fail = [&](const std::string& strError) {
        // The destructor does not run for an object whose constructor throws, so the count has to
        // be taken back here.
        AssertLockHeld(dbEnv.cs_dbEnv);
        delete pdbFile;
        pdbFile = nullptr;
        if (fCounted)
            --dbEnv.mapFileUseCount[strFile];
        else
            dbEnv.mapFileUseCount.erase(strFile);
        strFile.clear();
        throw std::runtime_error(strError);
    };

    // Looked at before Berkeley DB opens the file, so a foreign file is refused by name.
    if (!dbEnv.CheckFileHeader(strFile))
        fail(FormatText("CDB() : %s is not a Berkeley DB btree file", pszFile));
    pdbFile = new Db(&dbEnv.bdbEnv, 0);
    // Keeps the cache from backing an in-memory database with a temporary file.
    if (dbEnv.fInMemory && pdbFile->get_mpf()->set_flags(DB_MPOOL_NOFILE, 1) != 0)
        fail(FormatText("CDB() : failed to configure for no temp file backing for database %s", pszFile));
    // In memory there is no file: each file is a database of its own name.
    int ret = pdbFile->open(nullptr, dbEnv.fInMemory ? nullptr : pszFile,
                            dbEnv.fInMemory ? pszFile : "main", DB_BTREE, nFlags,
                            FILE_MODE_OWNER_ONLY);
    if (ret != 0)
        fail(FormatText("CDB() : can't open database file %s, error %d", pszFile, ret));

    if (fCreate && !Exists(std::string("version"))) {
        // A file created through a read-only session needs its version record too, so the
        // read-only mark is lifted for this one write.
        bool fTmp = fReadOnly;
        fReadOnly = false;
        if (!WriteVersion(CLIENT_NUMBER))
            LogError("CDB() : writing the version of %s failed", pszFile);
        fReadOnly = fTmp;
    }
    // Shared only now that the open has succeeded, so no other session can pick up a half-opened
    // handle.
    dbEnv.mapOpenDb[strFile] = pdbFile;
}

// A second call does nothing. The shared handle stays open in mapOpenDb until a flush or a rewrite
// closes it.
void CDB::Close()
{
    if (pdbFile == nullptr)
        return;
    // A transaction still open here is undone: its writes last only if TxnCommit came first.
    if (pActiveTxn != nullptr)
        pActiveTxn->abort();
    pActiveTxn = nullptr;
    pdbFile = nullptr;

    // A writer forces a checkpoint; a reader asks for one only after a
    // minute or "-dblogsize" MiB of log.
    unsigned int nMinutes = fReadOnly ? 1 : 0;
    u_int32_t nKilobytes = nMinutes != 0 ? WalletSettings().nDbLogKilobytes : 0;
    if (!dbEnv.fWriteFailed) {
        int ret = dbEnv.bdbEnv.txn_checkpoint(nKilobytes, nMinutes, 0);
        if (ret != 0 && !fReadOnly)
            dbEnv.NoteWriteFailure("checkpoint", ret);
    }

    // The count drops after the checkpoint, so Flush cannot detach the file while this session
    // still works with the environment.
    LOCK(dbEnv.cs_dbEnv);
    --dbEnv.mapFileUseCount[strFile];
}

// The cursor is opened outside pActiveTxn. The caller has to close it, for which CopyRecords uses
// CDbCursorOwner.
Dbc* CDB::OpenCursor()
{
    if (pdbFile == nullptr)
        return nullptr;
    Dbc* pcursor = nullptr;
    if (pdbFile->cursor(nullptr, &pcursor, 0) != 0)
        return nullptr;
    return pcursor;
}

// Moves the cursor by fFlags and replaces both streams with the record found. On failure the
// streams keep their contents and the code is returned, DB_NOTFOUND at the end of the records.
int CDB::ReadFromCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue, unsigned int fFlags)
{
    Dbt datKey;
    // Only these flags search by given bytes; for the others the streams are pure output.
    if (fFlags == DB_SET || fFlags == DB_SET_RANGE || fFlags == DB_GET_BOTH ||
        fFlags == DB_GET_BOTH_RANGE)
        datKey = StreamDbt(ssKey);
    Dbt datValue;
    if (fFlags == DB_GET_BOTH || fFlags == DB_GET_BOTH_RANGE)
        datValue = StreamDbt(ssValue);
    // Noted so that memory allocated by the call can be told from the stream's own bytes, which
    // must not be released.
    const void* pKeyIn = datKey.get_data();
    const void* pValueIn = datValue.get_data();
    // A handle opened with DB_THREAD may not return data in its own buffers, so each result gets
    // freshly allocated memory.
    datKey.set_flags(DB_DBT_MALLOC);
    datValue.set_flags(DB_DBT_MALLOC);

    int ret = pcursor->get(&datKey, &datValue, fFlags);
    // Whatever Berkeley DB allocated is its own; the search bytes are the streams'.
    const bool fKeyOwned = datKey.get_data() != nullptr && datKey.get_data() != pKeyIn;
    const bool fValueOwned = datValue.get_data() != nullptr && datValue.get_data() != pValueIn;
    if (ret == 0 && datKey.get_data() != nullptr && datValue.get_data() != nullptr) {
        // Copied aside first: after a search the Dbt may still point into ssKey, which FillStream
        // empties before writing to it.
        CDataStream::vector_type vchKey(static_cast<const char*>(datKey.get_data()),
                                        static_cast<const char*>(datKey.get_data()) + datKey.get_size());
        CDataStream::vector_type vchValue(static_cast<const char*>(datValue.get_data()),
                                          static_cast<const char*>(datValue.get_data()) + datValue.get_size());
        if (fKeyOwned)
            ReleaseDbt(datKey);
        if (fValueOwned)
            ReleaseDbt(datValue);
        FillStream(ssKey, Dbt(vchKey.data(), static_cast<u_int32_t>(vchKey.size())));
        FillStream(ssValue, Dbt(vchValue.data(), static_cast<u_int32_t>(vchValue.size())));
        return 0;
    }
    if (fKeyOwned)
        ReleaseDbt(datKey);
    if (fValueOwned)
        ReleaseDbt(datValue);
    // A call that succeeded without giving both key and value must not look like success, so it
    // gets a nonzero code.
    return ret != 0 ? ret : 99999;
}

bool CDB::WriteAllowed()
{
    const std::string strRefusal = dbEnv.WriteRefusal();
    if (strRefusal.empty())
        return true;
    WriteLog("CDB : write refused: %s\n", strRefusal.c_str());
    return false;
}

// One transaction per session: a second begin fails until the first has been committed or aborted.
bool CDB::TxnBegin()
{
    if (pdbFile == nullptr || pActiveTxn != nullptr || !WriteAllowed())
        return false;
    DbTxn* ptxn = nullptr;
    int ret = dbEnv.bdbEnv.txn_begin(nullptr, &ptxn, DB_TXN_WRITE_NOSYNC);
    if (ptxn == nullptr || ret != 0)
        return false;
    pActiveTxn = ptxn;
    return true;
}

bool CDB::TxnCommit()
{
    if (pdbFile == nullptr || pActiveTxn == nullptr)
        return false;
    int ret = pActiveTxn->commit(0);
    // Berkeley DB gives up the transaction handle even when the commit fails, so it must not be
    // used again; TxnAbort clears it for the same reason.
    pActiveTxn = nullptr;
    if (ret != 0)
        dbEnv.NoteWriteFailure("commit", ret);
    return ret == 0;
}

bool CDB::TxnAbort()
{
    if (pdbFile == nullptr || pActiveTxn == nullptr)
        return false;
    int ret = pActiveTxn->abort();
    pActiveTxn = nullptr;
    return ret == 0;
}

namespace {

// Copies every record of db into dbCopy but those whose key begins with
// pszSkip; "version" gets CLIENT_NUMBER.
bool CopyRecords(CDB& db, Db& dbCopy, const char* pszSkip)
{
    const CDbCursorOwner pcursor(db.OpenCursor());
    if (!pcursor)
        return false;
    const size_t nSkipLen = pszSkip != nullptr ? std::strlen(pszSkip) : 0;
    // The key as stored: a length byte of 7, then the seven letters, 8 bytes to compare.
    static const char pszVersionKey[] = "\x07version";
    bool fSuccess = true;
    while (true) {
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        int ret = db.ReadFromCursor(pcursor.get(), ssKey, ssValue, DB_NEXT);
        if (ret == DB_NOTFOUND)
            break;
        if (ret != 0) {
            fSuccess = false;
            break;
        }
        if (pszSkip != nullptr) {
            // A key shorter than the prefix is compared over its own length.
            size_t nCompare = std::min(ssKey.size(), nSkipLen);
            // An empty key is left out as well. With a 4-byte prefix, a 2-byte key is left out
            // when it equals the prefix's first 2 bytes.
            if (nCompare == 0 || std::memcmp(&ssKey[0], pszSkip, nCompare) == 0)
                continue;
        }
        if (ssKey.size() >= 8 && std::memcmp(&ssKey[0], pszVersionKey, 8) == 0) {
            // The copy is stamped with the running client's version, whatever the source recorded.
            ssValue.erase(ssValue.begin(), ssValue.end());
            ssValue << CLIENT_NUMBER;
        }
        Dbt datKey = StreamDbt(ssKey);
        Dbt datValue = StreamDbt(ssValue);
        if (dbCopy.put(nullptr, &datKey, &datValue, DB_NOOVERWRITE) > 0) {
            fSuccess = false;
            break;
        }
    }
    return fSuccess;
}

// The rewrite proper; the caller holds cs_dbEnv and no handle is open on
// the file.
bool RewriteFile(const std::string& strFile, const char* pszSkip) REQUIRES(dbEnv.cs_dbEnv)
{
    // Detaching brings everything into the file and drops the shared handle before the copy
    // starts. If it fails, the file keeps its name and contents.
    if (!dbEnv.WriteRefusal().empty() || !dbEnv.DetachFile(strFile)) {
        WriteLog("Rewriting of %s refused: %s\n", strFile.c_str(), dbEnv.WriteRefusal().c_str());
        return false;
    }

    WriteLog("Rewriting %s...\n", strFile.c_str());
    const std::string strFileRes = strFile + ".rewrite";
    DbEnv& env = dbEnv.bdbEnv;

    // A copy left by an earlier rewrite that failed or was cut short.
    bool fSuccess = true;
    if (boost::filesystem::exists(dbEnv.envDirectory / strFileRes) &&
        env.dbremove(nullptr, strFileRes.c_str(), nullptr, DB_AUTO_COMMIT) != 0) {
        WriteLog("Cannot remove stale database file %s\n", strFileRes.c_str());
        fSuccess = false;
    }

    if (fSuccess) {
        try {
            // Opens the file anew, which raises its use count again; the Close below takes that
            // back before the file is replaced.
            CDB db(strFile.c_str(), "r");
            // Owned by a smart pointer, so the handle is freed even when an exception leaves the
            // block.
            std::unique_ptr<Db> pdbCopy(new Db(&env, 0));
            int ret = pdbCopy->open(nullptr, strFileRes.c_str(), "main", DB_BTREE,
                                    DB_CREATE | DB_EXCL, FILE_MODE_OWNER_ONLY);
            if (ret != 0) {
                WriteLog("Cannot create database file %s\n", strFileRes.c_str());
                fSuccess = false;
            }
            if (fSuccess)
                fSuccess = CopyRecords(db, *pdbCopy, pszSkip);
            if (fSuccess) {
                db.Close();
                // Close only gave the session back; the shared handle must go too, or the removal
                // below would meet an open file.
                dbEnv.CloseDatabase(strFile);
                // Closing writes the copy's cached pages out. Only a copy that closed without
                // error may replace the original.
                if (pdbCopy->close(0) != 0)
                    fSuccess = false;
            }
        } catch (const std::exception& e) {
            WriteLog("%s\n", e.what());
            fSuccess = false;
        }
    }

    // Put the copy in the file's place in one transaction: a crash leaves
    // either the file or the copy under the name, never neither.
    if (fSuccess) {
        DbTxn* ptxn = nullptr;
        int ret = env.txn_begin(nullptr, &ptxn, 0);
        // Each step runs only if the one before succeeded. An error in removing or renaming aborts
        // the transaction and leaves the original under its name.
        if (ret == 0)
            ret = env.dbremove(ptxn, strFile.c_str(), nullptr, 0);
        if (ret == 0)
            ret = env.dbrename(ptxn, strFileRes.c_str(), nullptr, strFile.c_str(), 0);
        if (ret == 0)
            ret = ptxn->commit(0);
        else if (ptxn != nullptr)
            ptxn->abort();
        fSuccess = ret == 0;
    }

    if (!fSuccess)
        WriteLog("Rewriting of %s FAILED!\n", strFileRes.c_str());
    return fSuccess;
}

}  // namespace

// Waits until no session has the file open, then rewrites it without the records whose key starts
// with pszSkip; null copies them all. False also when shutdown ends the wait.
bool CDB::Rewrite(const std::string& strFile, const char* pszSkip)
{
    return dbEnv.WhenNoHandleOpen(strFile, [&] {
        AssertLockHeld(dbEnv.cs_dbEnv);
        return RewriteFile(strFile, pszSkip);
    });
}
