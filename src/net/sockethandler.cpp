#include "net/sockethandler.h"

#include "common/shutdown.h"
#include "common/uisignals.h"
#include "net/localaddress.h"
#include "net/loopwake.h"
#include "net/netsettings.h"
#include "net/netthreads.h"
#include "net/peerlist.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/clock.h"
#include "support/log.h"

#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <list>
#include <unordered_set>
#include <vector>

namespace {

constexpr int64_t WAIT_TIMEOUT_MS = 50;
constexpr int PASS_PAUSE_MS = 10;
constexpr size_t RECV_CHUNK_BYTES = 65536;
constexpr int64_t FIRST_MESSAGE_SECONDS = 60;
constexpr int64_t INACTIVITY_SECONDS = 90 * 60;
// What a send stream may hold beyond its unsent bytes: sent bytes, and room.
constexpr size_t SENT_BYTES_KEPT = 256 * 1024;
constexpr size_t SEND_ROOM_KEPT = 1024 * 1024;

// Peers out of vNodes waiting to be deleted; only the loop's thread uses it.
// It outlives the loop, and is never destroyed, so that what is left in it
// at the shutdown stays reachable until the process ends; a new loop starts
// it empty.
std::list<CPeer*>& disconnectedPeers = *new std::list<CPeer*>;

// Which sockets a pass found ready.
struct CReadySockets {
    std::unordered_set<SOCKET> setRead, setWrite, setError;
};

// Removes the peers that are done with from vNodes, giving back their
// outbound slots and connection references, and deletes those of
// lDisconnected that nothing uses any more.
void RetireAndDeletePeers(std::list<CPeer*>& lDisconnected)
{
    LOCK(cs_vNodes);
    const std::vector<CPeer*> vNodesCopy = vNodes;
    for (CPeer* ppeer : vNodesCopy) {
        bool fUnused = false;
        if (!ppeer->fDisconnectRequested && ppeer->GetRefCount() <= 0) {
            // A stream whose lock is busy counts as not empty.
            TRY_LOCK(ppeer->cs_vRecv, lockRecv);
            if (lockRecv && ppeer->vRecv.empty()) {
                TRY_LOCK(ppeer->cs_vSend, lockSend);
                if (lockSend)
                    fUnused = ppeer->vSend.empty();
            }
        }
        if (!ppeer->fDisconnectRequested && !fUnused)
            continue;
        vNodes.erase(std::find(vNodes.begin(), vNodes.end(), ppeer));
        if (ppeer->outboundHold.IsHeld())
            ppeer->outboundHold.Release();
        ppeer->DisconnectSocket();
        if (ppeer->fDialedOut || ppeer->fInbound)
            ppeer->Release();
        lDisconnected.push_back(ppeer);
    }

    const std::list<CPeer*> lCopy = lDisconnected;
    for (CPeer* ppeer : lCopy) {
        if (ppeer->GetRefCount() > 0)
            continue;
        bool fFree = false;
        {
            TRY_LOCK(ppeer->cs_vSend, lockSend);
            if (lockSend) {
                TRY_LOCK(ppeer->cs_vRecv, lockRecv);
                if (lockRecv) {
                    TRY_LOCK(ppeer->cs_mapRequests, lockRequests);
                    if (lockRequests) {
                        TRY_LOCK(ppeer->cs_inventory, lockInventory);
                        fFree = lockInventory.Owns();
                    }
                }
            }
        }
        if (fFree) {
            lDisconnected.remove(ppeer);
            delete ppeer;
        }
    }
}

// The listening sockets and every open peer socket (for writing only while
// it has bytes to send), after socketLoopWake's descriptor when there is one.
void BuildPollSet(CSocketPollSet& pollSet, bool fWakeWatched)
{
    pollSet.Clear();
    if (fWakeWatched)
        pollSet.Add(socketLoopWake.Descriptor(), true, false);
    for (SOCKET hListenSocket : listenSockets)
        if (hListenSocket != INVALID_SOCKET)
            pollSet.Add(hListenSocket, true, false);
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes) {
        const SOCKET hSocket = ppeer->hSocket;
        if (hSocket == INVALID_SOCKET)
            continue;
        bool fWrite = false;
        {
            TRY_LOCK(ppeer->cs_vSend, lockSend);
            if (lockSend)
                fWrite = !ppeer->vSend.empty();
        }
        pollSet.Add(hSocket, true, fWrite);
    }
}

// Waits until a listening or peer socket is ready, at most 50 ms in all;
// false when shutting down. A message written meanwhile (socketLoopWake)
// makes the wait look at the sockets again, so that a peer whose stream was
// empty is now also waited on for writing.
bool WaitForReadySockets(CReadySockets& ready)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_TIMEOUT_MS);
    // Its index 0 when watched; left out of the ready sets: it is no peer's.
    const bool fWakeWatched = socketLoopWake.Descriptor() >= 0;
    const size_t nFirstSocket = fWakeWatched ? 1 : 0;
    CSocketPollSet pollSet;
    int nReady;
    for (;;) {
        BuildPollSet(pollSet, fWakeWatched);
        const int64_t nLeftMs = std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now()).count());
        runningThreadCounts[ROLE_SOCKET]--;
        nReady = pollSet.Wait(nLeftMs);
        runningThreadCounts[ROLE_SOCKET]++;
        // A message written from here on is seen by the next sets.
        const bool fWoken = fWakeWatched && nReady > 0 && pollSet.IsReadable(0);
        if (fWoken)
            socketLoopWake.Clear();
        if (fShuttingDown)
            return false;
        if (!(fWoken && nReady == 1 && std::chrono::steady_clock::now() < tEnd))
            break;
    }
    if (nReady < 0) {
        if (pollSet.size() > nFirstSocket)
            WriteLog("socket select error %d\n", LastSocketError());
        // Every socket is tried for reading in this pass.
        for (size_t i = nFirstSocket; i < pollSet.size(); i++)
            ready.setRead.insert(pollSet.Socket(i));
        SleepMs(static_cast<int>(WAIT_TIMEOUT_MS));
        return true;
    }
    for (size_t i = nFirstSocket; i < pollSet.size(); i++) {
        if (pollSet.IsReadable(i))
            ready.setRead.insert(pollSet.Socket(i));
        if (pollSet.IsWritable(i))
            ready.setWrite.insert(pollSet.Socket(i));
        if (pollSet.HasError(i))
            ready.setError.insert(pollSet.Socket(i));
    }
    return true;
}

void AcceptInboundPeer(SOCKET hListenSocket)
{
    struct sockaddr_storage sockaddr;
    socklen_t len = sizeof(sockaddr);
    SOCKET hSocket = AcceptSocket(hListenSocket, reinterpret_cast<struct sockaddr*>(&sockaddr), &len);
    const int nErr = LastSocketError();
    CService addr;
    if (hSocket != INVALID_SOCKET && !addr.FromSockAddr(reinterpret_cast<const struct sockaddr*>(&sockaddr)))
        WriteLog("Warning: Unknown socket family\n");

    int nInbound = 0;
    {
        LOCK(cs_vNodes);
        for (const CPeer* ppeer : vNodes)
            if (ppeer->fInbound)
                nInbound++;
    }

    if (hSocket == INVALID_SOCKET) {
        if (nErr != EWOULDBLOCK && nErr != EAGAIN)
            WriteLog("socket error accept failed: %d\n", nErr);
    } else if (nInbound >= NetSettings().nMaxConnections - 16) {
        CloseSocket(hSocket);
    } else if (CPeer::IsBanned(addr)) {
        WriteLog("connection from %s dropped (banned)\n", addr.ToString().c_str());
        CloseSocket(hSocket);
    } else {
        WriteLog("accepted connection %s\n", addr.ToString().c_str());
        // Without it the peer's messages still go, only later.
        (void)SetSocketNoDelay(hSocket);
        CPeer* ppeer = new CPeer(hSocket, CPeerAddress(addr), "", true);
        ppeer->AddRef();
        LOCK(cs_vNodes);
        vNodes.push_back(ppeer);
    }
}

// One recv of at most 64 KiB into vRecv, unless its unread bytes are over
// the limit already; whether bytes came. Sets fHoldsWork when the stream
// then gives the framing something to do.
bool ReceiveIntoStream(CPeer* ppeer, uint32_t nFloodLimit, bool& fHoldsWork)
{
    TRY_LOCK(ppeer->cs_vRecv, lockRecv);
    if (!lockRecv)
        return false;
    if (ppeer->vRecv.size() > nFloodLimit) {
        if (!ppeer->fDisconnectRequested)
            WriteLog("socket recv flood control disconnect (%zu bytes)\n", ppeer->vRecv.size());
        ppeer->DisconnectSocket();
        return false;
    }
    char buffer[RECV_CHUNK_BYTES];
    const ssize_t nBytes = SocketRecv(ppeer->hSocket, buffer, sizeof(buffer));
    if (nBytes > 0) {
        ppeer->vRecv.write(buffer, static_cast<size_t>(nBytes));
        ppeer->nLastRecvTime = CurrentTime();
        fHoldsWork = ReceiveHoldsWork(ppeer->vRecv);
        return true;
    }
    if (nBytes == 0) {
        if (!ppeer->fDisconnectRequested)
            WriteLog("socket closed\n");
        ppeer->DisconnectSocket();
    } else {
        const int nErr = LastSocketError();
        if (!IsTransientSocketError(nErr)) {
            if (!ppeer->fDisconnectRequested)
                WriteLog("socket recv error %d\n", nErr);
            ppeer->DisconnectSocket();
        }
    }
    return false;
}

// ReceiveIntoStream, and then the message loop woken for a whole message.
// The wake comes once cs_vRecv is free: a loop woken while the socket loop
// still held it would find the peer busy, leave it for its next pass and
// wait out its pause with the message unread.
bool ReceiveFromPeer(CPeer* ppeer, uint32_t nFloodLimit)
{
    bool fHoldsWork = false;
    const bool fReceived = ReceiveIntoStream(ppeer, nFloodLimit, fHoldsWork);
    if (fHoldsWork)
        messageLoopWake.Set();
    return fReceived;
}

// Keeps what vSend holds near what waits in it: sent bytes go once they
// pass SENT_BYTES_KEPT and the unsent ones, and room beyond
// SEND_ROOM_KEPT goes once the room is more than twice what waits.
void TrimSendStream(CDataStream& vSend)
{
    if (vSend.ReadBytesHeld() > SENT_BYTES_KEPT && vSend.ReadBytesHeld() >= vSend.size())
        vSend.Compact();
    if (vSend.capacity() > SEND_ROOM_KEPT && vSend.capacity() / 2 > vSend.size() + vSend.ReadBytesHeld())
        vSend.ReleaseUnusedMemory();
}

// Sends what the socket takes of vSend's bytes; whether it took any. A
// stream that falls below the send-buffer limit wakes the message loop,
// whose reading of the peer's messages waited for that.
bool SendToPeer(CPeer* ppeer)
{
    TRY_LOCK(ppeer->cs_vSend, lockSend);
    if (!lockSend || ppeer->vSend.empty())
        return false;
    const size_t nUnsent = ppeer->vSend.size();
    const ssize_t nBytes = SocketSend(ppeer->hSocket, &ppeer->vSend[0], nUnsent);
    if (nBytes > 0) {
        ppeer->vSend.erase(ppeer->vSend.begin(), ppeer->vSend.begin() + nBytes);
        TrimSendStream(ppeer->vSend);
        ppeer->nLastSendTime = CurrentTime();
        const size_t nLimit = SendBufferLimit();
        if (nUnsent >= nLimit && ppeer->vSend.size() < nLimit)
            messageLoopWake.Set();
        return true;
    }
    if (nBytes < 0) {
        const int nErr = LastSocketError();
        if (!IsTransientSocketError(nErr)) {
            WriteLog("socket send error %d\n", nErr);
            ppeer->DisconnectSocket();
        }
    }
    return false;
}

// The pause at the end of a pass. A pass that moved bytes goes straight on
// to the next poll, which itself waits for the sockets: a reply that came
// while the loop paused would otherwise wait out the pause, on each node
// of every round trip. A pass that moved none (a busy peer lock, a socket
// that reported ready and had nothing) pauses 10 ms so that the loop does
// not spin on it, cut short when a message is written.
void PauseAfterPass(bool fMovedBytes)
{
    if (fMovedBytes)
        return;
    if (socketLoopWake.Descriptor() < 0) {
        SleepMs(PASS_PAUSE_MS);
        return;
    }
    // The wake stays set: the next poll sees it and looks at the sockets again.
    CSocketPollSet pollSet;
    pollSet.Add(socketLoopWake.Descriptor(), true, false);
    (void)pollSet.Wait(PASS_PAUSE_MS);
}

// Marks a peer that exchanged nothing in its first minute, or has not
// sent or received for 90 minutes, for disconnection.
void CheckPeerActivity(CPeer* ppeer)
{
    const int64_t nNow = CurrentTime();
    {
        TRY_LOCK(ppeer->cs_vSend, lockSend);
        if (lockSend) {
            if (ppeer->vSend.empty())
                ppeer->nLastSendEmptyTime = nNow;
        }
    }
    if (nNow - ppeer->nConnectedTime <= FIRST_MESSAGE_SECONDS)
        return;
    if (ppeer->nLastRecvTime == 0 || ppeer->nLastSendTime == 0) {
        WriteLog("socket no message in first 60 seconds, %d %d\n", ppeer->nLastRecvTime != 0,
                 ppeer->nLastSendTime != 0);
        ppeer->fDisconnectRequested = true;
    } else if (nNow - ppeer->nLastSendTime > INACTIVITY_SECONDS &&
               nNow - ppeer->nLastSendEmptyTime > INACTIVITY_SECONDS) {
        WriteLog("socket not sending\n");
        ppeer->fDisconnectRequested = true;
    } else if (nNow - ppeer->nLastRecvTime > INACTIVITY_SECONDS) {
        WriteLog("socket inactivity timeout\n");
        ppeer->fDisconnectRequested = true;
    }
}

}  // namespace

uint32_t ReceiveFloodLimit()
{
    return NetSettings().nMaxReceiveBufferBytes;
}

void ThreadSocketHandlerBody()
{
    WriteLog("ThreadSocketHandler started\n");
    const uint32_t nFloodLimit = ReceiveFloodLimit();
    disconnectedPeers.clear();
    size_t nPrevPeerCount = 0;
    while (true) {
        RetireAndDeletePeers(disconnectedPeers);
        size_t nPeerCount;
        {
            LOCK(cs_vNodes);
            nPeerCount = vNodes.size();
        }
        if (nPeerCount != nPrevPeerCount) {
            nPrevPeerCount = nPeerCount;
            uiSignals.PeerCountChanged(static_cast<int>(nPeerCount));
        }

        CReadySockets ready;
        if (!WaitForReadySockets(ready))
            return;

        for (SOCKET hListenSocket : listenSockets)
            if (hListenSocket != INVALID_SOCKET && ready.setRead.count(hListenSocket))
                AcceptInboundPeer(hListenSocket);

        std::vector<CPeer*> vNodesCopy;
        {
            LOCK(cs_vNodes);
            vNodesCopy = vNodes;
            for (CPeer* ppeer : vNodesCopy)
                ppeer->AddRef();
        }
        bool fMovedBytes = false;
        for (CPeer* ppeer : vNodesCopy) {
            if (fShuttingDown)
                return;
            if (ppeer->hSocket == INVALID_SOCKET)
                continue;
            if (ready.setRead.count(ppeer->hSocket) || ready.setError.count(ppeer->hSocket))
                fMovedBytes |= ReceiveFromPeer(ppeer, nFloodLimit);
            if (ppeer->hSocket == INVALID_SOCKET)
                continue;
            if (ready.setWrite.count(ppeer->hSocket))
                fMovedBytes |= SendToPeer(ppeer);
            CheckPeerActivity(ppeer);
        }
        {
            LOCK(cs_vNodes);
            for (CPeer* ppeer : vNodesCopy)
                ppeer->Release();
        }
        PauseAfterPass(fMovedBytes);
    }
}

bool BindListeningSocket(const CService& addrBind, std::string& strError)
{
    strError = "";
    SOCKET hListenSocket = INVALID_SOCKET;
    auto fail = [&](const std::string& strText) {
        strError = strText;
        WriteLog("%s\n", strError.c_str());
        CloseSocket(hListenSocket);
        return false;
    };

    struct sockaddr_storage sockaddr;
    socklen_t len = sizeof(sockaddr);
    if (!addrBind.ToSockAddr(reinterpret_cast<struct sockaddr*>(&sockaddr), &len))
        return fail(FormatText("Error: bind address family for %s not supported", addrBind.ToString().c_str()));

    hListenSocket = CreateTcpSocket(sockaddr.ss_family);
    if (hListenSocket == INVALID_SOCKET)
        return fail(FormatText("Error: Couldn't open socket for incoming connections (socket returned error %d)",
                               LastSocketError()));

    // Non-blocking, so that accept never waits; reusable, so that a restart
    // binds while the last run's connections are still closing.
    const int nOne = 1;
    if (!SetSocketNonBlocking(hListenSocket, true) ||
        setsockopt(hListenSocket, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne)) != 0)
        return fail(FormatText("Error: Couldn't set properties on socket for incoming connections (error %d)",
                               LastSocketError()));
    if (addrBind.IsIPv6())
        (void)setsockopt(hListenSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nOne, sizeof(nOne));

    if (bind(hListenSocket, reinterpret_cast<struct sockaddr*>(&sockaddr), len) != 0) {
        const int nErr = LastSocketError();
        if (nErr == EADDRINUSE)
            return fail(FormatText(LocalizeText("Unable to bind to %s on this computer. Quorvella is probably "
                                                "already running."),
                                   addrBind.ToString().c_str()));
        return fail(FormatText(LocalizeText("Unable to bind to %s on this computer (bind returned error %d, %s)"),
                               addrBind.ToString().c_str(), nErr, SocketErrorText(nErr).c_str()));
    }
    WriteLog("Bound to %s\n", addrBind.ToString().c_str());

    if (listen(hListenSocket, SOMAXCONN) != 0)
        return fail(FormatText("Error: Listening for incoming connections failed (listen returned error %d)",
                               LastSocketError()));

    listenSockets.push_back(hListenSocket);
    if (addrBind.IsPubliclyRoutable() && discoveryEnabled)
        (void)AddLocal(addrBind, SCORE_BOUND);  // a limited class is not announced
    return true;
}
