// Start-up for each test program: every test process gets its own empty
// per-user data location, so no test touches the user's real data directory,
// a log file inside it, and the log switches the start-up sequence gives
// them without options.
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string strDataHome;

void RemoveDataHome()
{
    boost::system::error_code ec;
    boost::filesystem::remove_all(strDataHome, ec);
}

class CTestDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string strTemplate =
            (boost::filesystem::temp_directory_path() / "quorvella-tests-XXXXXX").string();
        ASSERT_NE(mkdtemp(&strTemplate[0]), nullptr);
        strDataHome = strTemplate;
        // Also runs when a test ends its process through exit().
        std::atexit(RemoveDataHome);
        setenv("XDG_DATA_HOME", strDataHome.c_str(), 1);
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
