#include "node/pidfile.h"

#include "support/util.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

boost::filesystem::path ScratchPath(const std::string& strName)
{
    const boost::filesystem::path dir = boost::filesystem::path(std::getenv("XDG_DATA_HOME")) / "pidfile";
    boost::filesystem::create_directories(dir);
    return dir / strName;
}

void WriteText(const boost::filesystem::path& path, const std::string& str)
{
    std::ofstream(path.string(), std::ios::binary | std::ios::trunc) << str;
}

// The file's text; "(none)" when there is no file.
std::string TextOf(const boost::filesystem::path& path)
{
    if (!boost::filesystem::exists(path))
        return "(none)";
    std::ifstream file(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::string strOwnLine = NumberText(static_cast<int64_t>(getpid())) + "\n";

}  // namespace

// The pid file is written with this process's id and a newline, over
// nothing or over a stale pid file, and removed at the end; a file of
// another kind under its name (a wallet) is neither written nor removed.
TEST(PidFile, WrittenAndRemovedOnlyAsOwnFile)
{
    const std::string strWallet("\x00\x05\x31\x62 wallet records", 19);
    const struct {
        const char* pszName;
        std::string strBefore;  // "(none)": no file
        bool fWritten;
        std::string strAfterRemove;
    } cases[] = {
        {"fresh.pid", "(none)", true, "(none)"},
        {"stale.pid", "4242\n", true, "(none)"},
        {"wallet.dat", strWallet, false, strWallet},
        {"notes.txt", "4242\nand more\n", false, "4242\nand more\n"},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const boost::filesystem::path path = ScratchPath(c.pszName);
        boost::filesystem::remove(path);
        if (c.strBefore != "(none)")
            WriteText(path, c.strBefore);
        EXPECT_EQ(WritePidFile(path), c.fWritten);
        EXPECT_EQ(TextOf(path), c.fWritten ? strOwnLine : c.strBefore);
        RemovePidFile();
        EXPECT_EQ(TextOf(path), c.strAfterRemove);
    }
}

// A pid file that another process took over by the shutdown (another id in
// it), or replaced by another file, stays.
TEST(PidFile, ATakenOverFileStays)
{
    const boost::filesystem::path path = ScratchPath("taken.pid");
    boost::filesystem::remove(path);
    for (const std::string strLater : {"99999999\n", "something else\n"}) {
        ASSERT_TRUE(WritePidFile(path));
        WriteText(path, strLater);
        RemovePidFile();
        EXPECT_EQ(TextOf(path), strLater);
        // Written again over a pid line, never over another file.
        EXPECT_EQ(WritePidFile(path), strLater == "99999999\n");
        RemovePidFile();
        boost::filesystem::remove(path);
    }
    // Nothing written: nothing to remove.
    WriteText(path, "x");
    RemovePidFile();
    EXPECT_EQ(TextOf(path), "x");
}
