// The process log and the reports of failures.
//
// WriteLog writes to the file the start-up sequence names ("debug.log" in the
// network-specific data directory), or to the console or the debugger channel
// as the switches below say. Validation
// code reports a reason and fails in one step with LogError. Thread bodies
// report exceptions that reach their top through ReportException(AndRethrow),
// which also stores the report as the status warning shown to the user.
//
// Format texts follow printf ("%lld" for 64-bit integers, "%zu" for sizes);
// the compiler checks the arguments against the format.
#ifndef QUORVELLA_SUPPORT_LOG_H
#define QUORVELLA_SUPPORT_LOG_H

#include "support/plainmutex.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

// Log switches: false at load, set once by the start-up sequence before its
// first log line, and read without a lock afterwards.
extern bool fLogToConsole;    // "-printtoconsole": standard output instead of the file
extern bool fLogToDebugger;   // "-printtodebugger": the debugger channel (standard error)
extern bool fStampLogLines;   // "-logtimestamps": each line of the file starts with the UTC time
extern bool fDebugOutput;     // "-debug": extra lines from every module
extern bool fDebugNetOutput;  // "-debugnet" (or "-debug"): extra lines from the network modules

// Set (by the hang-up signal's handler) to make the next write to the file
// close and open it again, so that a log moved away gets a new file.
extern std::atomic<bool> fReopenLogFile;

// Writes the formatted text to the log. Returns the number of characters
// written to the console or the file; 0 when only the debugger channel is on
// or the file cannot be opened (the next call tries again). Any thread may
// call it; one call's text is never interleaved with another's.
int WriteLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Logs "ERROR: <formatted text>\n" and returns false, for "return LogError(...)".
bool LogError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// The formatted text, of any length.
std::string FormatTextV(const char* pszFormat, va_list args) __attribute__((format(printf, 1, 0)));
std::string FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// FormatText with a text object as the format.
template <typename TFormat, typename... TArgs,
          typename = typename std::enable_if<std::is_same<TFormat, std::string>::value>::type>
std::string FormatText(const TFormat& strFormat, TArgs... args)
{
    return FormatText(strFormat.c_str(), args...);
}

// A bound on the lines one source of repeated faults (a peer sending bad
// messages) may write: at most nLines in each period of nPeriodSeconds,
// counted from the first line of the period. Used by one thread at a time.
class CLogRateLimit
{
public:
    CLogRateLimit(int nLinesIn, int64_t nPeriodSecondsIn) : nLines(nLinesIn), nPeriodSeconds(nPeriodSecondsIn) {}

    // Whether a line may be written at nNow (seconds). When it may, the
    // lines held back since the last written one are in nSuppressed (and
    // their count starts again from 0).
    bool Allow(int64_t nNow, uint64_t& nSuppressed)
    {
        if (!fPeriodOpen || nNow < nPeriodStart || nNow - nPeriodStart >= nPeriodSeconds) {
            fPeriodOpen = true;
            nPeriodStart = nNow;
            nWritten = 0;
        }
        if (nWritten >= nLines) {
            nHeldBack++;
            return false;
        }
        nWritten++;
        nSuppressed = nHeldBack;
        nHeldBack = 0;
        return true;
    }

private:
    int nLines;
    int64_t nPeriodSeconds;
    bool fPeriodOpen = false;
    int64_t nPeriodStart = 0;
    int nWritten = 0;
    uint64_t nHeldBack = 0;
};

// The time as UTC in strftime's format (in the "C" locale), at most 199 characters.
std::string FormatUtcTime(const char* pszFormat, int64_t nTime);

// The framed report's text for an exception caught in the named thread or
// routine (pszThread, e.g. "ThreadSocketHandler()"); pex is null when the
// thrown object is not a std::exception.
std::string DescribeException(const std::exception* pex, const char* pszThread);

// Logs the report framed by asterisks, prints it to standard error, stores it
// in strStatusWarning, and rethrows the exception being handled.
[[noreturn]] void ReportExceptionAndRethrow(const std::exception* pex, const char* pszThread);
// The same, returning instead of rethrowing.
void ReportException(const std::exception* pex, const char* pszThread);
// Logs "\n" and the report text.
void LogExceptionReport(const std::exception* pex, const char* pszThread);
// Logs the banner that precedes a stream failure.
void LogExceptionBanner();

// The log file's path, given by the start-up sequence before its first log
// line. While it is empty no file is written. A new path closes the open
// file; the next write opens the new one, for appending.
void SetLogFilePath(const std::string& strPath);
std::string LogFilePath();

// Cuts the log file when over 10,000,000 bytes to its last 200,000 bytes.
void TrimLogFile();

// The latest failure or clock warning, shown in the status bar and by the RPC
// server. Any thread may set or read it.
class CStatusWarning
{
public:
    void Set(const std::string& strText);
    std::string Get() const;

private:
    mutable CPlainMutex mutex;
    std::string strWarning GUARDED_BY(mutex);
};
extern CStatusWarning strStatusWarning;

#endif  // QUORVELLA_SUPPORT_LOG_H
