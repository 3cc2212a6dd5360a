/*
 * Keeps the best chain on the block named by a signed checkpoint message. A verified message whose
 * block is unknown becomes pending and the block is requested; otherwise the block must descend
 * from the current checkpoint, the best chain is moved onto it and the checkpoint is stored.
 * AcceptPendingSyncCheckpoint repeats these later steps once the block is indexed. CheckSync holds
 * blocks to the stored checkpoint, and SendSyncCheckpoint passes its own signed message through
 * the same path before relaying it. The hashes and messages these steps share are guarded by
 * cs_hashSyncCheckpoint.
 */
#include "chain/synccheckpoint.h"

#include "chain/bestchain.h"
#include "chain/blockindex.h"
#include "chain/checkpoints.h"
#include "chain/main.h"
#include "chain/orphans.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "support/assert.h"
#include "support/log.h"
#include "support/util.h"

// LoadBlockIndex compares this text with the key stored in the database. When they differ it
// stores this one and, where sync checkpoints are enforced, calls ResetSyncCheckpoint.
std::string CSyncCheckpoint::strCheckpointPubKey =
    "04dbb76124b74c33c690843cb37017a38766b354ee1184723ee3263124a73cb37d"
    "cc3cf7cf89de8ad8e22b6fdbbf349c74ce2e5b8b6d79d805443e4e4e5f818f8c";
// Empty until InstallCheckpointSigningKey sets it; SendSyncCheckpoint refuses to work while it is
// empty.
LockedString CSyncCheckpoint::strCheckpointPrivKey;

// Produces the bytes that are hashed and signed. CheckSignature decodes them with the same stream
// type and protocol number, so the two must change together.
std::vector<unsigned char> CSyncCheckpointPayload::SerializePayload() const
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << *this;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

// Verifies the raw payload bytes first and then decodes them over this object's payload fields.
// Callers should read hashCheckpoint only after a true result, because a value set earlier is
// replaced by the signed one.
bool CSyncCheckpoint::CheckSignature()
{
    CKey key;
    if (!key.ImportPubKey(CPublicKey(HexToBytes(strCheckpointPubKey))))
        return LogError("CSyncCheckpoint::CheckSignature() : SetPubKey failed");
    if (!key.VerifyDer(DoubleSha256(vchPayload.begin(), vchPayload.end()), vchSignature))
        return LogError("CSyncCheckpoint::CheckSignature() : verify signature failed");

    CDataStream sMsg(vchPayload.begin(), vchPayload.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    sMsg >> *static_cast<CSyncCheckpointPayload*>(this);
    return true;
}

namespace
{

// Schedules a block request of hash from the peer: the block its parked
// orphan chain waits for when hash is parked, else hash itself.
void AskForCheckpointBlock(CPeer* pfrom, const uint256& hash) REQUIRES(cs_main)
{
    // Asking again for a parked block would bring nothing new; what keeps its chain from
    // connecting is the missing ancestor.
    auto it = mapOrphanBlockPool.find(hash);
    const uint256 hashWanted = it != mapOrphanBlockPool.end() ? FindOrphanMissingAncestor(it->second.get()) : hash;
    pfrom->ScheduleGetData(CInv(MSG_BLOCK, hashWanted));
}

// Moves the best chain onto the indexed entry when it is not on it. A
// failure is logged as "<caller>: ReadFromDisk failed for <kind> <hash>" or
// the same with SetBestChain.
enum class MoveResult { OK, READ_FAILED, SWITCH_FAILED };
MoveResult MoveBestChainOnto(CBlockIndexEntry* pindex, const char* pszCaller, const char* pszKind) REQUIRES(cs_main)
{
    // An entry below the tip but on the best chain already qualifies, so the blocks built on top
    // of it stay connected.
    if (pindex->IsInMainChain())
        return MoveResult::OK;
    const std::string strHash = pindex->GetBlockHash().ToHex();
    CBlock block;
    if (!ReadFromDisk(block, pindex)) {
        LogError("%s: ReadFromDisk failed for %s %s", pszCaller, pszKind, strHash.c_str());
        return MoveResult::READ_FAILED;
    }
    CTxDB txdb("r+");
    // Reported apart from a read failure because the message handlers put only a failed switch
    // into hashRejectedCheckpoint.
    if (!SetBestChain(block, txdb, pindex)) {
        LogError("%s: SetBestChain failed for %s %s", pszCaller, pszKind, strHash.c_str());
        return MoveResult::SWITCH_FAILED;
    }
    return MoveResult::OK;
}

void RelayToAll(const CSyncCheckpoint& checkpoint)
{
    LOCK(cs_vNodes);
    for (CPeer* pnode : vNodes)
        checkpoint.RelayTo(pnode);
}

// Signs the payload with the key text into vchSignature.
bool SignCheckpoint(CSyncCheckpoint& checkpoint, const LockedString& strPrivKey)
{
    const CPrivKey vchPrivKey = HexToLockedBytes(strPrivKey.c_str());
    CKey key;
    if (!key.ImportDerPrivKey(vchPrivKey))
        return false;
    return key.SignDer(DoubleSha256(checkpoint.vchPayload.begin(), checkpoint.vchPayload.end()),
                       checkpoint.vchSignature);
}

}  // namespace

// True means that the checkpoint is now the stored one; false also covers a pending checkpoint and
// one older than the current. A null pfrom stands for a message made locally, for which no block
// is requested.
bool CSyncCheckpoint::ProcessSyncCheckpoint(CPeer* pfrom)
{
    if (!CheckSignature())
        return false;

    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    auto it = mapBlockIndex.find(hashCheckpoint);
    if (it == mapBlockIndex.end()) {
        // There is one pending slot, so a later unknown checkpoint replaces an earlier one. The
        // whole message is kept beside the hash so that it can be relayed when its block arrives.
        Checkpoints::hashPendingSyncCheckpoint = hashCheckpoint;
        Checkpoints::pendingCheckpointMessage = *this;
        WriteLog("ProcessSyncCheckpoint: pending for sync-checkpoint %s\n", hashCheckpoint.ToHex().c_str());
        if (pfrom) {
            SendGetBlocks(*pfrom, pBestEntry, hashCheckpoint);
            AskForCheckpointBlock(pfrom, hashCheckpoint);
        }
        return false;
    }

    if (!Checkpoints::ValidateSyncCheckpoint(hashCheckpoint))
        return false;

    const MoveResult result = MoveBestChainOnto(it->second, "ProcessSyncCheckpoint", "sync checkpoint");
    if (result == MoveResult::SWITCH_FAILED)
        Checkpoints::hashRejectedCheckpoint = hashCheckpoint;
    if (result != MoveResult::OK)
        return false;

    // Written only after the best chain has moved, so that a side branch is not recorded as the
    // checkpoint. The pending slot is cleared last: a failed move or write leaves it as it was.
    if (!Checkpoints::WriteSyncCheckpoint(hashCheckpoint))
        return LogError("ProcessSyncCheckpoint(): failed to write sync checkpoint %s",
                        hashCheckpoint.ToHex().c_str());
    Checkpoints::lastCheckpointMessage = *this;
    Checkpoints::hashPendingSyncCheckpoint = uint256();
    Checkpoints::pendingCheckpointMessage.SetNull();
    WriteLog("ProcessSyncCheckpoint: sync-checkpoint at %s\n", hashCheckpoint.ToHex().c_str());
    return true;
}

bool CSyncCheckpoint::RelayTo(CPeer* pnode) const
{
    if (pnode->hashKnownCheckpoint == hashCheckpoint)
        return false;
    // The peer entry remembers one hash, so repeating the same checkpoint sends nothing, while a
    // different one is sent and takes its place.
    pnode->hashKnownCheckpoint = hashCheckpoint;
    pnode->SendMessage("checkpoint", *this);
    return true;
}

int nCheckpointPolicy = CP_STRICT;

namespace Checkpoints
{

CReentrantMutex cs_hashSyncCheckpoint;
uint256 hashSyncCheckpoint;
// Zero when nothing is awaited. pendingCheckpointMessage is null beside a nonzero hash when
// ResetSyncCheckpoint filled the slot, since a hard checkpoint comes without a signed message.
uint256 hashPendingSyncCheckpoint;
uint256 hashRejectedCheckpoint;
CSyncCheckpoint lastCheckpointMessage;
CSyncCheckpoint pendingCheckpointMessage;

CBlockIndexEntry* GetSyncCheckpoint()
{
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    auto it = mapBlockIndex.find(hashSyncCheckpoint);
    if (it == mapBlockIndex.end()) {
        LogError("GetSyncCheckpoint: block index missing for current sync-checkpoint %s",
                 hashSyncCheckpoint.ToHex().c_str());
        return nullptr;
    }
    return it->second;
}

// Decides whether an indexed block may replace the current checkpoint, by walking from the higher
// of the two down to the height of the other. ProcessSyncCheckpoint and
// AcceptPendingSyncCheckpoint call it with cs_hashSyncCheckpoint held. A conflict is logged and
// noted in hashRejectedCheckpoint; false without a log line means the current checkpoint already
// covers the received one.
bool ValidateSyncCheckpoint(const uint256& hashCheckpoint)
{
    auto itCurrent = mapBlockIndex.find(hashSyncCheckpoint);
    if (itCurrent == mapBlockIndex.end())
        return LogError("ValidateSyncCheckpoint: block index missing for current sync-checkpoint %s",
                        hashSyncCheckpoint.ToHex().c_str());
    auto itReceived = mapBlockIndex.find(hashCheckpoint);
    if (itReceived == mapBlockIndex.end())
        return LogError("ValidateSyncCheckpoint: block index missing for received sync-checkpoint %s",
                        hashCheckpoint.ToHex().c_str());
    const CBlockIndexEntry* pindexCurrent = itCurrent->second;
    const CBlockIndexEntry* pindexReceived = itReceived->second;

    if (pindexReceived->nHeight <= pindexCurrent->nHeight) {
        // Older or equal: it must be an ancestor of the current one.
        const CBlockIndexEntry* pindex = pindexCurrent;
        // With the current checkpoint at 500 and the received one at 480, twenty steps reach the
        // ancestor at 480. At equal heights no step is taken, and only the same block matches.
        while (pindex->nHeight > pindexReceived->nHeight) {
            pindex = pindex->pprev;
            if (!pindex)
                return LogError("ValidateSyncCheckpoint: pprev null - block index structure failure");
        }
        if (pindex->GetBlockHash() == hashCheckpoint)
            return false;
        hashRejectedCheckpoint = hashCheckpoint;
        return LogError("ValidateSyncCheckpoint: new sync-checkpoint %s is conflicting with current sync-checkpoint %s",
                        hashCheckpoint.ToHex().c_str(), hashSyncCheckpoint.ToHex().c_str());
    }

    // Newer: the current one must be its ancestor.
    const CBlockIndexEntry* pindex = pindexReceived;
    while (pindex->nHeight > pindexCurrent->nHeight) {
        pindex = pindex->pprev;
        if (!pindex)
            return LogError("ValidateSyncCheckpoint: pprev2 null - block index structure failure");
    }
    if (pindex->GetBlockHash() != hashSyncCheckpoint) {
        hashRejectedCheckpoint = hashCheckpoint;
        return LogError("ValidateSyncCheckpoint: new sync-checkpoint %s is not a descendant of current sync-checkpoint %s",
                        hashCheckpoint.ToHex().c_str(), hashSyncCheckpoint.ToHex().c_str());
    }
    return true;
}

bool WriteSyncCheckpoint(const uint256& hashCheckpoint)
{
    CTxDB txdb("r+");
    if (!txdb.TxnBegin())
        return LogError("WriteSyncCheckpoint(): TxnBegin failed");
    if (!txdb.WriteSyncCheckpoint(hashCheckpoint)) {
        txdb.TxnAbort();
        return LogError("WriteSyncCheckpoint(): failed to write to db sync checkpoint %s",
                        hashCheckpoint.ToHex().c_str());
    }
    if (!txdb.TxnCommit())
        return LogError("WriteSyncCheckpoint(): failed to commit to db sync checkpoint %s",
                        hashCheckpoint.ToHex().c_str());
    // Changed only after the commit, so a failed transaction leaves the previous checkpoint in
    // force in memory.
    hashSyncCheckpoint = hashCheckpoint;
    return true;
}

bool AcceptPendingSyncCheckpoint()
{
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    if (hashPendingSyncCheckpoint == 0)
        return false;
    auto it = mapBlockIndex.find(hashPendingSyncCheckpoint);
    if (it == mapBlockIndex.end())
        return false;
    // A refused checkpoint is dropped, whereas a failed read, switch or write below leaves it
    // pending for the next call.
    if (!ValidateSyncCheckpoint(hashPendingSyncCheckpoint)) {
        hashPendingSyncCheckpoint = uint256();
        pendingCheckpointMessage.SetNull();
        return false;
    }

    const MoveResult result = MoveBestChainOnto(it->second, "AcceptPendingSyncCheckpoint", "sync checkpoint");
    if (result == MoveResult::SWITCH_FAILED)
        hashRejectedCheckpoint = hashPendingSyncCheckpoint;
    if (result != MoveResult::OK)
        return false;

    if (!WriteSyncCheckpoint(hashPendingSyncCheckpoint))
        return LogError("AcceptPendingSyncCheckpoint(): failed to write sync checkpoint %s",
                        hashPendingSyncCheckpoint.ToHex().c_str());
    hashPendingSyncCheckpoint = uint256();
    lastCheckpointMessage = pendingCheckpointMessage;
    pendingCheckpointMessage.SetNull();
    WriteLog("AcceptPendingSyncCheckpoint : sync-checkpoint at %s\n", hashSyncCheckpoint.ToHex().c_str());

    // The message is null when the pending hash was a hard checkpoint, and then there is nothing
    // signed to relay.
    if (!lastCheckpointMessage.IsNull())
        RelayToAll(lastCheckpointMessage);
    return true;
}

// Tells whether a block built on pindexPrev agrees with the checkpoint. pindexPrev must not be
// null, as its height is read without a test when checkpoints are enforced.
bool CheckSync(const uint256& hashBlock, const CBlockIndexEntry* pindexPrev)
{
    if (!NetParams().fEnforceSyncCheckpoints)
        return true;
    const int nHeight = pindexPrev->nHeight + 1;

    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    // The assertion also keeps the operator[] lookup below from inserting a null entry for an
    // unknown hash.
    ALWAYS_ASSERT(mapBlockIndex.count(hashSyncCheckpoint));
    const CBlockIndexEntry* pindexSync = mapBlockIndex[hashSyncCheckpoint];

    // With the checkpoint at 100, a block at 105 starts from its parent at 104 and takes four
    // steps to 100, where the hash must be the checkpoint's.
    if (nHeight > pindexSync->nHeight) {
        const CBlockIndexEntry* pindex = pindexPrev;
        while (pindex->nHeight > pindexSync->nHeight) {
            pindex = pindex->pprev;
            if (!pindex)
                return LogError("CheckSync: pprev null - block index structure failure");
        }
        return pindex->nHeight == pindexSync->nHeight && pindex->GetBlockHash() == hashSyncCheckpoint;
    }
    if (nHeight == pindexSync->nHeight)
        return hashBlock == hashSyncCheckpoint;
    // Below the checkpoint only a block that is already indexed passes, so no new branch can start
    // there.
    return mapBlockIndex.count(hashBlock) != 0;
}

// Falls back to the hard checkpoints without calling ValidateSyncCheckpoint, so the stored
// checkpoint may move to a lower height or another branch.
bool ResetSyncCheckpoint()
{
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    const MapCheckpoints& checkpoints = NetParams().mapHardCheckpoints;
    // The map needs at least one entry, because rbegin of an empty map cannot be dereferenced.
    const uint256& hash = checkpoints.rbegin()->second;
    auto it = mapBlockIndex.find(hash);
    if (it != mapBlockIndex.end() && !it->second->IsInMainChain()) {
        WriteLog("ResetSyncCheckpoint: SetBestChain to hardened checkpoint %s\n", hash.ToHex().c_str());
        if (MoveBestChainOnto(it->second, "ResetSyncCheckpoint", "hardened checkpoint") != MoveResult::OK)
            return false;
    } else if (it == mapBlockIndex.end()) {
        hashPendingSyncCheckpoint = hash;
        pendingCheckpointMessage.SetNull();
        WriteLog("ResetSyncCheckpoint: pending for sync-checkpoint %s\n", hash.ToHex().c_str());
    }

    // Goes from the newest down to the first one on the best chain. With hard checkpoints at 100,
    // 200 and 300 and a chain that ends at 250, 300 becomes pending and 200 is stored meanwhile.
    for (auto itCheckpoint = checkpoints.rbegin(); itCheckpoint != checkpoints.rend(); ++itCheckpoint) {
        const uint256& hashCheckpoint = itCheckpoint->second;
        auto itIndex = mapBlockIndex.find(hashCheckpoint);
        if (itIndex == mapBlockIndex.end() || !itIndex->second->IsInMainChain())
            continue;
        if (!WriteSyncCheckpoint(hashCheckpoint))
            return LogError("ResetSyncCheckpoint: failed to write sync checkpoint %s", hashCheckpoint.ToHex().c_str());
        WriteLog("ResetSyncCheckpoint: sync-checkpoint reset to %s\n", hashCheckpoint.ToHex().c_str());
        return true;
    }
    return false;
}

// Accepts the pending block itself or the ancestor its parked chain waits for, the same two blocks
// that AskForCheckpointBlock may request.
bool IsWantedByPendingCheckpoint(const uint256& hashBlock)
{
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    if (hashPendingSyncCheckpoint == 0)
        return false;
    if (hashBlock == hashPendingSyncCheckpoint)
        return true;
    auto it = mapOrphanBlockPool.find(hashPendingSyncCheckpoint);
    return it != mapOrphanBlockPool.end() && hashBlock == FindOrphanMissingAncestor(it->second.get());
}

void RequestPendingCheckpointBlock(CPeer* pfrom)
{
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    // An indexed block only awaits acceptance and a parked one awaits its ancestor, so neither
    // needs fetching again.
    if (pfrom && hashPendingSyncCheckpoint != 0 && !mapBlockIndex.count(hashPendingSyncCheckpoint) &&
        !mapOrphanBlockPool.count(hashPendingSyncCheckpoint))
        pfrom->ScheduleGetData(CInv(MSG_BLOCK, hashPendingSyncCheckpoint));
}

// Stops at the first entry that is both AUTO_CHECKPOINT_SPAN older than the tip and
// AUTO_CHECKPOINT_DEPTH blocks below it. Genesis ends the walk even when it meets neither
// condition. pBestEntry must be set.
uint256 PickAutoSyncCheckpoint()
{
    const CBlockIndexEntry* pindex = pBestEntry;
    while (pindex->pprev && (pindex->GetBlockTime() + AUTO_CHECKPOINT_SPAN > pBestEntry->GetBlockTime() ||
                             pindex->nHeight + AUTO_CHECKPOINT_DEPTH > nBestHeight))
        pindex = pindex->pprev;
    return pindex->GetBlockHash();
}

bool SendSyncCheckpoint(const uint256& hashCheckpoint)
{
    CSyncCheckpoint checkpoint;
    checkpoint.hashCheckpoint = hashCheckpoint;
    // The hash must be set before this call, because the payload is a copy of the fields and it is
    // the payload that gets signed.
    checkpoint.vchPayload = checkpoint.SerializePayload();

    if (CSyncCheckpoint::strCheckpointPrivKey.empty())
        return LogError("SendSyncCheckpoint: Checkpoint master key unavailable.");
    if (!SignCheckpoint(checkpoint, CSyncCheckpoint::strCheckpointPrivKey))
        return LogError("SendSyncCheckpoint: Unable to sign checkpoint, check private key?");

    // Processing locally first tests the signature against the public key and holds back a
    // checkpoint this node cannot adopt. If its block is unknown the result is false, but the
    // message stays pending and AcceptPendingSyncCheckpoint can relay it later.
    if (!checkpoint.ProcessSyncCheckpoint(nullptr)) {
        WriteLog("WARNING: SendSyncCheckpoint: Failed to process checkpoint.\n");
        return false;
    }
    RelayToAll(checkpoint);
    return true;
}

// Makes a trial signature over the genesis hash and keeps the key only if that succeeds, so
// unusable text leaves the previous key in place. Whether the key matches strCheckpointPubKey is
// found out when SendSyncCheckpoint processes its own message.
bool InstallCheckpointSigningKey(const LockedString& strPrivKey)
{
    CSyncCheckpoint checkpoint;
    checkpoint.hashCheckpoint = GenesisHash();
    checkpoint.vchPayload = checkpoint.SerializePayload();
    if (!SignCheckpoint(checkpoint, strPrivKey))
        return false;
    CSyncCheckpoint::strCheckpointPrivKey = strPrivKey;
    return true;
}

}  // namespace Checkpoints
