/*
 * Checks how the data folder is chosen, created and cached, where the startup folder lies, and how
 * files are replaced and committed to disk. DataDirectory keeps its result for the life of the
 * process, so the tests that call it run their body in a fresh process, where options, environment
 * and working directory can be changed freely. Such a body must set these before its first lookup.
 * The other tests run in the test process itself and use scoped environment values and new files
 * below the data home.
 */
#include "common/datadir.h"

#include "common/options.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

// The per-user data location the test program gave this process.
fs::path DataHome()
{
    // Read from the environment at each call, so a test that changes XDG_DATA_HOME must take its
    // copy of this path first.
    return fs::path(getenv("XDG_DATA_HOME"));
}

void WriteFile(const fs::path& path, const std::string& strContent)
{
    // An existing file is emptied first. The stream closes on return, so the content is in place
    // for whatever the test does next.
    std::ofstream file(path.string(), std::ios::binary | std::ios::trunc);
    file << strContent;
}

// Sets an environment variable (or unsets it for nullptr) until destruction.
class CEnvironmentValue
{
public:
    // The old value is copied before anything is set, because the pointer from getenv may not
    // survive a later setenv or unsetenv of the same variable.
    CEnvironmentValue(const char* pszNameIn, const char* pszValue) : strName(pszNameIn)
    {
        const char* pszOld = getenv(pszNameIn);
        // Kept apart from strOld because a variable set to the empty string and an unset one must
        // be restored differently.
        fHadValue = pszOld != nullptr;
        if (fHadValue)
            strOld = pszOld;
        if (pszValue)
            setenv(pszNameIn, pszValue, 1);
        else
            unsetenv(pszNameIn);
    }
    ~CEnvironmentValue()
    {
        if (fHadValue)
            setenv(strName.c_str(), strOld.c_str(), 1);
        else
            unsetenv(strName.c_str());
    }

private:
    std::string strName, strOld;
    bool fHadValue;
};

// Runs each row in its own process: a cached folder from one row would otherwise answer the
// lookups of the next.
TEST(DataDirectory, KindsByDatadirAndNetwork)
{
    struct Case {
        const char* pszDatadir;  // nullptr: no "-datadir"
        bool fTestNet;
        const char* pszBase;  // under the root; nullptr: the empty path
        const char* pszNet;
    };
    // The root is the data home without "-datadir", else the current directory.
    const Case vCases[] = {
        {nullptr, false, "Quorvella", "Quorvella"},
        {nullptr, true, "Quorvella", "Quorvella/testnet"},
        {"rel", false, "rel", "rel"},
        {"rel", true, "rel", "rel/testnet"},
        {"missing", false, nullptr, nullptr},
        {"missing", true, nullptr, nullptr},
        {"afile", false, nullptr, nullptr},
        {"", false, "", ""},  // the current directory
        {"", true, "", "testnet"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(testing::Message() << (c.pszDatadir ? c.pszDatadir : "(none)") << " testnet "
                                        << c.fTestNet);
        EXPECT_IN_FRESH_PROCESS([c] {
            fs::path pathWork = DataHome() / "work";
            // Of the names in the table only "rel" is made as a folder. "missing" does not exist
            // and "afile" is a plain file, and both must give the empty path.
            fs::create_directories(pathWork / "rel");
            WriteFile(pathWork / "afile", "x");
            // Relative "-datadir" values are resolved against the working directory, so it has to
            // be known before the first lookup.
            CHILD_CHECK(chdir(pathWork.c_str()) == 0);
            if (c.pszDatadir)
                mapOptions["-datadir"] = c.pszDatadir;
            fTestNet = c.fTestNet;

            // For {"rel", true} the root is the work folder, so the expected paths are work/rel
            // and work/rel/testnet.
            fs::path pathRoot = c.pszDatadir ? pathWork : DataHome();
            fs::path pathBase = c.pszBase ? pathRoot / c.pszBase : fs::path();
            fs::path pathNet = c.pszNet ? pathRoot / c.pszNet : fs::path();
            // Bound as references, not copies, so that the address comparisons below can tell a
            // cached object from an equal new one.
            const fs::path& pathBaseGot = DataDirectory(false);
            const fs::path& pathNetGot = DataDirectory(true);
            CHILD_CHECK(pathBaseGot == pathBase);
            CHILD_CHECK(pathNetGot == pathNet);
            // Where a path is expected at all, the lookup must also have left a folder there, such
            // as the testnet one, which the setup does not create.
            CHILD_CHECK(pathNet.empty() || fs::is_directory(pathNet));
            // The same cached object every time.
            CHILD_CHECK(&DataDirectory(false) == &pathBaseGot);
            CHILD_CHECK(&DataDirectory(true) == &pathNetGot);
            CHILD_CHECK(DataDirectory(true) == pathNet);
            return true;
        });
    }
}

// An empty result is not cached: the same call gives the real path as soon as the folder exists.
TEST(DataDirectory, MissingDatadirIsTriedAgainLater)
{
    EXPECT_IN_FRESH_PROCESS([] {
        fs::path pathData = DataHome() / "later";
        mapOptions["-datadir"] = pathData.string();
        CHILD_CHECK(DataDirectory(false).empty());
        CHILD_CHECK(DataDirectory(false).empty());
        fs::create_directory(pathData);
        CHILD_CHECK(DataDirectory(false) == pathData);
        // Once cached it stays, whatever the options say now.
        mapOptions["-datadir"] = (DataHome() / "elsewhere").string();
        CHILD_CHECK(DataDirectory(false) == pathData);
        // The other kind is worked out from the options of its own first call.
        CHILD_CHECK(DataDirectory(true).empty());
        return true;
    });
}

TEST(DataDirectory, CreationFailureThrowsAndIsNotCached)
{
    EXPECT_IN_FRESH_PROCESS([] {
        fs::path pathData = DataHome() / "data";
        fs::create_directory(pathData);
        // A plain file with the name of the network folder makes creating that folder fail.
        WriteFile(pathData / "testnet", "in the way");
        mapOptions["-datadir"] = pathData.string();
        fTestNet = true;
        bool fThrown = false;
        try {
            DataDirectory(true);
        } catch (const fs::filesystem_error&) {
            fThrown = true;
        }
        CHILD_CHECK(fThrown);
        // With the obstacle gone the same call must succeed, which shows that the failed attempt
        // left nothing behind in the cache.
        fs::remove(pathData / "testnet");
        CHILD_CHECK(DataDirectory(true) == pathData / "testnet");
        CHILD_CHECK(fs::is_directory(pathData / "testnet"));
        return true;
    });
}

// Checks the order of the sources: an absolute XDG_DATA_HOME first, then .local/share below HOME.
TEST(DataDirectory, PerUserLocation)
{
    struct Case {
        const char* pszXdgDataHome;  // under the data home, or as given when not starting with '/'
        const char* pszHome;         // under the data home
        const char* pszExpected;     // under the data home
    };
    const Case vCases[] = {
        // The parent folders are created when missing.
        {"/a/b", nullptr, "a/b/Quorvella"},
        {nullptr, "/home", "home/.local/share/Quorvella"},
        // A relative XDG_DATA_HOME is ignored.
        {"relative", "/home", "home/.local/share/Quorvella"},
        {"", "/home", "home/.local/share/Quorvella"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszExpected);
        EXPECT_IN_FRESH_PROCESS([c] {
            // Taken before the variable is changed below, since every expected path is built on
            // the original location.
            fs::path pathHome = DataHome();
            // "/a/b" is put below the temporary location, while "relative" and the empty string
            // are passed on unchanged. For nullptr the string is not used, as the variable is
            // unset.
            std::string strXdg = c.pszXdgDataHome && c.pszXdgDataHome[0] == '/'
                                     ? pathHome.string() + c.pszXdgDataHome
                                     : std::string(c.pszXdgDataHome ? c.pszXdgDataHome : "");
            if (c.pszXdgDataHome)
                setenv("XDG_DATA_HOME", strXdg.c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
            // When the row names no home, HOME still gets a value, so a lookup that wrongly
            // preferred it would end in a different path.
            setenv("HOME", (pathHome.string() + (c.pszHome ? c.pszHome : "/unused")).c_str(), 1);
            CHILD_CHECK(DefaultDataDirectory() == pathHome / c.pszExpected);
            CHILD_CHECK(DataDirectory(false) == pathHome / c.pszExpected);
            CHILD_CHECK(fs::is_directory(pathHome / c.pszExpected));
            // Leave the removal of the temporary tree to the original value.
            setenv("XDG_DATA_HOME", pathHome.c_str(), 1);
            return true;
        });
    }
}

TEST(DataDirectory, NoUserLocationFallsBackToTheCurrentDirectory)
{
    EXPECT_IN_FRESH_PROCESS([] {
        fs::path pathHome = DataHome();
        // The fallback is a relative path, so the working directory is moved first to have the
        // folder created inside the temporary tree.
        CHILD_CHECK(chdir(pathHome.c_str()) == 0);
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        std::string strStderr;
        {
            // The inner block limits the capture of standard error to the one lookup.
            CCaptureFd captureErr(2);
            CHILD_CHECK(DataDirectory(false) == "Quorvella");
            strStderr = captureErr.Finish();
        }
        setenv("XDG_DATA_HOME", pathHome.c_str(), 1);
        const std::string strMessage =
            "SHGetSpecialFolderPathA() failed, could not obtain requested path.\n";
        CHILD_CHECK(fs::is_directory(pathHome / "Quorvella"));
        // Logged once, to the log file.
        CHILD_CHECK(strStderr.empty());
        CHILD_CHECK(ReadWholeFile(LogFilePath()) == strMessage);
        return true;
    });
}

TEST(DataDirectory, ShellFolderPathStartupFolder)
{
    fs::path pathConfig = DataHome() / "config";
    {
        CEnvironmentValue config("XDG_CONFIG_HOME", pathConfig.c_str());
        // The call that must not create anything comes first; after the creating call the check
        // for a missing folder would say nothing.
        EXPECT_EQ(ShellFolderPath(SHELL_FOLDER_STARTUP, false), pathConfig / "autostart");
        EXPECT_FALSE(fs::exists(pathConfig));
        EXPECT_EQ(ShellFolderPath(SHELL_FOLDER_STARTUP, true), pathConfig / "autostart");
        EXPECT_TRUE(fs::is_directory(pathConfig / "autostart"));
    }
    {
        // Without XDG_CONFIG_HOME the folder is looked for in .config below HOME.
        CEnvironmentValue config("XDG_CONFIG_HOME", nullptr);
        CEnvironmentValue home("HOME", (DataHome() / "user").c_str());
        EXPECT_EQ(ShellFolderPath(SHELL_FOLDER_STARTUP, false),
                  DataHome() / "user" / ".config" / "autostart");
    }
}

// Provokes two different failures, no known location and a folder that cannot be created. Each
// gives the empty path and logs one line, hence the doubled message at the end.
TEST(DataDirectory, ShellFolderPathFailureIsLogged)
{
    CLogTail tail;
    {
        CEnvironmentValue config("XDG_CONFIG_HOME", nullptr);
        CEnvironmentValue home("HOME", nullptr);
        EXPECT_EQ(ShellFolderPath(SHELL_FOLDER_STARTUP, true), fs::path());
    }
    {
        // A plain file where the folder should be.
        WriteFile(DataHome() / "blocked", "x");
        // The temporary path lives until the constructor returns, which is long enough because
        // setenv copies the string.
        CEnvironmentValue config("XDG_CONFIG_HOME", (DataHome() / "blocked").c_str());
        EXPECT_EQ(ShellFolderPath(SHELL_FOLDER_STARTUP, true), fs::path());
    }
    const std::string strMessage =
        "SHGetSpecialFolderPathA() failed, could not obtain requested path.\n";
    EXPECT_EQ(tail.Text(), strMessage + strMessage);
}

TEST(DataDirectory, ReplaceFile)
{
    fs::path pathDir = DataHome() / "replace";
    fs::create_directories(pathDir);
    // Both files are in one folder and so on one file system, as with a temporary file written
    // beside the one it replaces.
    fs::path pathSource = pathDir / "peers.dat.tmp", pathDestination = pathDir / "peers.dat";

    // Onto an existing destination.
    WriteFile(pathSource, "new");
    WriteFile(pathDestination, "old");
    EXPECT_TRUE(ReplaceFile(pathSource, pathDestination));
    EXPECT_FALSE(fs::exists(pathSource));
    EXPECT_EQ(ReadWholeFile(pathDestination), "new");

    // Onto a missing destination.
    fs::remove(pathDestination);
    WriteFile(pathSource, "only");
    EXPECT_TRUE(ReplaceFile(pathSource, pathDestination));
    EXPECT_EQ(ReadWholeFile(pathDestination), "only");

    // A missing source changes nothing.
    EXPECT_FALSE(ReplaceFile(pathDir / "none", pathDestination));
    EXPECT_EQ(ReadWholeFile(pathDestination), "only");
}

TEST(DataDirectory, CommitFile)
{
    CLogTail tail;
    fs::path pathFile = DataHome() / "commit.dat";
    FILE* file = fopen(pathFile.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // This short text may still sit in the stream's buffer; reading it back below shows that
    // CommitFile passed it on.
    fputs("block data", file);
    EXPECT_TRUE(CommitFile(file));
    // Flushed: visible through another handle before the stream is closed.
    EXPECT_EQ(ReadWholeFile(pathFile), "block data");
    fclose(file);
    EXPECT_EQ(tail.Text(), "");

    // A pipe cannot be synced: the failure is logged.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* filePipe = fdopen(fds[1], "w");
    // The read end is still open here, so flushing this byte into the pipe works and only the sync
    // can fail.
    fputs("x", filePipe);
    EXPECT_FALSE(CommitFile(filePipe));
    // Closes the descriptor fds[1] along with the stream, so only the read end is left to close.
    fclose(filePipe);
    close(fds[0]);
    EXPECT_EQ(tail.Text(), "CommitFile() : fsync failed: Invalid argument\n");
}

}  // namespace
