/*
 * Takes one block through refusal of repeats, context-free checks and a minimum-work test, then
 * either parks it as an orphan or accepts it. The order matters: cheap lookups come first, and
 * nothing is parked or accepted before CheckBlock has passed. An accepted block releases the
 * parked blocks that name it as parent, generation by generation. State is shared through the
 * block index, the orphan maps and the sets of seen stakes, all used under cs_main.
 */
#include "chain/blockprocess.h"

#include "chain/blockaccept.h"
#include "chain/blockcheck.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/orphans.h"
#include "chain/difficulty.h"
#include "chain/status.h"
#include "chain/synccheckpoint.h"
#include "crypto/bignum.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "support/log.h"

#include <deque>
#include <vector>

bool ProcessBlock(CPeer* pfrom, CBlock* pblock)
{
    const uint256 hash = pblock->GetHash();
    auto itKnown = mapBlockIndex.find(hash);
    if (itKnown != mapBlockIndex.end())
        return LogError("ProcessBlock() : already have block %d %s", itKnown->second->nHeight,
                        ShortHash(hash).c_str());
    if (mapOrphanBlockPool.count(hash))
        return LogError("ProcessBlock() : already have block (orphan) %s", ShortHash(hash).c_str());

    // A repeated stake is allowed only for a block that parked children or
    // the pending checkpoint are waiting for.
    const bool fAwaited = mapOrphanBlockPoolByPrev.count(hash) != 0 || Checkpoints::IsWantedByPendingCheckpoint(hash);
    // Refusing an awaited block here would leave its parked children or the pending checkpoint
    // without the block they need.
    if (pblock->IsProofOfStake() && setSeenStakes.count(pblock->GetProofOfStake()) && !fAwaited)
        return LogError("ProcessBlock() : duplicate proof-of-stake (%s, %d) for block %s",
                        pblock->GetProofOfStake().first.ToString().c_str(), pblock->GetProofOfStake().second,
                        hash.ToHex().c_str());

    if (!CheckBlock(*pblock))
        return LogError("ProcessBlock() : CheckBlock FAILED");

    // A block off the best block must carry at least the work the span since
    // the sync checkpoint allows.
    const CBlockIndexEntry* pcheckpoint = Checkpoints::GetSyncCheckpoint();
    if (pcheckpoint && pblock->hashPrevBlock != hashBestChain && !Checkpoints::IsWantedByPendingCheckpoint(hash)) {
        const int64_t nSpan = int64_t(pblock->nTime) - pcheckpoint->GetBlockTime();
        const CBlockIndexEntry* pindex = pcheckpoint;
        const bool fStake = pblock->IsProofOfStake();
        // The two kinds of proof are compared only with their own kind, so the walk looks for the
        // nearest block of the same kind at or before the checkpoint. It stops at the genesis even
        // if that is of the other kind.
        while (pindex->IsProofOfStake() != fStake && pindex->pprev)
            pindex = pindex->pprev;
        CBigNum bnRequired;
        bnRequired.FromCompact(fStake ? EasiestStakeBits(pindex->nBits, nSpan) : EasiestWorkBits(pindex->nBits, nSpan));
        CBigNum bnNewBlock;
        bnNewBlock.FromCompact(pblock->nBits);
        // These are targets, so the larger number is the easier one and means too little work.
        if (bnNewBlock > bnRequired) {
            pblock->nPenalty += 100;
            return LogError("ProcessBlock() : block with too little %s", fStake ? "proof-of-stake" : "proof-of-work");
        }
    }

    if (!IsInitialSync())
        Checkpoints::RequestPendingCheckpointBlock(pfrom);

    if (!mapBlockIndex.count(pblock->hashPrevBlock)) {
        WriteLog("ProcessBlock: ORPHAN BLOCK, prev=%s\n", ShortHash(pblock->hashPrevBlock).c_str());
        // Parked blocks have their own set of stakes, apart from the one consulted above for every
        // block.
        if (pblock->IsProofOfStake() && setSeenOrphanStakes.count(pblock->GetProofOfStake()) && !fAwaited)
            return LogError("ProcessBlock() : duplicate proof-of-stake (%s, %d) for orphan block %s",
                            pblock->GetProofOfStake().first.ToString().c_str(), pblock->GetProofOfStake().second,
                            hash.ToHex().c_str());
        const CBlock* pparked = StoreOrphanBlock(*pblock);
        if (pfrom) {
            SendGetBlocks(*pfrom, pBestEntry, FindOrphanRoot(pparked));
            // "getblocks" may not bring an ancestor refused earlier as a
            // repeated stake.
            if (!IsInitialSync())
                pfrom->ScheduleGetData(CInv(MSG_BLOCK, FindOrphanMissingAncestor(pparked)));
        }
        // Parking counts as success, so true does not tell the caller that the block is in the
        // index.
        return true;
    }

    if (!AcceptBlock(*pblock))
        return LogError("ProcessBlock() : AcceptBlock FAILED");

    // The parked blocks that waited for this one, and for those in turn.
    std::deque<uint256> queue(1, hash);
    // If B and C wait for A, and D waits for B, the queue starts with A, then holds B and C, and D
    // is tried when B is taken out. A loop keeps a long parked chain from using up the call stack.
    while (!queue.empty()) {
        const uint256 hashPrev = queue.front();
        queue.pop_front();
        // The children are gathered before any is dropped, because erasing from the map during the
        // walk could invalidate its iterators.
        std::vector<CBlock*> vChildren;
        auto range = mapOrphanBlockPoolByPrev.equal_range(hashPrev);
        for (auto it = range.first; it != range.second; ++it)
            vChildren.push_back(it->second);
        for (CBlock* pchild : vChildren) {
            // Taken before the drop below, after which the child is no longer used.
            const uint256 hashChild = pchild->GetHash();
            if (AcceptBlock(*pchild))
                queue.push_back(hashChild);
            // A child leaves the pool whether accepted or refused. A refused one is not queued, so
            // blocks waiting for it are not tried in this pass.
            DropOrphanBlock(hashChild);
        }
    }

    WriteLog("ProcessBlock: ACCEPTED\n");

    // The checkpoint master checkpoints what its peers send.
    if (pfrom && !CSyncCheckpoint::strCheckpointPrivKey.empty())
        Checkpoints::SendSyncCheckpoint(Checkpoints::PickAutoSyncCheckpoint());
    return true;
}
