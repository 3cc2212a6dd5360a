// The chain module's start-up: the block index loaded (and, in a new data
// directory, the genesis block created), the stored checkpoint master key
// checked, and the import of raw block files ("-loadblock" files and
// "bootstrap.dat").
#ifndef QUORVELLA_CHAIN_STARTUP_H
#define QUORVELLA_CHAIN_STARTUP_H

#include <cstdint>
#include <cstdio>

// On the test network applies its parameters first. Loads the index; with
// nothing stored and fAllowNew, writes the genesis block to block file 1,
// indexes it as the best block and stores it as the sync checkpoint. Then
// stores the built-in checkpoint master key when the stored one differs (on
// the main network also falling back to the newest hard checkpoint).
// Called once, on the start-up thread, before any other thread runs.
bool LoadBlockIndex(bool fAllowNew = true);

// Imports the blocks of a file in the block files' format (start bytes, a
// little-endian size, the block), passing each to ProcessBlock; bytes
// between records are skipped by searching for the next start bytes. A
// record that does not read as a block (damaged, cut short, a size of 0 or
// above 1,000,000) is skipped the same way, so every good block of a damaged
// file is kept. Takes the handle and closes it. Holds cs_main throughout;
// stops early when fShutdownAsked or fShuttingDown (a full disk) is set. True when
// a block was accepted; *pfReadToEnd, when given, tells whether the file was
// read to its end rather than stopped early.
bool LoadExternalBlockFile(FILE* fileIn, bool* pfReadToEnd = nullptr, uint64_t nStartPos = 0);

// Indexes again the records of the node's own block files that the index
// does not hold (a damaged or removed index, or one whose last commits were
// lost): each block file from its first such record on goes through
// LoadExternalBlockFile. The blocks it accepts are appended to the current
// block file again. Returns the number of block files that held such
// records (0: the index holds every block of the files).
int ReindexUnknownBlockFileRecords();

#endif  // QUORVELLA_CHAIN_STARTUP_H
