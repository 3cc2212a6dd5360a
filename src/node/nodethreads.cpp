/*
 * Starts the node's threads from one short-lived thread and ends them with the help of a table of
 * roles. StopNode tells the network's threads to stop, tries to count a pool change, then polls
 * runningThreadCounts against two deadlines. Its result tells the caller whether the chain and the
 * wallet may still be in use.
 */
#include "node/nodethreads.h"

#include "chain/main.h"
#include "common/options.h"
#include "net/netthreads.h"
#include "net/peersfile.h"
#include "net/threadcounts.h"
#include "node/nodestate.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"
#include "support/threads.h"
#include "wallet/stakeminer.h"

namespace {

// The still-running lines of the stop, in the order it logs them, and
// whether the role uses the chain or the wallet.
struct CRoleText {
    NetThreadRole role;
    const char* pszName;
    bool fUsesChain;
};
const CRoleText roleTexts[] = {
    {ROLE_SOCKET, "ThreadSocketHandler", false},
    {ROLE_OPEN_CONNECTIONS, "ThreadOpenConnections", false},
    {ROLE_MESSAGES, "ThreadMessageHandler", true},
    {ROLE_RPC_LISTENER, "ThreadRPCListener", false},
    {ROLE_RPC_HANDLERS, "ThreadsRPCServer", true},
    {ROLE_PORT_MAPPING, "ThreadMapPort", false},
    {ROLE_DNS_SEED, "ThreadDNSAddressSeed", false},
    {ROLE_ADDED_CONNECTIONS, "ThreadOpenAddedConnections", false},
    {ROLE_ADDRESS_DUMP, "ThreadDumpAddresses", false},
    {ROLE_STAKE_MINER, "ThreadStakeMiner", true},
    // Started, not yet counted under their own roles (the minter and the
    // message loop among them).
    {ROLE_STARTING, "ThreadsStarting", true},
};

bool AnyRunning(bool fChainUsersOnly)
{
    int nSum = 0;
    for (const CRoleText& role : roleTexts)
        if (!fChainUsersOnly || role.fUsesChain)
            nSum += runningThreadCounts[role.role];
    return nSum != 0;
}

// Polls every 20 ms until no role of the kind runs or the clock shows more
// than nSeconds since nStart.
void WaitForRoles(bool fChainUsersOnly, int64_t nStart, int64_t nSeconds)
{
    while (AnyRunning(fChainUsersOnly) && CurrentTime() - nStart <= nSeconds)
        SleepMs(20);
}

}  // namespace

bool CountShutdownTxUpdate(int64_t nStart)
{
    for (;;) {
        {
            TRY_LOCK(cs_main, lockMain);
            if (lockMain) {
                nTxUpdateCounter++;
                return true;
            }
        }
        // The clock is checked after the try, so the lock is tried at least once even when nStart
        // is long past.
        if (CurrentTime() - nStart > CHAIN_USER_WAIT_SECONDS)
            break;
        SleepMs(20);
    }
    WriteLog("cs_main still held after %d s: the stop goes on without it\n", static_cast<int>(CHAIN_USER_WAIT_SECONDS));
    return false;
}

void ThreadStartNode(void*)
{
    NameThread("Quorvella-start");
    StartNetworkThreads();
    if (!OptionBool("-staking", true))
        WriteLog("Staking disabled\n");
    else if (!StartCountedThread(ThreadStakeMiner, mainWallet))
        WriteLog("Error: NewThread(ThreadStakeMiner) failed\n");
}

bool StopNode()
{
    WriteLog("StopNode()\n");
    StopNetworkThreads();
    const int64_t nStart = CurrentTime();
    // A failure here does not end the stop: it is kept for the return value, and the waits and the
    // peers file still follow.
    const bool fCounted = CountShutdownTxUpdate(nStart);

    // The time spent on cs_main counts against this wait too: if that took more than 80 s, both
    // waits end at their first look at the clock.
    WaitForRoles(false, nStart, ROLE_WAIT_SECONDS);
    // This pass only reports. A role that does not use the chain, such as ThreadMapPort, may still
    // run and StopNode can return true.
    for (const CRoleText& role : roleTexts)
        if (runningThreadCounts[role.role] > 0)
            WriteLog("%s still running\n", role.pszName);

    // The limit runs from the same nStart, so it is not 80 s more: after a first wait of 20 s,
    // about 60 s remain.
    WaitForRoles(true, nStart, CHAIN_USER_WAIT_SECONDS);
    bool fChainUsersEnded = true;
    for (const CRoleText& role : roleTexts) {
        if (role.fUsesChain && runningThreadCounts[role.role] > 0) {
            WriteLog("%s still running after %d s\n", role.pszName, static_cast<int>(CHAIN_USER_WAIT_SECONDS));
            fChainUsersEnded = false;
        }
    }
    SleepMs(50);
    SavePeersFile();
    return fCounted && fChainUsersEnded;
}
