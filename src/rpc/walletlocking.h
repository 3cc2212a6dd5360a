// The commands that encrypt, unlock, lock and re-key the wallet, refill its
// key pool and copy its file: walletpassphrase, walletlock,
// walletpassphrasechange, encryptwallet, keypoolrefill, backupwallet.
//
// Passphrases are copied into locked memory (the request's text up to its
// first NUL), and the request's own copies are wiped once they are read.
#ifndef QUORVELLA_RPC_WALLETLOCKING_H
#define QUORVELLA_RPC_WALLETLOCKING_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> WalletLockingRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETLOCKING_H
