// The stake minter: a thread that turns the wallet's mature coins into
// proof-of-stake blocks. Each round it builds a proof-of-stake template,
// asks the wallet for a coinstake whose kernel meets the target over the
// seconds since its last search, completes and signs the block, checks it
// and submits it like a block from a peer. CheckWork is the same last step
// for proof-of-work blocks solved from templates that the RPC work commands
// hand out.
//
// The minter searches at the lowest thread priority and checks and submits
// a found block at the normal one. It waits in steps of 1 s while the wallet
// is locked, no peer is connected or the chain is in its initial sync, and
// once after such a wait 60 s unless at least 3 peers are connected and the
// chain is as high as theirs. It ends at the next check of fShuttingDown:
// every wait is cut short by the shutdown.
//
// Lock order: cs_main, then the wallet's cs_wallet.
#ifndef QUORVELLA_WALLET_STAKEMINER_H
#define QUORVELLA_WALLET_STAKEMINER_H

#include "primitives/block.h"

#include <atomic>
#include <cstdint>

class CReserveKey;
class CWallet;

// The end of the last coinstake search (network time); 0 until the first
// signing attempt, which sets it to the network time. Written only by the
// minter thread.
extern std::atomic<int64_t> nLastStakeSearchTime;
// The seconds the last unsuccessful search covered; 0 while the minter
// waits for an unlocked wallet, peers or the sync. Written only by the
// minter thread.
extern std::atomic<int64_t> nLastStakeSearchSpan;
// Milliseconds the minter pauses after a template it could not sign (0: no
// pause); the start-up sets it from "-minersleep", default 500.
extern std::atomic<int> nMinterSleepMs;

// Sleeps nMs, waking early when the shutdown begins; false once it has.
bool SleepUnlessShutdown(int64_t nMs);
// How the minter waits and pauses: SleepUnlessShutdown, unless a test puts
// in its own.
extern bool (*pfnMinterSleepMs)(int64_t nMs);

// Completes a proof-of-stake template with a coinstake of the wallet found
// over the seconds since the last search, and signs it; true when the block
// is a complete signed proof-of-stake block (also when it already was).
// False for a proof-of-work template and when no coinstake was found or its
// time lies before EarliestBlockTime of the best entry; the search window
// then moves on to now. nFees are the template's fees; the template's
// transactions later than the coinstake leave the block, and the coinstake
// is made again without their fees (FeesOfTransactionsAfter), or, when that
// cannot be done for the same time, the attempt counts as one without a
// coinstake. Takes cs_main, then cs_wallet, for short reads.
bool SignStakeBlock(CBlock& block, CWallet& wallet, int64_t nFees);

// Checks a signed proof-of-stake block of this node's and submits it
// through ProcessBlock: false, with the reason logged, for a proof-of-work
// block, a failed stake kernel, a block whose parent is no longer the best
// block, and a block ProcessBlock refuses. Takes cs_main.
bool CheckStake(CBlock& block, CWallet& wallet);

// The same for a solved proof-of-work block: false for a proof-of-stake
// block, a hash above the target of nBits, a stale block and a refused one.
// The reserved key of the block's reward is kept once the block is found
// not stale. Takes cs_main.
bool CheckWork(CBlock& block, CWallet& wallet, CReserveKey& reservekey);

// The minter's loop on the calling thread, until fShuttingDown. A round
// whose submission throws (a block or wallet write that failed) is logged
// and the next round begins. The thread is named "Quorvella-miner".
void RunStakeMiner(CWallet& wallet);

// The minter thread's entry; parg is the CWallet to mint from. Counts
// itself under ROLE_STAKE_MINER while it runs. An exception that escapes
// the loop is reported and ends the thread, not the process.
void ThreadStakeMiner(void* parg);

#endif  // QUORVELLA_WALLET_STAKEMINER_H
