/*
 * Decides whether a coin stake may make a block, and derives the modifiers this depends on.
 * CheckProofOfStake loads the staked transaction and its block; CheckStakeKernelHash then hashes
 * their data with the modifier from GetKernelStakeModifier and compares the result with a target
 * scaled by value and age. ComputeNextStakeModifier makes the modifiers, drawing up to 64 recent
 * blocks and taking one bit from each. ComputeStakeModifierChecksum chains them from parent to
 * child for comparison with built-in checkpoints. The lookups and walks use mapBlockIndex and its
 * entries' links, which must not change meanwhile.
 */
#include "chain/kernel.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainsettings.h"
#include "chain/difficulty.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "primitives/amount.h"
#include "script/sign.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char* const pszTimeFormat = "%Y-%m-%d %H:%M:%S UTC";

std::string FormatTime(int64_t nTime) { return FormatUtcTime(pszTimeFormat, nTime); }

// The %llx format needs this exact type, while uint64_t is unsigned long on some platforms.
unsigned long long Hex64(uint64_t n) { return static_cast<unsigned long long>(n); }

// The last generated modifier at or before pindex, and the time of the
// entry that generated it.
bool GetLastStakeModifier(const CBlockIndexEntry* pindex, uint64_t& nStakeModifier, int64_t& nModifierTime)
{
    // Stops at the genesis at the latest. If not even that generated a modifier, the call fails
    // and leaves both results untouched.
    while (pindex->pprev && !pindex->GeneratedStakeModifier())
        pindex = pindex->pprev;
    if (!pindex->GeneratedStakeModifier())
        return LogError("GetLastStakeModifier: no generation at genesis block");
    nStakeModifier = pindex->nStakeModifier;
    nModifierTime = pindex->GetBlockTime();
    return true;
}

}  // namespace

int64_t GetModifierSelectionSection(int nSection)
{
    // A larger section would make 63u - n wrap around.
    ALWAYS_ASSERT(nSection >= 0 && nSection < 64);
    const uint32_t n = static_cast<uint32_t>(nSection);
    // Sections grow with their number: section 0 gets 63/189, a third of the interval, and section
    // 63 gets 63/63, all of it. Multiplying before dividing keeps the rounding down to less than a
    // second.
    return nModifierIntervalSecs * 63u / (63u + (63u - n) * 2u);
}

int64_t GetModifierSelectionInterval()
{
    int64_t nSelectionInterval = 0;
    // Each section is rounded down by itself, so adding them up gives exactly the distance the 64
    // rounds cover.
    for (int nSection = 0; nSection < 64; nSection++)
        nSelectionInterval += GetModifierSelectionSection(nSection);
    return nSelectionInterval;
}

int64_t ComputeStakeAgeWeight(int64_t nIntervalBeginning, int64_t nIntervalEnd)
{
    // Only the upper end is capped; a span shorter than nMinStakeAge gives a negative weight.
    return std::min<int64_t>(nIntervalEnd - nIntervalBeginning - NetParams().nMinStakeAge, nMaxStakeAge);
}

bool CheckCoinStakeTime(int64_t nTimeBlock, int64_t nTimeTx)
{
    return nTimeBlock == nTimeTx;
}

bool GetKernelStakeModifier(const uint256& hashBlockFrom, uint64_t& nStakeModifier,
                            int& nStakeModifierHeight, int64_t& nStakeModifierTime,
                            bool fPrintProofOfStake)
{
    // Stays 0 on every failure, whereas the height and time may already be set by then.
    nStakeModifier = 0;
    auto mi = mapBlockIndex.find(hashBlockFrom);
    if (mi == mapBlockIndex.end())
        return LogError("GetKernelStakeModifier() : block not indexed");
    const CBlockIndexEntry* pindexFrom = mi->second;
    nStakeModifierHeight = pindexFrom->nHeight;
    nStakeModifierTime = pindexFrom->GetBlockTime();
    const int64_t nSelectionInterval = GetModifierSelectionInterval();
    const CBlockIndexEntry* pindex = pindexFrom;
    // Goes forward from the staked block to the first generated modifier at least one selection
    // interval younger. The time advances only at entries that generated one, so the others are
    // stepped over. The modifier thus rests on blocks that came after the coin's own.
    while (nStakeModifierTime < pindexFrom->GetBlockTime() + nSelectionInterval) {
        // The best chain ends here, or the block was never on it. The call fails either way; the
        // condition decides only whether the failure is logged.
        if (!pindex->pnextBest) {
            if (fPrintProofOfStake ||
                pindex->GetBlockTime() + NetParams().nMinStakeAge - nSelectionInterval > NetworkTime())
                return LogError("GetKernelStakeModifier() : reached best block %s at height %d from block %s",
                                pindex->GetBlockHash().ToHex().c_str(), pindex->nHeight,
                                hashBlockFrom.ToHex().c_str());
            return false;
        }
        pindex = pindex->pnextBest;
        if (pindex->GeneratedStakeModifier()) {
            nStakeModifierHeight = pindex->nHeight;
            nStakeModifierTime = pindex->GetBlockTime();
        }
    }
    // With a positive interval the loop can end only on an entry that generated its modifier, so
    // this is the one the reported height and time belong to.
    nStakeModifier = pindex->nStakeModifier;
    return true;
}

bool CheckStakeKernelHash(uint32_t nBits, const CBlock& blockFrom, uint32_t nTxPrevOffset,
                          const CTransaction& txPrev, const COutPoint& prevout, uint32_t nTimeTx,
                          uint256& hashProofOfStake, uint256& targetProofOfStake,
                          bool fPrintProofOfStake)
{
    if (nTimeTx < txPrev.nTime)
        return LogError("CheckStakeKernelHash() : nTime violation");
    const uint32_t nTimeBlockFrom = blockFrom.nTime;
    // The minimum age counts from the time of the block, while the weight below counts from the
    // time of the transaction.
    if (nTimeBlockFrom + NetParams().nMinStakeAge > nTimeTx)
        return LogError("CheckStakeKernelHash() : min age violation");

    CBigNum bnTargetPerCoinDay;
    bnTargetPerCoinDay.FromCompact(nBits);
    // The caller must pass a prevout whose n lies within txPrev.vout.
    const int64_t nValueIn = txPrev.vout[prevout.n].nValue;
    const uint256 hashBlockFrom = blockFrom.GetHash();
    // 500 coins aged 3 days beyond the minimum weigh 1500 coin-days, so their target is 1500 times
    // that of nBits. Fractions are dropped: less than one coin-day weighs 0. The product is formed
    // in CBigNum because units times seconds can exceed 64 bits.
    CBigNum bnCoinDayWeight = CBigNum(nValueIn) * CBigNum(ComputeStakeAgeWeight(txPrev.nTime, nTimeTx));
    bnCoinDayWeight = bnCoinDayWeight / CBigNum(UNITS_PER_COIN);
    bnCoinDayWeight = bnCoinDayWeight / CBigNum(int64_t(86400));
    const CBigNum bnWeightedTarget = bnCoinDayWeight * bnTargetPerCoinDay;
    targetProofOfStake = bnWeightedTarget.ToUint256();

    uint64_t nStakeModifier = 0;
    int nStakeModifierHeight = 0;
    int64_t nStakeModifierTime = 0;
    if (!GetKernelStakeModifier(hashBlockFrom, nStakeModifier, nStakeModifierHeight, nStakeModifierTime,
                                fPrintProofOfStake))
        return false;

    CDoubleShaWriter ss(STREAM_HASH, 0);
    // The order and width of these fields define the hash, so changing either would invalidate
    // existing stakes. For a given coin only nTimeTx is left to vary, which gives it one try per
    // second.
    ss << nStakeModifier << nTimeBlockFrom << nTxPrevOffset << txPrev.nTime << prevout.n << nTimeTx;
    hashProofOfStake = ss.GetHash();

    // The lookup needs no test for a missing entry, as GetKernelStakeModifier has already found
    // this hash.
    auto LogUsing = [&]() REQUIRES(cs_main) {
        WriteLog("CheckStakeKernelHash() : using modifier 0x%016llx at height=%d timestamp=%s for block from "
                 "height=%d timestamp=%s\n",
                 Hex64(nStakeModifier), nStakeModifierHeight, FormatTime(nStakeModifierTime).c_str(),
                 mapBlockIndex.find(hashBlockFrom)->second->nHeight, FormatTime(nTimeBlockFrom).c_str());
    };
    auto LogKernel = [&](const char* pszWhat) {
        WriteLog("CheckStakeKernelHash() : %s modifier=0x%016llx nTimeBlockFrom=%u nTxPrevOffset=%u "
                 "nTimeTxPrev=%u nPrevout=%u nTimeTx=%u hashProof=%s\n",
                 pszWhat, Hex64(nStakeModifier), nTimeBlockFrom, nTxPrevOffset, txPrev.nTime, prevout.n, nTimeTx,
                 hashProofOfStake.ToHex().c_str());
    };
    // When printing is asked for, the kernel is logged before the comparison, so failures show
    // too; otherwise debug output logs only those that pass.
    if (fPrintProofOfStake) {
        LogUsing();
        LogKernel("check");
    }

    // Compared as big numbers, since the weighted target may outgrow the 256 bits of
    // targetProofOfStake.
    if (CBigNum(hashProofOfStake) > bnWeightedTarget)
        return false;
    if (fDebugOutput && !fPrintProofOfStake) {
        LogUsing();
        LogKernel("pass");
    }
    return true;
}

bool CheckProofOfStake(CTransaction& tx, uint32_t nBits, uint256& hashProofOfStake,
                       uint256& targetProofOfStake)
{
    // Tested first, because the code below takes input 0 to be the stake.
    if (!tx.IsCoinStake())
        return LogError("CheckProofOfStake() : called on non-coinstake %s", tx.GetHash().ToHex().c_str());

    const CTxIn& txin = tx.vin[0];
    CTxDB txdb("r");
    CTransaction txPrev;
    CTxIndexEntry txindex;
    if (!ReadFromDisk(txPrev, txdb, txin.prevout, txindex)) {
        // The previous transaction may simply be unknown to this node, so the penalty is small. A
        // bad signature below is a definite fault of the transaction and adds 100.
        tx.nPenalty += 1;
        return LogError("CheckProofOfStake() : INFO: read txPrev failed");
    }
    if (!VerifySignature(txPrev, tx, 0, 0)) {
        tx.nPenalty += 100;
        return LogError("CheckProofOfStake() : VerifySignature failed on coinstake %s", tx.GetHash().ToHex().c_str());
    }

    CBlock block;
    // Failing to read a block from the local disk says nothing about the transaction, so no
    // penalty is added.
    if (!ReadFromDisk(block, txindex.pos.nFile, txindex.pos.nBlockPos, false)) {
        if (fDebugOutput)
            LogError("CheckProofOfStake() : read block failed");
        return false;
    }
    // The difference is the transaction's offset inside its block: a block at 1000 with the
    // transaction at 1081 gives 81. Absolute positions depend on how a node stored its blocks, so
    // hashing them would make nodes disagree.
    if (!CheckStakeKernelHash(nBits, block, txindex.pos.nTxPos - txindex.pos.nBlockPos, txPrev, txin.prevout,
                              tx.nTime, hashProofOfStake, targetProofOfStake, fDebugOutput)) {
        tx.nPenalty += 1;
        return LogError("CheckProofOfStake() : INFO: check kernel failed on coinstake %s, hashProof=%s",
                        tx.GetHash().ToHex().c_str(), hashProofOfStake.ToHex().c_str());
    }
    return true;
}

namespace {

// A candidate of the lottery with what the rounds of one modifier ask of
// it: its entry (null when the hash is not indexed), its selection hash,
// which stays the same for every round (the previous modifier does), and
// whether a round chose it already.
struct ScoredCandidate {
    int64_t nTime;
    uint256 hashBlock;
    const CBlockIndexEntry* pindex;
    uint256 hashSelection;
    bool fSelected;

    bool operator<(const ScoredCandidate& other) const
    {
        // The hash settles equal times, so every node sorts the same candidates alike.
        return nTime != other.nTime ? nTime < other.nTime : hashBlock < other.hashBlock;
    }
};

// The double SHA-256 of the entry's proof hash (its block hash for proof of
// work) and the previous modifier, shifted right by 32 for proof of stake.
uint256 SelectionHash(const CBlockIndexEntry* pindex, uint64_t nStakeModifierPrev)
{
    const uint256 hashProof = pindex->IsProofOfStake() ? pindex->hashProof : pindex->GetBlockHash();
    CDoubleShaWriter ss(STREAM_HASH, 0);
    ss << hashProof << nStakeModifierPrev;
    uint256 hashSelection = ss.GetHash();
    // The lowest hash wins a round, and the shift makes this one 2^32 times smaller, so
    // proof-of-stake entries nearly always beat proof-of-work ones.
    if (pindex->IsProofOfStake())
        hashSelection >>= 32;
    return hashSelection;
}

// One round of the lottery over candidates sorted by time, then hash: the
// position of the chosen one in nChosen.
bool SelectFromScored(const std::vector<ScoredCandidate>& vSorted, int64_t nSelectionIntervalStop, size_t& nChosen)
{
    bool fSelected = false;
    uint256 hashBest;
    for (size_t i = 0; i < vSorted.size(); i++) {
        const ScoredCandidate& candidate = vSorted[i];
        // Tested before the stop and the chosen mark, so an unindexed candidate fails the round as
        // soon as the scan reaches it.
        if (candidate.pindex == nullptr)
            return LogError("SelectBlockFromCandidates: failed to find block index for candidate block %s",
                            candidate.hashBlock.ToHex().c_str());
        // The stop applies only once something has been found. With a stop of 100 and candidates
        // at 90 (already chosen), 120 and 130, the one at 120 is taken and the scan ends at 130.
        if (fSelected && candidate.pindex->GetBlockTime() > nSelectionIntervalStop)
            break;
        if (candidate.fSelected)
            continue;
        // The strict comparison keeps the earlier candidate when two hashes are equal.
        if (!fSelected || candidate.hashSelection < hashBest) {
            hashBest = candidate.hashSelection;
            nChosen = i;
        }
        fSelected = true;
    }
    if (fDebugOutput && ChainSettings().fPrintStakeModifier)
        WriteLog("SelectBlockFromCandidates: selection hash=%s\n", hashBest.ToHex().c_str());
    // False only when there are no candidates or all of them were chosen before; nChosen is then
    // left as it was.
    return fSelected;
}

}  // namespace

bool SelectBlockFromCandidates(const std::vector<StakeCandidate>& vSortedByTimestamp,
                               const std::map<uint256, const CBlockIndexEntry*>& mapSelected,
                               int64_t nSelectionIntervalStop, uint64_t nStakeModifierPrev,
                               const CBlockIndexEntry*& pindexSelected)
{
    pindexSelected = nullptr;
    std::vector<ScoredCandidate> vScored;
    vScored.reserve(vSortedByTimestamp.size());
    for (const StakeCandidate& item : vSortedByTimestamp) {
        auto mi = mapBlockIndex.find(item.second);
        // An unindexed hash is kept with a null entry instead of being dropped, so that
        // SelectFromScored can report it.
        ScoredCandidate candidate{item.first, item.second, nullptr, uint256(), false};
        if (mi != mapBlockIndex.end()) {
            candidate.pindex = mi->second;
            candidate.hashSelection = SelectionHash(mi->second, nStakeModifierPrev);
            candidate.fSelected = mapSelected.count(item.second) != 0;
        }
        // The caller's order is kept, not sorted again: the input must already be ascending by
        // time, then hash.
        vScored.push_back(candidate);
    }
    size_t nChosen = 0;
    if (!SelectFromScored(vScored, nSelectionIntervalStop, nChosen))
        return false;
    pindexSelected = vScored[nChosen].pindex;
    return true;
}

bool ComputeNextStakeModifier(const CBlockIndexEntry* pindexPrev, uint64_t& nStakeModifier,
                              bool& fGeneratedStakeModifier)
{
    nStakeModifier = 0;
    fGeneratedStakeModifier = false;
    if (!pindexPrev) {
        // The genesis counts as having generated modifier 0, which gives GetLastStakeModifier a
        // place to stop.
        fGeneratedStakeModifier = true;
        return true;
    }

    int64_t nModifierTime = 0;
    // From here nStakeModifier holds the previous modifier, which is also the result when no new
    // one is due.
    if (!GetLastStakeModifier(pindexPrev, nStakeModifier, nModifierTime))
        return LogError("ComputeNextStakeModifier: unable to get last modifier");
    if (fDebugOutput)
        WriteLog("ComputeNextStakeModifier: prev modifier=0x%016llx time=%s\n", Hex64(nStakeModifier),
                 FormatTime(nModifierTime).c_str());
    const int64_t nInterval = nModifierIntervalSecs;
    // Whole interval numbers are compared, not elapsed time. Were nInterval 600, times 1190 and
    // 1210 would fall into intervals 1 and 2 and call for a new modifier, while 1210 and 1790 both
    // fall into 2 and keep the old one.
    if (nModifierTime / nInterval >= pindexPrev->GetBlockTime() / nInterval)
        return true;

    // The candidates: the entries of the selection interval before the new
    // modifier interval, sorted by time and then hash.
    std::vector<ScoredCandidate> vSortedByTimestamp;
    // Only an estimate from the block spacing; the vector grows if more candidates turn up.
    vSortedByTimestamp.reserve(64 * nModifierIntervalSecs / nTargetSpacing);
    const int64_t nSelectionIntervalStart =
        (pindexPrev->GetBlockTime() / nInterval) * nInterval - GetModifierSelectionInterval();
    const CBlockIndexEntry* pindex = pindexPrev;
    // Ends at the first entry older than the start, even if one further back has a later time.
    while (pindex && pindex->GetBlockTime() >= nSelectionIntervalStart) {
        // The previous modifier is the same in all rounds, so each selection hash is computed once
        // here.
        vSortedByTimestamp.push_back(ScoredCandidate{pindex->GetBlockTime(), pindex->GetBlockHash(), pindex,
                                                     SelectionHash(pindex, nStakeModifier), false});
        pindex = pindex->pprev;
    }
    // Used only for the printed map; 0 when the walk went past the genesis.
    const int nHeightFirstCandidate = pindex ? pindex->nHeight + 1 : 0;
    std::sort(vSortedByTimestamp.begin(), vSortedByTimestamp.end());

    const bool fPrintModifier = fDebugOutput && ChainSettings().fPrintStakeModifier;
    uint64_t nStakeModifierNew = 0;
    int64_t nSelectionIntervalStop = nSelectionIntervalStart;
    std::map<uint256, const CBlockIndexEntry*> mapSelected;
    // With fewer than 64 candidates there are fewer rounds, and the upper bits of the modifier
    // stay 0. It also ensures that every round still has an unchosen candidate.
    const int nRounds = static_cast<int>(std::min<size_t>(64, vSortedByTimestamp.size()));
    for (int nRound = 0; nRound < nRounds; nRound++) {
        // The stop moves on by one section a round, so later rounds may also pick younger blocks.
        // After 64 rounds it has reached the start of the current modifier interval.
        nSelectionIntervalStop += GetModifierSelectionSection(nRound);
        size_t nChosen = 0;
        if (!SelectFromScored(vSortedByTimestamp, nSelectionIntervalStop, nChosen))
            return LogError("ComputeNextStakeModifier: unable to select block at round %d", nRound);
        // Marked at once, so that no later round draws the same block again.
        vSortedByTimestamp[nChosen].fSelected = true;
        const CBlockIndexEntry* pindexSelected = vSortedByTimestamp[nChosen].pindex;
        // Round nRound fills bit nRound: entropy bits 1, 0, 1 in the first three rounds give 5.
        // The cast comes before the shift because the rounds go up to 63.
        nStakeModifierNew |= static_cast<uint64_t>(pindexSelected->GetStakeEntropyBit()) << nRound;
        if (fPrintModifier) {
            mapSelected.insert(std::make_pair(pindexSelected->GetBlockHash(), pindexSelected));
            WriteLog("ComputeNextStakeModifier: selected round %d stop=%s height=%d bit=%d\n", nRound,
                     FormatTime(nSelectionIntervalStop).c_str(), pindexSelected->nHeight,
                     static_cast<int>(pindexSelected->GetStakeEntropyBit()));
        }
    }

    if (fPrintModifier) {
        // "-" for a proof-of-work entry, "=" for a proof-of-stake entry, and
        // "W" or "S" for the selected ones.
        std::string strSelectionMap(pindexPrev->nHeight - nHeightFirstCandidate + 1, '-');
        for (pindex = pindexPrev; pindex && pindex->nHeight >= nHeightFirstCandidate; pindex = pindex->pprev) {
            if (pindex->IsProofOfStake())
                strSelectionMap[pindex->nHeight - nHeightFirstCandidate] = '=';
        }
        // Done after the loop above, so the mark of a selected block replaces its plain one.
        for (const auto& item : mapSelected)
            strSelectionMap[item.second->nHeight - nHeightFirstCandidate] = item.second->IsProofOfStake() ? 'S' : 'W';
        WriteLog("ComputeNextStakeModifier: selection height [%d, %d] map %s\n", nHeightFirstCandidate,
                 pindexPrev->nHeight, strSelectionMap.c_str());
    }
    if (fDebugOutput)
        WriteLog("ComputeNextStakeModifier: new modifier=0x%016llx time=%s\n", Hex64(nStakeModifierNew),
                 FormatTime(pindexPrev->GetBlockTime()).c_str());

    // Assigned only now, since the selection hashes needed the previous modifier that was held
    // here.
    nStakeModifier = nStakeModifierNew;
    fGeneratedStakeModifier = true;
    return true;
}

uint32_t ComputeStakeModifierChecksum(const CBlockIndexEntry* pindex)
{
    // Only the genesis may lack a parent; any other such entry would start a checksum chain of its
    // own.
    ALWAYS_ASSERT(pindex->pprev || pindex->GetBlockHash() == GenesisHash());
    CDoubleShaWriter ss(STREAM_HASH, 0);
    // The parent's checksum must be computed already, so callers go from the genesis upwards.
    if (pindex->pprev)
        ss << pindex->pprev->nStakeModifierChecksum;
    ss << pindex->nFlags << pindex->hashProof << pindex->nStakeModifier;
    const uint256 hashChecksum = ss.GetHash();
    // The top 32 bits of the hash as a number.
    uint32_t nChecksum;
    // uint256 keeps its lowest byte first, so bytes 28 to 31 are the highest; copied as they lie,
    // they give that number on a little-endian machine.
    memcpy(&nChecksum, hashChecksum.begin() + 28, 4);
    return nChecksum;
}

bool MatchesModifierCheckpoint(int nHeight, uint32_t nStakeModifierChecksum)
{
    const std::map<int, uint32_t>& checkpoints = NetParams().mapModifierCheckpoints;
    auto mi = checkpoints.find(nHeight);
    // A height without a checkpoint passes with any checksum.
    if (mi == checkpoints.end())
        return true;
    return nStakeModifierChecksum == mi->second;
}
