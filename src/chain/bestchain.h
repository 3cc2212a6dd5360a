// Indexing a stored block, connecting and disconnecting blocks, and
// switching the best chain.
//
// A block that passed validation and was written to a block file gets its
// index entry through AddToBlockIndex. An entry with more chain trust than
// the best entry becomes best: the best chain is extended by one block, or
// reorganised through the fork point (old branch disconnected newest first,
// new one connected oldest first). Every index write of one switch goes into
// one batch of the caller's CTxDB; the in-memory successor links and the
// best-chain values of chain/main.h change only after that batch has
// committed, and the wallets hear of the switch's blocks only then (see
// chain/walletnotify.h). A reorganisation takes the new branch up to its
// first block that beats the old tip in one batch, and each later block in
// a batch of its own.
//
// Everything here runs under cs_main. Failures log their reason and return
// false; rule failures also add points to block.nPenalty.
#ifndef QUORVELLA_CHAIN_BESTCHAIN_H
#define QUORVELLA_CHAIN_BESTCHAIN_H

#include "chain/blockindex.h"
#include "chain/walletnotify.h"
#include "common/chainlock.h"
#include "primitives/block.h"
#include "support/uint256.h"

#include <cstdint>

class CTxDB;

// Creates, inserts and stores the entry of the block stored at (nFile,
// nBlockPos), with its trust and stake data, and makes it best when its
// trust beats the best entry's. An entry once inserted stays in memory also
// when a later step fails.
bool AddToBlockIndex(CBlock& block, uint32_t nFile, uint32_t nBlockPos, const uint256& hashProof) REQUIRES(cs_main);

// Inside the caller's batch: checks the block again (without its
// signature), connects and spends its inputs, holds its creation to the
// reward limits, sets the entry's mint and money supply, writes the
// transaction index and the entry's and its parent's records, and queues the
// block for the wallets.
bool ConnectBlock(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex, CSwitchNotifications& notifications)
    REQUIRES(cs_main);
// Inside the caller's batch: undoes the block's input bookkeeping and clears
// the parent's stored successor, and queues the block for the wallets.
bool DisconnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex,
                     CSwitchNotifications& notifications) REQUIRES(cs_main);

// The one-block extension, in the batch the caller began; commits it.
bool SetBestChainInner(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex) REQUIRES(cs_main);
// During the initial sync, the wallets store their "bestblock" locator only
// at heights that are a multiple of this (after the sync, at every block).
constexpr int WALLET_LOCATOR_INTERVAL = 500;

// Makes pindexNew, the entry of block, the best entry: begins the batch
// itself. When the later blocks of a reorganisation stop connecting, the
// best entry is the last one whose batch committed, in memory as in the
// index. The wallets store the new best entry's locator (see above).
bool SetBestChain(CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew) REQUIRES(cs_main);

// Records a chain that failed to connect: a higher best invalid trust is
// stored and signalled; both chains are logged.
void InvalidChainFound(const CBlockIndexEntry* pindex) REQUIRES(cs_main);

#endif  // QUORVELLA_CHAIN_BESTCHAIN_H
