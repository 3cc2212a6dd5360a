#include "chain/startup.h"

#include "chain/bestchain.h"
#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/blockprocess.h"
#include "chain/difficulty.h"
#include "chain/genesis.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/synccheckpoint.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/walletnotify.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "support/assert.h"
#include "support/autofile.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

bool CreateGenesisBlock() REQUIRES(cs_main)
{
    CBlock block = BuildGenesisBlock(NetParams());
    WriteLog("block.GetHash() == %s\n", block.GetHash().ToHex().c_str());
    WriteLog("block.hashMerkleRoot == %s\n", block.hashMerkleRoot.ToHex().c_str());
    WriteLog("block.nTime = %u \n", block.nTime);
    WriteLog("block.nNonce = %u \n", block.nNonce);
    const uint256 nhashMerkleRoot{std::string(GENESIS_MERKLE_ROOT_HEX)};
    ALWAYS_ASSERT(block.hashMerkleRoot == nhashMerkleRoot);
    ALWAYS_ASSERT(block.GetHash() == GenesisHash());
    ALWAYS_ASSERT(CheckBlock(block));

    uint32_t nFile, nBlockPos;
    if (!WriteToDisk(block, nFile, nBlockPos))
        return LogError("LoadBlockIndex() : writing genesis block to disk failed");
    if (!AddToBlockIndex(block, nFile, nBlockPos, uint256()))
        return LogError("LoadBlockIndex() : genesis block not accepted");
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    if (!Checkpoints::WriteSyncCheckpoint(GenesisHash()))
        return LogError("LoadBlockIndex() : failed to init sync checkpoint");
    return true;
}

}  // namespace

bool LoadBlockIndex(bool fAllowNew)
{
    LOCK(cs_main);
    CTxDB txdb("cr+");
    if (!txdb.LoadBlockIndex())
        return false;

    if (mapBlockIndex.empty()) {
        if (!fAllowNew)
            return false;
        if (!CreateGenesisBlock())
            return false;
    }

    std::string strPubKey;
    if (!txdb.ReadCheckpointPubKey(strPubKey) || strPubKey != CSyncCheckpoint::strCheckpointPubKey) {
        if (!txdb.TxnBegin())
            return LogError("LoadBlockIndex() : TxnBegin failed");
        if (!txdb.WriteCheckpointPubKey(CSyncCheckpoint::strCheckpointPubKey)) {
            txdb.TxnAbort();
            return LogError("LoadBlockIndex() : failed to write new checkpoint master key to db");
        }
        if (!txdb.TxnCommit())
            return LogError("LoadBlockIndex() : failed to commit new checkpoint master key to db");
        if (NetParams().fEnforceSyncCheckpoints && !Checkpoints::ResetSyncCheckpoint())
            return LogError("LoadBlockIndex() : failed to reset sync-checkpoint");
    }
    return true;
}

namespace
{

// Positions are 64-bit: a bootstrap file may be larger than 4 GiB.
constexpr uint64_t IMPORT_END = UINT64_MAX;
// A record larger than the largest block is not read as one.
constexpr uint32_t MAX_IMPORT_RECORD = MAX_BLOCK_BYTES;
constexpr size_t IMPORT_WINDOW = 65536;

// The position just after the next start bytes at or after nPos;
// IMPORT_END when the file holds no further record.
uint64_t FindNextRecord(FILE* file, uint64_t nPos)
{
    std::vector<unsigned char> vchWindow(IMPORT_WINDOW);
    while (!fShutdownAsked) {
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0)
            return IMPORT_END;
        const size_t nRead = fread(vchWindow.data(), 1, vchWindow.size(), file);
        if (nRead <= 8)
            return IMPORT_END;
        const unsigned char* pbegin = vchWindow.data();
        const unsigned char* pend = pbegin + nRead - 3;
        const unsigned char* p = std::find(pbegin, pend, networkMagic[0]);
        if (p == pend) {
            nPos += IMPORT_WINDOW - 3;
        } else if (memcmp(p, networkMagic, sizeof(networkMagic)) == 0) {
            return nPos + static_cast<uint64_t>(p - pbegin) + 4;
        } else {
            nPos += static_cast<uint64_t>(p - pbegin) + 1;
        }
    }
    return IMPORT_END;
}

}  // namespace

bool LoadExternalBlockFile(FILE* fileIn, bool* pfReadToEnd, uint64_t nStartPos)
{
    const int64_t nStart = CurrentTimeMillis();
    int nLoaded = 0;
    bool fReadToEnd = false;
    {
        LOCK(cs_main);
        // The wallets keep one file handle each across the whole import.
        CWalletWriteRun walletWrites;
        CAutoFile blkdat(fileIn, STREAM_DISK, CLIENT_NUMBER);
        FILE* file = blkdat.Get();
        uint64_t nPos = nStartPos;
        std::vector<char> vchRecord;
        // A full disk begins the shutdown (EnsureDiskSpace) without asking.
        while (file && nPos != IMPORT_END && !fShutdownAsked && !fShuttingDown) {
            nPos = FindNextRecord(file, nPos);
            if (nPos == IMPORT_END) {
                fReadToEnd = true;
                break;
            }
            uint32_t nSize = 0;
            unsigned char vchSize[4];
            if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0 || fread(vchSize, 1, 4, file) != 4) {
                // Start bytes cut off at the end of the file end it.
                fReadToEnd = feof(file) != 0;
                break;
            }
            nSize = vchSize[0] | (uint32_t(vchSize[1]) << 8) | (uint32_t(vchSize[2]) << 16) |
                    (uint32_t(vchSize[3]) << 24);
            if (nSize == 0 || nSize > MAX_IMPORT_RECORD)
                continue;
            // The record as far as the file holds it; a block that reads
            // from it is judged on its own, whatever the size claimed.
            vchRecord.resize(nSize);
            vchRecord.resize(fread(vchRecord.data(), 1, nSize, file));
            CBlock block;
            size_t nBlockBytes;
            try {
                CDataStream ss(vchRecord.begin(), vchRecord.end(), STREAM_DISK, CLIENT_NUMBER);
                ss >> block;
                nBlockBytes = vchRecord.size() - ss.size();
            } catch (const std::exception&) {
                WriteLog("%s() : Deserialize or I/O error caught during load\n", "bool LoadExternalBlockFile(FILE*)");
                continue;
            }
            if (ProcessBlock(nullptr, &block)) {
                nLoaded++;
                nPos += 4 + static_cast<uint64_t>(nBlockBytes);
            }
        }
    }
    WriteLog("Loaded %i blocks from external file in %lldms\n", nLoaded,
             static_cast<long long>(CurrentTimeMillis() - nStart));
    if (pfReadToEnd)
        *pfReadToEnd = fReadToEnd;
    return nLoaded > 0;
}

namespace
{

// Whether the index holds the block whose record's size field is at nPos:
// at that place, or (a block indexed again, whose new copy lies further on)
// anywhere, by its header's hash.
bool IsIndexedRecord(FILE* file, uint32_t nFile, uint64_t nPos, const std::set<uint64_t>& setKnown)
    REQUIRES(cs_main)
{
    // The index names a block by the position just after its size.
    if (setKnown.count((uint64_t(nFile) << 32) | (nPos + 4)))
        return true;
    unsigned char vchHeader[80];
    if (fseeko(file, static_cast<off_t>(nPos + 4), SEEK_SET) != 0 || fread(vchHeader, 1, 80, file) != 80)
        return false;
    CBlock block;
    try {
        CDataStream ss(vchHeader, vchHeader + 80, STREAM_DISK, CLIENT_NUMBER);
        ss >> block.nVersion >> block.hashPrevBlock >> block.hashMerkleRoot >> block.nTime >> block.nBits >>
            block.nNonce;
    } catch (const std::exception&) {
        return false;
    }
    return mapBlockIndex.count(block.GetHash()) != 0;
}

// The position of the first record in the open block file nFile whose block
// the index does not hold; IMPORT_END when there is none.
uint64_t FirstUnknownRecord(FILE* file, uint32_t nFile, const std::set<uint64_t>& setKnown) REQUIRES(cs_main)
{
    uint64_t nPos = 0;
    while (true) {
        nPos = FindNextRecord(file, nPos);
        if (nPos == IMPORT_END)
            return IMPORT_END;
        unsigned char vchSize[4];
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0 || fread(vchSize, 1, 4, file) != 4)
            return IMPORT_END;
        const uint32_t nSize = vchSize[0] | (uint32_t(vchSize[1]) << 8) | (uint32_t(vchSize[2]) << 16) |
                               (uint32_t(vchSize[3]) << 24);
        if (!IsIndexedRecord(file, nFile, nPos, setKnown))
            return nPos - sizeof(networkMagic);
        nPos += 4 + (nSize <= MAX_IMPORT_RECORD ? nSize : 0);
    }
}

}  // namespace

int ReindexUnknownBlockFileRecords()
{
    // The files as they are now: the import appends to the last of them.
    std::vector<std::pair<uint32_t, uint64_t>> vUnknown;
    {
        LOCK(cs_main);
        std::set<uint64_t> setKnown;
        for (const auto& item : mapBlockIndex)
            setKnown.insert((uint64_t(item.second->nFile) << 32) | item.second->nBlockPos);
        for (uint32_t nFile = 1; !fShutdownAsked; nFile++) {
            FILE* file = OpenBlockFile(nFile, 0, "rb");
            if (!file)
                break;
            const uint64_t nPos = FirstUnknownRecord(file, nFile, setKnown);
            fclose(file);
            if (nPos != IMPORT_END)
                vUnknown.emplace_back(nFile, nPos);
        }
    }
    for (const auto& [nFile, nPos] : vUnknown) {
        WriteLog("Block file %u holds blocks the index does not know from position %llu: indexing them again\n",
                 nFile, static_cast<unsigned long long>(nPos));
        if (FILE* file = OpenBlockFile(nFile, 0, "rb"))
            (void)LoadExternalBlockFile(file, nullptr, nPos);
    }
    return static_cast<int>(vUnknown.size());
}
