// The one road of every block into the chain: blocks from peers, from an
// import file, from the minter and from the RPC server. Known blocks and
// repeated stakes are refused, the context-free checks run, a block whose
// parent is not indexed is parked as an orphan (and its sender asked for
// what is missing), any other block is accepted, and then every parked
// block that waited for it, and for those, through a work queue rather than
// recursion.
#ifndef QUORVELLA_CHAIN_BLOCKPROCESS_H
#define QUORVELLA_CHAIN_BLOCKPROCESS_H

#include "common/chainlock.h"
#include "primitives/block.h"

class CPeer;

// True when the block was accepted or parked. pfrom is the sending peer,
// null for imported, minted and submitted blocks. A refusal's misbehaviour
// points are left in the block's nPenalty, for the message handler to hold
// against the sender: the checks' own, and 100 for a block off the best
// block with less work than the sync checkpoint allows.
[[nodiscard]] bool ProcessBlock(CPeer* pfrom, CBlock* pblock) REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_BLOCKPROCESS_H
