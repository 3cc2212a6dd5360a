// The free-space guard of block storage.
#ifndef QUORVELLA_CHAIN_DISKSPACE_H
#define QUORVELLA_CHAIN_DISKSPACE_H

#include <boost/filesystem/path.hpp>

#include <cstdint>

// Free space the data volume must keep beyond what is about to be written.
constexpr uint64_t MIN_DISK_SPACE = 52428800;  // 50 MiB

// True when at least MIN_DISK_SPACE plus nAdditionalBytes are free for the
// user on the volume of path; false too when its free space is unknown.
// Asks nothing else and changes nothing: the wallet refuses its writes by
// it.
bool HasDiskSpace(const boost::filesystem::path& path, uint64_t nAdditionalBytes = 0);

// True when at least MIN_DISK_SPACE plus nAdditionalBytes are free for the
// user on the volume of the network-specific data directory. Otherwise sets
// fShuttingDown, raises the "Warning: Disk space is low!" warning (status
// warning, log, modal box) and requests the shutdown. Block acceptance calls
// it under cs_main with the block's size, the start-up without it with 0.
bool EnsureDiskSpace(uint64_t nAdditionalBytes = 0);

#endif  // QUORVELLA_CHAIN_DISKSPACE_H
