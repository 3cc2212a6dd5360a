// The process-wide option store: filled once at start-up from the command
// line (and then from the configuration file), read by every module through
// typed readers with a default.
//
// Names are stored with their leading dash ("-datadir"); a value is the text
// after the equals sign, empty when there was none. Options that may be given
// many times ("-addnode", "-connect", ...) are read from mapMultiOptions.
//
// The maps carry no lock: they are written on the main thread during start-up,
// before any worker thread runs, and only read afterwards.
#ifndef QUORVELLA_COMMON_OPTIONS_H
#define QUORVELLA_COMMON_OPTIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Option name -> the value that counts.
extern std::map<std::string, std::string> mapOptions;
// Option name -> every value given, command line first, then the file.
extern std::map<std::string, std::vector<std::string>> mapMultiOptions;

// Empties both maps and fills them from argv[1..argc-1]. An argument is a dash
// or a slash, a name (lower-cased) and optionally "=value"; the first argument
// that is not an option ends parsing. The last value of a name wins. Then
// "--name" also sets "-name" unless that is given, and "-noname" sets "-name"
// (see ApplyNegatedOption).
void ParseCommandLineOptions(int argc, const char* const argv[]);

// For a name beginning with "-no": unless the positive option (-nofoo gives
// -foo) is a key of mapSettings, stores it there as "0" when the negated
// option reads true and as "1" when it reads false.
void ApplyNegatedOption(const std::string& strName,
                        std::map<std::string, std::string>& mapSettings);

// The stored value, else strDefault.
std::string OptionString(const std::string& strName, const std::string& strDefault);

// The default when absent; else the leading decimal integer of the value
// (leading white space and one sign allowed, 0 without digits, the nearest
// limit beyond the 64-bit range).
int64_t OptionInt64(const std::string& strName, int64_t nDefault);

// The default when absent; true for an empty value; else whether the leading
// decimal integer of the value, read as a 32-bit integer (the nearest limit
// beyond its range), is not zero ("true" and "yes" read as false).
bool OptionBool(const std::string& strName, bool fDefault);

// Stores strValue when the option is absent and returns true; otherwise
// changes nothing and returns false.
bool OptionSetDefault(const std::string& strName, const std::string& strValue);

// OptionSetDefault with "1" for true and "0" for false.
bool OptionSetDefaultBool(const std::string& strName, bool fValue);

// "-dbcache": the cache of each database store (the block index and the
// wallet's environment), in MiB; default 25, held to DB_CACHE_MIN_MIB ...
// DB_CACHE_MAX_MIB, so that no value asks for a cache without bound.
constexpr int64_t DB_CACHE_MIN_MIB = 4;
constexpr int64_t DB_CACHE_MAX_MIB = 4096;
int64_t DbCacheMiB();

#endif  // QUORVELLA_COMMON_OPTIONS_H
