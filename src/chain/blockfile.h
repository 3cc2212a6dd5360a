// The block files "blk%04u.dat" (numbers from 1) in the network-specific
// data directory: every accepted block is appended to one as a record of
//
//   networkMagic (4 bytes) | uint32 size, little-endian | the block (disk form)
//
// back to back, with no file header. A block's position is the offset of its
// first header byte (the record start + 8); a transaction's is the offset of
// its first byte. The index keeps only positions; every later read comes back
// here. Block reads and appends open and close their own file handle;
// transaction reads take one from a small pool of open files, each handle
// used by one reader at a time. So readers on any thread need no lock;
// appending happens under cs_main.
#ifndef QUORVELLA_CHAIN_BLOCKFILE_H
#define QUORVELLA_CHAIN_BLOCKFILE_H

#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>

// A file is closed for appending once it holds this many bytes; the test
// comes before each append, so a file passes it by at most one record.
constexpr uint32_t MAX_BLOCKFILE_SIZE = 0x7D000000;

// The file that receives the next block: 1 at start, only grows.
extern uint32_t nCurrentBlockFile;

// The path of block file nFile in the network-specific data directory.
boost::filesystem::path BlockFilePath(uint32_t nFile);

// Opens block file nFile with the C mode ("ab", "rb") and, unless the mode
// appends or writes, seeks to nBlockPos when it is not 0. Null, without a
// log line, for the numbers 0 and 0xFFFFFFFF, a failed open or a failed
// seek. The caller owns the handle.
FILE* OpenBlockFile(uint32_t nFile, uint32_t nBlockPos, const char* pszMode);

// The current block file opened for appending, at its end, moving on to the
// next file while the current one is full; null on failure. nFileRet is set
// to 0 first, then to the number of the file returned.
FILE* AppendBlockFile(uint32_t& nFileRet);

// Appends the block's record; on success nFileRet and nBlockPosRet name
// where the block lies. The data is forced to disk unless the node is in its
// initial sync, and then still when nBestHeight + 1 is a multiple of 500. A
// failing write throws the file stream's failure; a write that fails only
// when the file's buffer is flushed gives false.
[[nodiscard]] bool WriteToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet) REQUIRES(cs_main);

// Replaces the block with the one stored at (nFile, nBlockPos): the whole
// block, or only its header when fReadTransactions is false. The record
// around the position must be sound: start bytes, a size within
// MAX_BLOCK_BYTES and within the file, a block that fills exactly that size.
// A proof-of-work block read whole must meet its own nBits.
[[nodiscard]] bool ReadFromDisk(CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fReadTransactions = true);

// Replaces the transaction with the one stored at the position (nBlockPos
// is not used).
[[nodiscard]] bool ReadFromDisk(CTransaction& tx, const CDiskTxPos& pos);

#endif  // QUORVELLA_CHAIN_BLOCKFILE_H
