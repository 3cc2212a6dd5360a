// The first nonces of the blocks the tests mine, recorded once, so that a
// test takes the nonce of a block it built before instead of searching for
// it again (about 65,536 block hashes at the test network's work limit).
//
// The blocks the tests build are the same in every run: fixed times and
// keys, deterministic signatures, and the builders' salts counted from 1 in
// each test process (ctest runs every test in a process of its own). The
// committed table, src/test/data/minednonces.dat, holds for each header
// seen when it was recorded the smallest nonce from 0 up whose hash meets
// its nBits. A header the table lacks (a test changed) is mined as before,
// so a stale table costs only time; contrib/record-mined-nonces.py writes
// the table again.
//
// The file is a sequence of 12-byte entries: the header's key (the first
// 8 bytes of the double SHA-256 of the 76 header bytes before the nonce,
// little-endian), then the nonce (little-endian).
#ifndef QUORVELLA_TEST_CHAIN_MINEDNONCES_H
#define QUORVELLA_TEST_CHAIN_MINEDNONCES_H

#include "primitives/block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The key of block's header: every header field but the nonce.
uint64_t MinedNonceKey(const CBlock& block);

class CMinedNonceTable
{
public:
    // Replaces the entries with those of the file at strPath. False, with
    // the table left empty, when it cannot be read or its size is not a
    // whole number of entries.
    [[nodiscard]] bool Load(const std::string& strPath);
    // The entries, in any order.
    void Assign(std::vector<std::pair<uint64_t, uint32_t>> vEntriesIn);

    // The recorded nonce of the header with nKey, if there is one.
    bool Find(uint64_t nKey, uint32_t& nNonce) const;
    size_t size() const { return vEntries.size(); }

private:
    // Sorted by key.
    std::vector<std::pair<uint64_t, uint32_t>> vEntries;
};

// The committed table, read on first use (empty, after a note on stderr,
// when it cannot be read).
const CMinedNonceTable& CommittedMinedNonces();

// Sets block.nNonce to the smallest nonce from 0 up whose block hash meets
// block.nBits. False when none does.
bool MineFromZero(CBlock& block);

// The nonce MineFromZero sets: table's nonce for the header when the block
// hash with it meets block.nBits, mined from 0 otherwise. False when no
// nonce meets the target.
bool MineWithTable(CBlock& block, const CMinedNonceTable& table);

// Whether the environment variable QUORVELLA_RECORD_MINED names a directory
// for this process's record of what it mines.
bool RecordingMinedNonces();

// How the test chains are mined: with the committed table; or, while
// recording, from 0 without it, appending the header's key and the nonce
// ("<16 hex digits> <8 hex digits>") to a file of this process in the
// recording directory.
bool MineTestBlock(CBlock& block);

#endif  // QUORVELLA_TEST_CHAIN_MINEDNONCES_H
