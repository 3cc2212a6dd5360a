/*
 * Checks a block using only its own contents and the network clock, stopping at the first broken
 * rule. The order matters: the size test makes vtx[0] readable, and the coin generation and
 * coinstake tests come before the loop over all transactions. Besides its verdict, CheckBlock
 * leaves the merkle tree and the signature-operation counts in the block for later use.
 * VerifyBlockSignature is its last step for a proof-of-stake block's layout and takes the key from
 * the block's own coinstake.
 */
#include "chain/blockcheck.h"

#include "chain/difficulty.h"
#include "chain/kernel.h"
#include "chain/txcheck.h"
#include "crypto/key.h"
#include "script/destination.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"

#include <algorithm>
#include <vector>

bool CheckBlock(CBlock& block, bool fCheckProofOfWork, bool fCheckMerkleRoot, bool fCheckSignature)
{
    // An empty block has to stop here, since vtx[0] is read below. The count is compared before
    // the size, so a block with too many transactions is never serialized.
    if (block.vtx.empty() || block.vtx.size() > MAX_BLOCK_BYTES ||
        SerializedSize(block, STREAM_NETWORK, CLIENT_NUMBER) > MAX_BLOCK_BYTES) {
        block.nPenalty += 100;
        return LogError("CheckBlock() : size limits failed");
    }

    if (fCheckProofOfWork && block.IsProofOfWork() && !CheckProofOfWork(block.GetHash(), block.nBits)) {
        block.nPenalty += 50;
        return LogError("CheckBlock() : proof of work failed");
    }

    const int64_t nBlockTime = block.nTime;
    // Exactly 5400 seconds ahead still passes. A failure adds no points.
    if (nBlockTime > NetworkTime() + MAX_FUTURE_BLOCK_DRIFT)
        return LogError("CheckBlock() : block timestamp too far in the future");

    if (!block.vtx[0].IsCoinBase()) {
        block.nPenalty += 100;
        return LogError("CheckBlock() : first tx is not coinbase");
    }
    for (size_t i = 1; i < block.vtx.size(); i++) {
        if (block.vtx[i].IsCoinBase()) {
            block.nPenalty += 100;
            return LogError("CheckBlock() : more than one coinbase");
        }
    }

    if (nBlockTime > int64_t(block.vtx[0].nTime) + MAX_FUTURE_BLOCK_DRIFT) {
        block.nPenalty += 50;
        return LogError("CheckBlock() : coinbase timestamp is too early");
    }

    if (block.IsProofOfStake()) {
        const CTransaction& coinbase = block.vtx[0];
        // A proof-of-stake block can thus create no coins through its coin generation.
        if (coinbase.vout.size() != 1 || coinbase.vout[0].nValue != 0 || !coinbase.vout[0].scriptPubKey.empty()) {
            block.nPenalty += 100;
            return LogError("CheckBlock() : coinbase output not empty for proof-of-stake block");
        }
        // The second transaction is a coinstake: that is what makes the
        // block proof-of-stake.
        for (size_t i = 2; i < block.vtx.size(); i++) {
            if (block.vtx[i].IsCoinStake()) {
                block.nPenalty += 100;
                return LogError("CheckBlock() : more than one coinstake");
            }
        }
        if (!CheckCoinStakeTime(nBlockTime, block.vtx[1].nTime)) {
            block.nPenalty += 50;
            return LogError("CheckBlock() : coinstake timestamp violation nTimeBlock=%lld nTimeTx=%u",
                            static_cast<long long>(nBlockTime), block.vtx[1].nTime);
        }
        if (fCheckSignature && !VerifyBlockSignature(block)) {
            block.nPenalty += 100;
            return LogError("CheckBlock() : bad proof-of-stake block signature");
        }
    }

    for (CTransaction& tx : block.vtx) {
        if (!CheckTransaction(tx)) {
            // CheckTransaction leaves its points in the transaction, so they are carried over to
            // the block here.
            block.nPenalty += tx.nPenalty;
            return LogError("CheckBlock() : CheckTransaction failed");
        }
        // Together with the test of the coin generation's time above, this confines that time to
        // the 5400 seconds up to the block's: for a block at 10000, from 4600 to 10000.
        if (nBlockTime < int64_t(tx.nTime)) {
            block.nPenalty += 50;
            return LogError("CheckBlock() : block timestamp earlier than transaction timestamp");
        }
    }

    // The tree's leaves are the transaction ids: each transaction is hashed
    // once, for this test, the root's below and the connection after them.
    const uint256 hashRoot = block.BuildMerkleTree();
    // The leaves are the first vtx.size() entries of the tree. Sorting a copy brings equal ids
    // together (7, 3, 7 becomes 3, 7, 7) while the tree keeps the block's order, which readers of
    // the ids by position need.
    std::vector<uint256> vIds(block.vMerkleTree.begin(), block.vMerkleTree.begin() + block.vtx.size());
    std::sort(vIds.begin(), vIds.end());
    if (std::adjacent_find(vIds.begin(), vIds.end()) != vIds.end()) {
        block.nPenalty += 100;
        return LogError("CheckBlock() : duplicate transaction");
    }

    // At most 20 per byte of a block within the size limit: no wrap.
    uint32_t nSigOps = 0;
    // Entry n belongs to vtx[n], so the two must keep the same length and order.
    block.vLegacySigOps.resize(block.vtx.size());
    for (size_t nTx = 0; nTx < block.vtx.size(); nTx++) {
        block.vLegacySigOps[nTx] = CountLegacySigOps(block.vtx[nTx]);
        nSigOps += block.vLegacySigOps[nTx];
    }
    if (nSigOps > MAX_BLOCK_SIGOPS) {
        block.nPenalty += 100;
        return LogError("CheckBlock() : out-of-bounds SigOpCount");
    }

    // Leaving this test out skips only the comparison; the tree is built either way, as the
    // duplicate test needs it.
    if (fCheckMerkleRoot && block.hashMerkleRoot != hashRoot) {
        block.nPenalty += 100;
        return LogError("CheckBlock() : hashMerkleRoot mismatch");
    }
    return true;
}

bool VerifyBlockSignature(const CBlock& block)
{
    if (!block.IsProofOfStake())
        return false;
    const CTransaction& coinstake = block.vtx[1];

    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    // The script must hold the public key itself. An output paying to a key hash fails here,
    // whatever the signature, because a hash gives no key to verify with.
    if (!MatchScriptTemplate(coinstake.vout[1].scriptPubKey, type, vItems) || type != TEMPLATE_PUBKEY)
        return false;
    CKey key;
    if (!key.ImportPubKey(CPublicKey(vItems[0])))
        return false;
    if (block.vchBlockSig.empty())
        return false;
    return key.VerifyDer(block.GetHash(), block.vchBlockSig);
}
