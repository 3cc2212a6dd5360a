// The inputs of a transaction against what they spend. Fetching gathers the
// spent transactions with their index entries; connecting tests every input
// against what it spends (output index, maturity of generated coins, time
// order, value ranges, double spending, signatures, the fee) and marks the
// spent outputs; disconnecting a block undoes the marks in the index.
//
// The three callers differ in two flags and in the map of index entries
// changed earlier in the same block or template, seen before they are
// written:
//
//   caller             fConnectingBlock  fBuildingTemplate  spender position  maturity from
//   pool admission     false             false              posInMemPool      pBestEntry
//   block template     false             true               posInMemPool      its previous block
//   block connection   true              false              its place on disk the block's entry
//
// Refusals that a peer can cause by merely losing a race (an unknown or
// already spent input, an immature spend, a fee shortfall outside block
// connection) carry no points. All callers hold cs_main.
#ifndef QUORVELLA_CHAIN_TXINPUTS_H
#define QUORVELLA_CHAIN_TXINPUTS_H

#include "chain/fetchedinputs.h"
#include "common/chainlock.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <utility>

class CBlockIndexEntry;
class CTxDB;

// Index entries changed earlier in the same block or template, by id.
typedef std::map<uint256, CTxIndexEntry> PendingIndexMap;

// Blocks during which the outputs of a coin generation or a coinstake
// cannot be spent.
constexpr int nGenerationMaturity = 10;

// The position (1, 1, 1): a transaction in the memory pool, not in a block.
inline const CDiskTxPos posInMemPool(1, 1, 1);

// Spent transactions read from the block files while one block is
// connected, by where they lie (file, transaction offset): each is read once
// however many of the block's transactions spend from it. The bytes at a
// position never change, so a copy serves as well as a new read.
typedef std::map<std::pair<uint32_t, uint32_t>, CTransaction> ReadTxCache;

// Gathers every transaction that tx spends, with its index entry, into
// inputs (from mapPendingIndex first when building a block or template,
// then the index, and from the pool for pool admission or an entry at
// posInMemPool). A transaction read from the block files is taken from
// pReadCache when it holds it and added to it otherwise. False with
// fMalformed false: a spent transaction is unknown (the pool's caller may
// keep tx as an orphan); with fMalformed true: tx can never be valid. Slots
// made before a failure stay in inputs.
bool FetchInputs(CTransaction& tx, CTxDB& txdb, const PendingIndexMap& mapPendingIndex, bool fConnectingBlock,
                 bool fBuildingTemplate, FetchedInputs& inputs, bool& fMalformed,
                 ReadTxCache* pReadCache = nullptr) REQUIRES(cs_main);
// Tests every input of tx against the fetched inputs, the cheap tests of all
// inputs before any spent marker or signature; marks each spent position
// with posThisTx (and copies the entry into mapPendingIndex when building a
// block or template); then the value and fee rule, except for a coinstake.
// pindexBlock, when given, is where the maturity of generated coins is
// measured from. On failure inputs and mapPendingIndex keep the marks made
// so far: the caller discards both.
bool ConnectInputs(CTransaction& tx, FetchedInputs& inputs, PendingIndexMap& mapPendingIndex,
                   const CDiskTxPos& posThisTx, const CBlockIndexEntry* pindexBlock, bool fConnectingBlock,
                   bool fBuildingTemplate) REQUIRES(cs_main);
// Clears the spent markers of tx's inputs and erases tx's own index record,
// through txdb (inside the caller's batch).
[[nodiscard]] bool DisconnectInputs(const CTransaction& tx, CTxDB& txdb) REQUIRES(cs_main);
// Reads the transaction that holds the out-point, through the index; false,
// leaving tx null, when it is unknown, unreadable or has no such output.
[[nodiscard]] bool ReadFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout, CTxIndexEntry& txindexRet);

#endif  // QUORVELLA_CHAIN_TXINPUTS_H
