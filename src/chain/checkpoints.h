// Hard checkpoints: block hashes built into the node at given heights. A
// block at such a height must have that hash, and the newest height tells how
// far the chain surely reaches. Each network's table, holding its genesis at
// height 0, is its mapHardCheckpoints (common/netparams.h).
#ifndef QUORVELLA_CHAIN_CHECKPOINTS_H
#define QUORVELLA_CHAIN_CHECKPOINTS_H

#include "chain/main.h"
#include "support/uint256.h"

#include <map>

namespace Checkpoints
{

typedef std::map<int, uint256> MapCheckpoints;

// False only when the current network's table has an entry at nHeight with
// another hash.
bool MatchesHardCheckpoint(int nHeight, const uint256& hash);

// The height of the current network's newest entry.
int LastHardCheckpointHeight();

// The entry of the newest table hash found in the map; null when none is.
CBlockIndexEntry* FindLastKnownHardCheckpoint(const BlockIndexMap& mapIndex);

}  // namespace Checkpoints

#endif  // QUORVELLA_CHAIN_CHECKPOINTS_H
