// The fixture chain: a fixed test-network chain that reaches the first
// height a proof-of-stake block may have, kept as a bootstrap file
// (test/data/fixturechain.dat) for the tests that need a long chain or many
// coins of one key.
//
// Blocks 1 to 2999 are proof-of-work blocks on the test network's genesis,
// block h at FixtureBlockTime(h), so every target stays at the test
// network's work limit. Each coin generation pays the subsidy of its height
// to KeyScript(FixtureKey()): block 1 the premine of 3,000,000 coins, the
// others 31 coins each. The next block, at height 3000, may be a
// proof-of-stake block. test/chain/fixturechainmaker.h makes the blocks;
// the file is written again by
//   build/quorvella-fixturechain src/test/data/fixturechain.dat
#ifndef QUORVELLA_TEST_CHAIN_FIXTURECHAIN_H
#define QUORVELLA_TEST_CHAIN_FIXTURECHAIN_H

#include "chain/genesis.h"
#include "crypto/key.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>

inline constexpr int FIXTURE_TIP_HEIGHT = 2999;
inline constexpr const char* FIXTURE_TIP_HASH_HEX =
    "0000545f3761adb1a9eb7403eeb949d273dc4f767acb30208cda8f8f6d0da30c";

// The key every coin generation of the fixture chain pays to (its secret is
// the number 30, its public key compressed).
CKey FixtureKey();

uint256 FixtureTipHash();

// GENESIS_TIME + 120 s * nHeight.
inline int64_t FixtureBlockTime(int nHeight) { return int64_t(GENESIS_TIME) + 120 * int64_t(nHeight); }

// The path of the committed bootstrap file.
std::string FixtureChainPath();

// Replaces the chain state with the fixture chain: the index and block files
// of the current data directory are removed (RemoveIndexAndBlockFiles), the
// chain state in memory emptied (RestartChainState), the clock fixed at
// FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1), LoadBlockIndex creates the test
// network's genesis as in a new data directory (with it as the sync
// checkpoint), and the file is imported through LoadExternalBlockFile. The
// caller is on the test network (a TestChainBuilder lives, as in a
// BlockChainTest). True when the best block is then the fixture's tip.
bool ImportFixtureChain();

// Closes the index and removes it and the block files of the current data
// directory, so that no later test of the process sees the fixture's
// records.
void RemoveIndexAndBlockFiles();

// What a restart of the process leaves: the index closed, the chain state in
// memory emptied as ChainStateTest empties it, the sync checkpoints
// forgotten. LoadBlockIndex then loads the stored chain again.
void RestartChainState();

#endif  // QUORVELLA_TEST_CHAIN_FIXTURECHAIN_H
