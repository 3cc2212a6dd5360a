#include "node/networkstandin.h"

#include "chain/main.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/peersfile.h"
#include "net/threadcounts.h"
#include "node/nodestate.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "wallet/stakeminer.h"

#include <chrono>
#include <thread>

bool listeningDisabled = false;
bool discoveryEnabled = false;
bool upnpEnabled = false;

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
    SavePeersFile();
    return true;
}

int GetP2PListenPort()
{
    return static_cast<int>(OptionInt64("-port", NetParams().nDefaultPort));
}

bool BindListeningSocket(const CService& addrBind, std::string& strError)
{
    (void)addrBind;
    (void)strError;
    return true;
}

bool AddLocal(const CService& addr, int nScore)
{
    (void)addr;
    (void)nScore;
    return false;
}

bool IsNetworkLimited(NetworkClass net)
{
    (void)net;
    return false;
}

bool IsAddressNetworkLimited(const CNetAddr& addr)
{
    return IsNetworkLimited(addr.GetNetworkClass());
}

void SetNetworkLimited(NetworkClass net, bool fLimited)
{
    (void)net;
    (void)fLimited;
}

void SetNetworkReachable(NetworkClass net, bool fReachable)
{
    (void)net;
    (void)fReachable;
}

void AddOneShotAddress(const std::string& strTarget)
{
    (void)strTarget;
}
