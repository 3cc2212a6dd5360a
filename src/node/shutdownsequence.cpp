#include "node/shutdownsequence.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "common/config.h"
#include "common/shutdown.h"
#include "node/pidfile.h"
#include "node/rpcseam.h"
#include "node/nodestate.h"
#include "node/nodethreads.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"
#include "support/threads.h"
#include "wallet/attachedwallets.h"
#include "wallet/db.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

std::atomic<bool> fShutdownFinished(false);

namespace {

// Only tried, never waited on: it guards the read and set of fShutdownTaken.
// It is never destroyed: a later caller's thread lives on inside the
// sequence while the process exits.
CReentrantMutex& ShutdownEntryLock()
{
    static CReentrantMutex& cs = *new CReentrantMutex;
    return cs;
}
bool fShutdownTaken = false;

void RemovePidFileLogged()
{
    try {
        RemovePidFile();
    } catch (const boost::filesystem::filesystem_error& e) {
        WriteLog("Cannot remove the pid file: %s\n", e.what());
    }
}

}  // namespace

void StopNodeInOrder()
{
    fShuttingDown = true;
    CloseRpcConnections();
    // A thread stuck with cs_main would hold the shutdown here, before
    // StopNode's bounded waits could find it.
    (void)CountShutdownTxUpdate(CurrentTime());  // StopNode tells whether it is stuck
    dbEnv.Flush(false);
    if (!StopNode()) {
        // A thread that uses the chain or the wallet is still running (it
        // may hold cs_main): what follows would close or free what it uses.
        // The wallet's files stay as the flush above left them; the next
        // start recovers the rest from the database logs.
        WriteLog("Threads still use the chain and the wallet: the wallet and its database stay open\n");
        AwaitRpcServerEnd();
        RemovePidFileLogged();
        return;
    }
    // No block arrives any more: the wallet has seen the chain to its tip,
    // and the next start need not rescan what the initial sync, which stores
    // the locator only now and then, left behind it.
    if (mainWallet) {
        LOCK(cs_main);
        if (pBestEntry)
            mainWallet->StoreBestBlockLocator(CChainLocator(pBestEntry));
    }
    AwaitRpcServerEnd();
    dbEnv.Flush(true);
    RemovePidFileLogged();
    // The key-pool top-ups end at their next key, the timed relock at once:
    // neither may outlive the wallet.
    if (!StopRpcWalletThreads()) {
        WriteLog("The wallet's key-pool top-up still runs: the wallet stays open\n");
        return;
    }
    if (mainWallet) {
        DetachWallet(mainWallet);
        delete mainWallet;
        mainWallet = nullptr;
    }
}

void RunShutdownSequence()
{
    NameThread("Quorvella-shutoff");
    bool fFirst = false;
    {
        TRY_LOCK(ShutdownEntryLock(), lockEntry);
        if (lockEntry) {
            fFirst = !fShutdownTaken;
            fShutdownTaken = true;
        }
    }
    if (!fFirst) {
        while (!fShutdownFinished)
            SleepMs(500);
        SleepMs(100);
        for (;;)
            SleepMs(60000);
    }

    StopNodeInOrder();
    NewThread(ForceExitAfterDelay, nullptr);
    SleepMs(50);
    WriteLog("Quorvella exited\n\n");
    fShutdownFinished = true;
}

void ForceExitAfterDelay(void* parg)
{
    (void)parg;
    SleepMs(5000);
    _exit(RpcServerFailed() || dbEnv.fWriteFailed ? 1 : 0);
}
