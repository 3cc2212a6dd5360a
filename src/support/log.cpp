/*
 * Formats log text and sends it to the chosen channels, and turns exceptions into reports.
 * WriteLog writes to standard output or else to the log file, and the debugger channel replaces
 * the file but adds to the console. The file and its path share one mutex, the debugger's
 * unfinished line has its own lock, and both may be used while static objects are built or
 * destroyed. File output is dropped until SetLogFilePath has given a path. Formatting runs in a
 * per-thread "C" locale scope.
 */
#include "support/log.h"

#include "support/clock.h"
#include "support/sync.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <vector>

bool fLogToConsole = false;
bool fLogToDebugger = false;
bool fStampLogLines = false;
bool fDebugOutput = false;
bool fDebugNetOutput = false;
std::atomic<bool> fReopenLogFile(false);

CStatusWarning strStatusWarning;

void CStatusWarning::Set(const std::string& strText)
{
    CPlainLock lock(mutex);
    strWarning = strText;
}

std::string CStatusWarning::Get() const
{
    // The copy is made under the lock, so a later Set cannot change the caller's text.
    CPlainLock lock(mutex);
    return strWarning;
}

namespace {

// TrimLogFile cuts a file of more than the first size, in bytes, down to its last LOG_TRIM_KEEP
// bytes.
const size_t LOG_TRIM_THRESHOLD = 10000000;
const size_t LOG_TRIM_KEEP = 200000;

// The log file, opened on the first write that reaches it and closed only
// when another path is given, and whether the last format written to it
// ended a line. A CPlainMutex is
// constant-initialised, so it is usable from any static initialiser.
CPlainMutex mutexLogFile;
FILE* fileLog GUARDED_BY(mutexLogFile) = nullptr;
bool fLogLineStart GUARDED_BY(mutexLogFile) = true;

// The file's path as the start-up sequence gave it; empty until then. It
// is never destroyed, as the debugger buffer below: destructors that run at
// the exit may still log.
std::string& strLogFilePath GUARDED_BY(mutexLogFile) = *new std::string;

// Text logged to the debugger channel after its last newline.
CReentrantMutex& DebuggerBufferLock()
{
    // Made on first use, so a static initialiser in another file may already log.
    static CReentrantMutex& cs = *new CReentrantMutex;
    return cs;
}

std::string& DebuggerBuffer()
{
    static std::string& strBuffer = *new std::string;
    return strBuffer;
}

// Formatting and time texts are made in the "C" locale, whatever the
// process locale is.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// uselocale switches the calling thread only and returns the locale it replaces, so scopes can
// nest and other threads keep theirs.
class CClassicLocaleScope
{
public:
    CClassicLocaleScope() : localePrevious(uselocale(ClassicLocale())) {}
    ~CClassicLocaleScope() { uselocale(localePrevious); }
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

private:
    locale_t localePrevious;
};

// The formatted text in the current locale.
std::string FormatInLocaleV(const char* pszFormat, va_list args)
{
    char buffer[50000];
    va_list argsCopy;
    // vsnprintf uses up the list it is given; args must stay intact for a second pass.
    va_copy(argsCopy, args);
    int nLength = vsnprintf(buffer, sizeof(buffer), pszFormat, argsCopy);
    va_end(argsCopy);
    if (nLength < 0)
        return std::string();  // an encoding error: nothing sensible to show
    // The terminating zero needs a place as well: 49999 characters fit, 50000 take the heap path.
    if (size_t(nLength) < sizeof(buffer))
        return std::string(buffer, nLength);

    // vsnprintf told us the length it needs.
    std::unique_ptr<char[]> heap(new char[size_t(nLength) + 1]);
    va_copy(argsCopy, args);
    nLength = vsnprintf(heap.get(), size_t(nLength) + 1, pszFormat, argsCopy);
    va_end(argsCopy);
    return nLength < 0 ? std::string() : std::string(heap.get(), nLength);
}

int WriteLogFile(const char* pszFormat, va_list args)
{
    CPlainLock lock(mutexLogFile);
    // The exchange takes the request exactly once. Opening the path again creates a new file if
    // the old one was moved away.
    if (fReopenLogFile.exchange(false) && fileLog) {
        fclose(fileLog);
        fileLog = nullptr;
    }
    if (!fileLog) {
        if (strLogFilePath.empty())
            return 0;
        // Append mode keeps earlier text. After a failed open fileLog stays null, so the next
        // write tries again.
        fileLog = fopen(strLogFilePath.c_str(), "a");
        if (!fileLog)
            return 0;
        // Unbuffered, so text already logged is not lost in a buffer when the process aborts.
        setvbuf(fileLog, nullptr, _IONBF, 0);
    }

    // An empty format writes nothing, not even a time stamp.
    size_t nFormatLength = strlen(pszFormat);
    if (nFormatLength == 0)
        return 0;
    // Stamps go only at line starts: "a" followed by "b\n" gives one line with one stamp.
    // FormatUtcTime runs with the mutex held, so it must not log.
    if (fStampLogLines && fLogLineStart)
        fprintf(fileLog, "%s ", FormatUtcTime("%x %H:%M:%S", CurrentTime()).c_str());
    fLogLineStart = pszFormat[nFormatLength - 1] == '\n';
    return std::max(vfprintf(fileLog, pszFormat, args), 0);
}

// Appends to the debugger buffer and sends each complete line.
void WriteLogDebugger(const char* pszFormat, va_list args)
{
    std::string strText = FormatInLocaleV(pszFormat, args);
    LOCK(DebuggerBufferLock());
    std::string& strBuffer = DebuggerBuffer();
    strBuffer += strText;
    size_t nStart = 0;
    size_t nEnd;
    // With "ab" waiting, the text "c\nd" sends "abc\n" and leaves "d" for the next call.
    while ((nEnd = strBuffer.find('\n', nStart)) != std::string::npos) {
        fwrite(strBuffer.data() + nStart, 1, nEnd + 1 - nStart, stderr);
        nStart = nEnd + 1;
    }
    strBuffer.erase(0, nStart);
}

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    ssize_t nLength = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink adds no terminating zero, so the string is built from the returned length.
    return nLength > 0 ? std::string(buffer, size_t(nLength)) : std::string();
}

}  // namespace

int WriteLog(const char* pszFormat, ...)
{
    CClassicLocaleScope localeScope;

    va_list args;
    va_start(args, pszFormat);
    int nResult = 0;
    va_list argsCopy;
    if (fLogToConsole) {
        va_copy(argsCopy, args);
        nResult = std::max(vfprintf(stdout, pszFormat, argsCopy), 0);
        // The result counts the characters of the console or file text alone, without the time
        // stamp; with only the debugger channel on it is 0.
        va_end(argsCopy);
    } else if (!fLogToDebugger) {
        va_copy(argsCopy, args);
        nResult = WriteLogFile(pszFormat, argsCopy);
        va_end(argsCopy);
    }
    if (fLogToDebugger) {
        va_copy(argsCopy, args);
        WriteLogDebugger(pszFormat, argsCopy);
        va_end(argsCopy);
    }
    va_end(args);
    return nResult;
}

bool LogError(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string strMessage = FormatTextV(pszFormat, args);
    va_end(args);
    // The finished message goes through "%s", so percent signs in it are not read as a format
    // again. The constant false lets a failing function return this call directly.
    WriteLog("ERROR: %s\n", strMessage.c_str());
    return false;
}

std::string FormatTextV(const char* pszFormat, va_list args)
{
    CClassicLocaleScope localeScope;
    return FormatInLocaleV(pszFormat, args);
}

std::string FormatText(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string strResult = FormatTextV(pszFormat, args);
    va_end(args);
    return strResult;
}

std::string FormatUtcTime(const char* pszFormat, int64_t nTime)
{
    time_t nSeconds = time_t(nTime);
    struct tm tmUtc;
    // gmtime_r fails when the year does not fit its int field; the result is then empty.
    if (!gmtime_r(&nSeconds, &tmUtc))
        return std::string();
    char buffer[200];
    size_t nLength = strftime_l(buffer, sizeof(buffer), pszFormat, &tmUtc, ClassicLocale());
    // strftime_l returns 0 when the text does not fit the buffer, which also gives an empty
    // string.
    return std::string(buffer, nLength);
}

std::string DescribeException(const std::exception* pex, const char* pszThread)
{
    std::string strProgram = ProgramPath();
    if (pex) {
        // typeid on the dereferenced pointer gives the dynamic type, so a derived exception is
        // named rather than std::exception.
        const char* pszType = typeid(*pex).name();
        if (*pszType == '*')
            pszType++;
        return FormatText("EXCEPTION: %s       \n%s       \n%s in %s       \n", pszType,
                          pex->what(), strProgram.c_str(), pszThread);
    }
    return FormatText("UNKNOWN EXCEPTION       \n%s in %s       \n", strProgram.c_str(),
                      pszThread);
}

// Call it only from within a catch handler: the bare throw passes on the exception being handled,
// and without one it ends the process.
void ReportExceptionAndRethrow(const std::exception* pex, const char* pszThread)
{
    ReportException(pex, pszThread);
    throw;
}

void ReportException(const std::exception* pex, const char* pszThread)
{
    std::string strReport = DescribeException(pex, pszThread);
    WriteLog("\n\n************************\n%s\n", strReport.c_str());
    fprintf(stderr, "\n\n************************\n%s\n", strReport.c_str());
    // Set replaces the text, so the status shows the latest report only.
    strStatusWarning.Set(strReport);
}

void LogExceptionReport(const std::exception* pex, const char* pszThread)
{
    WriteLog("\n%s", DescribeException(pex, pszThread).c_str());
}

void LogExceptionBanner()
{
    WriteLog("\n\n******* exception encountered *******\n");
}

void SetLogFilePath(const std::string& strPath)
{
    CPlainLock lock(mutexLogFile);
    if (fileLog) {
        fclose(fileLog);
        fileLog = nullptr;
        // The new file begins at a line start, even if the old one ended in mid-line.
        fLogLineStart = true;
    }
    strLogFilePath = strPath;
}

std::string LogFilePath()
{
    CPlainLock lock(mutexLogFile);
    return strLogFilePath;
}

void TrimLogFile()
{
    std::string strPath = LogFilePath();
    if (strPath.empty())
        return;
    FILE* file = fopen(strPath.c_str(), "r");
    if (!file)
        return;
    if (fseeko(file, 0, SEEK_END) == 0 && ftello(file) > off_t(LOG_TRIM_THRESHOLD)) {
        std::vector<char> buffer(LOG_TRIM_KEEP);
        // The threshold exceeds the kept size, so this offset lies inside the file. The kept part
        // may begin in mid-line.
        fseeko(file, -off_t(LOG_TRIM_KEEP), SEEK_END);
        size_t nRead = fread(buffer.data(), 1, buffer.size(), file);
        fclose(file);
        // Mode "w" empties the file, so the tail has to be in memory before this.
        file = fopen(strPath.c_str(), "w");
        if (file) {
            fwrite(buffer.data(), 1, nRead, file);
            fclose(file);
        }
    } else {
        fclose(file);
    }
}
