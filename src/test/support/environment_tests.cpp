// The test programs' own start-up (test/environment.cpp).
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fs = boost::filesystem;

namespace {

// A death test run in a process of its own, which ends without any clean-up,
// leaves its data location inside this process's, which goes when this
// process ends: nothing is left behind in the temporary folder.
TEST(TestEnvironmentDeathTest, AProcessRunAgainKeepsItsDataInsideOurs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path pathHome = std::getenv("XDG_DATA_HOME");
    EXPECT_DEATH(
        {
            // In the child, pathHome is the child's own location.
            const fs::path pathMarker = pathHome / "marker";
            fs::create_directory(pathMarker);
            std::abort();
        },
        "");
    int nInside = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathHome)) {
        if (fs::exists(entry.path() / "marker"))
            nInside++;
    }
    EXPECT_EQ(nInside, 1);
    EXPECT_FALSE(fs::exists(pathHome / "marker"));
}

}  // namespace
