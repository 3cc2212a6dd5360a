/*
 * Looks up the current network's height-to-hash table, fetched anew on each call. The map keeps
 * its heights ascending, so its last entry is the newest and a backward walk meets the newest
 * hashes first.
 */
#include "chain/checkpoints.h"

#include "common/netparams.h"

#include <string>

namespace Checkpoints
{

namespace
{

const MapCheckpoints& CurrentTable()
{
    return NetParams().mapHardCheckpoints;
}

}  // namespace

bool MatchesHardCheckpoint(int nHeight, const uint256& hash)
{
    const MapCheckpoints& checkpoints = CurrentTable();
    auto it = checkpoints.find(nHeight);
    return it == checkpoints.end() || it->second == hash;
}

int LastHardCheckpointHeight()
{
    // The table must hold at least one entry, as rbegin() of an empty map may not be dereferenced.
    return CurrentTable().rbegin()->first;
}

CBlockIndexEntry* FindLastKnownHardCheckpoint(const BlockIndexMap& mapIndex)
{
    const MapCheckpoints& checkpoints = CurrentTable();
    for (auto it = checkpoints.rbegin(); it != checkpoints.rend(); ++it) {
        auto itIndex = mapIndex.find(it->second);
        if (itIndex != mapIndex.end())
            return itIndex->second;
    }
    return nullptr;
}

}  // namespace Checkpoints
