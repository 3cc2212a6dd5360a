// Keeping the wallet file complete on disk: the flush thread that detaches it
// once the wallet has stopped changing, and copies of it for the user.
//
// Both make the file self-contained first (its handle closed, the
// environment checkpointed, the file's log sequence numbers reset), so that
// the file needs none of the environment's log files.
#ifndef QUORVELLA_WALLET_WALLETBACKUP_H
#define QUORVELLA_WALLET_WALLETBACKUP_H

#include <string>

class CWallet;

// How the flush thread sleeps between its looks: 500 ms at a time. A test
// puts in its own.
extern void (*pfnFlushSleepMs)(int nMilliseconds);

// Thread body, started through NewThread by a successful wallet load with
// "-flushwallet" on, with a heap copy of the wallet's file name (a
// std::string*), which the thread owns and deletes. Only the first start of
// the process runs: every 500 ms it looks at walletWriteCount, and
// once the count has stood still for 2 s and no handle is open on any file,
// it detaches the wallet file. Returns when shutdown starts.
void FlushWalletThread(void* parg);

// Copies the wallet's file to strDest (into it, under the file's name, when
// it is a directory), replacing what is there (through a link, the file it
// points to): the copy is written beside it, readable and writable by its
// owner only, and renamed into place. Waits in 100 ms steps while a handle
// is open on the file and holds cs_dbEnv through the copy, so no handle
// opens meanwhile (CDBEnv::WhenNoHandleOpen). False for a wallet without a
// file, when shutdown starts first, for a destination that is the wallet
// file itself (under any name or link), or when the copy fails (logged).
bool BackupWallet(const CWallet& wallet, const std::string& strDest);

#endif  // QUORVELLA_WALLET_WALLETBACKUP_H
