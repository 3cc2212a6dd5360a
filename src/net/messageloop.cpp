// The message loop: pass after pass, for every connected peer, the received
// messages (NetworkHooks()->ProcessMessages, under the peer's cs_vRecv) and
// then what is due to be sent (SendMessages, under cs_vSend), one randomly
// drawn peer of each pass being the trickle peer. Between passes it waits
// at most 100 ms, less when messageLoopWake (net/loopwake.h) says there is
// work. A busy peer lock leaves that side of the peer for the next pass;
// what a hook throws is reported and the pass goes on. It never touches a
// socket and never holds cs_vNodes while it holds a peer's lock. A send
// hook that wrote messages wakes the socket loop (socketLoopWake) once it
// has left the peer's cs_vSend.
#include "net/threadbodies.h"

#include "common/shutdown.h"
#include "common/uisignals.h"
#include "crypto/random.h"
#include "net/loopwake.h"
#include "net/nethooks.h"
#include "net/peerlist.h"
#include "net/threadcounts.h"
#include "support/log.h"
#include "support/threads.h"

#include <chrono>
#include <exception>
#include <vector>

namespace {

// The longest wait between two passes.
constexpr std::chrono::milliseconds PASS_PAUSE(100);

// Run one hook on one peer. What it throws is reported (as the thread's
// end would have been) and the loop goes on: a thread ended by one peer's
// message would leave the node handling no peer's messages at all.
void ProcessGuarded(CNetworkHooks& hooks, CPeer* ppeer) REQUIRES(ppeer->cs_vRecv)
{
    try {
        (void)hooks.ProcessMessages(ppeer);
    } catch (const std::exception& e) {
        ReportException(&e, "ThreadMessageHandler()");
    } catch (...) {
        ReportException(nullptr, "ThreadMessageHandler()");
    }
}

void SendGuarded(CNetworkHooks& hooks, CPeer* ppeer, bool fSendTrickle) REQUIRES(ppeer->cs_vSend)
{
    try {
        (void)hooks.SendMessages(ppeer, fSendTrickle);
    } catch (const std::exception& e) {
        ReportException(&e, "ThreadMessageHandler()");
    } catch (...) {
        ReportException(nullptr, "ThreadMessageHandler()");
    }
}

// The unread bytes of the peer's send stream.
size_t SendStreamSizeHeld(CPeer* ppeer) REQUIRES(ppeer->cs_vSend)
{
    return ppeer->vSend.size();
}

}  // namespace

void ThreadMessageHandlerBody()
{
    WriteLog("ThreadMessageHandler started\n");
    SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
    CNetworkHooks* phooks = NetworkHooks();
    while (!fShuttingDown) {
        std::vector<CPeer*> vNodesCopy;
        {
            LOCK(cs_vNodes);
            vNodesCopy = vNodes;
            for (CPeer* ppeer : vNodesCopy)
                ppeer->AddRef();
        }
        CPeer* ppeerTrickle = nullptr;
        if (!vNodesCopy.empty())
            ppeerTrickle = vNodesCopy[RandomBelow(vNodesCopy.size())];

        for (CPeer* ppeer : vNodesCopy) {
            {
                TRY_LOCK(ppeer->cs_vRecv, lockRecv);
                if (lockRecv && phooks)
                    ProcessGuarded(*phooks, ppeer);
            }
            if (fShuttingDown)
                return;
            bool fWritten = false;
            {
                TRY_LOCK(ppeer->cs_vSend, lockSend);
                if (lockSend && phooks) {
                    const size_t nUnsent = SendStreamSizeHeld(ppeer);
                    SendGuarded(*phooks, ppeer, ppeer == ppeerTrickle);
                    fWritten = SendStreamSizeHeld(ppeer) != nUnsent;
                }
            }
            // The socket loop was woken for these messages while the hook
            // held cs_vSend, and could not look at the stream then: it is
            // woken again now that it can.
            if (fWritten)
                socketLoopWake.Set();
            if (fShuttingDown)
                return;
        }
        {
            LOCK(cs_vNodes);
            for (CPeer* ppeer : vNodesCopy)
                ppeer->Release();
        }

        runningThreadCounts[ROLE_MESSAGES]--;
        messageLoopWake.WaitFor(PASS_PAUSE);
        if (fShutdownAsked)
            uiSignals.QuitRequested();
        runningThreadCounts[ROLE_MESSAGES]++;
    }
}
