/*
 * Creates the pid file exclusively, and takes over an existing one only when it holds a plain pid
 * line. The path of a successful write is remembered under csPidFile. Removal first compares the
 * file's content with this process's own line, so a file since rewritten by another process stays.
 */
#include "node/pidfile.h"

#include "support/plainmutex.h"
#include "support/util.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {

CPlainMutex csPidFile;
boost::filesystem::path pathWritten GUARDED_BY(csPidFile);

std::string PidLine() { return NumberText(static_cast<int64_t>(getpid())) + "\n"; }

// The whole file, when it is a small regular file; false otherwise.
bool ReadSmallFile(const boost::filesystem::path& path, std::string& strRet)
{
    struct stat st;
    // lstat describes a symbolic link itself, so a link is refused even when it points to a
    // regular file.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 32)
        return false;
    std::ifstream file(path.string(), std::ios::binary);
    strRet.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A process id and a newline, nothing else.
bool IsPidLine(const std::string& str)
{
    // The shortest text accepted is one digit and a newline: "7\n" passes, "\n" and "12" do not.
    if (str.size() < 2 || str.back() != '\n')
        return false;
    for (size_t i = 0; i + 1 < str.size(); i++) {
        if (str[i] < '0' || str[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

bool WritePidFile(const boost::filesystem::path& path)
{
    CPlainLock lock(csPidFile);
    // O_EXCL fails with EEXIST when the name is taken, so an existing file is not truncated before
    // its content is checked.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        std::string strOld;
        if (!ReadSmallFile(path, strOld) || !IsPidLine(strOld))
            return false;
        fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    const std::string strLine = PidLine();
    const bool fWritten = write(fd, strLine.data(), strLine.size()) == static_cast<ssize_t>(strLine.size());
    const bool fClosed = close(fd) == 0;
    if (!fWritten || !fClosed) {
        // A partial line without its newline would fail IsPidLine, and the next start could not
        // replace it.
        unlink(path.c_str());
        return false;
    }
    pathWritten = path;
    return true;
}

void RemovePidFile()
{
    CPlainLock lock(csPidFile);
    if (pathWritten.empty())
        return;
    std::string strNow;
    if (ReadSmallFile(pathWritten, strNow) && strNow == PidLine())
        boost::filesystem::remove(pathWritten);
    pathWritten.clear();
}
