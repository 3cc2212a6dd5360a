// A debug dump of the whole block tree to the log, one line per indexed
// block, side branches in columns to the right of their fork.
#ifndef QUORVELLA_CHAIN_BLOCKTREE_H
#define QUORVELLA_CHAIN_BLOCKTREE_H

#include "common/chainlock.h"

// From the genesis, depth first; at each fork the best chain's child is
// printed last, in the fork's own column.
void PrintBlockIndexTree() REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_BLOCKTREE_H
