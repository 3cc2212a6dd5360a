/*
 * Checks the log by what comes out of it: text added to the file, text on descriptors 1 and 2, and
 * return values. The switches, the fixed time and the status warning are globals that outlive a
 * test, so tests put back or clear what they change. Whether the last line was ended carries over
 * too, which is why some tests write a bare newline first. Tests that change the log's path, or
 * need a log not yet opened, run their body in a fresh process and use CHILD_CHECK there.
 */
#include "support/log.h"

#include "support/clock.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sets the log switches for one test and puts them back afterwards.
class CLogSwitches
{
public:
    // The old values are saved before the body overwrites the globals, so objects living one
    // inside another undo their changes in the right order.
    CLogSwitches(bool fConsole, bool fDebugger, bool fStamps)
        : fConsoleSaved(fLogToConsole), fDebuggerSaved(fLogToDebugger), fStampsSaved(fStampLogLines)
    {
        fLogToConsole = fConsole;
        fLogToDebugger = fDebugger;
        fStampLogLines = fStamps;
    }
    // Runs on every way out of the scope, including an early return from a failed ASSERT.
    ~CLogSwitches()
    {
        fLogToConsole = fConsoleSaved;
        fLogToDebugger = fDebuggerSaved;
        fStampLogLines = fStampsSaved;
    }

private:
    bool fConsoleSaved, fDebuggerSaved, fStampsSaved;
};

// 2023-11-14 22:13:20 UTC.
const int64_t TEST_TIME = 1700000000;
// Ends with the space that separates the stamp from the text.
const char* const TEST_STAMP = "11/14/23 22:13:20 ";

// Follows Linux's link to the running program, so the expected texts do not depend on where the
// tests were built.
std::string ProgramPath()
{
    return boost::filesystem::read_symlink("/proc/self/exe").string();
}

// Where a test process's line written at its exit goes: a path long enough
// to be kept outside the string object, named after the test process that
// ran the child (its parent) or after this one.
std::string LateLogPath(pid_t pid)
{
    return (boost::filesystem::path(testing::TempDir()) / ("quorvella-late-log-" + std::to_string(pid) + ".log"))
        .string();
}

// Made before the log's own globals (this file is linked ahead of the
// library), so destroyed after them; once armed, it logs from there.
struct CLateLogLine {
    // Stays false in the parent process, whose own exit therefore logs nothing here.
    bool fArmed = false;
    ~CLateLogLine()
    {
        if (fArmed)
            WriteLog("written at the exit\n");
    }
} lateLogLine;

TEST(Log, TimestampOnlyAtLineStarts)
{
    CLogSwitches switches(false, false, true);
    WriteLog("\n");  // whatever earlier tests left, a line starts here
    SetFixedTime(TEST_TIME);
    CLogTail tail;
    // The result counts the text alone, without the 18 characters of the stamp.
    EXPECT_EQ(WriteLog("a"), 1);
    EXPECT_EQ(WriteLog("b\n"), 2);
    EXPECT_EQ(WriteLog("%s", "c\n"), 2);  // the format, not the output, ends a line
    EXPECT_EQ(WriteLog("d\n"), 2);
    SetFixedTime(0);
    // "a" opens a line and gets a stamp, and "b\n" continues it. "c\n" opens the next one, but its
    // format "%s" has no newline, so "d\n" counts as a continuation and gets no stamp.
    EXPECT_EQ(tail.Text(), std::string(TEST_STAMP) + "ab\n" + TEST_STAMP + "c\nd\n");
    WriteLog("\n");
}

TEST(Log, NoTimestampsWithoutTheSwitch)
{
    CLogSwitches switches(false, false, false);
    CLogTail tail;
    WriteLog("plain %d\n", 1);
    EXPECT_EQ(tail.Text(), "plain 1\n");
}

TEST(Log, Routing)
{
    struct Case {
        bool fConsole, fDebugger;
        bool fToFile, fToStdout, fToStderr;
        // Characters sent to the file or the console; "routed 42\n" has 10. The debugger channel
        // adds nothing, so that channel alone gives 0.
        int nResult;
    };
    // Either switch keeps the line out of the file, and with both on it goes to both channels.
    const Case vCases[] = {
        {false, false, true, false, false, 10},
        {true, false, false, true, false, 10},
        {false, true, false, false, true, 0},
        {true, true, false, true, true, 10},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(testing::Message() << "console " << c.fConsole << " debugger " << c.fDebugger);
        std::string strOut, strErr;
        int nResult;
        // Ends any line left open, so that the file's text in this round must begin with a stamp.
        WriteLog("\n");
        {
            // Time stamps never go to the console or the debugger channel.
            CLogTail tailAfterNewline;
            CLogSwitches switches(c.fConsole, c.fDebugger, true);
            CCaptureFd captureOut(1), captureErr(2);
            SetFixedTime(TEST_TIME);
            nResult = WriteLog("routed %d\n", 42);
            SetFixedTime(0);
            // Both captures finish before the first EXPECT, so a failure message goes to the real
            // output and not into the captured text.
            strErr = captureErr.Finish();
            strOut = captureOut.Finish();
            EXPECT_EQ(tailAfterNewline.Text(),
                      c.fToFile ? std::string(TEST_STAMP) + "routed 42\n" : std::string());
        }
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(strOut, c.fToStdout ? "routed 42\n" : "");
        EXPECT_EQ(strErr, c.fToStderr ? "routed 42\n" : "");
    }
}

TEST(Log, FileIsTheGivenPath)
{
    EXPECT_IN_FRESH_PROCESS([] {
        boost::filesystem::path pathDir = boost::filesystem::path(LogFilePath()).parent_path();
        boost::filesystem::path pathFirst = pathDir / "first.log", pathSecond = pathDir / "second.log";
        // No path: nothing is written, and nothing fails.
        SetLogFilePath("");
        CHILD_CHECK(WriteLog("lost\n") == 0);
        SetLogFilePath(pathFirst.string());
        CHILD_CHECK(WriteLog("one\n") == 4);
        // A new path closes the first file; the next line opens the second.
        SetLogFilePath(pathSecond.string());
        CHILD_CHECK(LogFilePath() == pathSecond.string());
        CHILD_CHECK(WriteLog("two\n") == 4);
        CHILD_CHECK(ReadWholeFile(pathFirst) == "one\n");
        // The second file is still the current log here, so a line can be read back without
        // closing the log first.
        CHILD_CHECK(ReadWholeFile(pathSecond) == "two\n");
        // A path that cannot be opened writes nothing until one can.
        SetLogFilePath((pathDir / "missing" / "x.log").string());
        CHILD_CHECK(WriteLog("gone\n") == 0);
        SetLogFilePath(pathFirst.string());
        CHILD_CHECK(WriteLog("three\n") == 6);
        // Going back to an earlier path appends to it: the first line is kept.
        CHILD_CHECK(ReadWholeFile(pathFirst) == "one\nthree\n");
        return true;
    });
}

TEST(Log, LineWrittenByADestructorAtTheExitReachesTheFile)
{
    const std::string strPath = LateLogPath(getpid());
    // The log appends, so a file left by an earlier run with the same process id would spoil the
    // exact comparison below.
    boost::filesystem::remove(strPath);
    EXPECT_IN_FRESH_PROCESS([] {
        // The file is not open yet: the write at the exit opens it by its path.
        SetLogFilePath(LateLogPath(getppid()));
        // Sets only the child's copy of the global, which is destroyed when the child exits.
        lateLogLine.fArmed = true;
        return true;
    });
    EXPECT_EQ(ReadWholeFile(strPath), "written at the exit\n");
    boost::filesystem::remove(strPath);
}

TEST(Log, ReopenFlagStartsANewFileAfterTheOldOneMovedAway)
{
    EXPECT_IN_FRESH_PROCESS([] {
        boost::filesystem::path pathLog = boost::filesystem::path(LogFilePath()).parent_path() / "rotated.log";
        boost::filesystem::path pathMoved = pathLog.string() + ".1";
        SetLogFilePath(pathLog.string());
        CHILD_CHECK(WriteLog("one\n") == 4);
        boost::filesystem::rename(pathLog, pathMoved);
        // Without the flag the open file is written on, wherever it now is.
        CHILD_CHECK(WriteLog("two\n") == 4);
        // Setting the flag moves nothing by itself. The next WriteLog opens the path anew and
        // clears the flag, so "four" follows "three" in the same new file.
        fReopenLogFile = true;
        CHILD_CHECK(WriteLog("three\n") == 6);
        CHILD_CHECK(!fReopenLogFile);
        CHILD_CHECK(WriteLog("four\n") == 5);
        CHILD_CHECK(ReadWholeFile(pathMoved) == "one\ntwo\n");
        CHILD_CHECK(ReadWholeFile(pathLog) == "three\nfour\n");
        return true;
    });
}

TEST(Log, DebuggerChannelSendsWholeLines)
{
    CLogSwitches switches(false, true, false);
    CCaptureFd captureErr(2);
    // Has no newline yet, so it is held back, and the first capture must stay empty.
    WriteLog("first ");
    std::string strAfterFirst = captureErr.Finish();

    CCaptureFd captureErr2(2);
    // Completes "first part" and leaves "second" waiting; the next call completes that line and
    // adds "third".
    WriteLog("part\nsecond");
    WriteLog(" line\nthird\n");
    std::string strAfterRest = captureErr2.Finish();

    EXPECT_EQ(strAfterFirst, "");
    EXPECT_EQ(strAfterRest, "first part\nsecond line\nthird\n");
}

TEST(Log, SizeFormats)
{
    // Larger than 32 bits can hold, so a size cut to 32 bits on the way would print another
    // number.
    const size_t nBig = size_t(5000000000ULL);
    const ptrdiff_t nNegative = -2;
    EXPECT_EQ(FormatText("%zu items", nBig), "5000000000 items");
    // %-6zu pads 3 with five spaces on the right; %5zx writes 255 as ff with three spaces on the
    // left.
    EXPECT_EQ(FormatText("%zd|%-6zu|%5zx|%lld", nNegative, size_t(3), size_t(255), -7LL),
              "-2|3     |   ff|-7");

    CLogSwitches switches(false, false, false);
    CLogTail tail;
    // 5 characters for "read ", 10 digits and 7 for " bytes\n" make 22.
    EXPECT_EQ(WriteLog("read %zu bytes\n", nBig), 22);
    EXPECT_EQ(tail.Text(), "read 5000000000 bytes\n");
}

TEST(Log, FormatTextOfAnyLength)
{
    std::string strLong(120000, 'x');
    // Distinct first and last characters make a text that was cut or shifted at either end show
    // up.
    strLong[0] = 'a';
    strLong[119999] = 'z';
    EXPECT_EQ(FormatText("<%s>", strLong.c_str()), "<" + strLong + ">");
    // Exactly at the stack buffer's edge.
    std::string strEdge(49999, 'e');
    EXPECT_EQ(FormatText("%s", strEdge.c_str()), strEdge);
    // 49,999 characters and the ending zero take 50,000 bytes; the "!" needs one more and must not
    // be lost.
    EXPECT_EQ(FormatText("%s!", strEdge.c_str()), strEdge + "!");
    EXPECT_EQ(FormatText(""), "");
}

TEST(Log, FormatTextWithATextFormat)
{
    std::string strFormat = "%s has %d coins";
    EXPECT_EQ(FormatText(strFormat, "wallet", 3), "wallet has 3 coins");
    // %Iu is the Microsoft C library's form for a size_t, and it must print the same as %zu.
    EXPECT_EQ(FormatText(std::string("%Iu"), size_t(9)), "9");
}

TEST(Log, FormatUtcTime)
{
    struct Case {
        const char* pszFormat;
        int64_t nTime;
        std::string strExpected;
    };
    // The rows cover the epoch itself, a time before it (-86400 is one day earlier) and one beyond
    // the range of 32-bit signed seconds.
    const Case vCases[] = {
        {"%Y-%m-%d %H:%M:%S", 0, "1970-01-01 00:00:00"},
        {"%x %H:%M:%S", TEST_TIME, "11/14/23 22:13:20"},
        {"%Y-%m-%dT%H:%M:%S", 4102444799LL, "2099-12-31T23:59:59"},
        {"%Y-%m-%d", -86400, "1969-12-31"},
    };
    for (const Case& c : vCases)
        EXPECT_EQ(FormatUtcTime(c.pszFormat, c.nTime), c.strExpected) << c.pszFormat;
    // 199 characters fit; 200 do not.
    EXPECT_EQ(FormatUtcTime(std::string(199, 'q').c_str(), 0), std::string(199, 'q'));
    // A text that does not fit gives an empty string, not a shortened one.
    EXPECT_EQ(FormatUtcTime(std::string(200, 'q').c_str(), 0), "");
}

TEST(Log, LogErrorReturnsFalseAndLogsOneLine)
{
    CLogSwitches switches(false, false, false);
    CLogTail tail;
    // The format has no newline of its own; LogError adds the prefix and the line end.
    EXPECT_FALSE(LogError("CheckBlock() : size limits failed at %d (%s)", 7, "x"));
    EXPECT_EQ(tail.Text(), "ERROR: CheckBlock() : size limits failed at 7 (x)\n");
}

TEST(Log, DescribeException)
{
    std::runtime_error error("boom");
    // The type name is taken from typeid here as well, because its spelling depends on the
    // compiler.
    EXPECT_EQ(DescribeException(&error, "ThreadSocketHandler()"),
              "EXCEPTION: " + std::string(typeid(error).name()) + "       \nboom       \n" +
                  ProgramPath() + " in ThreadSocketHandler()       \n");
    // A null pointer stands for a thrown object that is not a std::exception, so there is no type
    // name and no message to print.
    EXPECT_EQ(DescribeException(nullptr, "ipcThread()"),
              "UNKNOWN EXCEPTION       \n" + ProgramPath() + " in ipcThread()       \n");
    // The checks above compare with ProgramPath() itself; this one makes sure that it names the
    // test program.
    EXPECT_NE(ProgramPath().find("quorvella_support_tests"), std::string::npos);
}

TEST(Log, ReportExceptionFramesLogsPrintsAndStores)
{
    CLogSwitches switches(false, false, false);
    std::logic_error error("bad state");
    std::string strReport = DescribeException(&error, "ThreadStakeMiner()");
    // The log and stderr get the report inside this frame, while the status warning holds the bare
    // report.
    std::string strFramed = "\n\n************************\n" + strReport + "\n";

    // Cleared first, so that the text found afterwards can only come from this report.
    strStatusWarning.Set("");
    CLogTail tail;
    CCaptureFd captureErr(2);
    ReportException(&error, "ThreadStakeMiner()");
    EXPECT_EQ(captureErr.Finish(), strFramed);
    EXPECT_EQ(tail.Text(), strFramed);
    EXPECT_EQ(strStatusWarning.Get(), strReport);
}

TEST(Log, ReportExceptionAndRethrowRethrowsTheSameObject)
{
    CLogSwitches switches(false, false, false);
    strStatusWarning.Set("");
    const std::exception* pCaught = nullptr;
    CCaptureFd captureErr(2);
    try {
        try {
            throw std::out_of_range("index 9");
        } catch (const std::exception& e) {
            // Keeps the address of the exception object. Rethrowing with a bare throw passes on
            // that same object; throwing e anew would make a copy, cut down to std::exception.
            pCaught = &e;
            ReportExceptionAndRethrow(&e, "ThreadRPCServer()");
        }
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(&e, pCaught);
    } catch (...) {
        ADD_FAILURE() << "another exception came out";
    }
    captureErr.Finish();
    EXPECT_NE(strStatusWarning.Get().find("index 9"), std::string::npos);

    // A thrown object that is not a standard exception.
    strStatusWarning.Set("");
    // Keeps the report out of the test program's own error output.
    CCaptureFd captureErr2(2);
    bool fRethrown = false;
    try {
        try {
            throw 5;
        } catch (...) {
            ReportExceptionAndRethrow(nullptr, "ThreadRPCServer()");
        }
    } catch (int n) {
        // Both the type and the value must survive: a changed type would not reach this handler.
        fRethrown = n == 5;
    }
    captureErr2.Finish();
    EXPECT_TRUE(fRethrown);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(strStatusWarning.Get().rfind("UNKNOWN EXCEPTION       \n", 0), 0u);
}

TEST(Log, BannerAndPlainReport)
{
    CLogSwitches switches(false, false, false);
    CLogTail tail;
    LogExceptionBanner();
    LogExceptionReport(nullptr, "x()");
    EXPECT_EQ(tail.Text(), "\n\n******* exception encountered *******\n\n" +
                               DescribeException(nullptr, "x()"));
    WriteLog("\n");
}

TEST(Log, TrimOnlyAboveTheLimit)
{
    CLogSwitches switches(false, false, false);
    // Makes sure the log file is there even when this test runs first or alone.
    WriteLog("");
    boost::filesystem::path pathLog = LogFilePath();
    // The test overwrites the log this whole process shares, so its text is kept and written back
    // at the end.
    std::string strLogSaved = ReadWholeFile(pathLog);

    // One byte above the limit, the limit itself, the length that trimming keeps, and a very short
    // file.
    for (size_t nSize : {size_t(10000001), size_t(10000000), size_t(200000), size_t(5)}) {
        SCOPED_TRACE(nSize);
        std::string strContent(nSize, '.');
        // Puts a changing letter at every 997th byte. With dots alone, a tail taken from a
        // slightly wrong place would look the same.
        for (size_t i = 0; i < nSize; i += 997)
            strContent[i] = char('a' + i % 26);
        {
            std::ofstream file(pathLog.string(), std::ios::binary | std::ios::trunc);
            file << strContent;
        }
        TrimLogFile();
        std::string strAfter = ReadWholeFile(pathLog);
        // Of 10,000,001 bytes the last 200,000 remain; 10,000,000 bytes stay whole. The texts are
        // compared inside EXPECT_TRUE so that a failure prints a length and not megabytes.
        if (nSize > 10000000)
            EXPECT_TRUE(strAfter == strContent.substr(nSize - 200000)) << strAfter.size();
        else
            EXPECT_TRUE(strAfter == strContent) << strAfter.size();
    }
    // The log goes on after the trimmed text.
    {
        std::ofstream file(pathLog.string(), std::ios::binary | std::ios::trunc);
        file << strLogSaved;
    }
    WriteLog("after trim\n");
    // The new line lands at the file's present end, although the file was rewritten from outside
    // in the meantime.
    EXPECT_EQ(ReadWholeFile(pathLog), strLogSaved + "after trim\n");
}

TEST(Log, FirstWritesFromManyThreadsShareOneFileAndNeverInterleave)
{
    // In a fresh process the log file is not open yet: the threads race to open it.
    EXPECT_IN_FRESH_PROCESS([] {
        // Not put back, since the process ends with this body.
        fStampLogLines = true;
        SetFixedTime(TEST_TIME);
        // Constants known at compile time, so the thread's lambda can use nLines without capturing
        // it.
        const int nThreads = 8, nLines = 300;
        std::vector<std::thread> vThreads;
        for (int t = 0; t < nThreads; t++)
            vThreads.emplace_back([t] {
                for (int i = 0; i < nLines; i++)
                    WriteLog("thread %d line %d %s\n", t, i, std::string(100, 'p').c_str());
            });
        for (std::thread& thread : vThreads)
            thread.join();

        std::istringstream stream(ReadWholeFile(LogFilePath()));
        std::set<std::string> setLines;
        std::string strLine;
        int nCount = 0;
        while (std::getline(stream, strLine)) {
            nCount++;
            setLines.insert(strLine);
        }
        // The count of 8 * 300 = 2400 and the search for each expected line work together: a lost,
        // doubled or mixed line breaks one of the two.
        CHILD_CHECK(nCount == nThreads * nLines);
        for (int t = 0; t < nThreads; t++)
            for (int i = 0; i < nLines; i++)
                CHILD_CHECK(setLines.count(std::string(TEST_STAMP) + "thread " + std::to_string(t) +
                                           " line " + std::to_string(i) + " " +
                                           std::string(100, 'p')) == 1);
        return true;
    });
}

TEST(Log, StatusWarningIsSharedSafely)
{
    // Writers and readers at once; every read sees one whole text.
    const std::string strA(1000, 'a'), strB(2000, 'b');
    // Set before the threads start; a reader that came first would otherwise find a text that is
    // neither strA nor strB and call it torn.
    strStatusWarning.Set(strA);
    std::vector<std::thread> vThreads;
    // One element per thread, so readers never write the same variable; the results are read only
    // after the joins.
    bool fTorn[4] = {false, false, false, false};
    for (int t = 0; t < 4; t++)
        vThreads.emplace_back([&, t] {
            for (int i = 0; i < 2000; i++) {
                // Threads 0 and 1 write, switching between the two texts, while threads 2 and 3
                // read.
                if (t < 2) {
                    strStatusWarning.Set(i % 2 ? strA : strB);
                } else {
                    std::string str = strStatusWarning.Get();
                    if (str != strA && str != strB)
                        fTorn[t] = true;
                }
            }
        });
    for (std::thread& thread : vThreads)
        thread.join();
    for (bool f : fTorn)
        EXPECT_FALSE(f);
    strStatusWarning.Set("");
}

}  // namespace
