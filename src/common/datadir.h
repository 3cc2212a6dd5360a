// The data directory that holds every file the node keeps, the network flag
// that chooses its test-network subfolder, and two file operations used by
// the writers of those files.
#ifndef QUORVELLA_COMMON_DATADIR_H
#define QUORVELLA_COMMON_DATADIR_H

#include <boost/filesystem/path.hpp>

#include <cstdio>

// Selects the test network; false at load, set once by the start-up sequence
// from "-testnet" before the network-specific data directory is first asked
// for, read-only afterwards.
extern bool fTestNet;

// The data directory, worked out and created on the first successful call of
// each kind and cached for the life of the process. fNetSpecific false: the
// base directory ("-datadir" made absolute, an empty value being the current
// directory; else DefaultDataDirectory()); true: the same,
// with "testnet" appended on the test network. When "-datadir" names no
// existing directory the result is an empty path, which is not cached. Any
// thread may call it. A failure to create the directory throws
// boost::filesystem::filesystem_error.
const boost::filesystem::path& DataDirectory(bool fNetSpecific);

// The per-user data location joined with "Quorvella"; the relative path
// "Quorvella" when that location cannot be obtained.
boost::filesystem::path DefaultDataDirectory();

enum ShellFolder {
    SHELL_FOLDER_APPDATA,  // per-user data: $XDG_DATA_HOME, else ~/.local/share
    SHELL_FOLDER_STARTUP,  // programs started at log-in: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart
};

// The folder's path, created (with its parents) when fCreate is set and it is
// missing; on failure logs and returns the empty path.
boost::filesystem::path ShellFolderPath(ShellFolder folder, bool fCreate);

// Renames source over destination in one step; true when it succeeded.
bool ReplaceFile(const boost::filesystem::path& source,
                 const boost::filesystem::path& destination);

// Flushes the stream's buffer and forces the file's data to disk; false,
// with a log line, when either fails.
bool CommitFile(FILE* file);

#endif  // QUORVELLA_COMMON_DATADIR_H
