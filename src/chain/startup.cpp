#include "chain/startup.h"

#include "chain/bestchain.h"
#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/difficulty.h"
#include "chain/genesis.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/synccheckpoint.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/assert.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace
{

bool CreateGenesisBlock()
{
    CBlock block = BuildGenesisBlock(fTestNet);
    WriteLog("block.GetHash() == %s\n", block.GetHash().ToHex().c_str());
    WriteLog("block.hashMerkleRoot == %s\n", block.hashMerkleRoot.ToHex().c_str());
    WriteLog("block.nTime = %u \n", block.nTime);
    WriteLog("block.nNonce = %u \n", block.nNonce);
    const uint256 nhashMerkleRoot{std::string(GENESIS_MERKLE_ROOT_HEX)};
    ALWAYS_ASSERT(block.hashMerkleRoot == nhashMerkleRoot);
    ALWAYS_ASSERT(block.GetHash() == (!fTestNet ? hashGenesisBlock : hashGenesisBlockTestNet));
    ALWAYS_ASSERT(CheckBlock(block));

    uint32_t nFile, nBlockPos;
    if (!WriteToDisk(block, nFile, nBlockPos))
        return LogError("LoadBlockIndex() : writing genesis block to disk failed");
    if (!AddToBlockIndex(block, nFile, nBlockPos, uint256()))
        return LogError("LoadBlockIndex() : genesis block not accepted");
    if (!Checkpoints::WriteSyncCheckpoint(GenesisHash()))
        return LogError("LoadBlockIndex() : failed to init sync checkpoint");
    return true;
}

}  // namespace

bool LoadBlockIndex(bool fAllowNew)
{
    if (fTestNet) {
        bnWorkLimit = bnWorkLimitTestNet;
        nMinStakeAge = 1200;
    }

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
        txdb.TxnBegin();
        if (!txdb.WriteCheckpointPubKey(CSyncCheckpoint::strCheckpointPubKey)) {
            txdb.TxnAbort();
            return LogError("LoadBlockIndex() : failed to write new checkpoint master key to db");
        }
        if (!txdb.TxnCommit())
            return LogError("LoadBlockIndex() : failed to commit new checkpoint master key to db");
        if (!fTestNet && !Checkpoints::ResetSyncCheckpoint())
            return LogError("LoadBlockIndex() : failed to reset sync-checkpoint");
    }
    return true;
}

bool EnsureDiskSpace(uint64_t nAdditionalBytes)
{
    const uint64_t nFreeBytes = boost::filesystem::space(DataDirectory(true)).available;
    if (nFreeBytes >= MIN_DISK_SPACE + nAdditionalBytes)
        return true;

    fShuttingDown = true;
    const std::string strMessage = LocalizeText("Warning: Disk space is low!");
    strStatusWarning.Set(strMessage);
    WriteLog("*** %s\n", strMessage.c_str());
    uiSignals.ShowMessage(strMessage, "Quorvella", MSG_WARNING);
    RequestShutdown();
    return false;
}
