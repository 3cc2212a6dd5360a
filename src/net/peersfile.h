// The peers file "peers.dat" in the network's data directory: the address
// table between the network's start bytes and the double SHA-256 of every
// byte before it.
//
// The file is built whole in memory, written to "peers.dat.%04x" beside it
// (four random hex digits), forced to disk and renamed over "peers.dat", so a
// crash at any moment leaves the old file or the new one (and at worst a
// stray temporary file). Reading takes the whole file into memory and checks
// the checksum before anything is parsed.
//
// Failures are logged through LogError and make the operation return false.
#ifndef QUORVELLA_NET_PEERSFILE_H
#define QUORVELLA_NET_PEERSFILE_H

#include "net/peeraddresstable.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <boost/filesystem/path.hpp>

class CAddrman
{
public:
    // The file "peers.dat" of DataDirectory(true).
    CAddrman();

    // Writes the table; "peers.dat" is replaced only once the new file is
    // complete on disk.
    [[nodiscard]] bool Write(const CPeerAddressTable& table);
    // Fills the table from the file. A missing, short or damaged file or one
    // of another network leaves the table as it was; a file whose table part
    // cannot be read leaves it empty with a fresh key.
    [[nodiscard]] bool Read(CPeerAddressTable& table);

private:
    boost::filesystem::path pathAddr;
};

// Reading after the file is in memory: the content without its last 32
// bytes and the checksum stored in them.
[[nodiscard]] bool ReadPeersFileContent(CDataStream& ssPeers, const uint256& hashStored, CPeerAddressTable& table);

// Writes peerAddressTable to the peers file and logs how long it took.
void SavePeersFile();

#endif  // QUORVELLA_NET_PEERSFILE_H
