// Command lines from arbitrary bytes (arguments separated by zero bytes).
// The option maps are what the plain walk written here makes of them; the
// last value of a name counts; the typed readers agree with plain readings:
// the 64-bit number is the leading decimal integer held to the 64-bit
// range, and the flag is true exactly for an empty value or a leading
// digit run with a digit other than 0.
#include "common/options.h"
#include "test/fuzz/fuzz.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

typedef std::map<std::string, std::string> Settings;
typedef std::map<std::string, std::vector<std::string>> MultiSettings;

// The flag: the leading run of digits after white space and one sign.
bool PlainFlag(const std::string& strValue)
{
    if (strValue.empty())
        return true;
    size_t i = strValue.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return false;
    if (strValue[i] == '+' || strValue[i] == '-')
        i++;
    for (; i < strValue.size() && strValue[i] >= '0' && strValue[i] <= '9'; i++)
        if (strValue[i] != '0')
            return true;
    return false;
}

void PlainNegation(const std::string& strName, Settings& mapSettings)
{
    if (strName.compare(0, 3, "-no") != 0)
        return;
    const std::string strPositive = "-" + strName.substr(3);
    if (mapSettings.count(strPositive))
        return;
    const bool fNegated = mapSettings.count(strName) && PlainFlag(mapSettings[strName]);
    mapSettings[strPositive] = fNegated ? "0" : "1";
}

int64_t PlainInt64(const std::string& strValue)
{
    size_t i = 0;
    while (i < strValue.size() && strchr(" \t\n\v\f\r", strValue[i]) && strValue[i] != '\0')
        i++;
    bool fNegative = false;
    if (i < strValue.size() && (strValue[i] == '+' || strValue[i] == '-'))
        fNegative = strValue[i++] == '-';
    // Digits beyond 2^64 no longer matter; keep the magnitude below 2^65.
    unsigned __int128 nMagnitude = 0;
    for (; i < strValue.size() && strValue[i] >= '0' && strValue[i] <= '9'; i++)
        nMagnitude = std::min<unsigned __int128>(nMagnitude * 10 + unsigned(strValue[i] - '0'),
                                                 (unsigned __int128)1 << 65);
    const __int128 n = fNegative ? -(__int128)nMagnitude : (__int128)nMagnitude;
    return int64_t(std::clamp<__int128>(n, std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max()));
}

void PlainParse(const std::vector<std::string>& vArgs, Settings& mapSettings, MultiSettings& mapMulti)
{
    for (const std::string& strArg : vArgs) {
        const std::string str = strArg.substr(0, 9999);
        const size_t nEquals = str.find('=');
        std::string strName = str.substr(0, nEquals);
        const std::string strValue = nEquals == std::string::npos ? "" : str.substr(nEquals + 1);
        for (char& c : strName)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (!strName.empty() && strName[0] == '/')
            strName[0] = '-';
        if (strName.empty() || strName[0] != '-')
            break;
        mapSettings[strName] = strValue;
        mapMulti[strName].push_back(strValue);
    }
    // Visit the names in order, each name once, names added meanwhile too
    // when they come later in the order.
    std::string strLast;
    for (bool fFirst = true;; fFirst = false) {
        auto it = fFirst ? mapSettings.begin() : mapSettings.upper_bound(strLast);
        if (it == mapSettings.end())
            break;
        strLast = it->first;
        std::string strName = it->first;
        if (strName.compare(0, 2, "--") == 0) {
            const std::string strSingle = strName.substr(1);
            if (!mapSettings.count(strSingle))
                mapSettings[strSingle] = it->second;
            strName = strSingle;
        }
        PlainNegation(strName, mapSettings);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    std::vector<std::string> vArgs;
    while (!bytes.empty())
        vArgs.push_back(bytes.TakeUntilZero());
    std::vector<const char*> vArgv = {"quorvella"};
    for (const std::string& str : vArgs)
        vArgv.push_back(str.c_str());

    ParseCommandLineOptions(int(vArgv.size()), vArgv.data());
    Settings mapPlain;
    MultiSettings mapPlainMulti;
    PlainParse(vArgs, mapPlain, mapPlainMulti);
    FUZZ_CHECK(mapOptions == mapPlain);
    FUZZ_CHECK(mapMultiOptions == mapPlainMulti);

    for (const auto& entry : mapMultiOptions)
        FUZZ_CHECK(mapOptions.count(entry.first) && mapOptions[entry.first] == entry.second.back());
    for (const auto& entry : mapOptions) {
        FUZZ_CHECK(entry.first.size() >= 1 && entry.first[0] == '-');
        FUZZ_CHECK(OptionString(entry.first, "\x01") == entry.second);
        FUZZ_CHECK(OptionBool(entry.first, false) == PlainFlag(entry.second));
        FUZZ_CHECK(OptionBool(entry.first, true) == PlainFlag(entry.second));
        FUZZ_CHECK(OptionInt64(entry.first, 7) == PlainInt64(entry.second));
        FUZZ_CHECK(!OptionSetDefault(entry.first, "other") && mapOptions[entry.first] == entry.second);
    }
    FUZZ_CHECK(OptionInt64("absent", -3) == -3 && OptionBool("absent", true) && !OptionBool("absent", false));
    return 0;
}
