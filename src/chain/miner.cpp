/*
 * Builds block templates by greedy selection. GatherCandidates splits the memory pool into a heap
 * of transactions whose inputs are all found on disk and a list of those that wait for other pool
 * transactions. CreateNewBlock then pops the best candidate, tests it against the limits, connects
 * it to a pending index and moves released waiters into the heap, so a parent stands before its
 * child in the block. The candidates point into the pool, which therefore stays locked from
 * gathering until the function returns. Reward and header are filled in last, since the reward
 * needs the fee total.
 */
#include "chain/miner.h"

#include "chain/anchoredtx.h"
#include "chain/blockindex.h"
#include "chain/chainsettings.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/retarget.h"
#include "chain/reward.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "crypto/bignum.h"
#include "primitives/amount.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

CScript COINBASE_FLAGS;
uint64_t nLastTemplateTxCount = 0;
uint64_t nLastTemplateSize = 0;

namespace {

// The size counted for the header, the coin generation and the signature.
constexpr uint64_t TEMPLATE_BASE_BYTES = 1000;
constexpr uint64_t TEMPLATE_BASE_SIGOPS = 100;
// MAX_BLOCK_BYTES / 50: a template stays below it.
constexpr uint64_t TEMPLATE_MAX_SIGOPS = MAX_BLOCK_BYTES / 50;
// One coin held 144 blocks in 250 bytes: below it selection goes by fee.
constexpr double PRIORITY_THRESHOLD = double(UNITS_PER_COIN) * 144 / 250;
// How far a block's time may lie before its parent's.
constexpr int64_t MAX_TIME_BEFORE_PARENT = 5400;

// A pool transaction ready for selection.
struct Candidate {
    // Sum of value times depth over the inputs found on disk, divided by the size in bytes.
    double dPriority;
    double dFeeRate;  // units per 1000 bytes
    // Both pointers lead into mempool.mapPoolTx, so they hold only while the pool is locked and
    // its entries stay in place.
    const uint256* phash;
    const CTransaction* ptx;
    uint32_t nSize;
};

// A pool transaction that spends outputs of pool transactions not yet in
// the template.
struct Waiting {
    Candidate candidate;
    // Distinct parents still outside the template; the candidate enters the heap when the last one
    // is erased.
    std::set<uint256> setWaitFor;
};

// The heap order: priority then fee rate, or fee rate then priority.
class CandidateLess
{
public:
    explicit CandidateLess(bool fByFeeIn) : fByFee(fByFeeIn) {}
    // The standard heap functions keep the largest element under this order in front, so a pop
    // gives the best candidate. After a change of order the heap must be rebuilt before the next
    // pop or push.
    bool operator()(const Candidate& a, const Candidate& b) const
    {
        if (fByFee) {
            if (a.dFeeRate != b.dFeeRate)
                return a.dFeeRate < b.dFeeRate;
            return a.dPriority < b.dPriority;
        }
        if (a.dPriority != b.dPriority)
            return a.dPriority < b.dPriority;
        return a.dFeeRate < b.dFeeRate;
    }

private:
    bool fByFee;
};

// The height push of a proof-of-stake coin generation.
void SetStakeCoinbaseScript(CTransaction& txNew, const CBlockIndexEntry* pindexPrev)
{
    txNew.vin[0].scriptSig = CScript().AppendInteger(pindexPrev->nHeight + 1) + COINBASE_FLAGS;
    ALWAYS_ASSERT(txNew.vin[0].scriptSig.size() <= 100);
}

// Returns the reserved reward key when the template is done.
class CKeyReturn
{
public:
    explicit CKeyReturn(CCoinbaseKeySource* pKeySourceIn) : pKeySource(pKeySourceIn) {}
    // Runs on every way out of the scope, exceptions included. Copying is disabled because a copy
    // would return the key a second time.
    ~CKeyReturn()
    {
        if (pKeySource)
            pKeySource->ReturnCoinbaseKey();
    }
    CKeyReturn(const CKeyReturn&) = delete;
    CKeyReturn& operator=(const CKeyReturn&) = delete;

private:
    CCoinbaseKeySource* pKeySource;
};

// Sorts the pool into the selection heap and the waiting list. A
// transaction spending a pool transaction waits under that transaction's
// hash in mapDependants. The caller holds cs_main and the pool's lock.
void GatherCandidates(CTxDB& txdb, std::vector<Candidate>& vQueue, std::list<Waiting>& lWaiting,
                      std::map<uint256, std::vector<Waiting*>>& mapDependants) REQUIRES(cs_main, mempool.cs)
{
    const int64_t nNow = NetworkTime();
    vQueue.reserve(mempool.mapPoolTx.size());
    for (const auto& item : mempool.mapPoolTx) {
        const CTransaction& tx = item.second;
        if (tx.IsCoinBase() || tx.IsCoinStake() || !tx.IsFinal(nBestHeight, nNow))
            continue;

        double dPriority = 0;
        int64_t nTotalIn = 0;
        std::set<uint256> setWaitFor;
        bool fMissingInput = false;
        for (const CTxIn& txin : tx.vin) {
            CTransaction txPrev;
            CTxIndexEntry txindex;
            if (ReadFromDisk(txPrev, txdb, txin.prevout, txindex)) {
                const int64_t nValueIn = txPrev.vout[txin.prevout.n].nValue;
                nTotalIn += nValueIn;
                // An input of 500 units at depth 10 adds 5,000; in a transaction of 250 bytes that
                // gives a priority of 20.
                dPriority += static_cast<double>(nValueIn) * ChainDepth(txindex);
                continue;
            }
            auto itPool = mempool.mapPoolTx.find(txin.prevout.hash);
            if (itPool == mempool.mapPoolTx.end() || txin.prevout.n >= itPool->second.vout.size()) {
                WriteLog("ERROR: mempool transaction missing input\n");
                fMissingInput = true;
                break;
            }
            setWaitFor.insert(txin.prevout.hash);
            // An input from the pool counts towards the fee but adds no priority.
            nTotalIn += itPool->second.vout[txin.prevout.n].nValue;
        }
        if (fMissingInput)
            continue;

        Candidate candidate;
        candidate.nSize = tx.SerializedSize();
        candidate.dPriority = dPriority / candidate.nSize;
        // Paying 2,000 units in 500 bytes gives 2,000 / 0.5 = 4,000 per 1,000 bytes. The divisor
        // 1000.0 keeps the fraction that integer division would lose.
        candidate.dFeeRate = static_cast<double>(nTotalIn - tx.GetValueOut()) / (candidate.nSize / 1000.0);
        candidate.phash = &item.first;
        candidate.ptx = &tx;
        if (setWaitFor.empty()) {
            vQueue.push_back(candidate);
        } else {
            // mapDependants keeps the address of this element. A std::list never moves its
            // elements as it grows; a vector could, and would leave those pointers dangling.
            lWaiting.push_back(Waiting{candidate, setWaitFor});
            for (const uint256& hashParent : setWaitFor)
                mapDependants[hashParent].push_back(&lWaiting.back());
        }
    }
}

}  // namespace

std::unique_ptr<CBlock> CreateNewBlock(CCoinbaseKeySource* pKeySource, bool fProofOfStake, int64_t* pnFees)
{
    std::unique_ptr<CBlock> pblock(new CBlock());
    pblock->nVersion = 6;

    const CBlockIndexEntry* pindexPrev;
    uint32_t nBits;
    {
        // The lock ends with this scope, before the reward key is reserved, so the entry and bits
        // read here are provisional until they are compared again under LOCK2.
        LOCK(cs_main);
        ALWAYS_ASSERT(pBestEntry != nullptr);
        pindexPrev = pBestEntry;
        nBits = ComputeNextTargetBits(pindexPrev, fProofOfStake);
    }

    CTransaction txNew;
    txNew.nTime = static_cast<uint32_t>(NetworkTime());
    txNew.vin.resize(1);
    txNew.vout.resize(1);
    // Declared before LOCK2, so it is destroyed after it: the key goes back once those two locks
    // are released. Null for proof of stake, where no key is reserved.
    CKeyReturn keyReturn(fProofOfStake ? nullptr : pKeySource);
    if (fProofOfStake) {
        SetStakeCoinbaseScript(txNew, pindexPrev);
        txNew.vout[0].nValue = 0;
        txNew.vout[0].scriptPubKey.clear();
    } else {
        ALWAYS_ASSERT(pKeySource != nullptr);
        txNew.vout[0].scriptPubKey.AssignDestination(pKeySource->ReserveCoinbaseKey().ComputeKeyId());
    }
    // The block holds a copy. Later changes must go to pblock->vtx[0], not txNew, which serves
    // from here on just for its time.
    pblock->vtx.push_back(txNew);

    const CTemplateLimits& limits = ChainSettings().templateLimits;
    const bool fPrintPriority = fDebugOutput && ChainSettings().fPrintPriority;

    LOCK2(cs_main, mempool.cs);
    // The best block may have moved on while the coin generation was made.
    if (pBestEntry != pindexPrev) {
        pindexPrev = pBestEntry;
        nBits = ComputeNextTargetBits(pindexPrev, fProofOfStake);
        // Only the stake coin generation already contains a height. The proof-of-work one gets its
        // height from IncrementBlockExtraNonce.
        if (fProofOfStake)
            SetStakeCoinbaseScript(pblock->vtx[0], pindexPrev);
    }
    CTxDB txdb("r");

    std::vector<Candidate> vQueue;
    std::list<Waiting> lWaiting;
    std::map<uint256, std::vector<Waiting*>> mapDependants;
    GatherCandidates(txdb, vQueue, lWaiting, mapDependants);

    // With no room set aside for priority, selection goes by fee from the first pop.
    bool fSortedByFee = limits.nPrioritySize == 0;
    CandidateLess order(fSortedByFee);
    std::make_heap(vQueue.begin(), vQueue.end(), order);

    uint64_t nBlockSize = TEMPLATE_BASE_BYTES;
    uint64_t nBlockSigOps = TEMPLATE_BASE_SIGOPS;
    uint64_t nBlockTx = 0;
    int64_t nFees = 0;
    // Overlay of index entries as they stand after the transactions chosen so far. It lets a child
    // find its parent in this template and keeps the stored index unchanged.
    PendingIndexMap mapPendingIndex;
    while (!vQueue.empty()) {
        std::pop_heap(vQueue.begin(), vQueue.end(), order);
        // A candidate leaves the heap for good here. If a check below refuses it, the transactions
        // waiting for it are never released and stay out of this template too.
        const Candidate candidate = vQueue.back();
        vQueue.pop_back();
        const CTransaction& txPool = *candidate.ptx;

        // The size stays strictly below the limit: with nMaxSize 250,000 and 249,600 counted, 399
        // bytes still fit and 400 do not.
        if (nBlockSize + candidate.nSize >= limits.nMaxSize)
            continue;
        // This count needs no inputs, so it can refuse a candidate before anything is fetched. The
        // script-hash operations are added once the inputs are known.
        uint64_t nTxSigOps = CountLegacySigOps(txPool);
        if (nBlockSigOps + nTxSigOps >= TEMPLATE_MAX_SIGOPS)
            continue;
        if (txPool.nTime > NetworkTime() || (fProofOfStake && txPool.nTime > txNew.nTime))
            continue;

        // Worked out for each candidate, as it depends on the size filled so far.
        const int64_t nMinFee = ComputeMinFee(static_cast<uint32_t>(nBlockSize), 0);
        // Cheap transactions pass only while the block stays under nMinSize: with 20,000 and
        // 19,500 counted, one of 300 bytes passes and one of 600 is skipped.
        if (fSortedByFee && candidate.dFeeRate < static_cast<double>(limits.nMinTxFee) && nBlockSize + candidate.nSize >= limits.nMinSize)
            continue;
        // The switch to fee order happens at most once and is never undone. The candidate that
        // causes it is already off the heap and carries on through the checks below, while the
        // rest are reordered.
        if (!fSortedByFee &&
            (nBlockSize + candidate.nSize >= limits.nPrioritySize || candidate.dPriority < PRIORITY_THRESHOLD)) {
            fSortedByFee = true;
            order = CandidateLess(true);
            std::make_heap(vQueue.begin(), vQueue.end(), order);
        }

        CTransaction tx = txPool;  // checks may add penalty points to it
        FetchedInputs inputs;
        bool fMalformed;
        if (!FetchInputs(tx, txdb, mapPendingIndex, false, true, inputs, fMalformed))
            continue;
        const int64_t nTxFees = SumInputValues(tx, inputs) - tx.GetValueOut();
        if (nTxFees < nMinFee)
            continue;
        nTxSigOps += CountScriptHashSigOps(tx, inputs);
        if (nBlockSigOps + nTxSigOps >= TEMPLATE_MAX_SIGOPS)
            continue;
        // Connecting changes only the entries of the transactions spent
        // from; a refused candidate gets them put back and leaves no trace.
        std::map<uint256, std::optional<CTxIndexEntry>> mapBefore;
        // An empty optional marks a parent without an entry, so that undoing erases it instead of
        // leaving a blank one. Two inputs from the same parent share one record.
        for (const CTxIn& txin : tx.vin) {
            auto it = mapPendingIndex.find(txin.prevout.hash);
            mapBefore.emplace(txin.prevout.hash,
                              it == mapPendingIndex.end() ? std::nullopt : std::optional<CTxIndexEntry>(it->second));
        }
        if (!ConnectInputs(tx, inputs, mapPendingIndex, posInMemPool, pindexPrev, false, true)) {
            for (const auto& item : mapBefore) {
                if (item.second)
                    mapPendingIndex[item.first] = *item.second;
                else
                    mapPendingIndex.erase(item.first);
            }
            continue;
        }
        // Makes the outputs of the chosen transaction available to its dependants, which may be
        // popped in a later turn.
        mapPendingIndex[*candidate.phash] = CTxIndexEntry(posInMemPool, tx.vout.size());

        // tx is empty of meaning after the move; what follows reads the candidate, whose pointers
        // still lead to the pool's copy.
        pblock->vtx.push_back(std::move(tx));
        nBlockSize += candidate.nSize;
        nBlockTx++;
        nBlockSigOps += nTxSigOps;
        nFees += nTxFees;
        if (fPrintPriority)
            WriteLog("priority %.1f feeperkb %.1f txid %s\n", candidate.dPriority, candidate.dFeeRate,
                     candidate.phash->ToHex().c_str());

        auto itDependants = mapDependants.find(*candidate.phash);
        if (itDependants == mapDependants.end())
            continue;
        for (Waiting* pwaiting : itDependants->second) {
            // A child of A and B holds {A, B}: choosing A leaves {B}, and choosing B empties the
            // set and pushes the child, under whichever order is in force by then.
            if (pwaiting->setWaitFor.erase(*candidate.phash) && pwaiting->setWaitFor.empty()) {
                vQueue.push_back(pwaiting->candidate);
                std::push_heap(vQueue.begin(), vQueue.end(), order);
            }
        }
    }

    nLastTemplateTxCount = nBlockTx;
    nLastTemplateSize = nBlockSize;
    if (fPrintPriority)
        WriteLog("CreateNewBlock(): total size %llu\n", static_cast<unsigned long long>(nBlockSize));

    if (!fProofOfStake)
        pblock->vtx[0].vout[0].nValue = GetProofOfWorkReward(nFees);
    if (pnFees)
        *pnFees = nFees;

    pblock->hashPrevBlock = pindexPrev->GetBlockHash();
    pblock->nBits = nBits;
    // The header is never earlier than the latest transaction time or the bound set by the parent.
    pblock->nTime = static_cast<uint32_t>(std::max(EarliestBlockTime(pindexPrev), pblock->GetMaxTransactionTime()));
    if (!fProofOfStake)
        RefreshTime(*pblock);
    pblock->nNonce = 0;
    return pblock;
}

bool FeesOfTransactionsAfter(const CBlock& block, uint32_t nTime, int64_t& nFeesRet)
{
    nFeesRet = 0;
    LOCK(cs_main);
    CTxDB txdb("r");
    // Index 0 is the coin generation. A transaction at exactly nTime is not counted. When the
    // result is false, nFeesRet may hold a partial sum and must not be used.
    for (size_t i = 1; i < block.vtx.size(); i++) {
        CTransaction tx = block.vtx[i];  // fetching may add penalty points to it
        if (tx.IsCoinStake() || tx.nTime <= nTime)
            continue;
        FetchedInputs inputs;
        PendingIndexMap mapUnused;
        bool fMalformed = false;
        if (!FetchInputs(tx, txdb, mapUnused, false, false, inputs, fMalformed))
            return false;
        int64_t nFee = 0;
        try {
            nFee = SumInputValues(tx, inputs) - tx.GetValueOut();
        } catch (const std::runtime_error&) {
            return false;
        }
        // Subtracting from MAX_MONEY instead of adding first avoids overflow and keeps the running
        // sum between 0 and MAX_MONEY.
        if (nFee < 0 || nFee > MAX_MONEY - nFeesRet)
            return false;
        nFeesRet += nFee;
    }
    return true;
}

int64_t EarliestBlockTime(const CBlockIndexEntry* pindexPrev)
{
    // With a median of 10,000 and a parent time of 16,000 the result is max(10,001, 10,600) =
    // 10,600; with a parent time of 12,000 it is 10,001.
    return std::max(pindexPrev->GetMedianTimePast() + 1, pindexPrev->GetBlockTime() - MAX_TIME_BEFORE_PARENT);
}

void IncrementBlockExtraNonce(CBlock* pblock, const CBlockIndexEntry* pindexPrev, unsigned int& nExtraNonce)
{
    static uint256 hashPrevBlock;
    // The remembered hash is shared by all callers, so work alternating between two parents
    // restarts the count at each change. The first script on a new parent carries 1, the next 2.
    if (hashPrevBlock != pblock->hashPrevBlock) {
        nExtraNonce = 0;
        hashPrevBlock = pblock->hashPrevBlock;
    }
    ++nExtraNonce;
    pblock->vtx[0].vin[0].scriptSig =
        (CScript().AppendInteger(pindexPrev->nHeight + 1) << CBigNum(static_cast<uint32_t>(nExtraNonce)).ToBytes()) +
        COINBASE_FLAGS;
    ALWAYS_ASSERT(pblock->vtx[0].vin[0].scriptSig.size() <= 100);
    // The new input script changes the coin generation's hash, so the root must be rebuilt after
    // it.
    pblock->hashMerkleRoot = pblock->BuildMerkleTree();
}
