/*
 * Builds and closes peer records, frames outgoing messages inside a peer's send stream, and fills
 * the queues of what the peer is to be told or asked. A message goes through StartMessage, payload
 * writes into vSend, then FinishMessage or CancelMessage; the two offsets nHeaderStart and
 * nMessageStart mark it as open and mean something only while the writing thread holds cs_vSend.
 * Finished bytes stay in vSend for the socket loop, which is woken for them, while queued
 * inventory wakes the message loop instead.
 */
#include "net/peer.h"

#include "crypto/hash.h"
#include "crypto/random.h"
#include "net/loopwake.h"
#include "net/netsettings.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <climits>
#include <cstring>

size_t SendBufferLimit()
{
    return NetSettings().nMaxSendBufferBytes;
}

CPeer::CPeer(SOCKET hSocketIn, const CPeerAddress& addrIn, const std::string& strName, bool fInboundIn)
    : nServices(0), hSocket(hSocketIn), vSend(STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER),
      vRecv(STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER), nChecksumFailures(0),
      framingLogLimit(FRAMING_LOG_LINES, FRAMING_LOG_PERIOD_SECONDS), nLastSendTime(0), nLastRecvTime(0),
      nLastSendEmptyTime(CurrentTime()), nConnectedTime(CurrentTime()), nHeaderStart(-1), nMessageStart(-1),
      addr(addrIn), addrName(strName.empty() ? addrIn.ToString() : strName), nVersion(0), fOneShot(false),
      fClientPeer(false), fInbound(fInboundIn), fDialedOut(false), fHandshakeDone(false),
      fDisconnectRequested(false), nBanScore(0), nStartingHeight(-1), nSyncRequestTime(0), nLastBlockTime(0),
      setKnownAddresses(MAX_KNOWN_ADDRESSES),
      fAwaitingAddrReply(false), nRefCount(0)
{
    // Until this call the set has the default bound 0, which keeps everything.
    setKnownInventory.SetMaxSize(NetSettings().nMaxKnownInventory);
    // An inbound peer gets our "version" once its own has come.
    if (hSocket != INVALID_SOCKET && !fInbound)
        SendVersion();
}

CPeer::~CPeer()
{
    // After DisconnectSocket the exchange yields INVALID_SOCKET, so a socket number that may by
    // then belong to another connection is not closed a second time.
    SOCKET hSocketOpen = hSocket.exchange(INVALID_SOCKET);
    CloseSocket(hSocketOpen);
}

void CPeer::DisconnectSocket()
{
    fDisconnectRequested = true;
    // Taken first: of two threads disconnecting at once, one closes.
    SOCKET hSocketOpen = hSocket.exchange(INVALID_SOCKET);
    if (hSocketOpen == INVALID_SOCKET)
        return;
    WriteLog("disconnecting node %s\n", addrName.c_str());
    CloseSocket(hSocketOpen);
    TRY_LOCK(cs_vRecv, lockRecv);
    if (lockRecv)
        vRecv.erase(vRecv.begin(), vRecv.end());
}

void CPeer::CopyStats(CPeerStats& stats) const
{
    stats.nServices = nServices;
    stats.nLastSend = nLastSendTime;
    stats.nLastRecv = nLastRecvTime;
    stats.nTimeConnected = nConnectedTime;
    stats.addrName = addrName;
    stats.nVersion = nVersion;
    stats.strSubVer = strSubVer;
    stats.fInbound = fInbound;
    stats.nStartingHeight = nStartingHeight;
    stats.nMisbehavior = nBanScore;
}

// The open message holds cs_vSend once from StartMessage to its end, a path
// across calls that the analysis does not follow.
void CPeer::StartMessage(const char* pszCommand) NO_THREAD_SAFETY_ANALYSIS
{
    cs_vSend.lock({"cs_vSend", __FILE__, __LINE__});
    // The mutex is reentrant, so a thread that left a message open now holds it twice.
    // CancelMessage cuts that message off and gives back one hold, which leaves exactly one for
    // the new message.
    if (nHeaderStart != -1)
        CancelMessage();
    nHeaderStart = static_cast<int>(vSend.size());
    vSend << CMessageHeader(pszCommand, 0);
    nMessageStart = static_cast<int>(vSend.size());
    if (fDebugOutput)
        WriteLog("sending: %s ", pszCommand);
}

void CPeer::FinishMessage() NO_THREAD_SAFETY_ANALYSIS
{
    if (NetSettings().fDropMessagesTest && RandomBelow(NetSettings().nDropMessagesTest) == 0) {
        WriteLog("dropmessages DROPPING SEND MESSAGE\n");
        CancelMessage();
        return;
    }
    if (nHeaderStart < 0)
        return;

    // The payload is everything behind nMessageStart: with nMessageStart 124 and 161 bytes in
    // vSend, the size is 37. StartMessage wrote 0 because the length was not known then.
    uint32_t nSize = static_cast<uint32_t>(vSend.size() - nMessageStart);
    memcpy(&vSend[nHeaderStart + 16], &nSize, sizeof(nSize));
    // The checksum is written over header bytes; a shorter header would let it overwrite the start
    // of the payload.
    ALWAYS_ASSERT(nMessageStart - nHeaderStart >= int(CMessageHeader::CHECKSUM_OFFSET + sizeof(uint32_t)));
    uint256 hash = DoubleSha256(vSend.begin() + nMessageStart, vSend.end());
    memcpy(&vSend[nHeaderStart + CMessageHeader::CHECKSUM_OFFSET], hash.begin(), sizeof(uint32_t));
    if (fDebugOutput)
        WriteLog("(%d bytes)\n", nSize);

    // Both offsets are cleared before the unlock, or the next thread in StartMessage would take
    // this finished message for an open one and cut it off.
    nHeaderStart = -1;
    nMessageStart = -1;
    cs_vSend.unlock();
    socketLoopWake.Set();
}

void CPeer::CancelMessage() NO_THREAD_SAFETY_ANALYSIS
{
    if (nHeaderStart < 0)
        return;
    // Only the open message is cut; finished messages queued before nHeaderStart stay to be sent.
    vSend.erase(vSend.begin() + nHeaderStart, vSend.end());
    nHeaderStart = -1;
    nMessageStart = -1;
    cs_vSend.unlock();
    if (fDebugOutput)
        WriteLog("(aborted)\n");
}

void CPeer::SendMessage(const char* pszCommand, const CDataStream& ssPayload)
{
    StartMessage(pszCommand);
    try {
        // An empty stream has no first byte to take the address of, so it is written as null with
        // length 0.
        vSend.write(ssPayload.begin() == ssPayload.end() ? nullptr : &*ssPayload.begin(), ssPayload.size());
    } catch (...) {
        CancelMessage();
        throw;
    }
    FinishMessage();
}

void CPeer::QueueAddress(const CPeerAddress& addrIn)
{
    // The queue itself is not searched: an address offered twice before the next "addr" is queued
    // twice unless it became known in between.
    if (addrIn.IsValid() && !setKnownAddresses.count(addrIn) && vAddressQueue.size() < MAX_KNOWN_ADDRESSES)
        vAddressQueue.push_back(addrIn);
}

void CPeer::QueueInventory(const CInv& inv)
{
    {
        // The inner block releases cs_inventory before the message loop is woken, so the loop does
        // not wake only to wait for this lock.
        LOCK(cs_inventory);
        if (setKnownInventory.count(inv))
            return;
        vInventoryQueue.push_back(inv);
    }
    messageLoopWake.Set();
}

void CPeer::AddKnownInventory(const CInv& inv)
{
    LOCK(cs_inventory);
    setKnownInventory.Insert(inv);
}

void CPeer::ScheduleGetData(const CInv& inv)
{
    if (mapGetDataSchedule.IsFull() || mapGetDataSchedule.Contains(inv))
        return;
    mapGetDataSchedule.Add(NextRequestTime(inv), inv);
}
