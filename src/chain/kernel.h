// The proof-of-stake kernel and the stake modifier.
//
// A proof-of-stake block is valid only when the first input of its coinstake
// (the kernel) hashes, with the stake modifier in force some hours after the
// staked coin was confirmed, to a value no greater than the block's target
// per coin-day times the coin's weight in coin-days.
//
// Every index entry carries a 64-bit stake modifier. A new one is generated
// at most once per 300-second interval: each of its 64 bits is the entropy
// bit of one block of the three hours before the interval began, chosen by
// a hash lottery seeded with the previous modifier. Between generations an
// entry carries its parent's modifier. A 32-bit checksum chains each entry's
// modifier data to its parent's, and a table pins it at given heights.
//
// Everything here reads the block index and runs under cs_main.
#ifndef QUORVELLA_CHAIN_KERNEL_H
#define QUORVELLA_CHAIN_KERNEL_H

#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CBlockIndexEntry;

// A staked output's block must be the network's nMinStakeAge old at the
// coinstake's time (seconds, common/netparams.h); that is also taken off the
// age weight.
// The cap of the age weight: 14 days.
constexpr uint32_t nMaxStakeAge = 1209600;
// The stake-modifier interval, and the base of the selection sections.
constexpr uint32_t nModifierIntervalSecs = 300;

// The length of selection section n (0 to 63) in seconds:
// 300 * 63 / (63 + (63 - n) * 2), from 100 s up to 300 s.
int64_t GetModifierSelectionSection(int nSection);
// The sum of the 64 sections: 10,554 s.
int64_t GetModifierSelectionInterval();

// The age weight of a coin held from nIntervalBeginning to nIntervalEnd:
// the span less nMinStakeAge, capped at nMaxStakeAge; negative when the
// span is shorter than the minimum age.
int64_t ComputeStakeAgeWeight(int64_t nIntervalBeginning, int64_t nIntervalEnd);

// Whether a coinstake's time equals its block's time.
bool CheckCoinStakeTime(int64_t nTimeBlock, int64_t nTimeTx);

// The modifier a kernel whose coin lies in the block hashBlockFrom must hash
// with: that of the best-chain entry where a walk from the block stops, the
// first that generated a modifier at least one selection interval after the
// block, with that generation's height and time. False when the block is not
// indexed or the best chain does not reach that far yet.
bool GetKernelStakeModifier(const uint256& hashBlockFrom, uint64_t& nStakeModifier,
                            int& nStakeModifierHeight, int64_t& nStakeModifierTime,
                            bool fPrintProofOfStake) REQUIRES(cs_main);

// The kernel rule for output prevout of txPrev, which lies in blockFrom at
// nTxPrevOffset bytes from the block's start in its block file, staked at
// nTimeTx against the target per coin-day nBits. Sets hashProofOfStake to
// the double SHA-256 of the 28-byte kernel message
//   modifier 8 | blockFrom's time 4 | nTxPrevOffset 4 | txPrev's time 4 |
//   prevout.n 4 | nTimeTx 4   (little-endian)
// and targetProofOfStake to the low 256 bits of the coin-day weight times
// the target; passes when the hash is no greater than that product. The
// caller guarantees that prevout.n is an output of txPrev.
bool CheckStakeKernelHash(uint32_t nBits, const CBlock& blockFrom, uint32_t nTxPrevOffset,
                          const CTransaction& txPrev, const COutPoint& prevout, uint32_t nTimeTx,
                          uint256& hashProofOfStake, uint256& targetProofOfStake,
                          bool fPrintProofOfStake) REQUIRES(cs_main);

// Checks the coinstake tx of a proof-of-stake block with target nBits: its
// kernel's transaction is indexed, the kernel input's signature holds and so
// does the kernel rule. Adds misbehaviour points to tx.nPenalty: 1 for a
// missing transaction, 100 for a bad signature, 1 for a failed kernel.
bool CheckProofOfStake(CTransaction& tx, uint32_t nBits, uint256& hashProofOfStake,
                       uint256& targetProofOfStake) REQUIRES(cs_main);

// A candidate of the modifier lottery: block time and block hash.
typedef std::pair<int64_t, uint256> StakeCandidate;

// One round of the lottery: among the candidates (sorted by time, then hash)
// not yet in mapSelected, the one with the smallest double SHA-256 of its
// proof hash and nStakeModifierPrev (shifted right by 32 for proof-of-stake
// entries, which so nearly always win), scanning until the first candidate
// past nSelectionIntervalStop once one is chosen. False when none is
// eligible or a candidate is missing from the index.
bool SelectBlockFromCandidates(const std::vector<StakeCandidate>& vSortedByTimestamp,
                               const std::map<uint256, const CBlockIndexEntry*>& mapSelected,
                               int64_t nSelectionIntervalStop, uint64_t nStakeModifierPrev,
                               const CBlockIndexEntry*& pindexSelected) REQUIRES(cs_main);

// The modifier of the entry built on pindexPrev (null for the genesis block,
// whose modifier is 0 and counts as generated), and whether it is new.
bool ComputeNextStakeModifier(const CBlockIndexEntry* pindexPrev, uint64_t& nStakeModifier,
                              bool& fGeneratedStakeModifier) REQUIRES(cs_main);

// The checksum of an entry: the top 32 bits of the double SHA-256 of the
// parent's checksum (when there is a parent), the flags, the proof hash and
// the modifier.
uint32_t ComputeStakeModifierChecksum(const CBlockIndexEntry* pindex) REQUIRES(cs_main);

// False only when the network's modifier checkpoints (common/netparams.h)
// pin another checksum at the height.
bool MatchesModifierCheckpoint(int nHeight, uint32_t nStakeModifierChecksum);

#endif  // QUORVELLA_CHAIN_KERNEL_H
