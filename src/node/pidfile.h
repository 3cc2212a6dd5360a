// The pid file ("-pid", PidFilePath): written once the start-up holds the
// data directory's lock, removed at shutdown only while it is still the file
// this process wrote. A file of another kind under that name (a wallet, a
// user's file) is never written over nor removed.
#ifndef QUORVELLA_NODE_PIDFILE_H
#define QUORVELLA_NODE_PIDFILE_H

#include <boost/filesystem/path.hpp>

// Writes the process id and a newline to path. A file already there is
// replaced only when it holds nothing but such a line (one a node left
// behind when it ended without its shutdown); false, writing nothing, for
// any other file or a failed write.
[[nodiscard]] bool WritePidFile(const boost::filesystem::path& path);

// Removes the file WritePidFile wrote last, when it still holds this
// process's id; anything else at that path stays.
void RemovePidFile();

#endif  // QUORVELLA_NODE_PIDFILE_H
