/*
 * Turns the command line into two maps and reads typed values back from one of them.
 * ParseCommandLineOptions() first stores the arguments, then makes a second pass over mapOptions
 * alone that adds the single-dash and positive forms. It empties both maps at the start, so it has
 * to run before the configuration file or OptionSetDefault() adds entries. The readers convert the
 * stored text on every call.
 */
#include "common/options.h"

#include "support/util.h"

#include <algorithm>

std::map<std::string, std::string> mapOptions;
std::map<std::string, std::vector<std::string>> mapMultiOptions;

namespace {

// Arguments are cut to this many characters before they are split.
const size_t MAX_ARGUMENT_LENGTH = 9999;

bool StartsWith(const std::string& str, const char* pszPrefix)
{
    // compare() stops at the end of a shorter str, so "-n" against "-no" is merely unequal.
    return str.compare(0, std::char_traits<char>::length(pszPrefix), pszPrefix) == 0;
}

// An empty value is true; otherwise its leading integer, read as a 32-bit
// integer, decides.
bool ValueIsTrue(const std::string& strValue)
{
    return strValue.empty() || LeadingInteger<int32_t>(strValue) != 0;
}

}  // namespace

void ParseCommandLineOptions(int argc, const char* const argv[])
{
    mapOptions.clear();
    mapMultiOptions.clear();

    for (int i = 1; i < argc; i++) {
        std::string strArgument(argv[i]);
        if (strArgument.size() > MAX_ARGUMENT_LENGTH)
            strArgument.resize(MAX_ARGUMENT_LENGTH);

        std::string strName = strArgument;
        std::string strValue;
        size_t nEquals = strArgument.find('=');
        if (nEquals != std::string::npos) {
            strName = strArgument.substr(0, nEquals);
            strValue = strArgument.substr(nEquals + 1);
        }
        // Only ASCII letters of the name are folded; the value keeps its case, since a path may
        // depend on it.
        for (char& c : strName)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (!strName.empty() && strName[0] == '/')
            strName[0] = '-';
        // An empty argument ends parsing too. In "-a b -c" the last one is never stored.
        if (strName.empty() || strName[0] != '-')
            break;

        mapOptions[strName] = strValue;
        mapMultiOptions[strName].push_back(strValue);
    }

    // Entries added here sort after the current one when they are visited
    // again at all; applying the rules to them a second time changes nothing.
    for (const auto& entry : mapOptions) {
        std::string strName = entry.first;
        if (StartsWith(strName, "--")) {
            std::string strSingle = strName.substr(1);
            // The single-dash form wins: "--foo=1" and "-foo=2" leave -foo at 2 in either order.
            if (mapOptions.count(strSingle) == 0)
                mapOptions[strSingle] = entry.second;
            // Lets "--nofoo", given alone, go on as "-nofoo", which then sets -foo to 0.
            strName = strSingle;
        }
        ApplyNegatedOption(strName, mapOptions);
    }
}

void ApplyNegatedOption(const std::string& strName,
                        std::map<std::string, std::string>& mapSettings)
{
    if (!StartsWith(strName, "-no"))
        return;
    std::string strPositive = "-" + strName.substr(3);
    if (mapSettings.count(strPositive) != 0)
        return;
    auto it = mapSettings.find(strName);
    // "-nofoo" alone has an empty value, which reads true, and stores -foo as 0; "-nofoo=0" stores
    // it as 1.
    bool fNegated = it != mapSettings.end() && ValueIsTrue(it->second);
    mapSettings[strPositive] = fNegated ? "0" : "1";
}

std::string OptionString(const std::string& strName, const std::string& strDefault)
{
    auto it = mapOptions.find(strName);
    return it != mapOptions.end() ? it->second : strDefault;
}

int64_t OptionInt64(const std::string& strName, int64_t nDefault)
{
    auto it = mapOptions.find(strName);
    return it != mapOptions.end() ? LeadingInteger<int64_t>(it->second) : nDefault;
}

bool OptionBool(const std::string& strName, bool fDefault)
{
    auto it = mapOptions.find(strName);
    return it != mapOptions.end() ? ValueIsTrue(it->second) : fDefault;
}

bool OptionSetDefault(const std::string& strName, const std::string& strValue)
{
    // emplace does nothing when the key exists, so a value from the user or an earlier default
    // stays.
    return mapOptions.emplace(strName, strValue).second;
}

bool OptionSetDefaultBool(const std::string& strName, bool fValue)
{
    return OptionSetDefault(strName, fValue ? "1" : "0");
}

int64_t DbCacheMiB()
{
    // Text without digits reads as 0 and is raised to 4; 10000 is lowered to 4096.
    return std::clamp<int64_t>(OptionInt64("-dbcache", 25), DB_CACHE_MIN_MIB, DB_CACHE_MAX_MIB);
}
