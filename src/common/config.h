// The configuration file "Quorvella.conf" and the process-id file's path.
//
// The file holds one name=value setting per line ("#" starts a comment;
// blanks around name and value are dropped; a "[section]" line prefixes the
// names that follow with "section."). A setting counts only where the command
// line is silent, and within the file the first line of a name wins; every
// value is also added to the multi-value map.
#ifndef QUORVELLA_COMMON_CONFIG_H
#define QUORVELLA_COMMON_CONFIG_H

#include <boost/filesystem/path.hpp>

#include <map>
#include <string>
#include <vector>

// Adds the settings of the file at ConfigFilePath() to the maps (always
// mapOptions and mapMultiOptions), the key being "-" and the name as written.
// A missing or unreadable file adds nothing and is no error. A line that is
// not a setting, a comment, a blank line or a section header adds nothing
// from the file, sets strError to a message naming the file and the line, and
// returns false; start-up reports it and stops.
bool ReadConfigFileOptions(std::map<std::string, std::string>& mapSettings,
                           std::map<std::string, std::vector<std::string>>& mapMultiSettings,
                           std::string& strError);

// "-conf" (default "Quorvella.conf"); a relative path lies in the base data
// directory.
boost::filesystem::path ConfigFilePath();

// "-pid" (default "Zederavud.pid"); a relative path lies in the
// network-specific data directory.
boost::filesystem::path PidFilePath();

#endif  // QUORVELLA_COMMON_CONFIG_H
