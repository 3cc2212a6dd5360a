// Test helpers that run the independent cross-check tools: the node scripts
// in test/xcheck/ (over the npm packages that the test set-up installs into
// $QUORVELLA_XCHECK/node_modules) and the openssl command line.
#ifndef QUORVELLA_TEST_XCHECK_H
#define QUORVELLA_TEST_XCHECK_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xcheck {

// The folder holding node_modules, or "" when the packages are not installed.
inline std::string ModulesDir()
{
    const char* psz = getenv("QUORVELLA_XCHECK");
    if (!psz || !*psz || !std::filesystem::is_directory(std::string(psz) + "/node_modules"))
        return "";
    return psz;
}

// test/xcheck/ of the source tree: $QUORVELLA_XCHECK_SCRIPTS, which the
// test programs' start-up sets (test/environment.cpp), else found from this
// file's path (which a compiler cache may have made relative).
inline std::string ScriptDir()
{
    const char* psz = getenv("QUORVELLA_XCHECK_SCRIPTS");
    if (psz && *psz)
        return psz;
    std::string strFile = __FILE__;
    return strFile.substr(0, strFile.rfind('/')) + "/../../test/xcheck";
}

// A temporary file, removed with the object.
class CTempFile
{
public:
    CTempFile()
    {
        char szName[] = "/tmp/quorvella-xcheck-XXXXXX";
        int fd = mkstemp(szName);
        if (fd >= 0)
            close(fd);
        strPath = szName;
    }
    ~CTempFile() { remove(strPath.c_str()); }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const std::string& Path() const { return strPath; }

    bool Write(const std::string& strData) const
    {
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        file.write(strData.data(), strData.size());
        return bool(file);
    }
    template <typename Bytes>
    bool WriteBytes(const Bytes& v) const
    {
        return Write(std::string(v.begin(), v.end()));
    }
    std::string Read() const
    {
        std::ifstream file(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::string strPath;
};

// Runs a shell command; its standard output goes to strOut. The exit status.
inline int Run(const std::string& strCommand, std::string& strOut)
{
    strOut.clear();
    FILE* pipe = popen(strCommand.c_str(), "r");
    if (!pipe)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
        strOut.append(buf, n);
    int nStatus = pclose(pipe);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// Feeds the lines to `node test/xcheck/<script>` and returns its output
// lines. False when node fails.
inline bool RunNode(const std::string& strScript, const std::vector<std::string>& vLines,
                    std::vector<std::string>& vOut)
{
    CTempFile input;
    std::string strInput;
    for (const std::string& str : vLines)
        strInput += str + "\n";
    if (!input.Write(strInput))
        return false;
    std::string strOut;
    int nStatus = Run("node '" + ScriptDir() + "/" + strScript + "' < '" + input.Path() + "'",
                      strOut);
    vOut.clear();
    size_t nPos = 0;
    while (nPos < strOut.size()) {
        size_t nEnd = strOut.find('\n', nPos);
        if (nEnd == std::string::npos)
            nEnd = strOut.size();
        vOut.push_back(strOut.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    return nStatus == 0;
}

}  // namespace xcheck

// Skips the test when the npm cross-check packages are not installed.
#define XCHECK_REQUIRE_NODE()                                                       \
    do {                                                                          \
        if (xcheck::ModulesDir().empty())                                         \
            GTEST_SKIP() << "no $QUORVELLA_XCHECK/node_modules: cross-check skipped"; \
    } while (0)

#endif  // QUORVELLA_TEST_XCHECK_H
