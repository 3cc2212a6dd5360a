// The wallets the chain and the peers tell about: a set of wallets, not
// owned, and the walks that call each of them once, in the set's order.
//
// While the set is not empty its walks are installed as the chain's wallet
// hooks (chain/walletnotify.h), so that connected and disconnected blocks,
// new best blocks and the block-tree dump reach every attached wallet; with
// the set empty no hooks are installed and every notification is dropped.
//
// The set is under cs_main, which the walks' callers hold; attaching and
// detaching take it, and cs_setAttachedWallets after it (the start-up
// attaches its wallet before the threads that notify start, and the
// shutdown detaches it after they stopped). Each wallet takes its cs_wallet
// itself.
#ifndef QUORVELLA_WALLET_ATTACHEDWALLETS_H
#define QUORVELLA_WALLET_ATTACHEDWALLETS_H

#include "common/chainlock.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <set>

class CWallet;

extern std::set<CWallet*> setAttachedWallets GUARDED_BY(cs_main);
extern CReentrantMutex cs_setAttachedWallets;

// Inserting a wallet already attached, or removing one that is not, has no
// effect.
void AttachWallet(CWallet* pwallet);
void DetachWallet(CWallet* pwallet);

// A connected transaction (of pblock, or admitted to the pool when pblock is
// null) is offered to every wallet's RecordIfRelevant. A disconnected one
// matters only when it is a coinstake: the wallets it debits release its
// inputs (ReleaseCoinstakeInputs); other disconnected transactions keep
// their records and are judged later by their depth.
void NotifyWalletsOfTx(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fConnect = true)
    REQUIRES(cs_main);
// A peer asked for the item: raises each wallet's count for it, where that
// wallet counts it already.
void NotifyWalletsOfRequest(const uint256& hash) REQUIRES(cs_main);
// Each wallet's ResendWalletTransactions.
void ResendAllWalletTransactions(bool fForce) REQUIRES(cs_main);

#endif  // QUORVELLA_WALLET_ATTACHEDWALLETS_H
