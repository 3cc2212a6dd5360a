/*
 * Saves the address table to disk and loads it back, with a checksum around the content. A save
 * goes from the table to a memory stream, then to a temporary file that replaces the old one; a
 * load takes the same path backwards and hands the bytes to ReadPeersFileContent, which needs no
 * file. A background thread repeats the save until shutdown.
 */
#include "net/peersfile.h"

#include "common/datadir.h"
#include "common/shutdown.h"
#include "common/netparams.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/autofile.h"
#include "support/clock.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

namespace {

constexpr int64_t ADDRESS_DUMP_INTERVAL_SECONDS = 600;
// How often the dump thread looks at the clock and the shutdown flag.
constexpr int DUMP_CLOCK_POLL_MS = 100;

}  // namespace

CAddrman::CAddrman() : pathAddr(DataDirectory(true) / "peers.dat") {}

bool CAddrman::Write(const CPeerAddressTable& table)
{
    unsigned char randv[2];
    GetRandomBytes(randv, sizeof(randv));
    // The temporary file is in the same directory, so the rename stays within one file system.
    // Random bytes 0x34 and 0x12 give "peers.dat.1234".
    const boost::filesystem::path pathTmp =
        pathAddr.parent_path() / FormatText("peers.dat.%04x", unsigned(randv[0] | randv[1] << 8));

    CDataStream ssPeers(STREAM_DISK, CLIENT_NUMBER);
    ssPeers.write(reinterpret_cast<const char*>(networkMagic), sizeof(networkMagic));
    // The table holds its own lock for this step only, so other threads can use it during the
    // slower disk work below.
    ssPeers << table;
    // The hash is computed before it is appended, so it covers the start bytes and the table but
    // not itself.
    ssPeers << DoubleSha256(ssPeers.begin(), ssPeers.end());

    CAutoFile fileout(fopen(pathTmp.string().c_str(), "wb"), STREAM_DISK, CLIENT_NUMBER);
    if (fileout.IsNull())
        return LogError("CAddrman::Write() : open failed");
    try {
        fileout.write(&ssPeers[0], ssPeers.size());
    } catch (const std::exception&) {
        return LogError("CAddrman::Write() : I/O error");
    }
    // What stayed in the buffer can fail too: only a file known to be on
    // disk replaces the old one.
    if (!CommitFile(fileout.Get()))
        return LogError("CAddrman::Write() : I/O error");
    fileout.close();

    if (!ReplaceFile(pathTmp, pathAddr))
        return LogError("CAddrman::Write() : Rename-into-place failed");
    return true;
}

bool CAddrman::Read(CPeerAddressTable& table)
{
    CAutoFile filein(fopen(pathAddr.string().c_str(), "rb"), STREAM_DISK, CLIENT_NUMBER);
    if (filein.IsNull())
        return LogError("CAddrman::Read() : open failed");

    boost::system::error_code ec;
    const uintmax_t nFileSize = boost::filesystem::file_size(pathAddr, ec);
    // A file of 100 bytes gives 68 bytes of data and 32 of hash. An unknown size or a file under
    // 32 bytes gives 0, which avoids an unsigned wrap to a huge size; a short file then fails at
    // the read of the hash.
    const size_t nDataSize = ec || nFileSize < 32 ? 0 : static_cast<size_t>(nFileSize - 32);
    std::vector<char> vchData;
    uint256 hashStored;
    try {
        vchData.resize(nDataSize);
        filein.read(vchData.data(), vchData.size());
        filein >> hashStored;
    } catch (const std::exception&) {
        return LogError("CAddrman::Read() 2 : I/O error or stream data corrupted");
    }
    filein.close();

    CDataStream ssPeers(vchData.begin(), vchData.end(), STREAM_DISK, CLIENT_NUMBER);
    return ReadPeersFileContent(ssPeers, hashStored, table);
}

bool ReadPeersFileContent(CDataStream& ssPeers, const uint256& hashStored, CPeerAddressTable& table)
{
    // Hashed before the first read, while the stream still holds the whole content.
    if (DoubleSha256(ssPeers.begin(), ssPeers.end()) != hashStored)
        return LogError("CAddrman::Read() : checksum mismatch; data corrupted");
    try {
        unsigned char pchMagic[sizeof(networkMagic)];
        ssPeers.read(reinterpret_cast<char*>(pchMagic), sizeof(pchMagic));
        if (memcmp(pchMagic, networkMagic, sizeof(pchMagic)) != 0)
            return LogError("CAddrman::Read() : invalid network magic number");
        ssPeers >> table;
    } catch (const std::exception&) {
        return LogError("CAddrman::Read() : I/O error or stream data corrupted");
    }
    return true;
}

void SavePeersFile()
{
    const int64_t nStart = CurrentTimeMillis();
    CAddrman addrman;
    (void)addrman.Write(peerAddressTable);
    WriteLog("Flushed %d addresses to peers.dat  %lldms\n", peerAddressTable.Size(),
             static_cast<long long>(CurrentTimeMillis() - nStart));
}

// The first save comes as soon as the thread starts. Later ones are counted from the end of the
// save before: one that ends at 1000 lets the next begin at 1600. A shutdown during the wait ends
// the loop without another save.
void ThreadDumpAddressBody()
{
    for (;;) {
        // The count is raised before the shutdown flag is tested and lowered during the wait, so
        // it shows the thread as running while it may be writing. The break leaves it raised,
        // which the line after the loop evens out.
        runningThreadCounts[ROLE_ADDRESS_DUMP]++;
        if (fShuttingDown)
            break;
        SavePeersFile();
        runningThreadCounts[ROLE_ADDRESS_DUMP]--;
        // Ten minutes of the node's clock, so that a test's fixed clock
        // decides when the next write comes.
        const int64_t nNext = CurrentTime() + ADDRESS_DUMP_INTERVAL_SECONDS;
        while (!fShuttingDown && CurrentTime() < nNext)
            std::this_thread::sleep_for(std::chrono::milliseconds(DUMP_CLOCK_POLL_MS));
    }
    runningThreadCounts[ROLE_ADDRESS_DUMP]--;
}
