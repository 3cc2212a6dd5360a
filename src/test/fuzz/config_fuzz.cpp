// Configuration files from arbitrary bytes, after a command line (the
// arguments before the first zero byte, one per line). The settings that
// land are those of the plain reading of the file's form written here
// (a "#" starts a comment; blanks, tabs and line ends around a line, a name
// and a value are dropped; "[section]" prefixes the names that follow with
// "section."; any other non-blank line without "=" is an error, and so is an
// empty name), put in place by the rules: the command line and then the
// first line of a name win, "-no" names set their positive name when it is
// absent, every value is listed. A file with an error changes nothing.
#include "common/config.h"
#include "common/options.h"
#include "test/fuzz/fuzz.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <fstream>

namespace {

typedef std::map<std::string, std::string> Settings;
typedef std::map<std::string, std::vector<std::string>> MultiSettings;

std::string Trimmed(const std::string& str)
{
    const size_t nBegin = str.find_first_not_of(" \t\r\n");
    if (nBegin == std::string::npos)
        return "";
    return str.substr(nBegin, str.find_last_not_of(" \t\r\n") - nBegin + 1);
}

// False on an error; an empty section header is skipped from the
// comparison (the parser's reading of it is not defined).
bool PlainSettings(const std::string& strFile, std::vector<std::pair<std::string, std::string>>& vSettings,
                   bool& fComparable)
{
    std::string strPrefix;
    size_t nStart = 0;
    while (nStart < strFile.size()) {
        size_t nEnd = strFile.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strFile.size();
        std::string strLine = strFile.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        strLine = Trimmed(strLine.substr(0, strLine.find('#')));
        if (strLine.empty())
            continue;
        if (strLine.front() == '[' && strLine.back() == ']') {
            strPrefix = strLine.substr(1, strLine.size() - 2);
            if (strPrefix.empty())
                fComparable = false;
            else if (strPrefix.back() != '.')
                strPrefix += '.';
            continue;
        }
        const size_t nEquals = strLine.find('=');
        if (nEquals == std::string::npos)
            return false;
        const std::string strName = strPrefix + Trimmed(strLine.substr(0, nEquals));
        if (strName.empty())
            return false;
        vSettings.emplace_back("-" + strName, Trimmed(strLine.substr(nEquals + 1)));
    }
    return true;
}

// The file every input is written to and read from: in memory where
// /dev/shm exists, since a file on disk per input runs ten times slower.
std::string strConfigPath;

void RemoveConfigFile()
{
    remove(strConfigPath.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    boost::system::error_code ec;
    const boost::filesystem::path pathBase = boost::filesystem::is_directory("/dev/shm", ec)
                                                 ? boost::filesystem::path("/dev/shm")
                                                 : boost::filesystem::temp_directory_path();
    strConfigPath = (pathBase / boost::filesystem::unique_path("quorvella-fuzz-%%%%-%%%%-%%%%.conf")).string();
    atexit(RemoveConfigFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const std::string strCommandLine = bytes.TakeUntilZero();
    const std::string strFile = bytes.TakeRestAsText();

    std::vector<std::string> vArgs;
    for (size_t nStart = 0; nStart < strCommandLine.size();) {
        size_t nEnd = std::min(strCommandLine.find('\n', nStart), strCommandLine.size());
        vArgs.push_back(strCommandLine.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    std::vector<const char*> vArgv = {"quorvella"};
    for (const std::string& str : vArgs)
        vArgv.push_back(str.c_str());
    ParseCommandLineOptions(int(vArgv.size()), vArgv.data());
    // Whatever the command line said, the file read is ours.
    mapOptions["-conf"] = strConfigPath;
    {
        std::ofstream file(strConfigPath, std::ios::binary | std::ios::trunc);
        file.write(strFile.data(), std::streamsize(strFile.size()));
    }

    const Settings mapBefore = mapOptions;
    const MultiSettings mapMultiBefore = mapMultiOptions;
    std::string strError;
    const bool fRead = ReadConfigFileOptions(mapOptions, mapMultiOptions, strError);

    std::vector<std::pair<std::string, std::string>> vSettings;
    bool fComparable = true;
    const bool fPlain = PlainSettings(strFile, vSettings, fComparable);
    if (!fRead) {
        FUZZ_CHECK(!strError.empty());
        FUZZ_CHECK(mapOptions == mapBefore && mapMultiOptions == mapMultiBefore);
    }
    if (!fComparable)
        return 0;
    FUZZ_CHECK(fRead == fPlain);
    if (!fRead)
        return 0;

    Settings mapExpected = mapBefore;
    MultiSettings mapMultiExpected = mapMultiBefore;
    for (const auto& setting : vSettings) {
        if (!mapExpected.count(setting.first)) {
            mapExpected[setting.first] = setting.second;
            ApplyNegatedOption(setting.first, mapExpected);
        }
        mapMultiExpected[setting.first].push_back(setting.second);
    }
    FUZZ_CHECK(mapOptions == mapExpected);
    FUZZ_CHECK(mapMultiOptions == mapMultiExpected);
    return 0;
}
