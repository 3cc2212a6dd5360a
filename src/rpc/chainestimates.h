// Estimates from the block index for the RPC replies and the GUI: the
// difficulty of a block, the network's proof-of-work hash rate and its
// stake weight. The caller holds cs_main.
#ifndef QUORVELLA_RPC_CHAINESTIMATES_H
#define QUORVELLA_RPC_CHAINESTIMATES_H

#include "common/chainlock.h"

class CBlockIndexEntry;

// The entry's target as a multiple of the easiest one (bits 0x1d00ffff give
// 1.0). For null the newest proof-of-work entry at or below the best entry,
// or 1.0 before the chain is loaded.
double GetDifficulty(const CBlockIndexEntry* pentry) REQUIRES(cs_main);

// Millions of hashes per second: the proof-of-work difficulty over a moving
// average of the proof-of-work block spacing along the best chain (at least
// 30 s); 0 from a best height of 3,000,000 on. The best chain must be
// loaded. The average is carried on from the previous call's tip while that
// block is still on the best chain, so a call costs only the blocks added
// since; after a reorganisation past it the walk starts again at the
// genesis.
double GetPowMegaHashesPerSecond() REQUIRES(cs_main);

// The network's stake weight: the summed work of the newest 72 proof-of-stake
// blocks over the seconds between the first and the last of them; 0 without
// such time or without a chain. Negative when block times run backwards.
double GetStakeKernelsPerSecond() REQUIRES(cs_main);

#endif  // QUORVELLA_RPC_CHAINESTIMATES_H
