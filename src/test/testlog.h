// Test helpers: reading what the log receives, capturing standard output or
// standard error, and running a check in a process of its own.
#ifndef QUORVELLA_TEST_TESTLOG_H
#define QUORVELLA_TEST_TESTLOG_H

#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

// The message of the std::runtime_error that fn throws; "" when it throws
// none.
template <typename Fn>
std::string RuntimeErrorText(Fn fn)
{
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

inline std::string ReadWholeFile(const boost::filesystem::path& path)
{
    std::ifstream file(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file's text once it is not empty, waited for up to 5 s: what a
// command run on a detached thread wrote. Empty when nothing came.
inline std::string ReadFileOnceWritten(const boost::filesystem::path& path)
{
    std::string strText;
    for (int i = 0; i < 500 && (strText = ReadWholeFile(path)).empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return strText;
}

// How many times the part occurs in the text (overlapping ones counted).
inline size_t CountOf(const std::string& str, const std::string& strPart)
{
    size_t n = 0;
    for (size_t nPos = str.find(strPart); nPos != std::string::npos; nPos = str.find(strPart, nPos + 1))
        n++;
    return n;
}

// What the log file receives after construction (log switches at their
// defaults, so that WriteLog writes to the file).
class CLogTail
{
public:
    CLogTail()
    {
        WriteLog("");  // opens the log file when it is not open yet
        path = LogFilePath();
        nStart = boost::filesystem::file_size(path);
    }
    std::string Text() const { return ReadWholeFile(path).substr(nStart); }

private:
    boost::filesystem::path path;
    uintmax_t nStart;
};

// Sends what is written to fd (1 or 2) into a file until Finish().
class CCaptureFd
{
public:
    explicit CCaptureFd(int fdIn) : fd(fdIn)
    {
        fflush(nullptr);
        file = tmpfile();
        fdSaved = dup(fd);
        dup2(fileno(file), fd);
    }
    ~CCaptureFd() { Finish(); }
    std::string Finish()
    {
        if (fdSaved >= 0) {
            fflush(nullptr);
            dup2(fdSaved, fd);
            close(fdSaved);
            fdSaved = -1;
            rewind(file);
            int c;
            while ((c = fgetc(file)) != EOF)
                strCaptured += char(c);
            fclose(file);
        }
        return strCaptured;
    }

private:
    int fd;
    int fdSaved;
    FILE* file;
    std::string strCaptured;
};

// For checks that run in a fresh process: report and fail.
#define CHILD_CHECK(cond)                                                         \
    do {                                                                          \
        if (!(cond)) {                                                            \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            return false;                                                         \
        }                                                                         \
    } while (0)

// Runs the check (a callable returning bool) in a new process of this test
// program, in which nothing is cached yet (data directories, the log file);
// passes when it returns true.
#define EXPECT_IN_FRESH_PROCESS(...)                                                   \
    do {                                                                               \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                \
        EXPECT_EXIT(std::exit((__VA_ARGS__)() ? 0 : 1), ::testing::ExitedWithCode(0), ".*"); \
    } while (0)

#endif  // QUORVELLA_TEST_TESTLOG_H
