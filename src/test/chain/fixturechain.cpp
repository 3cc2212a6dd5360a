/*
 * Puts the process on the fixture chain by wiping the stored and in-memory chain state, creating
 * the genesis and importing the bootstrap file. The shared index is closed before its files are
 * removed or the memory state is emptied. RestartChainState leaves the disk alone, which lets a
 * test load the stored chain again.
 */
#include "test/chain/fixturechain.h"

#include "chain/blockfile.h"
#include "chain/main.h"
#include "chain/startup.h"
#include "chain/synccheckpoint.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>

namespace
{

// The chain tests' emptying of the chain state in memory.
struct ChainState : ChainStateTest {
    using ChainStateTest::ResetChainState;
};

}  // namespace

CKey FixtureKey() { return KeyFromNumber(30, true); }

uint256 FixtureTipHash() { return uint256(std::string(FIXTURE_TIP_HASH_HEX)); }

std::string FixtureChainPath() { return QUORVELLA_FIXTURE_CHAIN_FILE; }

void RemoveIndexAndBlockFiles()
{
    CTxDB::CloseShared();
    boost::filesystem::remove_all(DataDirectory(true) / "txleveldb");
    // Stops at the first missing number, so it relies on files numbered from 1 without gaps.
    for (uint32_t nFile = 1; boost::filesystem::exists(BlockFilePath(nFile)); nFile++)
        boost::filesystem::remove(BlockFilePath(nFile));
}

void RestartChainState()
{
    CTxDB::CloseShared();
    LOCK(cs_main);
    ChainState::ResetChainState();
    // ResetChainState does not touch these two.
    Checkpoints::hashSyncCheckpoint = uint256();
    Checkpoints::hashPendingSyncCheckpoint = uint256();
}

bool ImportFixtureChain()
{
    // Checked before the removal, so a call on the wrong network deletes nothing.
    if (!fTestNet)
        return LogError("ImportFixtureChain() : not on the test network");
    RemoveIndexAndBlockFiles();
    RestartChainState();
    LOCK(cs_main);
    // One spacing past the tip, so no imported block lies in the future.
    SetFixedTime(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1));
    if (!LoadBlockIndex(true))
        return false;
    FILE* file = fopen(FixtureChainPath().c_str(), "rb");
    if (file == nullptr)
        return LogError("ImportFixtureChain() : cannot open %s", FixtureChainPath().c_str());
    // An import that ends on another tip counts as a failure.
    return LoadExternalBlockFile(file) && hashBestChain == FixtureTipHash();
}
