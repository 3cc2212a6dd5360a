#include "wallet/walletbackup.h"

#include "common/datadir.h"
#include "common/options.h"
#include "support/clock.h"
#include "support/sync.h"
#include "test/sleepstandin.h"
#include "test/testlog.h"
#include "test/wallet/filetestutil.h"
#include "test/wallet/walletfixture.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace fs = boost::filesystem;

namespace {

bool IsAttached(const std::string& strFile)
{
    LOCK(dbEnv.cs_dbEnv);
    return dbEnv.mapFileUseCount.count(strFile) != 0;
}

// A wallet file with a few address-book records, left attached (its handle
// closed, its entry in the use counts still there).
std::string MakeWalletFile()
{
    const std::string strFile = FreshWalletFile();
    CWalletDB db(strFile, "cr+");
    for (int i = 0; i < 20; i++)
        EXPECT_TRUE(db.WriteName("address " + std::to_string(i), "label " + std::to_string(i)));
    return strFile;
}

// The thread looks every 500 ms (here: at each step the test lets it take,
// on a fixed clock).
TEST(WalletFlushThread, DetachesTheFileAfterTwoIdleSeconds)
{
    const std::string strFile = MakeWalletFile();
    ASSERT_TRUE(IsAttached(strFile));
    CLogTail log;
    const int64_t nWriteTime = 1600000000;
    SetFixedTime(nWriteTime);
    CSleepStandIn sleeps(&pfnFlushSleepMs);

    // The thread gets a name of its own, which outlives the caller's.
    std::thread thread([&, pstrFile = new std::string(strFile)] {
        FlushWalletThread(pstrFile);
        sleeps.Finish();
    });
    EXPECT_TRUE(sleeps.WaitForSleep(1));
    EXPECT_EQ(sleeps.LastMs(), 500);
    { EXPECT_TRUE(CWalletDB(strFile).WriteName("one more", "label")); }
    for (int64_t nSeconds : {0, 1}) {
        SetFixedTime(nWriteTime + nSeconds);
        EXPECT_TRUE(sleeps.Step());
        EXPECT_TRUE(IsAttached(strFile)) << "flushed " << nSeconds << " s after a write";
    }
    SetFixedTime(nWriteTime + 2);
    EXPECT_TRUE(sleeps.Step());
    EXPECT_FALSE(IsAttached(strFile));
    fShuttingDown = true;
    sleeps.Release();
    thread.join();
    fShuttingDown = false;
    SetFixedTime(0);

    EXPECT_NE(log.Text().find("Flushing " + strFile + "\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Flushed " + strFile + " "), std::string::npos);
    // Detached: the file alone holds every record.
    CTempDirectory dir;
    fs::copy_file(DataDirectory(true) / strFile, dir.path / strFile);
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    EXPECT_EQ(env.VerifyFile(strFile, nullptr), CDBEnv::Verified);
}

// Each in a process of its own: only the first flush thread of a process
// runs.

// With "-flushwallet" 0 a wallet load starts no flush thread. The load
// reads the option, not the thread: the start-up writes options on its own
// thread while the flush thread runs.
TEST(WalletFlushThread, OffWithTheOption)
{
    EXPECT_IN_FRESH_PROCESS([] {
        const std::string strFile = MakeWalletFile();
        mapOptions["-flushwallet"] = "0";
        // A flush thread, once started, runs until shutdown.
        auto ThreadCount = [] {
            int nThreads = 0;
            for (boost::filesystem::directory_iterator it("/proc/self/task"), end; it != end; ++it)
                nThreads++;
            return nThreads;
        };
        const int nThreadsBefore = ThreadCount();
        CWallet wallet(strFile);
        bool fFirstRun = false;
        CHILD_CHECK(wallet.LoadFromFile(fFirstRun) == WALLET_LOAD_OK);
        CHILD_CHECK(ThreadCount() == nThreadsBefore);
        CHILD_CHECK(IsAttached(strFile));
        return true;
    });
}

// Writes that follow each other within a second (of the fixed clock) keep
// the file attached; two seconds after the last one the next tick detaches
// it.
TEST(WalletFlushThread, WritesEverySecondKeepTheFlushAway)
{
    EXPECT_IN_FRESH_PROCESS([] {
        const std::string strFile = MakeWalletFile();
        int64_t nNow = 1600000000;
        SetFixedTime(nNow);
        CSleepStandIn sleeps(&pfnFlushSleepMs);
        std::thread thread([&, pstrFile = new std::string(strFile)] {
            FlushWalletThread(pstrFile);
            sleeps.Finish();
        });
        bool fAttached = sleeps.WaitForSleep(1);
        for (int i = 0; i < 6 && fAttached; i++) {
            fAttached = CWalletDB(strFile).WriteName("written " + std::to_string(i), "label");
            // A tick sees the write before the clock moves on.
            fAttached = fAttached && sleeps.Step() && IsAttached(strFile);
            SetFixedTime(++nNow);
        }
        // A second after the last write, then two.
        const bool fAttachedAfterOne = sleeps.Step() && IsAttached(strFile);
        SetFixedTime(++nNow);
        const bool fDetachedAfterTwo = sleeps.Step() && !IsAttached(strFile);
        fShuttingDown = true;
        sleeps.Release();
        thread.join();
        CHILD_CHECK(fAttached);
        CHILD_CHECK(fAttachedAfterOne);
        CHILD_CHECK(fDetachedAfterTwo);
        return true;
    });
}

TEST(WalletBackup, CopiesTheDetachedFileByteForByte)
{
    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    CTempDirectory dir;
    const fs::path pathCopy = dir.path / "copy.dat";
    CLogTail log;
    ASSERT_TRUE(BackupWallet(wallet, pathCopy.string()));
    EXPECT_NE(log.Text().find("copied wallet.dat to " + pathCopy.string() + "\n"), std::string::npos);
    EXPECT_FALSE(IsAttached(strFile));
    EXPECT_EQ(ReadWholeFile(pathCopy), ReadWholeFile(DataDirectory(true) / strFile));

    // The copy opens as a wallet file of its own and holds every record.
    HexRecords mapOriginal;
    {
        CWalletDB db(strFile, "r");
        mapOriginal = ReadHexRecords(db);
    }
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    EXPECT_EQ(env.VerifyFile("copy.dat", nullptr), CDBEnv::Verified);
    HexRecords mapCopy;
    for (const auto& record : ReadRawRecords(env, "copy.dat"))
        mapCopy[Hex(record.first)] = Hex(record.second);
    EXPECT_EQ(mapOriginal.size(), 21u);
    EXPECT_EQ(mapCopy, mapOriginal);
}

TEST(WalletBackup, IntoADirectoryReplacesTheOlderCopy)
{
    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    CTempDirectory dir;
    {
        std::ofstream older((dir.path / strFile).string());
        older << "an older copy";
    }
    ASSERT_TRUE(BackupWallet(wallet, dir.path.string()));
    EXPECT_EQ(ReadWholeFile(dir.path / strFile), ReadWholeFile(DataDirectory(true) / strFile));

    // A link at the name is not followed: refused, what it points to untouched.
    CTempDirectory dirLink;
    fs::create_symlink(dir.path / strFile, dirLink.path / "link.dat");
    { std::ofstream((dir.path / strFile).string()) << "an older copy"; }
    CLogTail log;
    EXPECT_FALSE(BackupWallet(wallet, (dirLink.path / "link.dat").string()));
    EXPECT_NE(log.Text().find(" - the destination is a symbolic link\n"), std::string::npos) << log.Text();
    EXPECT_TRUE(fs::is_symlink(dirLink.path / "link.dat"));
    EXPECT_EQ(ReadWholeFile(dir.path / strFile), "an older copy");
}

// A backup into the data directory, or onto the wallet file under another
// name, would copy the file onto itself: it is refused and the wallet file
// keeps every byte.
TEST(WalletBackup, RefusesTheWalletFileItselfUnderAnyName)
{
    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    const fs::path pathWallet = DataDirectory(true) / strFile;
    CTempDirectory dir;
    ASSERT_TRUE(BackupWallet(wallet, (dir.path / "first.dat").string()));
    const std::string strWallet = ReadWholeFile(pathWallet);
    fs::create_symlink(pathWallet, dir.path / "link.dat");
    fs::create_hard_link(pathWallet, dir.path / "hard.dat");
    fs::create_directory_symlink(DataDirectory(true), dir.path / "datadir");

    for (const fs::path& pathDest : {DataDirectory(true), pathWallet, dir.path / "link.dat", dir.path / "hard.dat",
                                     dir.path / "datadir", dir.path / "datadir" / strFile}) {
        CLogTail log;
        EXPECT_FALSE(BackupWallet(wallet, pathDest.string())) << pathDest;
        EXPECT_NE(log.Text().find(" - the destination is the wallet file itself\n"), std::string::npos)
            << pathDest << ": " << log.Text();
        const std::string strAfter = ReadWholeFile(pathWallet);
        EXPECT_EQ(strAfter.size(), strWallet.size()) << pathDest;
        EXPECT_TRUE(strAfter == strWallet) << pathDest;
    }
    EXPECT_EQ(dbEnv.VerifyFile(strFile, nullptr), CDBEnv::Verified);
}

TEST(WalletBackup, WaitsUntilTheFileHasNoOpenHandle)
{
    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    CTempDirectory dir;
    const fs::path pathCopy = dir.path / "copy.dat";
    std::unique_ptr<CWalletDB> pdb(new CWalletDB(strFile));
    CSleepStandIn sleeps(&pfnBusyFileSleepMs);
    bool fResult = false;
    std::thread backup([&] {
        fResult = BackupWallet(wallet, pathCopy.string());
        sleeps.Finish();
    });
    EXPECT_TRUE(sleeps.WaitForSleep(1)) << "copied with a handle open";
    EXPECT_TRUE(sleeps.Step()) << "copied with a handle open";
    EXPECT_FALSE(fs::exists(pathCopy));
    pdb.reset();
    sleeps.Release();
    backup.join();
    EXPECT_TRUE(fResult);
    EXPECT_EQ(ReadWholeFile(pathCopy), ReadWholeFile(DataDirectory(true) / strFile));
}

TEST(WalletBackup, RefusesWithoutAFileOrOnceShutdownStarted)
{
    CTempDirectory dir;
    CWallet walletNoFile;
    EXPECT_FALSE(BackupWallet(walletNoFile, (dir.path / "copy.dat").string()));

    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    CWalletDB db(strFile);  // keeps the file busy
    fShuttingDown = true;
    EXPECT_FALSE(BackupWallet(wallet, (dir.path / "copy.dat").string()));
    fShuttingDown = false;
    EXPECT_FALSE(fs::exists(dir.path / "copy.dat"));
}

TEST(WalletBackup, ReportsACopyThatFails)
{
    const std::string strFile = MakeWalletFile();
    CWallet wallet(strFile);
    CTempDirectory dir;
    const fs::path pathBad = dir.path / "no such directory" / "copy.dat";
    CLogTail log;
    EXPECT_FALSE(BackupWallet(wallet, pathBad.string()));
    EXPECT_NE(log.Text().find("error copying wallet.dat to " + pathBad.string() + " - "), std::string::npos)
        << log.Text();
}

}  // namespace
