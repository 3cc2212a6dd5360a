#include "common/config.h"

#include "common/datadir.h"
#include "common/options.h"

#include <boost/program_options/detail/config_file.hpp>
#include <boost/program_options/errors.hpp>

#include <fstream>
#include <set>
#include <utility>

namespace {

// An absolute path stays as it is; a relative one lies in the data directory.
boost::filesystem::path PathInDataDirectory(const boost::filesystem::path& path, bool fNetSpecific)
{
    return path.is_absolute() ? path : DataDirectory(fNetSpecific) / path;
}

}  // namespace

bool ReadConfigFileOptions(std::map<std::string, std::string>& mapSettings,
                           std::map<std::string, std::vector<std::string>>& mapMultiSettings,
                           std::string& strError)
{
    boost::filesystem::path pathConfig = ConfigFilePath();
    std::ifstream streamConfig(pathConfig.string());
    if (!streamConfig.good())
        return true;

    // Read the whole file first, so that a bad line leaves the maps as they were.
    std::vector<std::pair<std::string, std::string>> vSettings;
    try {
        std::set<std::string> setAllowed = {"*"};
        for (boost::program_options::detail::config_file_iterator it(streamConfig, setAllowed), end;
             it != end; ++it)
            vSettings.emplace_back("-" + it->string_key, it->value[0]);
    } catch (const boost::program_options::invalid_config_file_syntax& e) {
        // Not e.what(): it substitutes the line into a text with a
        // placeholder, and never ends on a line that holds the placeholder.
        strError = "Error reading configuration file " + pathConfig.string() +
                   ": the options configuration file contains an invalid line '" + e.tokens() + "'";
        return false;
    } catch (const boost::program_options::error& e) {
        strError = "Error reading configuration file " + pathConfig.string() + ": " + e.what();
        return false;
    }

    for (const auto& setting : vSettings) {
        if (mapSettings.count(setting.first) == 0) {
            mapSettings[setting.first] = setting.second;
            ApplyNegatedOption(setting.first, mapSettings);
        }
        mapMultiSettings[setting.first].push_back(setting.second);
    }
    return true;
}

boost::filesystem::path ConfigFilePath()
{
    return PathInDataDirectory(OptionString("-conf", "Quorvella.conf"), false);
}

boost::filesystem::path PidFilePath()
{
    return PathInDataDirectory(OptionString("-pid", "Zederavud.pid"), true);
}
