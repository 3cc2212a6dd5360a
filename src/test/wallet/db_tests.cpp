/*
 * Runs the database handle CDB and the environment CDBEnv against real files and checks the
 * outcome through the handles, the raw records, the log and the bytes on disk. A common path is to
 * write through a CDB in an inner scope, let it close, flush dbEnv so that the file is detached,
 * and then inspect, rewrite, verify or salvage the file. Many tests share the process-wide dbEnv
 * and data directory, so they use file names of their own, and an entry left in mapFileUseCount
 * decides what may follow. Tests that would disturb that shared state work in temporary
 * directories with a separate CDBEnv, or in a child process.
 */
#include "wallet/db.h"

#include "common/datadir.h"
#include "common/options.h"
#include "support/serialize.h"
#include "test/sleepstandin.h"
#include "test/testlog.h"
#include "test/wallet/filetestutil.h"
#include "test/xcheck.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Holds serialized keys and values, so that records read from a file and records expected by a
// test compare byte for byte.
typedef RawRecords RecordMap;

// Has to build the same pair of strings that MakeDetachedFile writes, because the serialized bytes
// are what gets compared.
std::string NameKey(int i)
{
    return Serialized(std::make_pair(std::string("name"), "address-" + std::to_string(i)));
}
std::string NameValue(int i)
{
    return Serialized("label of address " + std::to_string(i));
}

// A key met twice keeps its first value, since emplace does not replace. A differing repeat
// therefore goes unnoticed here, and callers that care run ExpectOnlyRecordsOf on the vector or
// compare sizes as well.
RecordMap ToMap(const std::vector<CDbRecord>& vRecords)
{
    RecordMap mapRecords;
    for (const CDbRecord& record : vRecords)
        mapRecords.emplace(std::string(record.first.begin(), record.first.end()),
                           std::string(record.second.begin(), record.second.end()));
    return mapRecords;
}

// Every salvaged record, repeated ones too, is one of the file's.
void ExpectOnlyRecordsOf(const std::vector<CDbRecord>& vRecords, const RecordMap& mapRecords)
{
    for (const CDbRecord& record : vRecords) {
        auto mi = mapRecords.find(std::string(record.first.begin(), record.first.end()));
        // A failed ASSERT leaves just this helper, before the end iterator is dereferenced below.
        // The calling test carries on.
        ASSERT_NE(mi, mapRecords.end()) << "a record the file never had";
        EXPECT_EQ(std::string(record.second.begin(), record.second.end()), mi->second);
    }
}

// A new file of `nRecords` address-book records besides "version", closed
// and detached, so that it is complete on disk. No record is written twice.
RecordMap MakeDetachedFile(const std::string& strFile, int nRecords)
{
    RecordMap mapRecords;
    {
        CDB db(strFile.c_str(), "cr+");
        // Opening a new file with "cr+" stores this record by itself, so the expected map has to
        // list it although no Write here does. A file of 300 names thus has 301 records.
        mapRecords[Serialized(std::string("version"))] = Serialized(int32_t(1000000));
        for (int i = 0; i < nRecords; i++) {
            // EXPECT is used because the ASSERT macros need a function returning void, and this
            // one returns the map.
            EXPECT_TRUE(db.Write(std::make_pair(std::string("name"), "address-" + std::to_string(i)),
                                 "label of address " + std::to_string(i)));
            mapRecords[NameKey(i)] = NameValue(i);
        }
    }
    // The handle must be gone by now, hence the inner scope: a flush keeps files that are in use.
    // The vanished use count is the sign that the file was detached.
    dbEnv.Flush(false);
    EXPECT_EQ(dbEnv.mapFileUseCount.count(strFile), 0u);
    return mapRecords;
}

// Gives the permission bits without the file type. If stat fails the result is 0, which differs
// from the expected 0600, so a missing file fails the comparison too.
unsigned int FileMode(const fs::path& path)
{
    struct stat st;
    if (stat(path.string().c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// A directory of its own, removed with the object.
class CTempDirectory
{
public:
    // Each percent sign is replaced by a random hexadecimal digit, which keeps concurrent runs
    // apart.
    CTempDirectory() : path(fs::temp_directory_path() / fs::unique_path("quorvella-db-%%%%-%%%%-%%%%"))
    {
        fs::create_directories(path);
    }
    ~CTempDirectory()
    {
        // With an error code the removal reports failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        boost::system::error_code ec;
        fs::remove_all(path, ec);
    }
    const fs::path path;
};

// Sets the process umask for one test and puts it back afterwards.
class CUmask
{
public:
    // umask returns the mask it replaces, so setting the new one and saving the old one is a
    // single step.
    explicit CUmask(mode_t mask) : maskSaved(umask(mask)) {}
    ~CUmask() { umask(maskSaved); }

private:
    mode_t maskSaved;
};

// Raises the process-wide shutdown flag for a scope. The destructor clears it instead of restoring
// an earlier value, so these objects must not be nested.
class CShuttingDown
{
public:
    CShuttingDown() { fShuttingDown = true; }
    ~CShuttingDown() { fShuttingDown = false; }
};

TEST(DbHandle, WritesReadsErasesAndWalksAKeyPrefix)
{
    CDB db("handle.dat", "cr+");
    int nVersion = 0;
    EXPECT_TRUE(db.Read(std::string("version"), nVersion));
    EXPECT_EQ(nVersion, 1000000);

    const std::pair<std::string, std::string> keyAlice("name", "alice");
    for (int64_t n = 1; n <= 5; n++)
        ASSERT_TRUE(db.Write(std::make_pair(std::string("pool"), n), n * 100));
    ASSERT_TRUE(db.Write(keyAlice, std::string("Alice")));
    // Same leading letters, another record type: not part of the "pool" walk.
    ASSERT_TRUE(db.Write(std::make_pair(std::string("poolx"), int64_t(1)), int64_t(7)));

    std::string strLabel;
    EXPECT_TRUE(db.Read(keyAlice, strLabel));
    EXPECT_EQ(strLabel, "Alice");
    EXPECT_TRUE(db.Exists(keyAlice));
    EXPECT_FALSE(db.Exists(std::make_pair(std::string("name"), std::string("bob"))));
    EXPECT_FALSE(db.Read(std::make_pair(std::string("name"), std::string("bob")), strLabel));

    // The third argument forbids overwriting: the write is refused because the key exists, and the
    // old label has to survive.
    EXPECT_FALSE(db.Write(keyAlice, std::string("Eve"), false));
    EXPECT_TRUE(db.Read(keyAlice, strLabel));
    EXPECT_EQ(strLabel, "Alice");
    EXPECT_TRUE(db.Write(keyAlice, std::string("Alicia")));
    EXPECT_TRUE(db.Read(keyAlice, strLabel));
    EXPECT_EQ(strLabel, "Alicia");

    // A value too short for the type asked for.
    ASSERT_TRUE(db.Write(std::string("flag"), true));
    // The stored bool is shorter than the eight bytes an int64_t needs. Read has to report that as
    // false and not let a stream exception out.
    int64_t nWrongType = 0;
    EXPECT_FALSE(db.Read(std::string("flag"), nWrongType));

    const auto keyPool3 = std::make_pair(std::string("pool"), int64_t(3));
    EXPECT_TRUE(db.Erase(keyPool3));
    EXPECT_FALSE(db.Exists(keyPool3));
    // Erasing a key that is already gone counts as success.
    EXPECT_TRUE(db.Erase(keyPool3));

    Dbc* pcursor = db.OpenCursor();
    ASSERT_NE(pcursor, nullptr);
    std::vector<int64_t> vPool;
    // DB_SET_RANGE places the cursor on the first key not less than the one given, and DB_NEXT
    // then moves on from there. A serialized string starts with its length, so "pool" sorts as 4
    // and its letters: it precedes every ("pool", n) key, while "poolx" starts with 5 and comes
    // after them.
    unsigned int fFlags = DB_SET_RANGE;
    while (true) {
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        // The search key matters for the first read alone, as later reads take their position from
        // the cursor.
        if (fFlags == DB_SET_RANGE)
            ssKey << std::string("pool");
        int ret = db.ReadFromCursor(pcursor, ssKey, ssValue, fFlags);
        fFlags = DB_NEXT;
        if (ret == DB_NOTFOUND)
            break;
        ASSERT_EQ(ret, 0);
        std::string strType;
        ssKey >> strType;
        // The cursor does not stop at the end of the prefix. After pool 5 it delivers the "poolx"
        // record, and this comparison ends the walk.
        if (strType != "pool")
            break;
        int64_t n = 0, nValue = 0;
        ssKey >> n;
        ssValue >> nValue;
        EXPECT_EQ(nValue, n * 100);
        vPool.push_back(n);
    }
    // Berkeley DB wants cursors closed before the database handle they belong to.
    pcursor->close();
    // Number 3 was erased above. The small numbers come back in numeric order because keys are
    // sorted by their bytes.
    EXPECT_EQ(vPool, (std::vector<int64_t>{1, 2, 4, 5}));
}

TEST(DbHandle, HandleWithoutFileDoesNothing)
{
    { CDB db("nofile-neighbour.dat", "cr+"); }
    // Taken after a neighbouring file got its entry, so that the final comparison would show a
    // changed count as well as an added entry.
    const std::map<std::string, int> mapBefore = dbEnv.mapFileUseCount;
    {
        // A null file name gives a handle with no database behind it. Every operation tried on it
        // must fail quietly instead of reaching for a missing Db.
        CDB db(nullptr, "cr+");
        int n = 0;
        EXPECT_FALSE(db.Read(std::string("version"), n));
        EXPECT_FALSE(db.Write(std::string("key"), 1));
        EXPECT_FALSE(db.Erase(std::string("key")));
        EXPECT_FALSE(db.Exists(std::string("version")));
        EXPECT_FALSE(db.TxnBegin());
        EXPECT_EQ(db.OpenCursor(), nullptr);
    }
    EXPECT_EQ(dbEnv.mapFileUseCount, mapBefore);
}

TEST(DbHandle, HandlesShareOneDbAndCountTheirUse)
{
    {
        CDB db("shared.dat", "cr+");
        // Differs from the 1000000 of a new file, so the check below can tell a kept version from
        // one written again on opening.
        ASSERT_TRUE(db.WriteVersion(60000));
    }
    {
        CDB dbWriter("shared.dat", "cr+");
        CDB dbReader("shared.dat", "r");
        EXPECT_EQ(dbEnv.mapFileUseCount["shared.dat"], 2);
        // An existing "version" is kept.
        int nVersion = 0;
        EXPECT_TRUE(dbReader.Read(std::string("version"), nVersion));
        EXPECT_EQ(nVersion, 60000);
        ASSERT_TRUE(dbWriter.Write(std::string("key"), 7));
        int n = 0;
        EXPECT_TRUE(dbReader.Read(std::string("key"), n));
        EXPECT_EQ(n, 7);
    }
    // Closing the last handle lowers the count to 0 but leaves the entry, and the shared Db stays
    // open for the next handle. A missing entry, in contrast, means that the file was flushed and
    // detached.
    ASSERT_EQ(dbEnv.mapFileUseCount.count("shared.dat"), 1u);
    EXPECT_EQ(dbEnv.mapFileUseCount["shared.dat"], 0);
    EXPECT_NE(dbEnv.mapOpenDb["shared.dat"], nullptr);

    // With no handle left, the flush closes the shared Db and drops the entry. The handle opened
    // next has to reach the record through a new Db.
    dbEnv.Flush(false);
    EXPECT_EQ(dbEnv.mapFileUseCount.count("shared.dat"), 0u);
    EXPECT_EQ(dbEnv.mapOpenDb["shared.dat"], nullptr);
    CDB db("shared.dat", "r");
    int n = 0;
    EXPECT_TRUE(db.Read(std::string("key"), n));
    EXPECT_EQ(n, 7);
}

TEST(DbHandle, FailedOpenThrowsAndCountsNothing)
{
    try {
        CDB db("missing.dat", "r");
        FAIL() << "opened a missing file";
    } catch (const std::runtime_error& e) {
        // Error 2 is ENOENT. Mode "r" has no "c", so the missing file must not be created either.
        EXPECT_EQ(std::string(e.what()), "CDB() : can't open database file missing.dat, error 2");
    }
    // The destructor does not run for an object whose constructor threw, so a use counted before
    // the failure would stay for good and keep the file from being detached.
    EXPECT_EQ(dbEnv.mapFileUseCount.count("missing.dat"), 0u);
    EXPECT_FALSE(fs::exists(DataDirectory(true) / "missing.dat"));
}

TEST(DbHandleDeathTest, WritingThroughAReadOnlyHandleStopsTheProcess)
{
    { CDB db("readonly.dat", "cr+"); }
    CDB db("readonly.dat", "r");
    // The statement runs in a child process, so the handle and the file of this process are
    // untouched and serve the second check too.
    EXPECT_DEATH((void)db.Write(std::string("key"), 1), "Write called on database in read-only mode");
    EXPECT_DEATH((void)db.Erase(std::string("version")), "Erase called on database in read-only mode");
}

TEST(DbHandleDeathTest, VerifyingAFileOpenedSinceTheLastFlushStopsTheProcess)
{
    { CDB db("opened.dat", "cr+"); }
    std::vector<CDbRecord> vRecords;
    // The handle is closed and the count is 0, yet the entry still exists, and that is what the
    // assertion looks at. The parentheses are escaped because the expected message is a regular
    // expression.
    EXPECT_DEATH(dbEnv.VerifyFile("opened.dat", nullptr), "mapFileUseCount.count\\(strFile\\) == 0");
    EXPECT_DEATH((void)dbEnv.Salvage("opened.dat", true, vRecords), "mapFileUseCount.count\\(strFile\\) == 0");
}

TEST(DbTransaction, CommittedWritesStayAndAbortedOnesGo)
{
    CDB db("txn.dat", "cr+");
    // Without a transaction begun on this handle, commit and abort both report false.
    EXPECT_FALSE(db.TxnCommit());
    EXPECT_FALSE(db.TxnAbort());

    ASSERT_TRUE(db.TxnBegin());
    // A handle holds one transaction at a time; a second begin is refused and leaves the first one
    // usable.
    EXPECT_FALSE(db.TxnBegin());
    ASSERT_TRUE(db.Write(std::string("aborted"), 1));
    // The handle sees its own write before the commit, so its disappearance after the abort shows
    // that the write was really undone.
    EXPECT_TRUE(db.Exists(std::string("aborted")));
    EXPECT_TRUE(db.TxnAbort());
    EXPECT_FALSE(db.Exists(std::string("aborted")));

    ASSERT_TRUE(db.TxnBegin());
    ASSERT_TRUE(db.Write(std::string("first"), 1));
    ASSERT_TRUE(db.Write(std::string("second"), 2));
    EXPECT_TRUE(db.TxnCommit());
    EXPECT_TRUE(db.Exists(std::string("first")));
    EXPECT_TRUE(db.Exists(std::string("second")));

    {
        // Goes out of scope with its transaction still open, which must end as an abort: the other
        // handle may not find the record afterwards.
        CDB dbOther("txn.dat", "r+");
        ASSERT_TRUE(dbOther.TxnBegin());
        ASSERT_TRUE(dbOther.Write(std::string("unfinished"), 3));
    }
    EXPECT_FALSE(db.Exists(std::string("unfinished")));
}

TEST(DbDurabilityDeathTest, CommittedWritesSurviveSigkill)
{
    // The child process runs this test again from the top; it finds the
    // directory through the environment.
    const char* const pszVariable = "QUORVELLA_TEST_DB_CRASH_HOME";
    // The parent chooses the directory and passes it on in the environment. The child finds the
    // variable set and skips this block, so both processes work on the same files.
    if (getenv(pszVariable) == nullptr) {
        fs::path pathNew = DataDirectory(true) / "crash";
        fs::create_directories(pathNew);
        setenv(pszVariable, pathNew.string().c_str(), 1);
    }
    const fs::path home = getenv(pszVariable);

    // In this style the child is a new run of the test program, with its own dbEnv, instead of a
    // fork that shares the parent's open environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGKILL cannot be caught, so no destructor, flush or close runs in the child. An early
    // std::exit(1) is an ordinary exit, does not satisfy the KilledBySignal predicate and fails
    // the test.
    EXPECT_EXIT(
        {
            if (!dbEnv.Open(home))
                std::exit(1);
            CDB db("crash.dat", "cr+");
            // Any refused step ends the child early, which the parent sees.
            auto must = [](bool fDone) {
                if (!fDone)
                    std::exit(1);
            };
            must(db.Write(std::string("plain"), 1));
            must(db.TxnBegin());
            must(db.Write(std::string("committed"), 2));
            must(db.TxnCommit());
            must(db.TxnBegin());
            must(db.Write(std::string("aborted"), 3));
            must(db.TxnAbort());
            must(db.TxnBegin());
            must(db.Write(std::string("open at the kill"), 4));
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Were the variable left set, a repeated run in this process would take itself for the child
    // and reuse the old directory.
    unsetenv(pszVariable);

    // A new environment over the directory of the killed process has to bring back what was
    // committed, the write outside a transaction included, and drop the aborted and the unfinished
    // one.
    CDBEnv env;
    ASSERT_TRUE(env.Open(home));
    RecordMap mapRecords = ReadRawRecords(env, "crash.dat");
    // Indexing adds an empty value for a missing key, so a lost record shows up as a mismatch.
    EXPECT_EQ(mapRecords[Serialized(std::string("plain"))], Serialized(1));
    EXPECT_EQ(mapRecords[Serialized(std::string("committed"))], Serialized(2));
    EXPECT_EQ(mapRecords.count(Serialized(std::string("aborted"))), 0u);
    EXPECT_EQ(mapRecords.count(Serialized(std::string("open at the kill"))), 0u);
}

TEST(DbFile, CreatedForTheOwnerOnly)
{
    // With no mask the modes are exactly those asked for at creation. Under a mask of 077, for
    // instance, a file created with 0666 would come out as 0600 and hide the mistake.
    CUmask mask(0);
    const fs::path& home = DataDirectory(true);
    {
        CDB db("mode.dat", "cr+");
        ASSERT_TRUE(db.Write(std::string("key"), 1));
    }
    EXPECT_EQ(FileMode(home / "mode.dat"), 0600u);
    // A rewrite puts a newly created file in place of the old one, so the mode has to be checked
    // again.
    ASSERT_TRUE(CDB::Rewrite("mode.dat"));
    EXPECT_EQ(FileMode(home / "mode.dat"), 0600u);

    int nLogs = 0;
    for (fs::directory_iterator it(home / "database"), end; it != end; ++it, ++nLogs)
        EXPECT_EQ(FileMode(it->path()), 0600u) << it->path();
    // Keeps the loop above from passing on an empty directory.
    EXPECT_GT(nLogs, 0);
}

TEST(DbRewrite, KeepsExactlyTheRecordsOfTheOriginal)
{
    const fs::path& home = DataDirectory(true);
    const std::string strFile = "rewrite.dat";
    RecordMap mapExpected = MakeDetachedFile(strFile, 300);
    {
        CDB db(strFile.c_str(), "r+");
        // The expected map still says 1000000, so the rewrite also has to bring the version record
        // up to date. The "pool" records are left out of the map because the prefix given below
        // skips them.
        ASSERT_TRUE(db.WriteVersion(60000));
        for (int64_t n = 1; n <= 20; n++)
            ASSERT_TRUE(db.Write(std::make_pair(std::string("pool"), n), n));
    }

    // A copy left by an earlier rewrite that did not finish.
    {
        // The leftover holds a key found nowhere else. If the rewrite added to this file instead
        // of starting afresh, "stale" would turn up in the result.
        Db dbStale(&dbEnv.bdbEnv, 0);
        ASSERT_EQ(dbStale.open(nullptr, (strFile + ".rewrite").c_str(), "main", DB_BTREE,
                               DB_CREATE, 0600), 0);
        std::string strKey = Serialized(std::string("stale")), strValue = Serialized(1);
        // A Dbt points at the caller's memory instead of copying it, so both strings have to live
        // until put returns.
        Dbt datKey(&strKey[0], strKey.size()), datValue(&strValue[0], strValue.size());
        ASSERT_EQ(dbStale.put(nullptr, &datKey, &datValue, 0), 0);
        dbStale.close(0);
    }

    CLogTail log;
    // The prefix is compared with serialized keys, hence the length byte 4 before the letters. The
    // hex escape ends there because "p" is not a hexadecimal digit.
    ASSERT_TRUE(CDB::Rewrite(strFile, "\x04pool"));
    EXPECT_NE(log.Text().find("Rewriting rewrite.dat...\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("FAILED"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / (strFile + ".rewrite")));
    // The rewrite leaves the file with no user and no open Db, so the next handle opens the new
    // file and not the replaced one.
    EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 0);
    EXPECT_EQ(dbEnv.mapOpenDb[strFile], nullptr);
    {
        CDB db(strFile.c_str(), "r");
        EXPECT_EQ(ReadRecords(db), mapExpected);
    }

    // Without a prefix nothing is left out.
    ASSERT_TRUE(CDB::Rewrite(strFile));
    CDB db(strFile.c_str(), "r");
    EXPECT_EQ(ReadRecords(db), mapExpected);
}

// While a handle is open the rewrite waits, 100 ms at a time (held here
// until the test lets it look again), and rewrites once it is closed.
TEST(DbRewrite, WaitsUntilNoHandleIsOpen)
{
    { CDB db("busy.dat", "cr+"); }
    // Held by pointer so that the test can close the handle at a moment of its choosing.
    std::unique_ptr<CDB> pdb(new CDB("busy.dat", "r"));
    CSleepStandIn sleeps(&pfnBusyFileSleepMs);
    CLogTail log;
    bool fResult = false;
    // The rewrite blocks while it waits, so it runs on a thread of its own. Finish is called after
    // it returns, so that the test is not left waiting for a sleep that will not come.
    std::thread thread([&] {
        fResult = CDB::Rewrite("busy.dat");
        sleeps.Finish();
    });
    EXPECT_TRUE(sleeps.WaitForSleep(1)) << "rewritten with a handle open";
    EXPECT_EQ(sleeps.LastMs(), 100);
    // Lets the rewrite look once more with the handle still open. It must go back to sleep, and
    // the log must not yet mention a rewrite.
    EXPECT_TRUE(sleeps.Step()) << "rewritten with a handle open";
    EXPECT_EQ(log.Text().find("Rewriting busy.dat"), std::string::npos);
    // The handle is closed before the sleeps are released, so the next look finds the file free.
    // fResult may be read after the join and not earlier.
    pdb.reset();
    sleeps.Release();
    thread.join();
    EXPECT_TRUE(fResult);
    EXPECT_NE(log.Text().find("Rewriting busy.dat...\n"), std::string::npos);
}

TEST(DbRewrite, GivesUpWhenShutdownStarts)
{
    { CDB db("busy-shutdown.dat", "cr+"); }
    // Stays open to the end of the test, so that nothing but the shutdown flag can end the wait.
    CDB db("busy-shutdown.dat", "r");
    CSleepStandIn sleeps(&pfnBusyFileSleepMs);
    // Starts as true, so that the false expected below has to come from Rewrite.
    bool fResult = true;
    std::thread thread([&] {
        fResult = CDB::Rewrite("busy-shutdown.dat");
        sleeps.Finish();
    });
    EXPECT_TRUE(sleeps.WaitForSleep(1));
    {
        // The flag goes up before the sleeper is released and stays up until the join. Cleared
        // sooner, it could be missed, and the thread would wait on the open handle.
        CShuttingDown shutdown;
        sleeps.Release();
        thread.join();
    }
    EXPECT_FALSE(fResult);
}

TEST(DbVerify, GoodFilePassesOursAndBerkeleyDbsTools)
{
    const fs::path path = DataDirectory(true) / "verify.dat";
    const RecordMap mapRecords = MakeDetachedFile("verify.dat", 300);

    // A lambda passed as a plain function pointer cannot capture, so the counter is static. It is
    // set to 0 by hand because a static keeps its value when the test is repeated.
    static int nRecoverCalls;
    nRecoverCalls = 0;
    auto recover = [](CDBEnv&, const std::string&) {
        nRecoverCalls++;
        return true;
    };
    EXPECT_EQ(dbEnv.VerifyFile("verify.dat", recover), CDBEnv::Verified);
    EXPECT_EQ(nRecoverCalls, 0);

    std::string strOut;
    EXPECT_EQ(xcheck::Run("db5.3_verify -q '" + path.string() + "' 2>&1", strOut), 0)
        << "db5.3_verify (package db5.3-util): " << strOut;
    // Error output is not merged in here, unlike above, because the text goes straight into the
    // dump reader. "main" is the database inside the file that holds the records.
    ASSERT_EQ(xcheck::Run("db5.3_dump -s main '" + path.string() + "'", strOut), 0)
        << "db5.3_dump (package db5.3-util): " << strOut;
    std::istringstream ssDump(strOut);
    std::vector<CDbRecord> vDumped;
    // The independent tool writes the format that salvage text has too, so the same reader serves,
    // and it must not leave out a single record.
    EXPECT_EQ(ReadSalvageDump(ssDump, vDumped), 0u);
    EXPECT_EQ(ToMap(vDumped), mapRecords);
}

// Describes one damaged file. With an offset of 0 or more strBytes is written there and nCut is
// ignored; with -1 only nCut counts. The first case uses neither, as its file is copied from the
// test data.
struct HeaderDamageCase {
    const char* pszName;
    std::streamoff nOffset;  // where the bytes go; -1: the file is cut to nCut bytes
    std::string strBytes;
    uintmax_t nCut;
};

// Files whose metadata page Berkeley DB must not see: the one fuzzing found
// (its verifier freed memory twice on it), and a good file with each field
// of that page damaged in turn. Verification, salvage and opening refuse
// them before Berkeley DB reads a byte, and leave them as they were.
TEST(DbFile, NoBerkeleyDbCallSeesADamagedMetadataPage)
{
    const fs::path pathGood = DataDirectory(true) / "header-good.dat";
    MakeDetachedFile("header-good.dat", 200);
    std::string strReason;
    // Shows that the undamaged file passes the check, so each refusal below is due to the damage
    // made.
    ASSERT_TRUE(IsBtreeDatabaseFile(pathGood, strReason)) << strReason;
    const uintmax_t nGoodSize = fs::file_size(pathGood);

    // The fields are four bytes with the lowest first: e8 03 is 3 * 256 + 232 = 1000, no power of
    // two, and 00 01 is 256, a power of two but below 512. Strings containing zero bytes are given
    // an explicit length, as they would otherwise end at the first one.
    const HeaderDamageCase cases[] = {
        {"found by fuzzing", 0, "", 0},
        {"no magic number", 12, std::string(4, '\0'), 0},
        {"a later btree version", 16, std::string("\x0a\0\0\0", 4), 0},
        {"an older btree version", 16, std::string("\x07\0\0\0", 4), 0},
        {"a page size not a power of two", 20, std::string("\xe8\x03\0\0", 4), 0},
        {"a page size below 512", 20, std::string("\0\x01\0\0", 4), 0},
        {"a first page of a leaf's type", 25, std::string("\x05"), 0},
        {"shorter than a page", -1, "", 300},
        {"not a whole number of pages", -1, "", nGoodSize - 100},
    };
    int nCase = 0;
    for (const HeaderDamageCase& c : cases) {
        const std::string strFile = "header-damaged-" + std::to_string(++nCase) + ".dat";
        const fs::path path = DataDirectory(true) / strFile;
        // The counter was already raised for the file name, so 1 is the first case.
        if (nCase == 1) {
            fs::copy_file(fs::path(QUORVELLA_TEST_DATA_DIR) / "damaged-wallet-metadata-page.dat", path);
        } else {
            fs::copy_file(pathGood, path);
            if (c.nOffset >= 0) {
                // Opening for both input and output keeps the existing contents, where output
                // alone would empty the file. The stream closes at the end of this block, so the
                // bytes are on file before they are read below.
                std::fstream file(path.string(), std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(c.nOffset);
                file.write(c.strBytes.data(), c.strBytes.size());
            } else {
                fs::resize_file(path, c.nCut);
            }
        }
        const std::string strBefore = ReadWholeFile(path);
        EXPECT_FALSE(IsBtreeDatabaseFile(path, strReason)) << c.pszName;

        static int nRecoverCalls;
        nRecoverCalls = 0;
        CLogTail log;
        // The callback would report success, so a verification that reached it could not also
        // leave the counter at 0. Both checks together show that recovery was never tried.
        EXPECT_EQ(dbEnv.VerifyFile(strFile, [](CDBEnv&, const std::string&) { return ++nRecoverCalls > 0; }),
                  CDBEnv::SalvageFailed)
            << c.pszName;
        EXPECT_EQ(nRecoverCalls, 0) << c.pszName;
        EXPECT_NE(log.Text().find(strFile + " is not a Berkeley DB btree file: "), std::string::npos) << log.Text();
        std::vector<CDbRecord> vRecords;
        EXPECT_FALSE(dbEnv.Salvage(strFile, true, vRecords)) << c.pszName;
        EXPECT_TRUE(vRecords.empty()) << c.pszName;
        try {
            CDB db(strFile.c_str(), "r+");
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "opened: " << c.pszName;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "CDB() : " + strFile + " is not a Berkeley DB btree file") << c.pszName;
        }
        EXPECT_EQ(dbEnv.mapFileUseCount.count(strFile), 0u) << c.pszName;
        // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(ReadWholeFile(path) == strBefore) << c.pszName;
    }
}

// Copies the file into a directory of its own and changes the next to last
// page, a leaf that a page split added, through fnDamage(file, page start,
// page size). Each copy gets an environment of its own: one caches what it
// has read.
template <typename Damage>
void MakeDamagedCopy(const fs::path& pathFrom, const fs::path& pathTo, Damage fnDamage)
{
    fs::copy_file(pathFrom, pathTo);
    std::fstream file(pathTo.string(), std::ios::in | std::ios::out | std::ios::binary);
    std::streamoff nPage = 0;
    uint32_t nPageSize = 0;
    // If no suitable page is found the function returns before any damage is done. That leaves the
    // calling test running, so callers check HasFatalFailure next.
    ASSERT_NO_FATAL_FAILURE(FindALeafPage(file, pathTo, nPage, nPageSize));
    // The stream is closed on return, which writes out the change before an environment opens the
    // copy.
    fnDamage(file, nPage, nPageSize);
}

TEST(DbSalvage, RecoversTheRecordsAroundADamagedPage)
{
    const RecordMap mapRecords = MakeDetachedFile("salvage.dat", 400);
    const fs::path pathFile = DataDirectory(true) / "salvage.dat";
    // Declared before the environments that use them, and so removed after those have been
    // destroyed.
    CTempDirectory dirIntact, dirDamaged;
    fs::copy_file(pathFile, dirIntact.path / "salvage.dat");

    {
        CDBEnv env;
        ASSERT_TRUE(env.Open(dirIntact.path));
        std::vector<CDbRecord> vRecords;
        EXPECT_TRUE(env.Salvage("salvage.dat", false, vRecords));
        // The map comparison alone would accept repeated records; the equal count rules them out
        // for the plain mode. The aggressive pass below makes no such demand.
        EXPECT_EQ(vRecords.size(), mapRecords.size());
        EXPECT_EQ(ToMap(vRecords), mapRecords);

        // Aggressive salvage brings back leftovers of page splits too; only
        // whole records of the file may come out.
        vRecords.clear();
        EXPECT_TRUE(env.Salvage("salvage.dat", true, vRecords));
        ExpectOnlyRecordsOf(vRecords, mapRecords);
        EXPECT_EQ(ToMap(vRecords), mapRecords);
    }

    // Overwrite the second half of the leaf page, where its items lie, so
    // that some records are cut in two. Berkeley DB's salvage meets no error
    // here (its verification without salvage does); the dump reader leaves
    // out the record it could only half read.
    uint32_t nPageSize = 0;
    MakeDamagedCopy(pathFile, dirDamaged.path / "salvage.dat",
                    [&](std::fstream& file, std::streamoff nPage, uint32_t nSize) {
                        // Carried out of the lambda for the bound on lost records at the end.
                        nPageSize = nSize;
                        file.seekp(nPage + nSize / 2);
                        file.write(std::string(nSize / 2, '\xff').data(), nSize / 2);
                    });
    ASSERT_FALSE(HasFatalFailure());

    CDBEnv env;
    ASSERT_TRUE(env.Open(dirDamaged.path));
    // With no recovery function there is nothing to try after the failed verification, so the
    // result is SalvageFailed. The same file gives Salvaged below, once a callback reports
    // success.
    EXPECT_EQ(env.VerifyFile("salvage.dat", nullptr), CDBEnv::SalvageFailed);

    static CDBEnv* penvRecovered;
    static std::string strRecovered;
    auto recover = [](CDBEnv& envIn, const std::string& strFile) {
        penvRecovered = &envIn;
        strRecovered = strFile;
        return true;
    };
    EXPECT_EQ(env.VerifyFile("salvage.dat", recover), CDBEnv::Salvaged);
    EXPECT_EQ(penvRecovered, &env);
    EXPECT_EQ(strRecovered, "salvage.dat");

    std::vector<CDbRecord> vRecords;
    CLogTail log;
    // Succeeds although a record was left out: the loss shows in the log and not in the return
    // value.
    EXPECT_TRUE(env.Salvage("salvage.dat", true, vRecords));
    EXPECT_NE(log.Text().find("Salvage: left out "), std::string::npos) << log.Text();
    ExpectOnlyRecordsOf(vRecords, mapRecords);
    const RecordMap mapSalvaged = ToMap(vRecords);
    // At most the records of the one page are lost; a record takes at least
    // 30 bytes of a page.
    EXPECT_GE(mapSalvaged.size(), mapRecords.size() - nPageSize / 30);
}

// A leaf page whose item count cannot fit in it: Berkeley DB's salvage
// reports the damage. Without the aggressive mode that gives nothing;
// aggressively, the readable records, and false all the same.
TEST(DbSalvage, ReportedDamageNeedsTheAggressiveMode)
{
    const RecordMap mapRecords = MakeDetachedFile("salvage-bad.dat", 400);
    CTempDirectory dirDamaged;
    MakeDamagedCopy(DataDirectory(true) / "salvage-bad.dat", dirDamaged.path / "salvage-bad.dat",
                    [](std::fstream& file, std::streamoff nPage, uint32_t) {
                        // The count is stored lowest byte first: 0x0fa0 is 4000. With two bytes of
                        // index for each item that is 8000 bytes, more than a page of 4096 bytes
                        // could hold.
                        const unsigned char nEntries[2] = {0xa0, 0x0f};  // 4000
                        file.seekp(nPage + 20);
                        file.write(reinterpret_cast<const char*>(nEntries), 2);
                    });
    ASSERT_FALSE(HasFatalFailure());

    CDBEnv env;
    ASSERT_TRUE(env.Open(dirDamaged.path));
    std::vector<CDbRecord> vRecords;
    {
        CLogTail log;
        EXPECT_FALSE(env.Salvage("salvage-bad.dat", false, vRecords));
        EXPECT_TRUE(vRecords.empty());
        // The whole text is compared, so the plain mode must log these two lines and nothing else.
        EXPECT_EQ(log.Text(),
                  "Error: Salvage found errors, all data may not be recoverable.\n"
                  "Error: Rerun with aggressive mode to ignore errors and continue.\n");
    }

    CLogTail log;
    EXPECT_FALSE(env.Salvage("salvage-bad.dat", true, vRecords));
    // Position 0 means that the warning comes first. The advice to rerun is absent, as this
    // already is the aggressive mode.
    EXPECT_EQ(log.Text().find("Error: Salvage found errors, all data may not be recoverable.\n"), 0u)
        << log.Text();
    EXPECT_EQ(log.Text().find("Rerun with aggressive mode"), std::string::npos) << log.Text();
    ExpectOnlyRecordsOf(vRecords, mapRecords);
    // Half of 401 is 200, a loose bound that leaves room for losing the damaged page.
    EXPECT_GE(ToMap(vRecords).size(), mapRecords.size() / 2);
}

// vExpected holds decoded keys and values in the order of the dump, and nLeftOut is the number of
// pairs the reader must report as dropped.
struct SalvageDumpCase {
    const char* pszName;
    const char* pszDump;
    std::vector<std::pair<std::string, std::string>> vExpected;
    size_t nLeftOut;
};

TEST(DbSalvage, DumpReaderTakesOnlyWholeRecords)
{
    // Data lines are a space and hexadecimal digits, key and value in turn: 6b31 is "k1" and 7631
    // is "v1". A bad line costs its whole pair, so the pairing stays in step. In "malformed lines"
    // the second pair has an odd digit count, the third a key without hexadecimal form and the
    // fourth a space inside its value, which makes 3 dropped, and "k5" is still read. A lone key
    // at the end is not counted.
    const SalvageDumpCase cases[] = {
        {"the master database's records come before the header",
         " 6d61696e\n 00000002\nVERSION=3\nformat=bytevalue\ntype=btree\nHEADER=END\n"
         " 6b31\n 7631\n 6b32\n 7632\nDATA=END\n",
         {{"k1", "v1"}, {"k2", "v2"}},
         0},
        {"no end marker", "HEADER=END\n 6b31\n 7631\n 6b32\n 7632\n", {{"k1", "v1"}, {"k2", "v2"}}, 0},
        {"a lone key line before the end marker", "HEADER=END\n 6b31\n 7631\n 6b32\nDATA=END\n",
         {{"k1", "v1"}},
         0},
        {"a lone key line at the end of the text", "HEADER=END\n 6b31\n 7631\n 6b32\n", {{"k1", "v1"}}, 0},
        {"stand-ins for what salvage could not find",
         "HEADER=END\n 6b31\n 7631\n 554e4b4e4f574e5f4b4559\n 7632\n"
         " 6b33\n 554e4b4e4f574e5f44415441\n 6b34\n 7634\nDATA=END\n",
         {{"k1", "v1"}, {"k4", "v4"}},
         2},
        {"malformed lines",
         "HEADER=END\n 6b31\n 7631\n 6b3\n 7632\nvalue-49\n 7633\n 6b34\n 76 34\n 6b35\n 7635\nDATA=END\n",
         {{"k1", "v1"}, {"k5", "v5"}},
         3},
        {"an empty value", "HEADER=END\n 6b31\n \nDATA=END\n", {{"k1", ""}}, 0},
        {"lines after the end marker", "HEADER=END\n 6b31\n 7631\nDATA=END\n 6b32\n 7632\n", {{"k1", "v1"}}, 0},
        {"no header", " 6b31\n 7631\n", {}, 0},
        {"empty text", "", {}, 0},
    };
    for (const SalvageDumpCase& test : cases) {
        std::istringstream ssDump(test.pszDump);
        std::vector<CDbRecord> vRecords;
        EXPECT_EQ(ReadSalvageDump(ssDump, vRecords), test.nLeftOut) << test.pszName;
        // A vector and not a map, so that order and repeated records are compared too.
        std::vector<std::pair<std::string, std::string>> vRead;
        for (const CDbRecord& record : vRecords)
            vRead.emplace_back(std::string(record.first.begin(), record.first.end()),
                               std::string(record.second.begin(), record.second.end()));
        EXPECT_EQ(vRead, test.vExpected) << test.pszName;
    }
}

TEST(DbEnv, OpensOnceAndNotOnceShutdownStarted)
{
    CTempDirectory dir, dirLate;
    CDBEnv env;
    {
        CLogTail log;
        // Flushing an environment that was never opened just logs a line and does not open it.
        env.Flush(false);
        EXPECT_EQ(log.Text(), "Flush(false) db not started\n");
        EXPECT_FALSE(env.fEnvOpen);
    }

    ASSERT_TRUE(env.Open(dir.path));
    EXPECT_TRUE(env.fEnvOpen);
    EXPECT_TRUE(fs::is_directory(dir.path / "database"));
    EXPECT_TRUE(fs::exists(dir.path / "db.log"));
    {
        CShuttingDown shutdown;
        // An environment already open still answers true during shutdown, whereas a new one
        // refuses, and does so without logging.
        EXPECT_TRUE(env.Open(dir.path));
        CDBEnv envLate;
        CLogTail log;
        EXPECT_FALSE(envLate.Open(dirLate.path));
        EXPECT_FALSE(envLate.fEnvOpen);
        EXPECT_EQ(log.Text(), "");
    }

    // With no file in use, a flush for shutdown closes the environment itself.
    env.Flush(true);
    EXPECT_FALSE(env.fEnvOpen);
}

// A negative "-dbcache" once asked Berkeley DB for a cache of nearly 4 GiB
// (the value's remainder taken as an unsigned byte count): the cache is
// that of the smallest setting.
TEST(DbEnv, NegativeCacheSettingGivesTheSmallestCache)
{
    CTempDirectory dir;
    mapOptions["-dbcache"] = "-1";
    CDBEnv env;
    const bool fOpened = env.Open(dir.path);
    // The option is global, so it is taken out before the assertion, which could otherwise leave
    // the test with the setting still in place for later ones.
    mapOptions.erase("-dbcache");
    ASSERT_TRUE(fOpened);
    u_int32_t nGigabytes = 0, nBytes = 0;
    int nCaches = 0;
    // The size comes back in two parts, whole gigabytes and the remaining bytes, so both have to
    // be checked.
    ASSERT_EQ(env.bdbEnv.get_cachesize(&nGigabytes, &nBytes, &nCaches), 0);
    EXPECT_EQ(nGigabytes, 0u);
    // Berkeley DB adds its own share to a small cache.
    EXPECT_GE(nBytes, u_int32_t(DB_CACHE_MIN_MIB << 20));
    // The shift by 20 turns MiB into bytes and applies to the doubled value, since multiplication
    // binds more tightly.
    EXPECT_LE(nBytes, u_int32_t(2 * DB_CACHE_MIN_MIB << 20));
}

TEST(DbEnv, FlushDetachesFreeFilesAndKeepsFilesInUse)
{
    { CDB db("flush-free.dat", "cr+"); }
    CDB db("flush-busy.dat", "cr+");
    // Asks for a shutdown flush, but the open handle keeps its file attached, and the environment
    // has to stay open for as long as that lasts.
    dbEnv.Flush(true);
    EXPECT_TRUE(dbEnv.fEnvOpen);
    EXPECT_EQ(dbEnv.mapFileUseCount.count("flush-free.dat"), 0u);
    EXPECT_EQ(dbEnv.mapFileUseCount["flush-busy.dat"], 1);
    EXPECT_NE(dbEnv.mapOpenDb["flush-busy.dat"], nullptr);
}

TEST(DbEnv, ShutdownClosesTheSharedHandles)
{
    // Shutting down dbEnv here would take the environment away from the tests that follow, so a
    // separate process does it.
    EXPECT_IN_FRESH_PROCESS([] {
        { CDB db("shutdown-free.dat", "cr+"); }
        // The handle is already closed, so this shows that the shared Db was still open and that
        // the shutdown is what closed it.
        CHILD_CHECK(dbEnv.mapOpenDb["shutdown-free.dat"] != nullptr);
        dbEnv.EnvShutdown();
        CHILD_CHECK(!dbEnv.fEnvOpen);
        CHILD_CHECK(dbEnv.mapOpenDb["shutdown-free.dat"] == nullptr);
        return true;
    });
}

TEST(DbEnv, RemovesADatabaseFile)
{
    { CDB db("remove.dat", "cr+"); }
    ASSERT_TRUE(fs::exists(DataDirectory(true) / "remove.dat"));
    EXPECT_TRUE(dbEnv.RemoveDatabase("remove.dat"));
    EXPECT_FALSE(fs::exists(DataDirectory(true) / "remove.dat"));
    EXPECT_EQ(dbEnv.mapOpenDb["remove.dat"], nullptr);
    // The closed handle's entry may still be there. Dropping it keeps later flushes from dealing
    // with a file that no longer exists.
    dbEnv.mapFileUseCount.erase("remove.dat");
}

TEST(DbEnv, MockEnvironmentLivesInMemory)
{
    {
        CDBEnv env;
        env.MakeMock();
        EXPECT_TRUE(env.fEnvOpen);
        EXPECT_TRUE(env.fInMemory);
        // The inner catch checks the message and throws again, so that the outer macro can check
        // the type.
        EXPECT_THROW(
            {
                try {
                    env.MakeMock();
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "CDBEnv::MakeMock(): already initialized");
                    throw;
                }
            },
            std::runtime_error);
    }
    {
        CShuttingDown shutdown;
        CDBEnv env;
        try {
            env.MakeMock();
            ADD_FAILURE() << "opened during shutdown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CDBEnv::MakeMock(): during shutdown");
        }
    }

    // Handles on the in-memory environment: each file is a database of its own.
    EXPECT_IN_FRESH_PROCESS([] {
        dbEnv.MakeMock();
        CDB dbFirst("first.dat", "cr+");
        CDB dbSecond("second.dat", "cr+");
        CHILD_CHECK(dbFirst.Write(std::string("key"), 1));
        CHILD_CHECK(dbSecond.Write(std::string("key"), 2));
        int n = 0;
        // Both files use the same key with different values. If they shared one database, the
        // second write would have replaced the 1 read here.
        CHILD_CHECK(dbFirst.Read(std::string("key"), n) && n == 1);
        CHILD_CHECK(dbSecond.Read(std::string("key"), n) && n == 2);
        CHILD_CHECK(!fs::exists(DataDirectory(true) / "first.dat"));
        return true;
    });
}

}  // namespace
