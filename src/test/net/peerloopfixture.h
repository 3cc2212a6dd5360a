// The network loop tests' helpers: waiting for a condition, peers on one end
// of a local socket pair, and a fixture that runs a loop body on a thread of
// its own and puts back the peer list, the listening sockets and the flags
// it touched.
#ifndef QUORVELLA_TEST_NET_PEERLOOPFIXTURE_H
#define QUORVELLA_TEST_NET_PEERLOOPFIXTURE_H

#include "common/options.h"
#include "common/shutdown.h"
#include "net/netsettings.h"
#include "net/netthreads.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Polls the condition every 2 ms for up to 10 s; whether it came true.
template <typename F>
bool WaitUntil(F condition)
{
    for (int i = 0; i < 5000; i++) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

inline size_t PeerCount()
{
    LOCK(cs_vNodes);
    return vNodes.size();
}

inline bool IsInPeerList(const CPeer* ppeer)
{
    LOCK(cs_vNodes);
    return std::find(vNodes.begin(), vNodes.end(), ppeer) != vNodes.end();
}

// Runs one loop body on its own thread and, at the end, stops it and
// deletes every peer left in vNodes and every peer the test kept.
class PeerLoopTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        StopLoop();
        std::set<CPeer*> setPeers(vKept.begin(), vKept.end());
        {
            LOCK(cs_vNodes);
            setPeers.insert(vNodes.begin(), vNodes.end());
            vNodes.clear();
        }
        for (CPeer* ppeer : setPeers)
            delete ppeer;
        for (SOCKET& hSocket : vTestEnds)
            CloseSocket(hSocket);
        for (SOCKET& hSocket : listenSockets)
            CloseSocket(hSocket);
        listenSockets.clear();
        mapOptions.clear();
        mapMultiOptions.clear();
        LoadNetSettingsFromOptions();
        fShuttingDown = false;
        fShutdownAsked = false;
        for (auto& nCount : runningThreadCounts)
            nCount = 0;
        SetFixedTime(0);
        CPeer::ClearBanned();
    }

    // Starts the body and waits for its first log line.
    void StartLoop(void (*pfnBody)(), const char* pszStartedLine)
    {
        CLogTail log;
        thread = std::thread(pfnBody);
        ASSERT_TRUE(WaitUntil([&] { return log.Text().find(pszStartedLine) != std::string::npos; }));
    }
    void StopLoop()
    {
        fShuttingDown = true;
        if (thread.joinable())
            thread.join();
    }

    // An inbound peer on one end of a connected pair of local stream
    // sockets, not yet in vNodes; the test's end is returned in hTestEnd
    // (blocking) and closed at the end. The peer carries its connection's
    // reference and one of the test, so that it outlives its retirement.
    CPeer* MakeSocketPeer(SOCKET& hTestEnd, const char* pszAddress = "198.51.100.7")
    {
        int fds[2] = {INVALID_SOCKET, INVALID_SOCKET};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        EXPECT_TRUE(SetSocketNonBlocking(fds[0], true));
        vTestEnds.push_back(fds[1]);
        hTestEnd = fds[1];
        CPeer* ppeer = new CPeer(fds[0], CPeerAddress(CService(pszAddress, 3530)), "", true);
        ppeer->AddRef();
        ppeer->AddRef();
        vKept.push_back(ppeer);
        return ppeer;
    }
    static void AddToPeerList(CPeer* ppeer)
    {
        LOCK(cs_vNodes);
        vNodes.push_back(ppeer);
    }

    std::thread thread;
    std::vector<CPeer*> vKept;
    std::vector<SOCKET> vTestEnds;
};

#endif  // QUORVELLA_TEST_NET_PEERLOOPFIXTURE_H
