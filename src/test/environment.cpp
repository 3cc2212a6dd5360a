// Start-up for each test program: every test process gets its own empty
// per-user data location, so no test touches the user's real data directory,
// a log file inside it, and the log switches the start-up sequence gives
// them without options. A death test that runs the program again makes its
// location inside its parent's, which the parent removes with its own
// however the child ended.
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The location of the test program that was started first, for the death
// test processes it runs again.
const char* const pszTopHomeVariable = "QUORVELLA_TEST_DATA_HOME";

std::string strDataHome;
pid_t pidOwner = 0;

void RemoveDataHome()
{
    // A forked child that exits leaves its parent's location alone.
    if (getpid() != pidOwner)
        return;
    boost::system::error_code ec;
    boost::filesystem::remove_all(strDataHome, ec);
}

class CTestDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* pszTopHome = getenv(pszTopHomeVariable);
        const bool fDeathTestChild = pszTopHome != nullptr && !GTEST_FLAG_GET(internal_run_death_test).empty();
        const boost::filesystem::path pathParent =
            fDeathTestChild ? boost::filesystem::path(pszTopHome) : boost::filesystem::temp_directory_path();
        std::string strTemplate = (pathParent / "quorvella-tests-XXXXXX").string();
        ASSERT_NE(mkdtemp(&strTemplate[0]), nullptr);
        strDataHome = strTemplate;
        pidOwner = getpid();
        if (!fDeathTestChild)
            setenv(pszTopHomeVariable, strDataHome.c_str(), 1);
        // Also runs when a test ends its process through exit().
        std::atexit(RemoveDataHome);
        setenv("XDG_DATA_HOME", strDataHome.c_str(), 1);
        // The GUI's settings store too.
        setenv("XDG_CONFIG_HOME", strDataHome.c_str(), 1);
        setenv("QUORVELLA_XCHECK_SCRIPTS", QUORVELLA_XCHECK_SCRIPTS_DIR, 0);

        SetLogFilePath((boost::filesystem::path(strDataHome) / "debug.log").string());
        fLogToConsole = false;
        fLogToDebugger = false;
        fStampLogLines = false;
        fDebugOutput = false;
        fDebugNetOutput = false;
    }
};

::testing::Environment* const pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTestDataEnvironment);

}  // namespace
