// How the fixture chain's blocks are made (test/chain/fixturechain.h), for
// the program that writes the file and the test that checks it: the same
// inputs give the same bytes, whatever the number of threads.
#ifndef QUORVELLA_TEST_CHAIN_FIXTURECHAINMAKER_H
#define QUORVELLA_TEST_CHAIN_FIXTURECHAINMAKER_H

#include "primitives/block.h"
#include "support/uint256.h"

#include <string>

// The mined fixture block at nHeight on hashPrev, into block: version 6, time
// FixtureBlockTime(nHeight), the test network's work limit, and one coin
// generation (time the block's; script the height, then the push of the
// bytes "fixture chain"; one output of ProofOfWorkSubsidy(nHeight - 1) to
// KeyScript(FixtureKey())), mined by MineSmallestNonce.
bool MakeFixtureBlock(const uint256& hashPrev, int nHeight, unsigned nThreads, CBlock& block);

// Builds the merkle root and sets the smallest nonce from 0 up whose block
// hash meets nBits, searched by nThreads threads. False when no nonce does.
bool MineSmallestNonce(CBlock& block, unsigned nThreads);

// The block as a record of the block files: the network start bytes, the
// little-endian size, the block.
std::string BlockFileRecord(const CBlock& block);

#endif  // QUORVELLA_TEST_CHAIN_FIXTURECHAINMAKER_H
