// Block templates: a new block on top of the best block with a coin
// generation and the memory pool's transactions, chosen first by priority
// and then by fee rate within the size, signature-operation, time and fee
// limits below; the target bits and the header time.
//
// A proof-of-stake template goes to the stake minter, which adds the
// coinstake and signs it; a proof-of-work template goes to the RPC work
// commands, which refresh its coin generation with IncrementBlockExtraNonce
// and hand its header to an outside hasher (workbuffers.h).
//
// Settings (chain/chainsettings.h, read once by the start-up): the limits
// CTemplateLimits ("-blockmaxsize", "-blockprioritysize", "-blockminsize",
// "-mintxfee"), and "-printpriority", with "-debug" a log line for every
// chosen transaction.
#ifndef QUORVELLA_CHAIN_MINER_H
#define QUORVELLA_CHAIN_MINER_H

#include "common/chainlock.h"
#include "crypto/key.h"
#include "primitives/block.h"
#include "primitives/script.h"

#include <cstdint>
#include <memory>

class CBlockIndexEntry;

// What a proof-of-work template needs of the wallet: a key of its key pool
// for the reward, reserved while the template is built and returned to the
// pool when CreateNewBlock returns. The wallet fills it in.
class CCoinbaseKeySource
{
public:
    virtual ~CCoinbaseKeySource() {}
    // Reserves a key of the pool (or the default key when the pool is
    // empty) and gives its public key.
    virtual CPublicKey ReserveCoinbaseKey() = 0;
    // Puts the reserved key back into the pool.
    virtual void ReturnCoinbaseKey() = 0;
};

// Appended to every generated coinbase input script; empty.
extern CScript COINBASE_FLAGS;

// The transactions (without the coin generation) and the counted size
// (from the 1,000 bytes allowed for header, coinbase and signature) of the
// last template built; written and read under cs_main.
extern uint64_t nLastTemplateTxCount GUARDED_BY(cs_main);
extern uint64_t nLastTemplateSize GUARDED_BY(cs_main);

// A new template on top of the best entry, owned by the caller. A
// proof-of-work template pays GetProofOfWorkReward of its fees to a key of
// pKeySource (which may be null for proof of stake); a proof-of-stake
// template has an empty generation output and leaves the reward to the
// coinstake. *pnFees, when given, receives the fees of the chosen
// transactions. The merkle root is not set. Takes cs_main, then the pool's
// lock; throws std::runtime_error on an output sum out of range.
std::unique_ptr<CBlock> CreateNewBlock(CCoinbaseKeySource* pKeySource, bool fProofOfStake,
                                       int64_t* pnFees = nullptr);

// The fees of the template's transactions, other than the coin generation
// and a coinstake, whose time is later than nTime: what a coinstake at nTime
// may not claim, since the signed block leaves those transactions out. The
// outputs they spend are found through the index and the pool; false when
// one cannot be found any more or a value is out of range. Takes cs_main.
bool FeesOfTransactionsAfter(const CBlock& block, uint32_t nTime, int64_t& nFeesRet);

// The earliest time a new block on pindexPrev is given: one second after
// the parent's median time past, and no more than 5,400 s before the
// parent's own time (compared in 64 bits, so the second bound does not bite
// while the parent's time is at most 5,400).
int64_t EarliestBlockTime(const CBlockIndexEntry* pindexPrev) REQUIRES(cs_main);

// A fresh coin generation for the next round of work: when the previous
// block hash differs from that of the last call, nExtraNonce restarts at 0;
// it is then incremented, and the coinbase input script becomes the push of
// the height after pindexPrev, the push of nExtraNonce as a number and
// COINBASE_FLAGS; the merkle root is rebuilt. The previous-hash memory has
// no lock: callers hold cs_main.
void IncrementBlockExtraNonce(CBlock* pblock, const CBlockIndexEntry* pindexPrev, unsigned int& nExtraNonce)
    REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_MINER_H
