// Accepting a checked block whose parent is indexed: the rules that need
// the parent (height, target, median time, finality, hard checkpoints, the
// stake kernel, the height in the coin generation), then storing the block
// and indexing it, which may make it the best block, and announcing a new
// best block to the peers.
//
// A failed rule logs its reason through LogError,
// adds its points (if any) to block.nPenalty and returns false; the block is
// not remembered as bad.
#ifndef QUORVELLA_CHAIN_BLOCKACCEPT_H
#define QUORVELLA_CHAIN_BLOCKACCEPT_H

#include "common/chainlock.h"
#include "primitives/block.h"

// A proof-of-stake block needs at least this height, a proof-of-work block
// at most the other.
constexpr int FIRST_PROOF_OF_STAKE_HEIGHT = 3000;
constexpr int LAST_PROOF_OF_WORK_HEIGHT = 3000000;

[[nodiscard]] bool AcceptBlock(CBlock& block) REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_BLOCKACCEPT_H
