#include "node/networkstandin.h"

#include "chain/main.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "node/startupsequence.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/stakeminer.h"

#include <chrono>
#include <thread>

void StartNetworkThreads(void* parg)
{
    (void)parg;
    NameThread("Quorvella-start");
    if (!OptionBool("-staking", true))
        WriteLog("Staking disabled\n");
    else if (!NewThread(ThreadStakeMiner, mainWallet))
        WriteLog("Error: NewThread(ThreadStakeMiner) failed\n");
}

bool StopNode()
{
    WriteLog("StopNode()\n");
    {
        LOCK(cs_main);
        nTxUpdateCounter++;
    }
    fShuttingDown = true;
    const int64_t nStart = CurrentTimeMillis();
    for (;;) {
        int nRunning = 0;
        for (const auto& nCount : runningThreadCounts)
            nRunning += nCount;
        if (nRunning <= 0 || CurrentTimeMillis() - nStart > 20000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int nRole = 0; nRole < NET_THREAD_ROLES; nRole++)
        if (runningThreadCounts[nRole] > 0)
            WriteLog("thread role %d still running\n", nRole);
    return true;
}
