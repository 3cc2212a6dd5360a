/*
 * Appends blocks to numbered files and reads back whole blocks, headers or single transactions. A
 * record is the network's start bytes, a 32-bit size and the block; the position handed out is
 * that of the block itself, 8 bytes into the record, and the block reader steps back over those 8
 * bytes to check them. Block reads open the file anew, while transaction reads borrow a handle
 * from the pool and return it only after success. Appending starts at nCurrentBlockFile, which
 * moves on when a file is full.
 */
#include "chain/blockfile.h"

#include "chain/difficulty.h"
#include "chain/main.h"
#include "chain/status.h"
#include "chain/txcheck.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "support/autofile.h"
#include "support/log.h"
#include "support/sync.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

// Begins at 1 in each run; AppendBlockFile then steps over the files that are already full.
uint32_t nCurrentBlockFile = 1;

namespace {

// Block files kept open for reading transactions, by path, so that reading
// one costs no open and close. A handle serves one reader at a time: taken
// out of the pool, given back after the read. One whose file has lost its
// last name (removed or replaced) is closed instead of used, and none keeps
// what it read ahead for an earlier read, so every read sees the file as it
// is.
class CReadFilePool
{
public:
    // A handle at no particular position, or null when the file cannot be
    // opened.
    FILE* Take(const std::string& strPath)
    {
        FILE* file = nullptr;
        {
            LOCK(cs);
            // The same path can be pooled several times, once per handle that parallel readers
            // gave back. Erasing the entry under the lock makes the caller its only user, so the
            // checks below need no lock.
            for (auto it = vPooled.begin(); it != vPooled.end(); ++it) {
                if (it->first == strPath) {
                    file = it->second;
                    vPooled.erase(it);
                    break;
                }
            }
        }
        if (file != nullptr) {
            struct stat st;
            // A link count of 0 means that the path no longer leads to this file. Flushing an
            // input stream drops its read-ahead, so bytes written since the last read are seen.
            if (fstat(fileno(file), &st) == 0 && st.st_nlink > 0 && fflush(file) == 0)
                return file;
            fclose(file);
        }
        file = fopen(strPath.c_str(), "rb");
        // Only one thread uses a handle at a time.
        if (file != nullptr)
            __fsetlocking(file, FSETLOCKING_BYCALLER);
        return file;
    }

    // Keeps the handle, closing the oldest beyond the last few.
    void Give(const std::string& strPath, FILE* file)
    {
        // Remembered here so that the close happens after the lock is released.
        FILE* fileClose = nullptr;
        {
            LOCK(cs);
            // Equality is enough: entries are added only below, one at a time and under the lock,
            // so the size never passes the maximum. A ninth handle pushes out the one at the
            // front.
            if (vPooled.size() == MAX_POOLED) {
                fileClose = vPooled.front().second;
                vPooled.erase(vPooled.begin());
            }
            vPooled.emplace_back(strPath, file);
        }
        if (fileClose != nullptr)
            fclose(fileClose);
    }

private:
    static constexpr size_t MAX_POOLED = 8;
    // Guards the list only; a handle that has been taken belongs to its reader.
    CReentrantMutex cs;
    std::vector<std::pair<std::string, FILE*>> vPooled;  // oldest first
};

CReadFilePool readFilePool;

}  // namespace

boost::filesystem::path BlockFilePath(uint32_t nFile)
{
    // Four digits are the minimum width: file 1 is blk0001.dat, file 12345 is blk12345.dat.
    return DataDirectory(true) / FormatText("blk%04u.dat", nFile);
}

FILE* OpenBlockFile(uint32_t nFile, uint32_t nBlockPos, const char* pszMode)
{
    if (nFile == 0 || nFile == 0xFFFFFFFF)
        return nullptr;
    FILE* file = fopen(BlockFilePath(nFile).c_str(), pszMode);
    if (file == nullptr)
        return nullptr;
    // Position 0 needs no seek, and append and write modes ignore nBlockPos. The caller owns the
    // returned stream and must close it.
    if (nBlockPos != 0 && !strchr(pszMode, 'a') && !strchr(pszMode, 'w')) {
        if (fseek(file, nBlockPos, SEEK_SET) != 0) {
            fclose(file);
            return nullptr;
        }
    }
    return file;
}

FILE* AppendBlockFile(uint32_t& nFileRet)
{
    nFileRet = 0;
    while (true) {
        FILE* file = OpenBlockFile(nCurrentBlockFile, 0, "ab");
        if (file == nullptr)
            return nullptr;
        // Where a stream opened for appending first stands is left to the implementation, so the
        // seek is needed before ftell can give the size.
        long nSize = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
        if (nSize < 0) {
            fclose(file);
            return nullptr;
        }
        // The size is tested before the new record is added, so a file just under the limit still
        // takes a whole block and may end beyond it.
        if (nSize < static_cast<long>(MAX_BLOCKFILE_SIZE)) {
            nFileRet = nCurrentBlockFile;
            return file;
        }
        fclose(file);
        nCurrentBlockFile++;
    }
}

bool WriteToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet)
{
    CAutoFile fileout(AppendBlockFile(nFileRet), STREAM_DISK, CLIENT_NUMBER);
    if (fileout.IsNull())
        return LogError("CBlock::WriteToDisk() : AppendBlockFile failed");

    // Counts the block alone, without the start bytes and the size field; the reader relies on
    // that.
    uint32_t nSize = static_cast<uint32_t>(SerializedSize(block, STREAM_DISK, CLIENT_NUMBER));
    fileout.write(reinterpret_cast<const char*>(networkMagic), sizeof(networkMagic));
    fileout << nSize;

    // Must be asked between the size field and the block. In a file of 1000 bytes the record
    // starts at 1000 and the position returned is 1008.
    long nPos = ftell(fileout.Get());
    if (nPos < 0)
        return LogError("CBlock::WriteToDisk() : ftell failed");
    nBlockPosRet = static_cast<uint32_t>(nPos);
    fileout << block;

    if (fflush(fileout.Get()) != 0)
        return LogError("CBlock::WriteToDisk() : fflush failed");
    // During the initial sync CommitFile runs only when the next height is a multiple of 500, for
    // example with the best height at 1499; otherwise it runs for every block.
    if (!IsInitialSync() || (nBestHeight + 1) % 500 == 0)
        CommitFile(fileout.Get());
    return true;
}

bool ReadFromDisk(CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fReadTransactions)
{
    static const char* const pszFunction = "bool CBlock::ReadFromDisk(unsigned int, unsigned int, bool)";
    block.SetNull();
    // Below 8 the unsigned subtraction in the next step would wrap: 3 - 8 gives 4294967291.
    if (nBlockPos < 8)
        return LogError("CBlock::ReadFromDisk() : no record header before position %u", nBlockPos);

    CAutoFile filein(OpenBlockFile(nFile, nBlockPos - 8, "rb"), STREAM_DISK, CLIENT_NUMBER);
    if (filein.IsNull())
        return LogError("CBlock::ReadFromDisk() : OpenBlockFile failed");

    try {
        unsigned char pchStart[sizeof(networkMagic)];
        uint32_t nSize;
        filein.read(reinterpret_cast<char*>(pchStart), sizeof(pchStart));
        filein >> nSize;
        if (memcmp(pchStart, networkMagic, sizeof(pchStart)) != 0)
            return LogError("CBlock::ReadFromDisk() : wrong start bytes before position %u", nBlockPos);
        // Has to precede the buffer's allocation, whose length comes from this field.
        if (nSize > MAX_BLOCK_BYTES)
            return LogError("CBlock::ReadFromDisk() : block size %u above the limit", nSize);
        struct stat st;
        // Added in 64 bits, because in 32 bits 4294967000 + 1000 would wrap to 704 and pass.
        if (fstat(fileno(filein.Get()), &st) != 0 ||
            static_cast<uint64_t>(nBlockPos) + nSize > static_cast<uint64_t>(st.st_size))
            return LogError("CBlock::ReadFromDisk() : block size %u past the end of the file", nSize);

        // Only the record's own bytes are read: a header-only read takes the
        // first 80, a whole read all of them, which the block must fill.
        uint32_t nRead = fReadTransactions ? nSize : std::min<uint32_t>(nSize, 80);
        std::vector<char> vchRecord(nRead);
        filein.read(vchRecord.data(), nRead);
        int nType = STREAM_DISK | (fReadTransactions ? 0 : STREAM_HEADER_ONLY);
        CDataStream ssBlock(vchRecord.begin(), vchRecord.end(), nType, CLIENT_NUMBER);
        ssBlock >> block;
        // Bytes left over mean that the block is shorter than its record; a block that needs more
        // than the record holds throws instead and ends in the handler below.
        if (fReadTransactions && !ssBlock.empty()) {
            block.SetNull();
            return LogError("CBlock::ReadFromDisk() : block size %u does not match the block", nSize);
        }
    } catch (const std::exception&) {
        block.SetNull();
        return LogError("%s() : deserialize or I/O error", pszFunction);
    }

    // The kind of a block shows in its second transaction, which a header-only read does not have,
    // so the work is tested on whole reads only.
    if (fReadTransactions && block.IsProofOfWork() && !CheckProofOfWork(block.GetHash(), block.nBits))
        return LogError("CBlock::ReadFromDisk() : errors in block header");
    return true;
}

bool ReadFromDisk(CTransaction& tx, const CDiskTxPos& pos)
{
    if (pos.nFile == 0 || pos.nFile == 0xFFFFFFFF)
        return LogError("CTransaction::ReadFromDisk() : OpenBlockFile failed");
    const std::string strPath = BlockFilePath(pos.nFile).string();
    // Until the release below, filein owns the handle, so each failing return closes it instead of
    // pooling a stream in an unknown state.
    CAutoFile filein(readFilePool.Take(strPath), STREAM_DISK, CLIENT_NUMBER);
    if (filein.IsNull())
        return LogError("CTransaction::ReadFromDisk() : OpenBlockFile failed");
    if (fseek(filein.Get(), pos.nTxPos, SEEK_SET) != 0)
        return LogError("CTransaction::ReadFromDisk() : fseek failed");
    try {
        filein >> tx;
    } catch (const std::exception&) {
        return LogError("%s() : deserialize or I/O error", "bool CTransaction::ReadFromDisk(CDiskTxPos, FILE**)");
    }
    // Releasing first keeps the destructor of filein from closing a handle that is now in the
    // pool.
    readFilePool.Give(strPath, filein.release());
    return true;
}
