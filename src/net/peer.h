// The peer record: one connected peer with its socket, its send and receive
// streams, what its handshake told, its misbehaviour score and what it knows,
// is owed and is to be asked for.
//
// A message is written into the peer's send stream between StartMessage
// and FinishMessage (or CancelMessage), under the peer's cs_vSend, which the
// writing thread holds for the whole message. The socket loop moves vSend's
// bytes to the socket and the received ones into vRecv.
//
// Life cycle: the socket loop (inbound) or the outbound connections make the
// record and add it to vNodes; every thread that works on a peer holds a
// reference (AddRef/Release); the socket loop deletes a disconnected peer
// only when no reference is left and none of its locks is busy. The
// destructor closes the socket.
#ifndef QUORVELLA_NET_PEER_H
#define QUORVELLA_NET_PEER_H

#include "common/chainlock.h"
#include "net/getdataschedule.h"
#include "net/protocol.h"
#include "net/semaphore.h"
#include "net/socket.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A set that forgets its oldest members beyond a bound (0: unbounded): what
// a peer knows stays at a fixed size however long it is connected.
template <typename T>
class CRecentSet
{
public:
    explicit CRecentSet(size_t nMaxSizeIn = 0) : nMaxSize(nMaxSizeIn) {}

    // Inserts the item unless present, dropping the oldest member when full;
    // whether it was inserted.
    bool Insert(const T& item)
    {
        if (!setItems.insert(item).second)
            return false;
        if (nMaxSize != 0 && queueItems.size() == nMaxSize) {
            setItems.erase(queueItems.front());
            queueItems.pop_front();
        }
        queueItems.push_back(item);
        return true;
    }
    size_t count(const T& item) const { return setItems.count(item); }
    size_t size() const { return setItems.size(); }
    void clear()
    {
        setItems.clear();
        queueItems.clear();
    }
    // Changes the bound, dropping the oldest members beyond it.
    void SetMaxSize(size_t nMaxSizeIn)
    {
        nMaxSize = nMaxSizeIn;
        while (nMaxSize != 0 && queueItems.size() > nMaxSize) {
            setItems.erase(queueItems.front());
            queueItems.pop_front();
        }
    }

private:
    std::set<T> setItems;
    std::deque<T> queueItems;  // the same items, oldest first
    size_t nMaxSize;
};

typedef CRecentSet<CInv> CRecentInvSet;
// Ordered by address bytes, then port.
typedef CRecentSet<CPeerAddress> CRecentAddressSet;

// A callback waiting for a "reply": the function, called with its argument
// and the rest of the reply's payload; none when fn is empty.
struct CRequestTracker {
    void (*fn)(void*, CDataStream&) = nullptr;
    void* param1 = nullptr;

    bool IsNull() const { return fn == nullptr; }
};

// A snapshot of one peer for the RPC server.
struct CPeerStats {
    uint64_t nServices;
    int64_t nLastSend;       // seconds
    int64_t nLastRecv;       // seconds
    int64_t nTimeConnected;  // seconds
    std::string addrName;
    int nVersion;
    std::string strSubVer;
    bool fInbound;
    int nStartingHeight;  // -1 before its "version"
    int nMisbehavior;
};

// The size of a peer's send stream at which no more of its messages are
// read, nor items of its "getdata" served, until the socket loop has sent
// some: 1000 * "-maxsendbuffer" (default 1000) bytes (net/netsettings.h).
size_t SendBufferLimit();

// The nonce of the last "version" we sent: a "version" that comes back with
// it is our own, from a connection to ourselves.
extern std::atomic<uint64_t> localVersionNonce;

class CPeer
{
public:
    // The known addresses kept, and the most queued: the addresses of two
    // full "getaddr" answers.
    static constexpr size_t MAX_KNOWN_ADDRESSES = 5000;
    // The framing's log lines about one peer's malformed bytes: at most
    // this many a minute, the rest counted.
    static constexpr int FRAMING_LOG_LINES = 10;
    static constexpr int64_t FRAMING_LOG_PERIOD_SECONDS = 60;

    // What the peer's "version" told, set by the message handler's
    // handshake: under cs_main.
    uint64_t nServices GUARDED_BY(cs_main);  // service bits from the peer's "version"
    std::atomic<SOCKET> hSocket;  // INVALID_SOCKET once closed; closed by the socket loop, once
    CReentrantMutex cs_vSend;  // also held for the whole writing of one message
    CDataStream vSend GUARDED_BY(cs_vSend);  // bytes waiting to be sent
    CReentrantMutex cs_vRecv;
    CDataStream vRecv GUARDED_BY(cs_vRecv);  // received bytes not yet processed
    int nChecksumFailures GUARDED_BY(cs_vRecv);  // messages of it whose checksum did not match
    // The framing's log lines about this peer's malformed bytes.
    CLogRateLimit framingLogLimit GUARDED_BY(cs_vRecv);

    // Seconds of CurrentTime; the socket loop writes the first three, any
    // thread may read them.
    std::atomic<int64_t> nLastSendTime;  // last successful send; 0: nothing sent yet
    std::atomic<int64_t> nLastRecvTime;  // last receive; 0: nothing received yet
    int64_t nLastSendEmptyTime;  // last time vSend was found empty
    int64_t nConnectedTime;      // when the record was made

    int nHeaderStart;   // offset in vSend of the open message's header; -1 when none
    int nMessageStart;  // offset of its payload

    CPeerAddress addr;
    std::string addrName;  // the peer's name in logs and statistics
    // Our address as an inbound peer reported it, or as we last advertised
    // it to the peer; under cs_main, as the handshake writes it.
    CService addrLocal GUARDED_BY(cs_main);
    int nVersion GUARDED_BY(cs_main);  // the peer's protocol version; 0 until its "version"
    std::string strSubVer GUARDED_BY(cs_main);
    bool fOneShot;              // opened only to fetch addresses
    bool fClientPeer GUARDED_BY(cs_main);  // lacks service bit 1: never asked for blocks
    bool fInbound;              // it connected to us
    bool fDialedOut;            // opened by the outbound connections
    bool fHandshakeDone GUARDED_BY(cs_main);  // our side of the handshake completed
    std::atomic<bool> fDisconnectRequested;  // the socket loop is to close it; set by any thread
    CSemaphoreHold outboundHold;  // the outbound slot it occupies; given back when the record ends
    int nBanScore GUARDED_BY(cs_main);  // misbehaviour points

    CReentrantMutex cs_mapRequests;
    std::map<uint256, CRequestTracker> mapRequests GUARDED_BY(cs_mapRequests);  // waiting for a "reply"

    uint256 hashGetBlocksResume;  // last block of a "getblocks" answer that hit its limit
    // The last block of the latest full "getblocks" answer (500 blocks) it
    // announced to us; once that block joins our best chain we ask the peer
    // for what follows at once. 0: none awaited.
    uint256 hashBatchEnd GUARDED_BY(cs_main);
    uint256 hashLastGetBlocksStart;  // the last "getblocks" we sent: start and stop
    uint256 hashLastGetBlocksStop;
    int nStartingHeight GUARDED_BY(cs_main);  // best height from the peer's "version"; -1 until then
    // When we sent it the "getblocks" that starts a sync (CurrentTime
    // seconds; 0: never), and when a block last came from it.
    int64_t nSyncRequestTime GUARDED_BY(cs_main);
    int64_t nLastBlockTime GUARDED_BY(cs_main);

    // The address relay: filled by the handshake, the "addr" and "getaddr"
    // handlers and the advertising of our own address, sent by the trickle
    // pass; all of them hold cs_main.
    std::vector<CPeerAddress> vAddressQueue GUARDED_BY(cs_main);  // to send in the next "addr"
    // Sent to us or by us, at most MAX_KNOWN_ADDRESSES.
    CRecentAddressSet setKnownAddresses GUARDED_BY(cs_main);
    // Used under cs_main or cs_vNodes.
    bool fAwaitingAddrReply;  // we sent "getaddr" and the whole answer has not come
    std::set<uint256> setKnownAlerts;  // alerts it sent us or that were offered to it
    uint256 hashKnownCheckpoint;  // the last sync checkpoint sent to or received from it

    CReentrantMutex cs_inventory;
    CRecentInvSet setKnownInventory GUARDED_BY(cs_inventory);
    std::vector<CInv> vInventoryQueue GUARDED_BY(cs_inventory);  // to announce in the next "inv"
    CGetDataSchedule mapGetDataSchedule GUARDED_BY(cs_main);  // items to request from it
    // Items of its "getdata" requests not served yet, oldest first: serving
    // stops when the send stream reaches its limit and goes on from here on
    // a later pass.
    std::deque<CInv> vGetDataBacklog GUARDED_BY(cs_main);

    // The peer at the address on the socket (INVALID_SOCKET for a record
    // without one), named strName or, when that is empty, "ip:port". The
    // known-inventory bound is (1000 * "-maxsendbuffer") / 1000 in unsigned
    // 32-bit arithmetic (1000 items by default; 0: unbounded). An outbound
    // peer with a socket is sent our "version" at once.
    CPeer(SOCKET hSocketIn, const CPeerAddress& addrIn, const std::string& strName = "", bool fInboundIn = false);
    // A record without a socket or address, named strName: a stand-in peer
    // whose sent bytes stay in vSend.
    explicit CPeer(const std::string& strName) : CPeer(INVALID_SOCKET, CPeerAddress(), strName) {}
    // Closes the socket and gives back the outbound slot.
    ~CPeer();
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    // The holders of the record; any thread may change the count.
    int GetRefCount() const { return nRefCount; }
    CPeer* AddRef()
    {
        nRefCount++;
        return this;
    }
    void Release() { nRefCount--; }

    // Adds the points to a peer that is not at a loopback or null address
    // (such a peer only gets a warning in the log); at "-banscore" (default
    // 100) or more its network address is banned for "-bantime" seconds
    // (default 86400, a longer ban kept), it is marked for disconnection
    // (the socket loop closes it), and the result is true.
    bool Misbehaving(int nHowMuch) REQUIRES(cs_main);
    // Marks the peer for disconnection and closes its socket. Called by the
    // socket loop alone, which may be about to use the socket's number (a
    // new connection could take it once closed); other threads set
    // fDisconnectRequested. The unread received bytes are dropped at once
    // unless another thread is reading them under cs_vRecv (the message
    // loop); they then go with the peer. A peer whose socket is closed
    // already is only marked.
    void DisconnectSocket();
    // Our "version": our time (NetworkTime for an inbound peer), its address
    // as we see it (0.0.0.0 when not publicly routable or a proxy's), our
    // best address for it, a fresh localVersionNonce, our sub-version and
    // the best height (NetworkHooks()->BestHeight).
    void SendVersion();
    // Reads the peer without its own locks (the caller holds cs_vNodes,
    // after cs_main).
    void CopyStats(CPeerStats& stats) const REQUIRES(cs_main);
    // Whether the address is banned now (net/banlist.h).
    static bool IsBanned(const CNetAddr& addr);
    // Lifts every ban.
    static void ClearBanned();

    // Enters cs_vSend (until FinishMessage or CancelMessage), drops a
    // message left open, and writes the header of the command with size 0.
    void StartMessage(const char* pszCommand) ACQUIRE(cs_vSend);
    // Fills in the open message's size and checksum, leaves cs_vSend and
    // wakes the socket loop (socketLoopWake, net/loopwake.h); with
    // "-dropmessagestest" n set, drops it instead one time in n.
    void FinishMessage() RELEASE(cs_vSend);
    // Cuts the open message off vSend and leaves cs_vSend.
    void CancelMessage() RELEASE(cs_vSend);

    // One message of the command with the fields as its payload; if writing
    // throws, nothing of it stays.
    template <typename... Args>
    void SendMessage(const char* pszCommand, const Args&... args)
    {
        StartMessage(pszCommand);
        try {
            ((vSend << args), ...);
        } catch (...) {
            CancelMessage();
            throw;
        }
        FinishMessage();
    }
    // One message whose payload is the stream's unread bytes as they are.
    void SendMessage(const char* pszCommand, const CDataStream& ssPayload);

    // Queues a valid address for the next "addr" unless the peer knows it or
    // MAX_KNOWN_ADDRESSES are queued already.
    void QueueAddress(const CPeerAddress& addrIn) REQUIRES(cs_main);
    // Queues the item for the next "inv" unless the peer knows it, and then
    // wakes the message loop (messageLoopWake, net/loopwake.h).
    void QueueInventory(const CInv& inv);
    // Records that the peer knows the item.
    void AddKnownInventory(const CInv& inv);
    // Schedules a "getdata" of the item from this peer at the item's next
    // request time (net/getdataschedule.h), unless it is scheduled here
    // already or the schedule is full.
    void ScheduleGetData(const CInv& inv) REQUIRES(cs_main);

    // Sends "getblocks" with the locator (any record serialized as the
    // chain's locator is) and the stop hash, unless the start (the hash the
    // locator begins from, 0 for none) and the stop equal those of the last
    // "getblocks" to this peer.
    template <typename Locator>
    void SendGetBlocks(const uint256& hashStart, const Locator& locator, const uint256& hashStop)
    {
        if (hashStart == hashLastGetBlocksStart && hashStop == hashLastGetBlocksStop)
            return;
        hashLastGetBlocksStart = hashStart;
        hashLastGetBlocksStop = hashStop;
        SendMessage("getblocks", locator, hashStop);
    }

private:
    std::atomic<int> nRefCount;
};

#endif  // QUORVELLA_NET_PEER_H
