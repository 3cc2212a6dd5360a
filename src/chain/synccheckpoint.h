// Sync checkpoints: a block hash that the checkpoint master (a node holding
// the master private key) signs and broadcasts in "checkpoint" messages.
// Every node checks the signature against the master public key built into
// it and makes the block its sync checkpoint: it moves its best chain onto
// the block when needed, stores the hash ("hashSyncCheckpoint" in the index)
// and relays the message; block acceptance then keeps new blocks on the
// chain through it (Checkpoints::CheckSync). A checkpoint for a block that
// is not indexed waits as the pending one until the block arrives.
//
// Lock order: cs_main, then Checkpoints::cs_hashSyncCheckpoint, then
// cs_vNodes, then a peer's send lock. Every entry point but the signing-key
// installation runs with cs_main held.
#ifndef QUORVELLA_CHAIN_SYNCCHECKPOINT_H
#define QUORVELLA_CHAIN_SYNCCHECKPOINT_H

#include "common/chainlock.h"
#include "support/allocators.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>
#include <vector>

class CBlockIndexEntry;
class CPeer;

// The signed part: 36 bytes, serialized in a network stream of protocol
// version 60013.
class CSyncCheckpointPayload
{
public:
    int32_t nVersion;
    uint256 hashCheckpoint;  // 0: a null message

    CSyncCheckpointPayload() { SetNull(); }
    void SetNull()
    {
        nVersion = 1;
        hashCheckpoint = uint256();
    }
    bool IsNull() const { return hashCheckpoint == 0; }

    // The payload bytes of these two fields.
    std::vector<unsigned char> SerializePayload() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(hashCheckpoint);
    }
};

// The message: the payload bytes and their DER signature, each a
// compact-size byte vector. nVersion and hashCheckpoint are filled from
// vchPayload only once the signature has been verified.
class CSyncCheckpoint : public CSyncCheckpointPayload
{
public:
    std::vector<unsigned char> vchPayload;
    std::vector<unsigned char> vchSignature;

    // The master public key: a 65-byte uncompressed point in hex.
    static std::string strCheckpointPubKey;
    // The master private key (hex of a DER private key), set only by
    // Checkpoints::InstallCheckpointSigningKey; empty: this node never signs.
    static LockedString strCheckpointPrivKey;

    void SetNull()
    {
        CSyncCheckpointPayload::SetNull();
        vchPayload.clear();
        vchSignature.clear();
    }

    // Verifies vchSignature over the double SHA-256 of vchPayload with the
    // master public key, then reads the fields from the first 36 bytes of
    // vchPayload (a shorter payload throws the stream's end-of-data failure).
    bool CheckSignature();

    // Takes the checkpoint (pfrom: the sender, null for one signed here):
    // true when it became the current one. A checkpoint for a block that is
    // not indexed becomes the pending one, and the sender is asked for the
    // block.
    bool ProcessSyncCheckpoint(CPeer* pfrom) REQUIRES(cs_main);

    // Sends the message to the peer unless it already knows this checkpoint.
    bool RelayTo(CPeer* pnode) const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(vchPayload);
        field(vchSignature);
    }
};

// What block acceptance does with a block that fails the sync-checkpoint
// check ("-cppolicy"): strict refuses it, advisory accepts it with the status
// warning, permissive accepts it silently. Set by the start-up.
enum CheckpointPolicy : int { CP_STRICT = 0, CP_ADVISORY = 1, CP_PERMISSIVE = 2 };
extern int nCheckpointPolicy;  // CP_STRICT until the start-up reads the option

namespace Checkpoints
{

// Automatic choice: at least this many seconds and blocks behind the best.
constexpr int64_t AUTO_CHECKPOINT_SPAN = 3600;
constexpr int AUTO_CHECKPOINT_DEPTH = 8;

extern CReentrantMutex cs_hashSyncCheckpoint;  // guards everything below
// The current one; indexed once loading is done.
extern uint256 hashSyncCheckpoint GUARDED_BY(cs_hashSyncCheckpoint);
// Received, its block not yet indexed; 0: none.
extern uint256 hashPendingSyncCheckpoint GUARDED_BY(cs_hashSyncCheckpoint);
// Conflicting or failed; never cleared.
extern uint256 hashRejectedCheckpoint GUARDED_BY(cs_hashSyncCheckpoint);
// The current one's message and the pending one's.
extern CSyncCheckpoint lastCheckpointMessage GUARDED_BY(cs_hashSyncCheckpoint);
extern CSyncCheckpoint pendingCheckpointMessage GUARDED_BY(cs_hashSyncCheckpoint);

// The entry of hashSyncCheckpoint; null (logged) when it is not indexed.
CBlockIndexEntry* GetSyncCheckpoint() REQUIRES(cs_main);

// Whether the received checkpoint lies on the chain through the current one,
// above it. An older or equal one is refused silently; a conflicting one is
// recorded in hashRejectedCheckpoint.
bool ValidateSyncCheckpoint(const uint256& hashCheckpoint) REQUIRES(cs_main, cs_hashSyncCheckpoint);

// Stores the hash as "hashSyncCheckpoint" and, once that is committed, makes
// it current. Takes no lock.
bool WriteSyncCheckpoint(const uint256& hashCheckpoint) REQUIRES(cs_hashSyncCheckpoint);

// After a block has been indexed: makes the pending checkpoint current when
// its block is now indexed and valid, and relays it to every peer.
bool AcceptPendingSyncCheckpoint() REQUIRES(cs_main);

// Whether the block (its hash, the entry of its parent) may join the chain:
// at the checkpoint's height only the checkpoint, below it only blocks
// already indexed, above it only descendants. Always true on the test
// network.
bool CheckSync(const uint256& hashBlock, const CBlockIndexEntry* pindexPrev) REQUIRES(cs_main);

// Falls back to the newest hard checkpoint on the best chain.
bool ResetSyncCheckpoint() REQUIRES(cs_main);

// Whether the block is the pending checkpoint's, or the one its parked
// orphan chain waits for.
bool IsWantedByPendingCheckpoint(const uint256& hashBlock) REQUIRES(cs_main);

// Asks the peer for the pending checkpoint's block when it is neither
// indexed nor parked.
void RequestPendingCheckpointBlock(CPeer* pfrom) REQUIRES(cs_main);

// The newest best-chain block at least AUTO_CHECKPOINT_DEPTH blocks and
// AUTO_CHECKPOINT_SPAN seconds behind the best block (the genesis on a short
// chain).
uint256 PickAutoSyncCheckpoint() REQUIRES(cs_main);

// Signs a checkpoint for the hash with the master private key, takes it and
// relays it to every peer.
bool SendSyncCheckpoint(const uint256& hashCheckpoint) REQUIRES(cs_main);

// Keeps the private key text when it signs a test message; logs nothing.
bool InstallCheckpointSigningKey(const LockedString& strPrivKey);

}  // namespace Checkpoints

#endif  // QUORVELLA_CHAIN_SYNCCHECKPOINT_H
