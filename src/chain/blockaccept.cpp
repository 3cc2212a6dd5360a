/*
 * Tests a block against the index entry of its parent, then writes it to a block file and indexes
 * it. The write comes after every test, so a rejected block takes no room in the files. The
 * position from WriteToDisk and the proof hash from the stake check go on to AddToBlockIndex,
 * which may move hashBestChain to this block; that value then decides whether peers hear of it.
 * CheckBlock has to pass first, because the first input of vtx[0] is read here without a test.
 */
#include "chain/blockaccept.h"

#include "chain/bestchain.h"
#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/checkpoints.h"
#include "chain/diskspace.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/retarget.h"
#include "chain/synccheckpoint.h"
#include "common/uisignals.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "primitives/script.h"
#include "support/log.h"

#include <algorithm>
#include <exception>

bool AcceptBlock(CBlock& block)
{
    const uint256 hash = block.GetHash();
    if (mapBlockIndex.count(hash))
        return LogError("AcceptBlock() : block already in mapBlockIndex");

    auto itPrev = mapBlockIndex.find(block.hashPrevBlock);
    if (itPrev == mapBlockIndex.end()) {
        block.nPenalty += 10;
        return LogError("AcceptBlock() : prev block not found");
    }
    const CBlockIndexEntry* pindexPrev = itPrev->second;
    const int nHeight = pindexPrev->nHeight + 1;

    // The two ranges overlap: heights 3000 to 3000000 take either kind, lower ones only
    // proof-of-work, higher ones only proof-of-stake.
    if (block.IsProofOfStake() && nHeight < FIRST_PROOF_OF_STAKE_HEIGHT) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : reject proof-of-stake at height %d", nHeight);
    }
    if (block.IsProofOfWork() && nHeight > LAST_PROOF_OF_WORK_HEIGHT) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : reject proof-of-work at height %d", nHeight);
    }

    // CheckBlock measures the work against the nBits the block itself claims; this comparison ties
    // that claim to the chain. It is an equality, so a harder target than required fails too.
    if (block.nBits != ComputeNextTargetBits(pindexPrev, block.IsProofOfStake())) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : incorrect %s", block.IsProofOfStake() ? "proof-of-stake" : "proof-of-work");
    }

    const int64_t nBlockTime = block.nTime;
    // The time must be strictly after the median but may lie up to 5400 seconds before the
    // parent's: with a parent at 100000, 94600 passes the second test and 94599 fails.
    if (nBlockTime <= pindexPrev->GetMedianTimePast() || nBlockTime + MAX_FUTURE_BLOCK_DRIFT < pindexPrev->GetBlockTime())
        return LogError("AcceptBlock() : block's timestamp is too early");

    for (const CTransaction& tx : block.vtx) {
        if (!tx.IsFinal(nHeight, nBlockTime)) {
            block.nPenalty += 10;
            return LogError("AcceptBlock() : contains a non-final transaction");
        }
    }

    if (!Checkpoints::MatchesHardCheckpoint(nHeight, hash)) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : rejected by hardened checkpoint lock-in at %d", nHeight);
    }

    // Keeps its initial value for a proof-of-work block and is handed to AddToBlockIndex like
    // that.
    uint256 hashProof;
    if (block.IsProofOfStake()) {
        uint256 targetProofOfStake;
        if (!CheckProofOfStake(block.vtx[1], block.nBits, hashProof, targetProofOfStake)) {
            WriteLog("WARNING: ProcessBlock(): check proof-of-stake failed for block %s\n", hash.ToHex().c_str());
            return false;
        }
    }

    // A block off the chain through the sync checkpoint: the policy decides.
    if (!Checkpoints::CheckSync(hash, pindexPrev)) {
        // A policy that is neither strict nor advisory lets the block pass without a warning.
        if (nCheckpointPolicy == CP_STRICT)
            return LogError("AcceptBlock() : rejected by synchronized checkpoint");
        if (nCheckpointPolicy == CP_ADVISORY)
            strStatusWarning.Set(LocalizeText("WARNING: syncronized checkpoint violation detected, but skipped!"));
    }

    // The coin generation starts with the push of the height.
    CScript scriptHeight;
    scriptHeight.AppendInteger(nHeight);
    const CScript& scriptSig = block.vtx[0].vin[0].scriptSig;
    // Only the start of the script is fixed, and more may follow. The size test comes first
    // because std::equal reads as many bytes as scriptHeight has.
    if (scriptSig.size() < scriptHeight.size() || !std::equal(scriptHeight.begin(), scriptHeight.end(), scriptSig.begin())) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : block height mismatch in coinbase");
    }

    if (!EnsureDiskSpace(SerializedSize(block, STREAM_DISK, CLIENT_NUMBER)))
        return LogError("AcceptBlock() : out of disk space");

    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    bool fWritten = false;
    // An exception while writing leaves fWritten false, so both kinds of failure end in the same
    // return below.
    try {
        fWritten = WriteToDisk(block, nFile, nBlockPos);
    } catch (const std::exception& e) {
        LogError("AcceptBlock() : %s", e.what());
    }
    if (!fWritten)
        return LogError("AcceptBlock() : WriteToDisk failed");

    if (!AddToBlockIndex(block, nFile, nBlockPos, hashProof))
        return LogError("AcceptBlock() : AddToBlockIndex failed");

    // False for a block stored on a side branch, which is therefore not announced.
    if (hashBestChain == hash) {
        LOCK(cs_vNodes);
        for (CPeer* pnode : vNodes) {
            // The peer's height is its own claim: no arithmetic on it may wrap.
            const int64_t nThreshold = pnode->nStartingHeight != -1 ? int64_t(pnode->nStartingHeight) - 2000
                                                                    : Checkpoints::LastHardCheckpointHeight();
            // A peer that claimed height 10000 gets the announcement once the best height is above
            // 8000.
            if (nBestHeight > nThreshold)
                pnode->QueueInventory(CInv(MSG_BLOCK, hash));
        }
    }

    Checkpoints::AcceptPendingSyncCheckpoint();
    return true;
}
