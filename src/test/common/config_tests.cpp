#include "common/config.h"

#include "common/datadir.h"
#include "common/options.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

typedef std::map<std::string, std::string> OptionMap;
typedef std::map<std::string, std::vector<std::string>> MultiOptionMap;

class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapSaved = mapOptions;
        mapMultiSaved = mapMultiOptions;
        pathConfig = fs::path(getenv("XDG_DATA_HOME")) / "config-test.conf";
    }
    void TearDown() override
    {
        mapOptions = mapSaved;
        mapMultiOptions = mapMultiSaved;
        fs::remove(pathConfig);
    }
    // Parses the command line (with "-conf" naming the test file added
    // first), writes the file when strFile is given, and reads it.
    bool Read(std::vector<std::string> vArgs, const char* pszFile, std::string& strError)
    {
        vArgs.insert(vArgs.begin(), "-conf=" + pathConfig.string());
        vArgs.insert(vArgs.begin(), "quorvella");
        std::vector<const char*> vArgv;
        for (const std::string& str : vArgs)
            vArgv.push_back(str.c_str());
        ParseCommandLineOptions(int(vArgv.size()), vArgv.data());
        fs::remove(pathConfig);
        if (pszFile) {
            std::ofstream file(pathConfig.string(), std::ios::binary);
            file << pszFile;
        }
        return ReadConfigFileOptions(mapOptions, mapMultiOptions, strError);
    }
    // mapOptions and mapMultiOptions without the test's own "-conf".
    static OptionMap Options()
    {
        OptionMap map = mapOptions;
        map.erase("-conf");
        return map;
    }
    static MultiOptionMap MultiOptions()
    {
        MultiOptionMap map = mapMultiOptions;
        map.erase("-conf");
        return map;
    }

    fs::path pathConfig;

private:
    OptionMap mapSaved;
    MultiOptionMap mapMultiSaved;
};

TEST_F(ConfigTest, SettingsAndPrecedence)
{
    struct Case {
        std::vector<std::string> vArgs;
        const char* pszFile;
        OptionMap mapExpected;
        MultiOptionMap mapMultiExpected;
    };
    const std::vector<Case> vCases = {
        // The command line beats the file; the multi-values list it first.
        {{"-foo=2"}, "foo=1\n", {{"-foo", "2"}}, {{"-foo", {"2", "1"}}}},
        // Within the file the first line wins.
        {{}, "foo=1\nfoo=2\n", {{"-foo", "1"}}, {{"-foo", {"1", "2"}}}},
        {{}, "addnode=a\naddnode=b", {{"-addnode", "a"}}, {{"-addnode", {"a", "b"}}}},
        // Negations, unless the positive option is given.
        {{}, "nofoo=1\n", {{"-nofoo", "1"}, {"-foo", "0"}}, {{"-nofoo", {"1"}}}},
        {{}, "nofoo=0\n", {{"-nofoo", "0"}, {"-foo", "1"}}, {{"-nofoo", {"0"}}}},
        {{"-foo=5"}, "nofoo=1\n", {{"-foo", "5"}, {"-nofoo", "1"}},
         {{"-foo", {"5"}}, {"-nofoo", {"1"}}}},
        {{"-nofoo"}, "foo=1\n", {{"-nofoo", ""}, {"-foo", "0"}},
         {{"-nofoo", {""}}, {"-foo", {"1"}}}},
        {{}, "nofoo=1\nfoo=1\n", {{"-nofoo", "1"}, {"-foo", "0"}},
         {{"-nofoo", {"1"}}, {"-foo", {"1"}}}},
        // Names keep their case in the file.
        {{}, "Foo=1\n", {{"-Foo", "1"}}, {{"-Foo", {"1"}}}},
        // Blanks around name and value, comments and blank lines.
        {{},
         "# a comment line\n\n   \t\n  rpcuser  =  alice smith   # trailing comment\r\nrpcport=3531#x\n",
         {{"-rpcuser", "alice smith"}, {"-rpcport", "3531"}},
         {{"-rpcuser", {"alice smith"}}, {"-rpcport", {"3531"}}}},
        // Empty values; equals signs inside the value.
        {{}, "server=\nrpcpassword=a=b\n", {{"-server", ""}, {"-rpcpassword", "a=b"}},
         {{"-server", {""}}, {"-rpcpassword", {"a=b"}}}},
        // A section prefixes the names after it.
        {{}, "port=1\n[test]\nport=2\n", {{"-port", "1"}, {"-test.port", "2"}},
         {{"-port", {"1"}}, {"-test.port", {"2"}}}},
        // "conf" and "datadir" in the file do not change which file was read.
        {{}, "conf=/elsewhere.conf\nx=1\n", {{"-x", "1"}}, {{"-x", {"1"}}}},
        {{}, "", {}, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszFile);
        std::string strError;
        EXPECT_TRUE(Read(c.vArgs, c.pszFile, strError));
        EXPECT_EQ(strError, "");
        EXPECT_EQ(Options(), c.mapExpected);
        EXPECT_EQ(MultiOptions(), c.mapMultiExpected);
    }
}

TEST_F(ConfigTest, MissingFileIsNoError)
{
    std::string strError;
    EXPECT_TRUE(Read({"-a=1"}, nullptr, strError));
    EXPECT_EQ(strError, "");
    EXPECT_EQ(Options(), (OptionMap{{"-a", "1"}}));
}

TEST_F(ConfigTest, SyntaxErrorIsReportedNotThrown)
{
    const std::vector<std::pair<const char*, const char*>> vCases = {
        {"good=1\nthis line has no equals sign\nlater=2\n", "this line has no equals sign"},
        {"[section\nx=1\n", "[section"},
        {"=value\n", "unrecognised option"},
        // Boost's own error text would substitute this line into itself for ever.
        {"a=1\nbad %invalid_line% line\n", "invalid line 'bad %invalid_line% line'"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.first);
        std::string strError;
        bool fResult = true;
        EXPECT_NO_THROW(fResult = Read({"-a=1"}, c.first, strError));
        EXPECT_FALSE(fResult);
        EXPECT_NE(strError.find(pathConfig.string()), std::string::npos) << strError;
        EXPECT_NE(strError.find(c.second), std::string::npos) << strError;
        // Nothing from the file was added.
        EXPECT_EQ(Options(), (OptionMap{{"-a", "1"}}));
        EXPECT_EQ(MultiOptions(), (MultiOptionMap{{"-a", {"1"}}}));
    }
}

TEST_F(ConfigTest, FilePaths)
{
    mapOptions.clear();
    EXPECT_EQ(ConfigFilePath(), DataDirectory(false) / "Quorvella.conf");
    EXPECT_EQ(PidFilePath(), DataDirectory(true) / "Zederavud.pid");

    mapOptions["-conf"] = "sub/my.conf";
    mapOptions["-pid"] = "run.pid";
    EXPECT_EQ(ConfigFilePath(), DataDirectory(false) / "sub/my.conf");
    EXPECT_EQ(PidFilePath(), DataDirectory(true) / "run.pid");

    // An absolute path is used as it is.
    mapOptions["-conf"] = "/etc/quorvella/Quorvella.conf";
    mapOptions["-pid"] = "/run/quorvella.pid";
    EXPECT_EQ(ConfigFilePath(), fs::path("/etc/quorvella/Quorvella.conf"));
    EXPECT_EQ(PidFilePath(), fs::path("/run/quorvella.pid"));
}

TEST_F(ConfigTest, AbsolutePathsLeaveTheDataDirectoryAlone)
{
    EXPECT_IN_FRESH_PROCESS([] {
        mapOptions["-conf"] = "/etc/q.conf";
        mapOptions["-pid"] = "/run/q.pid";
        CHILD_CHECK(ConfigFilePath() == "/etc/q.conf");
        CHILD_CHECK(PidFilePath() == "/run/q.pid");
        CHILD_CHECK(!fs::exists(fs::path(getenv("XDG_DATA_HOME")) / "Quorvella"));
        return true;
    });
}

}  // namespace
