/*
 * Opens the node's outgoing connections from three sources: targets queued for a single try, fixed
 * or added targets from the options, and addresses drawn from the peer address table. Each route
 * ends in OpenOutboundConnection, which filters out unwanted targets, and then ConnectSocket,
 * which dials and publishes the new peer in vNodes. A semaphore hold stands for an outbound slot;
 * it passes to the peer on success and stays with the caller otherwise. The thread bodies lower
 * their role's counter around long waits and check fShuttingDown afterwards. The semaphore must
 * have been created before these threads run.
 */
#include "net/outbound.h"

#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "crypto/random.h"
#include "net/localaddress.h"
#include "net/netconnect.h"
#include "net/netresolve.h"
#include "net/netthreads.h"
#include "net/peeraddresstable.h"
#include "net/peerlist.h"
#include "net/proxy.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <arpa/inet.h>

#include <algorithm>

CReentrantMutex cs_oneShotAddresses;
std::deque<std::string> oneShotAddresses;

namespace {

constexpr int PAUSE_MS = 500;
constexpr int64_t ADDED_PASS_PAUSE_MS = 120000;
constexpr int64_t SEED_FALLBACK_SECONDS = 60;
constexpr int64_t RECENT_TRY_SECONDS = 600;
constexpr int MAX_CANDIDATES = 100;

// Placeholders from the documentation ranges until the main network's
// long-running nodes are known: the fallback then only fills the table.
const char* const seedAddressTexts[] = {
    "192.0.2.11",    "192.0.2.23",    "192.0.2.37",    "192.0.2.41",    "192.0.2.53",    "192.0.2.67",
    "192.0.2.79",    "192.0.2.83",    "192.0.2.97",    "192.0.2.101",   "192.0.2.113",   "192.0.2.127",
    "192.0.2.131",   "198.51.100.12", "198.51.100.24", "198.51.100.36", "198.51.100.48", "198.51.100.60",
    "198.51.100.72", "198.51.100.84", "198.51.100.96", "198.51.100.108", "198.51.100.120",
    "198.51.100.132", "198.51.100.144", "198.51.100.156", "203.0.113.14", "203.0.113.28", "203.0.113.42",
    "203.0.113.56",  "203.0.113.70",  "203.0.113.84",  "203.0.113.98",  "203.0.113.112", "203.0.113.126",
    "203.0.113.140", "203.0.113.154", "203.0.113.168", "203.0.113.182",
};
static_assert(sizeof(seedAddressTexts) / sizeof(seedAddressTexts[0]) == 39, "the seed table holds 39 addresses");

// The long pause of the "-addnode" loop, cut short by the shutdown.
void SleepUnlessShuttingDown(int64_t nMilliseconds)
{
    const int64_t nEnd = CurrentTimeMillis() + nMilliseconds;
    // Sleeps in slices of at most 100 ms, so a shutdown is noticed within about one slice instead
    // of after the whole pause.
    while (!fShuttingDown && CurrentTimeMillis() < nEnd)
        SleepMs(std::min<int64_t>(100, nEnd - CurrentTimeMillis()));
}

CCountingSemaphore& OutboundSemaphore()
{
    CCountingSemaphore* psem = outboundSemaphore.load();
    // The threads are started after the semaphore is made, so a null pointer here means the start
    // order was broken.
    ALWAYS_ASSERT(psem != nullptr);
    return *psem;
}

// "-connect": these targets only, without outbound slots.
void ConnectFixedTargets(const std::vector<std::string>& vTargets)
{
    // The pass number sets the pause after each target: none in the first pass, three waits of 500
    // ms (1.5 s) in the pass with nPass 3, and 5 s from nPass 10 on. Unreachable targets are thus
    // retried quickly at first and then at a steady, slower rate.
    for (int64_t nPass = 0;; nPass++) {
        ProcessOneShotAddress();
        for (const std::string& strTarget : vTargets) {
            (void)OpenOutboundConnection(CPeerAddress(), nullptr, strTarget);  // tried again next pass
            for (int64_t i = 0; i < std::min<int64_t>(nPass, 10); i++) {
                SleepMs(PAUSE_MS);
                if (fShuttingDown)
                    return;
            }
        }
        SleepMs(PAUSE_MS);
        if (fShuttingDown)
            return;
    }
}

}  // namespace

void AddOneShotAddress(const std::string& strTarget)
{
    LOCK(cs_oneShotAddresses);
    oneShotAddresses.push_back(strTarget);
}

void ProcessOneShotAddress()
{
    std::string strTarget;
    {
        // The lock covers only the removal from the queue. Dialling can block for a long time, and
        // AddOneShotAddress must stay usable meanwhile.
        LOCK(cs_oneShotAddresses);
        if (oneShotAddresses.empty())
            return;
        strTarget = oneShotAddresses.front();
        oneShotAddresses.pop_front();
    }
    // Asks for a slot without waiting, hence the IsHeld test below; the calling loops must not
    // stall here.
    CSemaphoreHold hold(OutboundSemaphore(), true);
    // A failed dial puts the target at the back of the queue, so the others get their turn before
    // it is tried again.
    if (hold.IsHeld() && !OpenOutboundConnection(CPeerAddress(), &hold, strTarget, true))
        AddOneShotAddress(strTarget);
}

// Dials by text when strDest is not empty, otherwise by addrConnect. Returns null when the dial
// fails or the address is the node's own. An address that already has a peer yields that peer,
// with a reference added, and pHold is then left untouched.
CPeer* ConnectSocket(const CPeerAddress& addrConnect, const std::string& strDest, CSemaphoreHold* pHold,
                     bool fOneShot)
{
    if (strDest.empty()) {
        if (IsLocalAddress(addrConnect))
            return nullptr;
        LOCK(cs_vNodes);
        if (CPeer* ppeer = FindPeerByService(addrConnect)) {
            ppeer->AddRef();
            return ppeer;
        }
    }

    // The age is in hours: an address last seen 7200 seconds ago logs 2.0. A target given as text
    // has no such time and logs 0.0.
    WriteLog("trying connection %s lastseen=%.1fhrs\n", strDest.empty() ? addrConnect.ToString().c_str() : strDest.c_str(),
             strDest.empty() ? double(NetworkTime() - int64_t(addrConnect.nTime)) / 3600.0 : 0.0);
    CPeerAddress addrPeer = addrConnect;
    SOCKET hSocket = INVALID_SOCKET;
    if (!strDest.empty()) {
        CService addrResolved;
        if (!OpenServiceSocket(addrResolved, hSocket, strDest, NetParams().nDefaultPort, connectTimeoutMs))
            return nullptr;
        // Callers dialling by text pass a blank address, so the service that was actually reached
        // is filled in; only the service part is replaced.
        static_cast<CService&>(addrPeer) = addrResolved;
    } else if (!ConnectToService(addrConnect, hSocket, connectTimeoutMs)) {
        return nullptr;
    }
    peerAddressTable.Attempt(addrPeer);
    WriteLog("connected %s\n", strDest.empty() ? addrConnect.ToString().c_str() : strDest.c_str());
    if (!SetSocketNonBlocking(hSocket, true))
        WriteLog("ConnectSocket() : ioctlsocket non-blocking setting failed, error %d\n", LastSocketError());
    // Without it the peer's messages still go, only later.
    (void)SetSocketNoDelay(hSocket);

    CPeer* ppeer = new CPeer(hSocket, addrPeer, strDest, false);
    ppeer->fDialedOut = true;
    ppeer->fOneShot = fOneShot;
    if (pHold)
        pHold->MoveTo(ppeer->outboundHold);
    ppeer->nConnectedTime = CurrentTime();
    ppeer->AddRef();
    // Taken only now, so that a slow dial does not block other users of the peer list. The peer's
    // fields are set before it is added, because other threads can see it from then on.
    LOCK(cs_vNodes);
    vNodes.push_back(ppeer);
    return ppeer;
}

bool OpenOutboundConnection(const CPeerAddress& addrConnect, CSemaphoreHold* pHold, const std::string& strDest,
                            bool fOneShot)
{
    if (fShuttingDown)
        return false;
    // A text target is checked only against the names of existing peers, since its address is not
    // yet known. The checks for own address, same IP and ban apply to targets given as addresses.
    if (!strDest.empty()) {
        if (FindPeerByName(strDest))
            return false;
    } else if (IsLocalAddress(addrConnect) || FindPeerByIP(addrConnect) || CPeer::IsBanned(addrConnect) ||
               FindPeerByName(addrConnect.ToString())) {
        return false;
    }

    runningThreadCounts[ROLE_OPEN_CONNECTIONS]--;
    CPeer* ppeer = ConnectSocket(addrConnect, strDest, pHold, fOneShot);
    runningThreadCounts[ROLE_OPEN_CONNECTIONS]++;
    // Gives false when a shutdown began during the dial, even if a peer was made.
    return ppeer != nullptr && !fShuttingDown;
}

// Draws candidates until one passes, relaxing the conditions as draws go by. Returns a blank,
// invalid address when it gives up; the caller then starts afresh in its next turn. Taking the
// draw as a function keeps the choice independent of the address table.
CPeerAddress ChooseOutboundAddress(const std::function<CPeerAddress(int nBias)>& drawCandidate,
                                   const std::set<std::vector<unsigned char>>& setGroups, int nOutbound,
                                   int64_t nNow)
{
    // Rises with the number of outbound peers: 10 with none, 50 with four, and 90 with eight or
    // more.
    const int nBias = 10 + 10 * std::min(nOutbound, 8);
    for (int nCandidates = 0;;) {
        const CPeerAddress addr = drawCandidate(nBias);
        // These cases end the search instead of drawing again. An address in a group that already
        // has an outbound peer is among them, which keeps this thread's choices spread over
        // different groups.
        if (!addr.IsValid() || setGroups.count(addr.GetGroupKey()) || IsLocalAddress(addr) ||
            nCandidates == MAX_CANDIDATES)
            return CPeerAddress();
        // Counted before the filters below, so rejected candidates use up the limit too and the
        // loop ends even if nothing suits.
        nCandidates++;
        if (IsAddressNetworkLimited(addr))
            continue;
        // Candidates 1 to 29 are skipped if tried within the last 600 seconds; from the 30th on
        // that no longer matters. An address tried 200 seconds ago is passed over as the 12th
        // candidate but gets past this test as the 30th.
        if (nNow - addr.nLastTry < RECENT_TRY_SECONDS && nCandidates < 30)
            continue;
        // Other ports are accepted only from the 50th candidate on, so the network's default port
        // is strongly preferred.
        if (addr.GetPort() != NetParams().nDefaultPort && nCandidates < 50)
            continue;
        return addr;
    }
}

std::vector<CPeerAddress> SeedAddresses()
{
    constexpr int64_t nOneWeek = 7 * 24 * 60 * 60;
    std::vector<CPeerAddress> vAddr;
    for (const char* pszAddress : seedAddressTexts) {
        struct in_addr ipv4;
        ALWAYS_ASSERT(inet_pton(AF_INET, pszAddress, &ipv4) == 1);
        CPeerAddress addr(CService(ipv4, static_cast<unsigned short>(NetParams().nDefaultPort)), 1);
        // Dates each address between one and two weeks back, so it does not look freshly seen. A
        // random part of 86400 seconds gives an age of 691200 seconds, or eight days.
        addr.nTime = static_cast<uint32_t>(CurrentTime() - static_cast<int64_t>(RandomBelow(nOneWeek)) - nOneWeek);
        vAddr.push_back(addr);
    }
    return vAddr;
}

void ThreadOpenConnectionsBody()
{
    WriteLog("ThreadOpenConnections started\n");
    // With at least one "-connect" target the thread stays in the fixed loop until shutdown and
    // never draws from the address table.
    if (mapOptions.count("-connect") && !mapMultiOptions["-connect"].empty()) {
        ConnectFixedTargets(mapMultiOptions["-connect"]);
        return;
    }

    const int64_t nStart = CurrentTime();
    while (true) {
        ProcessOneShotAddress();

        // The stop waits for counted threads, so the counter is lowered while this one only sleeps
        // or waits for a slot, and raised again before it goes on working.
        runningThreadCounts[ROLE_OPEN_CONNECTIONS]--;
        SleepMs(PAUSE_MS);
        runningThreadCounts[ROLE_OPEN_CONNECTIONS]++;
        if (fShuttingDown)
            return;

        runningThreadCounts[ROLE_OPEN_CONNECTIONS]--;
        // Blocks until a slot is free. StopNetworkThreads also releases this wait, so getting past
        // it does not mean a connection is wanted; the flag is checked next.
        CSemaphoreHold hold(OutboundSemaphore(), false);
        runningThreadCounts[ROLE_OPEN_CONNECTIONS]++;
        if (fShuttingDown)
            return;

        // The fallback waits 60 seconds to give other sources time to fill the table, and is used
        // only while the table is still empty.
        if (peerAddressTable.Size() == 0 && CurrentTime() - nStart > SEED_FALLBACK_SECONDS && NetParams().fUseSeeds) {
            peerAddressTable.Add(SeedAddresses(), CNetAddr("127.0.0.1"));
        }

        std::set<std::vector<unsigned char>> setGroups;
        int nOutbound = 0;
        {
            LOCK(cs_vNodes);
            for (const CPeer* ppeer : vNodes) {
                // Inbound peers choose this node themselves, so they neither block a group nor
                // raise the bias.
                if (ppeer->fInbound)
                    continue;
                setGroups.insert(ppeer->addr.GetGroupKey());
                nOutbound++;
            }
        }
        const CPeerAddress addr = ChooseOutboundAddress(
            [](int nBias) { return peerAddressTable.Select(nBias); }, setGroups, nOutbound, NetworkTime());
        if (addr.IsValid())
            (void)OpenOutboundConnection(addr, &hold);  // a failed address loses its turn
    }
}

void ThreadOpenAddedConnectionsBody()
{
    WriteLog("ThreadOpenAddedConnections started\n");
    if (!mapOptions.count("-addnode"))
        return;
    const std::vector<std::string> vTargets = mapMultiOptions["-addnode"];

    // With such a proxy the targets stay text and are handed over by name on each pass, so they
    // are not resolved here first.
    if (HasHostNameProxy()) {
        while (!fShuttingDown) {
            for (const std::string& strTarget : vTargets) {
                CSemaphoreHold hold(OutboundSemaphore(), false);
                (void)OpenOutboundConnection(CPeerAddress(), &hold, strTarget);  // tried again next pass
                SleepMs(PAUSE_MS);
            }
            runningThreadCounts[ROLE_ADDED_CONNECTIONS]--;
            SleepUnlessShuttingDown(ADDED_PASS_PAUSE_MS);
            runningThreadCounts[ROLE_ADDED_CONNECTIONS]++;
        }
        return;
    }

    // Each target becomes one group of all its addresses, resolved once for the thread's lifetime.
    // A target that fails to resolve here is not tried again.
    std::vector<std::vector<CService>> vGroups;
    for (const std::string& strTarget : vTargets) {
        std::vector<CService> vServices;
        if (ResolveServices(strTarget, vServices, NetParams().nDefaultPort, fAllowNameLookup))
            vGroups.push_back(vServices);
    }
    while (true) {
        // Works on a fresh copy each pass, so a target whose peer has since gone is dialled again.
        // One connected peer matching one of a group's services, address and port, removes the
        // whole group.
        std::vector<std::vector<CService>> vUnconnected = vGroups;
        {
            LOCK(cs_vNodes);
            for (const CPeer* ppeer : vNodes)
                vUnconnected.erase(std::remove_if(vUnconnected.begin(), vUnconnected.end(),
                                                  [&](const std::vector<CService>& vServices) {
                                                      return std::find(vServices.begin(), vServices.end(),
                                                                       static_cast<const CService&>(ppeer->addr)) !=
                                                             vServices.end();
                                                  }),
                                   vUnconnected.end());
        }
        for (const std::vector<CService>& vServices : vUnconnected) {
            CSemaphoreHold hold(OutboundSemaphore(), false);
            (void)OpenOutboundConnection(CPeerAddress(vServices[0], 1), &hold);  // tried again next pass
            SleepMs(PAUSE_MS);
            if (fShuttingDown)
                return;
        }
        if (fShuttingDown)
            return;
        // Lowered for the pause of up to two minutes, then raised before the flag is checked, so
        // the counter is back up when the body returns and RunNetworkThread lowers it.
        runningThreadCounts[ROLE_ADDED_CONNECTIONS]--;
        SleepUnlessShuttingDown(ADDED_PASS_PAUSE_MS);
        runningThreadCounts[ROLE_ADDED_CONNECTIONS]++;
        if (fShuttingDown)
            return;
    }
}
