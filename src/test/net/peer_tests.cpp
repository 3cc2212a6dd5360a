/*
 * Checks the record kept for each network connection from its creation to its end: framing of
 * outgoing messages, remembered inventory and addresses, disconnecting, the "version" message and
 * the copied statistics. The tests let the peer write into its vSend buffer and compare the bytes
 * as hex. MessageHex supplies the expected header and checksum, so a test spells out just the
 * payload. Locking is checked from a second thread, and sockets come in connected pairs wherever
 * closing or the first send matters. Options, network settings and the fixed clock are shared by
 * the whole process, so the fixture resets them after each test.
 */
#include "net/peer.h"

#include "common/options.h"
#include "common/version.h"
#include "crypto/hash.h"
#include "net/localaddress.h"
#include "net/netsettings.h"
#include "test/net/stubhooks.h"
#include "net/proxy.h"
#include "support/clock.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Hex(const CDataStream& ss)
{
    return BytesToHex(ss.begin(), ss.end());
}

// Whether another thread can take the peer's send lock now.
bool SendLockFree(CPeer& peer)
{
    // The try has to come from a thread other than the one that may hold the lock: an owner's own
    // try succeeds on a recursive mutex and is undefined on a plain one.
    bool fTaken = false;
    std::thread thread([&] {
        TRY_LOCK(peer.cs_vSend, lockSend);
        fTaken = bool(lockSend);
    });
    // The join makes reading fTaken race-free, and by then the lambda's scope has given back a
    // lock that was taken, so the probe leaves no trace.
    thread.join();
    return fTaken;
}

// Starts a message while one is open, which drops the open one and keeps
// cs_vSend held once; the lock annotations do not allow a second start.
void StartOverOpenMessage(CPeer& peer, const char* pszCommand) NO_THREAD_SAFETY_ANALYSIS
{
    peer.StartMessage(pszCommand);
}

// Finishes and cancels with no message open, which the lock annotations do not
// allow: both must do nothing.
void FinishAndCancelWithNothingOpen(CPeer& peer) NO_THREAD_SAFETY_ANALYSIS
{
    peer.FinishMessage();
    peer.CancelMessage();
}

// A payload whose writing fails halfway.
struct CFailingPayload {
    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        uint32_t n = 7;
        // The integer is written before the throw, so the message already has a header and part of
        // its payload when it has to be dropped.
        field(n);
        (void)s;
        throw std::runtime_error("payload failed");
    }
};

// The header of a message with the payload bytes, as hex.
std::string MessageHex(const char* pszCommand, const std::string& strPayload)
{
    CDataStream ss(STREAM_NETWORK, 209);
    CMessageHeader header(pszCommand, static_cast<uint32_t>(strPayload.size()));
    uint256 hash = DoubleSha256(strPayload.begin(), strPayload.end());
    // Just the first 4 of the 32 hash bytes serve as the checksum, in their stored order; for an
    // empty payload they are 5d f6 e0 e2. They must be set before the header is serialized.
    memcpy(&header.nChecksum, hash.begin(), 4);
    ss << header;
    return Hex(ss) + BytesToHex(strPayload.begin(), strPayload.end());
}

class PeerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The map is emptied before the settings are loaded from it; in the other order a test's
        // -dropmessagestest or -maxsendbuffer would stay in force for the next test.
        mapOptions.clear();
        LoadNetSettingsFromOptions();
        SetFixedTime(0);
    }
};

}  // namespace

TEST_F(PeerTest, RecordStartsAsConnectedAndClosesItsSocket)
{
    // The clock is fixed before the record is built, so that the times taken in the constructor
    // can be compared exactly.
    SetFixedTime(1700000000);
    SOCKET hClient, hServer;
    ConnectedPair(hClient, hServer);
    const CPeerAddress addr(CService("198.51.100.7", 3530));
    // The record owns hServer from here on, so the test closes hClient alone. Holding it by
    // pointer lets the destructor run in the middle of the test.
    auto ppeer = std::make_unique<CPeer>(hServer, addr, "", true);
    EXPECT_EQ(ppeer->addrName, "198.51.100.7:3530");  // named by its address without a name
    EXPECT_EQ(ppeer->addr, addr);
    EXPECT_EQ(ppeer->hSocket, hServer);
    EXPECT_TRUE(ppeer->fInbound);
    EXPECT_EQ(ppeer->nConnectedTime, 1700000000);
    EXPECT_EQ(ppeer->nLastSendEmptyTime, 1700000000);
    EXPECT_EQ(ppeer->nLastSendTime, 0);
    EXPECT_EQ(ppeer->nLastRecvTime, 0);
    EXPECT_EQ(ppeer->nVersion, 0);
    EXPECT_EQ(ppeer->nServices, 0u);
    // The height is -1 until the peer tells its own, which keeps "not known" apart from a real
    // height of 0.
    EXPECT_EQ(ppeer->nStartingHeight, -1);
    EXPECT_FALSE(ppeer->addrLocal.IsValid());
    EXPECT_EQ(ppeer->GetRefCount(), 0);
    {
        LOCK2(ppeer->cs_vSend, ppeer->cs_vRecv);
        for (const CDataStream* pstream : {&ppeer->vSend, &ppeer->vRecv}) {
            EXPECT_EQ(pstream->nType, STREAM_NETWORK);
            EXPECT_EQ(pstream->nVersion, MIN_PEER_PROTOCOL_NUMBER);
        }
        // A short read throws, for the message parser to catch.
        uint32_t n;
        // vRecv is empty, so a read of 4 bytes has nothing to take.
        EXPECT_THROW(ppeer->vRecv >> n, std::ios_base::failure);
    }
    EXPECT_EQ(CPeer(INVALID_SOCKET, addr, "named").addrName, "named");

    // The destructor closes the socket: the other end reads the end of the
    // stream.
    ppeer.reset();
    char c;
    // A result of 0 means an orderly end of the stream; a connection still open but idle would not
    // give it.
    EXPECT_EQ(SocketRecv(hClient, &c, 1), 0);
    CloseSocket(hClient);
}

TEST_F(PeerTest, ReferencesFromManyThreadsBalance)
{
    CPeer peer("peer");
    // This reference is held while the threads run, so their pairs move the count between 1 and 5
    // and it does not touch 0 until the end.
    EXPECT_EQ(peer.AddRef(), &peer);
    std::vector<std::thread> vThreads;
    for (int i = 0; i < 4; i++)
        vThreads.emplace_back([&] {
            // 400,000 pairs in total overlap across four threads; with a count that is not atomic,
            // some updates would very likely be lost and the final 1 would not come out.
            for (int n = 0; n < 100000; n++) {
                peer.AddRef();
                peer.Release();
            }
        });
    for (std::thread& thread : vThreads)
        thread.join();
    EXPECT_EQ(peer.GetRefCount(), 1);
    peer.Release();
    EXPECT_EQ(peer.GetRefCount(), 0);
}

TEST_F(PeerTest, MessagesFramedWithSizeAndChecksum)
{
    CPeer peer("peer");
    peer.SendMessage("verack");
    // The empty payload: size 0 and the checksum of the empty input.
    EXPECT_EQ(Hex(peer.vSend), "b2c4d1a3" "76657261636b000000000000" "00000000" "5df6e0e2");

    // Messages are appended to vSend, so the previous one must go before the buffer can be
    // compared with a single frame.
    peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
    peer.SendMessage("ping", uint64_t(0x0102030405060708));
    EXPECT_EQ(Hex(peer.vSend), MessageHex("ping", std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)));
    EXPECT_TRUE(SendLockFree(peer));

    // The unread bytes of a stream go as they are, without a length.
    peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
    CDataStream ssCached(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssCached << uint32_t(7) << uint32_t(0x0a0b0c0d);
    uint32_t nSkipped;
    // Four of the eight bytes are now read, so only 0x0a0b0c0d is left to send, low byte first as
    // 0d 0c 0b 0a.
    ssCached >> nSkipped;
    peer.SendMessage("tx", ssCached);
    EXPECT_EQ(Hex(peer.vSend), MessageHex("tx", "\x0d\x0c\x0b\x0a"));
    // Sending does not consume the stream, so one cached copy can go to several peers.
    EXPECT_EQ(ssCached.size(), 4u);
    EXPECT_TRUE(SendLockFree(peer));
}

TEST_F(PeerTest, PayloadsOfEachShape)
{
    const std::string strHash1 = FilledHash(0x11).ToHex(), strHash2 = FilledHash(0x22).ToHex();
    CPeerAddress addr(CService("1.2.3.4", 3530), 1);
    addr.nTime = 0x11223344;
    // An address is its services in 8 bytes, low byte first, then the IPv4 address in its 16-byte
    // IPv6-mapped form, then the port high byte first: 3530 is 0x0dca.
    const std::string strAddr = "0100000000000000" "00000000000000000000ffff01020304" "0dca";
    struct Case {
        const char* pszCommand;
        int nVersion;  // of the peer's send stream
        std::function<void(CPeer&)> send;
        std::string strPayloadHex;
    } cases[] = {
        {"inv", MIN_PEER_PROTOCOL_NUMBER,
         [&](CPeer& peer) {
             // A vector starts with its count, here 02; each item then has a 4-byte type, 1 for a
             // transaction and 2 for a block, followed by its 32-byte hash.
             peer.SendMessage("inv", std::vector<CInv>{CInv(MSG_TX, FilledHash(0x11)), CInv(MSG_BLOCK, FilledHash(0x22))});
         },
         "02" "01000000" + strHash1 + "02000000" + strHash2},
        // Addresses carry their time once the handshake raised the version.
        {"addr", MIN_PEER_PROTOCOL_NUMBER, [&](CPeer& peer) { peer.SendMessage("addr", std::vector<CPeerAddress>{addr}); },
         "01" + strAddr},
        {"addr", PEER_PROTOCOL_NUMBER, [&](CPeer& peer) { peer.SendMessage("addr", std::vector<CPeerAddress>{addr}); },
         "01" "44332211" + strAddr},
        {"reply", PEER_PROTOCOL_NUMBER,
         [&](CPeer& peer) { peer.SendMessage("reply", FilledHash(0x11), int32_t(2), std::string()); },
         strHash1 + "02000000" "00"},
        {"pong", PEER_PROTOCOL_NUMBER, [&](CPeer& peer) { peer.SendMessage("pong", uint64_t(0x8877665544332211)); },
         "1122334455667788"},
        {"alert", PEER_PROTOCOL_NUMBER,
         [&](CPeer& peer) {
             // Several arguments follow each other with nothing in between, and each byte vector
             // carries its own length: two bytes become 02 aa bb, one becomes 01 cc.
             peer.SendMessage("alert", std::vector<unsigned char>{0xaa, 0xbb}, std::vector<unsigned char>{0xcc});
         },
         "02aabb" "01cc"},
    };
    for (const Case& c : cases) {
        CPeer peer("peer");
        {
            LOCK(peer.cs_vSend);
            // The stream's version at the time of writing picks the form of the payload, so it is
            // set before the send. For "addr" the higher version puts 0x11223344 in front of the
            // address as 44332211.
            peer.vSend.nVersion = c.nVersion;
        }
        c.send(peer);
        // The size and checksum cover raw bytes, so the hex is turned back into bytes before the
        // expected frame is built.
        const std::vector<unsigned char> vPayload = HexToBytes(c.strPayloadHex);
        LOCK(peer.cs_vSend);
        EXPECT_EQ(Hex(peer.vSend), MessageHex(c.pszCommand, std::string(vPayload.begin(), vPayload.end())))
            << c.pszCommand << " at " << c.nVersion;
    }
}

TEST_F(PeerTest, OpenMessagesAreDroppedWhole)
{
    CPeer peer("peer");
    peer.SendMessage("verack");
    // A finished message stands ahead of the open ones, so the comparisons below also show that a
    // drop cuts back to the start of the open message and no further.
    const std::string strBefore = Hex(peer.vSend);

    // A second start drops the first open message; the second goes whole.
    peer.StartMessage("inv");
    peer.vSend << uint32_t(5);
    StartOverOpenMessage(peer, "getaddr");
    // From StartMessage to FinishMessage this thread owns cs_vSend, which keeps other senders from
    // writing into the middle of the message.
    EXPECT_FALSE(SendLockFree(peer));
    peer.FinishMessage();
    // One finish is enough to free the lock although two messages were started; a lock still
    // counted twice would show as taken here.
    EXPECT_TRUE(SendLockFree(peer));
    EXPECT_EQ(Hex(peer.vSend), strBefore + MessageHex("getaddr", ""));

    // A payload that throws leaves nothing of its message.
    const std::string strGood = Hex(peer.vSend);
    // The exception still reaches the caller, but the partial message and the lock must be gone by
    // then, or the next send would follow broken bytes or block other threads.
    EXPECT_THROW(peer.SendMessage("tx", CFailingPayload()), std::runtime_error);
    EXPECT_EQ(Hex(peer.vSend), strGood);
    EXPECT_TRUE(SendLockFree(peer));

    FinishAndCancelWithNothingOpen(peer);
    EXPECT_EQ(Hex(peer.vSend), strGood);

    // A message dropped by this option must end like a cancelled one: the buffer as before and the
    // lock free, with one log line as the only sign.
    mapOptions["-dropmessagestest"] = "1";
    LoadNetSettingsFromOptions();
    CLogTail tail;
    peer.SendMessage("verack");
    EXPECT_EQ(Hex(peer.vSend), strGood);
    EXPECT_EQ(tail.Text(), "dropmessages DROPPING SEND MESSAGE\n");
    EXPECT_TRUE(SendLockFree(peer));
}

TEST_F(PeerTest, KnownInventoryForgetsItsOldest)
{
    CPeer peer("peer");
    // Items 0 to 1000 are one more than the set holds, so adding item 1000 pushes out item 0 and
    // leaves 1 to 1000.
    for (int i = 0; i < 1001; i++)
        peer.AddKnownInventory(CInv(MSG_TX, uint256(uint64_t(i))));
    EXPECT_EQ(peer.setKnownInventory.size(), 1000u);
    peer.QueueInventory(CInv(MSG_TX, uint256(uint64_t(1))));  // known: not queued
    peer.QueueInventory(CInv(MSG_TX, uint256(uint64_t(0))));  // evicted: queued again
    // The size is asserted rather than expected because the next line indexes the queue.
    ASSERT_EQ(peer.vInventoryQueue.size(), 1u);
    EXPECT_EQ(peer.vInventoryQueue[0], CInv(MSG_TX, uint256(uint64_t(0))));

    // A send buffer setting of 0 lifts the bound of 1,000 seen above. The settings are loaded
    // before the second peer is built, so it lives under them from the start.
    mapOptions["-maxsendbuffer"] = "0";
    LoadNetSettingsFromOptions();
    CPeer peerUnbounded("peer");
    for (int i = 0; i < 1500; i++)
        peerUnbounded.AddKnownInventory(CInv(MSG_BLOCK, uint256(uint64_t(i))));
    EXPECT_EQ(peerUnbounded.setKnownInventory.size(), 1500u);
}

TEST_F(PeerTest, AddressesQueuedOnceAndKnownBounded)
{
    CPeer peer("peer");
    peer.QueueAddress(CPeerAddress());  // ::, not valid
    peer.QueueAddress(CPeerAddress(CService("0.0.0.0", 3530)));
    peer.QueueAddress(CPeerAddress(CService("255.255.255.255", 3530)));
    EXPECT_TRUE(peer.vAddressQueue.empty());
    const CPeerAddress known(CService("203.0.113.9", 3530));
    // Insert tells whether the address was new, so the repeat gives false.
    EXPECT_TRUE(peer.setKnownAddresses.Insert(known));
    EXPECT_FALSE(peer.setKnownAddresses.Insert(known));
    peer.QueueAddress(known);
    EXPECT_TRUE(peer.vAddressQueue.empty());
    peer.QueueAddress(CPeerAddress(CService("203.0.113.9", 3531)));  // another port: another address
    peer.QueueAddress(CPeerAddress(CService("10.0.0.1", 3530)));     // valid, if private
    EXPECT_EQ(peer.vAddressQueue.size(), 2u);

    // 100 "addr" messages of 1,000 new addresses: the known set keeps the
    // latest MAX_KNOWN_ADDRESSES.
    for (uint32_t nMessage = 0; nMessage < 100; nMessage++)
        for (uint32_t n = 0; n < 1000; n++) {
            struct in_addr ipv4;
            ipv4.s_addr = htonl(0x01000000 + nMessage * 1000 + n);
            peer.setKnownAddresses.Insert(CPeerAddress(CService(ipv4, 3530)));
        }
    EXPECT_EQ(peer.setKnownAddresses.size(), CPeer::MAX_KNOWN_ADDRESSES);
    struct in_addr ipv4Newest, ipv4Oldest;
    ipv4Newest.s_addr = htonl(0x01000000 + 99999);
    // This is the last address pushed out, one below the oldest still kept. With a bound of 5,000,
    // numbers 95000 to 99999 would stay and this would be 94999.
    ipv4Oldest.s_addr = htonl(0x01000000 + 99999 - CPeer::MAX_KNOWN_ADDRESSES);
    EXPECT_EQ(peer.setKnownAddresses.count(CPeerAddress(CService(ipv4Newest, 3530))), 1u);
    EXPECT_EQ(peer.setKnownAddresses.count(CPeerAddress(CService(ipv4Oldest, 3530))), 0u);
    // It was inserted before all the others, so it was among the first to leave.
    EXPECT_EQ(peer.setKnownAddresses.count(known), 0u);
    peer.setKnownAddresses.clear();
    EXPECT_EQ(peer.setKnownAddresses.size(), 0u);
}

namespace {
// A small payload type that writes the stream's version and then its hashes, enough for
// SendGetBlocks to serialize as a locator.
struct CTestLocator {
    std::vector<uint256> vHave;
    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(vHave);
    }
};
}  // namespace

TEST_F(PeerTest, RepeatedGetBlocksIsSentOnce)
{
    CPeer peer("peer");
    CTestLocator locator{{FilledHash(0x05)}};
    peer.SendGetBlocks(FilledHash(0x05), locator, uint256());
    // d1000000 is the version 209, low byte first; then come a count of 01, the one hash, and 32
    // zero bytes for the stop hash. The first argument of SendGetBlocks adds nothing to the
    // payload.
    const std::string strPayload = "d1000000" "01" + FilledHash(0x05).ToHex() +
                                   std::string(64, '0');
    std::vector<unsigned char> vPayload = HexToBytes(strPayload);
    const std::string strOnce = MessageHex("getblocks", std::string(vPayload.begin(), vPayload.end()));
    EXPECT_EQ(Hex(peer.vSend), strOnce);
    // Same first hash and same stop as the last request, so nothing is appended; a change of the
    // stop alone is enough to send again.
    peer.SendGetBlocks(FilledHash(0x05), locator, uint256());
    EXPECT_EQ(Hex(peer.vSend), strOnce);
    peer.SendGetBlocks(FilledHash(0x05), locator, FilledHash(0x09));  // another stop
    EXPECT_GT(Hex(peer.vSend).size(), strOnce.size());
}

TEST_F(PeerTest, DisconnectDropsUnreadBytesOnlyUnderTheReceiveLock)
{
    auto withBytes = [](CPeer& peer) NO_THREAD_SAFETY_ANALYSIS {
        // Eight bytes go in and four are read, so four stay unread: a size of 4 later means
        // untouched and 0 means dropped.
        peer.vRecv << uint32_t(0x01020304) << uint32_t(0x05060708);
        uint32_t nRead;
        peer.vRecv >> nRead;  // half of it parsed already
    };
    SOCKET hOtherEnd = INVALID_SOCKET;

    // Nobody else reading: the socket closes and the bytes go.
    CPeer peer(INVALID_SOCKET, CPeerAddress(CService("198.51.100.7", 3530)));
    SOCKET hPeerEnd = INVALID_SOCKET;
    ConnectedPair(hPeerEnd, hOtherEnd);
    // The socket is attached after construction because an outbound record built with one writes
    // its "version" at once, which has no place in this test.
    peer.hSocket = hPeerEnd;
    withBytes(peer);
    {
        CLogTail log;
        peer.DisconnectSocket();
        EXPECT_EQ(log.Text(), "disconnecting node 198.51.100.7:3530\n");
    }
    EXPECT_TRUE(peer.fDisconnectRequested);
    EXPECT_EQ(peer.hSocket, INVALID_SOCKET);
    {
        LOCK(peer.cs_vRecv);
        EXPECT_TRUE(peer.vRecv.empty());
        // A size of exactly 1 shows that the old read position went with the bytes; a leftover
        // position of 4 would make the new byte count wrong.
        peer.vRecv << uint8_t(9);  // the stream starts over
        EXPECT_EQ(peer.vRecv.size(), 1u);
    }
    // hOtherEnd is used again for the next pair, so this end has to be closed first.
    CloseSocket(hOtherEnd);

    // The message loop is parsing the stream: the socket loop's disconnect
    // closes the socket at once but leaves the bytes to the reader.
    CPeer peerBusy(INVALID_SOCKET, CPeerAddress(CService("198.51.100.8", 3530)));
    SOCKET hBusyEnd = INVALID_SOCKET;
    ConnectedPair(hBusyEnd, hOtherEnd);
    peerBusy.hSocket = hBusyEnd;
    withBytes(peerBusy);
    std::mutex mutex;
    std::condition_variable cond;
    bool fLocked = false, fDone = false;
    std::thread reader([&] {
        // The receive lock must belong to another thread, since a try from the disconnecting
        // thread itself could succeed on a recursive lock and prove nothing.
        LOCK(peerBusy.cs_vRecv);
        std::unique_lock<std::mutex> lock(mutex);
        fLocked = true;
        cond.notify_all();
        // Waiting releases the mutex but not cs_vRecv, so the receive lock stays taken during the
        // whole DisconnectSocket call.
        cond.wait(lock, [&] { return fDone; });
        EXPECT_EQ(peerBusy.vRecv.size(), 4u);  // what it parses stays whole
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Without this wait the disconnect could run before the reader has the lock, and would
        // then rightly drop the bytes.
        cond.wait(lock, [&] { return fLocked; });
    }
    // The call must not wait for the receive lock: the reader lets go only after fDone, which is
    // set once this returns, so a blocking lock would hang the test.
    peerBusy.DisconnectSocket();
    EXPECT_EQ(peerBusy.hSocket, INVALID_SOCKET);
    EXPECT_TRUE(peerBusy.fDisconnectRequested);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The flag changes under the mutex, so the reader cannot miss the wakeup between testing
        // it and going to sleep.
        fDone = true;
    }
    cond.notify_all();
    reader.join();
    CloseSocket(hOtherEnd);

    // Closed already: only marked, the bytes kept, nothing logged.
    CPeer peerClosed(INVALID_SOCKET, CPeerAddress(CService("198.51.100.9", 3530)));
    withBytes(peerClosed);
    CLogTail log;
    peerClosed.DisconnectSocket();
    EXPECT_TRUE(peerClosed.fDisconnectRequested);
    EXPECT_EQ(log.Text(), "");
    LOCK(peerClosed.cs_vRecv);
    EXPECT_EQ(peerClosed.vRecv.size(), 4u);
}

TEST_F(PeerTest, VersionCarriesOurAddressTheirsNonceAndHeight)
{
    const int64_t nNow = 1700000000;
    SetFixedTime(nNow);
    discoveryEnabled = true;
    ASSERT_TRUE(AddLocal(CService("198.51.100.10", 3530), SCORE_MANUAL));
    CTestNetworkHooks hooks;
    // The height comes from this hook; 1234 is 0x04d2 and ends the payload as d2040000.
    hooks.bestHeight = [] { return 1234; };
    SetTestNetworkHooks(hooks);

    // The payload hex of our "version" to the peer, after the checks of its
    // header; the nonce as sent.
    auto versionPayload = [](CPeer& peer, uint64_t& nNonce) {
        peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
        peer.SendVersion();
        // Each SendVersion replaces this global nonce, so it is copied before another peer's
        // "version" can overwrite it.
        nNonce = localVersionNonce;
        const std::string strHex = Hex(peer.vSend);
        // Offsets count hex digits, two to a byte: 8 skips the 4 start bytes, 24 covers the
        // 12-byte command, and 48 below skips the whole header.
        EXPECT_EQ(strHex.substr(8, 24), "76657273696f6e0000000000");  // "version"
        return strHex.substr(48);
    };
    auto nonceHex = [](uint64_t nNonce) {
        CDataStream ss(STREAM_NETWORK, 209);
        ss << nNonce;
        return Hex(ss);
    };
    CDataStream ssSubVer(STREAM_NETWORK, 209);
    // The text depends on the client's name and number, so the expected bytes are computed;
    // serializing the string puts its length in front.
    ssSubVer << SubVersionText(strClientName, CLIENT_NUMBER, {});
    const std::string strSubVerHex = Hex(ssSubVer);

    CPeer peer(INVALID_SOCKET, CPeerAddress(CService("203.0.113.5", 3530)));
    uint64_t nNonce = 0;
    CLogTail log;
    std::string strPayload = versionPayload(peer, nNonce);
    // In hex digits the version takes 0 to 7, the services 8 to 23, the time 24 to 39 and the
    // peer's address 40 to 91. The substr calls below rely on these places. The time 1700000000 is
    // 0x6553f100, sent low byte first.
    EXPECT_EQ(strPayload, "6dea0000"                                            // 60013
                          "0100000000000000"                                    // our services
                          "00f1536500000000"                                    // our time
                          "0100000000000000" "00000000000000000000ffffcb007105" "0dca"  // them
                          "0100000000000000" "00000000000000000000ffffc633640a" "0dca"  // us
                          + nonceHex(nNonce) + strSubVerHex + "d2040000");      // height 1234
    EXPECT_EQ(log.Text(), "send version message: version 60013, blocks=1234, us=198.51.100.10:3530, "
                          "them=203.0.113.5:3530, peer=203.0.113.5:3530\n");
    // Each "version" has a fresh nonce.
    uint64_t nNonceAgain = 0;
    versionPayload(peer, nNonceAgain);
    EXPECT_NE(nNonceAgain, nNonce);

    // An inbound peer gets the network time; a peer reached through a
    // proxy, and one not publicly routable, the null address.
    nTimeOffset = 60;
    CPeer peerInbound(INVALID_SOCKET, CPeerAddress(CService("203.0.113.6", 3530)), "", true);
    // The offset of 60 seconds turns 0x6553f100 into 0x6553f13c, so only the first byte sent
    // differs, 3c for 00.
    EXPECT_EQ(versionPayload(peerInbound, nNonce).substr(24, 16), "3cf1536500000000");
    // The offset is a global, so it goes back to 0 before the other cases.
    nTimeOffset = 0;

    const std::string strNullThem = "0100000000000000" "00000000000000000000ffff00000000" "0000";
    // The proxy has the peer's own IP but port 9050 instead of 3530, so the null address here does
    // not depend on equal ports.
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, CService("203.0.113.5", 9050), 5));
    EXPECT_EQ(versionPayload(peer, nNonce).substr(40, 52), strNullThem);
    ClearProxySettings();
    CPeer peerPrivate(INVALID_SOCKET, CPeerAddress(CService("10.0.0.5", 3530)));
    EXPECT_EQ(versionPayload(peerPrivate, nNonce).substr(40, 52), strNullThem);

    // TearDown does not cover the hooks, the discovery flag or the local address tables, so the
    // test puts them back itself.
    SetNetworkHooks(nullptr);
    discoveryEnabled = false;
    LOCK(cs_mapLocalHost);
    mapLocalHost.clear();
    networkReachable[NET_IPV4] = false;
}

TEST_F(PeerTest, StatisticsCopyEveryField)
{
    CPeer peer(INVALID_SOCKET, CPeerAddress(), "peer-name", true);
    // The values differ from field to field, so two fields copied into each other's place would
    // show.
    peer.nServices = 5;
    peer.nLastSendTime = 11;
    peer.nLastRecvTime = 12;
    peer.nConnectedTime = 13;
    peer.nVersion = 60013;
    peer.strSubVer = "/Other:2.0/";
    peer.nStartingHeight = 77;
    peer.nBanScore = 20;
    CPeerStats stats;
    peer.CopyStats(stats);
    EXPECT_EQ(stats.nServices, 5u);
    EXPECT_EQ(stats.nLastSend, 11);
    EXPECT_EQ(stats.nLastRecv, 12);
    EXPECT_EQ(stats.nTimeConnected, 13);
    EXPECT_EQ(stats.addrName, "peer-name");
    EXPECT_EQ(stats.nVersion, 60013);
    EXPECT_EQ(stats.strSubVer, "/Other:2.0/");
    EXPECT_TRUE(stats.fInbound);
    EXPECT_EQ(stats.nStartingHeight, 77);
    EXPECT_EQ(stats.nMisbehavior, 20);

    // A peer before its "version".
    CPeer peerNew(INVALID_SOCKET, CPeerAddress(), "new");
    // The same stats object is filled again on purpose: 77, 60013 and true from the first peer
    // must be overwritten, not kept.
    peerNew.CopyStats(stats);
    EXPECT_EQ(stats.nStartingHeight, -1);
    EXPECT_EQ(stats.nVersion, 0);
    EXPECT_FALSE(stats.fInbound);
}

TEST_F(PeerTest, OutboundRecordSendsVersionAndHoldsItsSlot)
{
    SOCKET hClient, hServer;
    ConnectedPair(hClient, hServer);
    const CPeerAddress addr(CService("203.0.113.5", 3530));
    {
        CLogTail log;
        // Each of the two records takes over one end of the pair and closes it when the scope
        // ends, so the test closes neither.
        CPeer peerOut(hClient, addr);
        EXPECT_EQ(Hex(peerOut.vSend).substr(8, 24), "76657273696f6e0000000000");  // "version" at once
        EXPECT_NE(log.Text().find("send version message"), std::string::npos);
        CPeer peerIn(hServer, addr, "", true);
        // An inbound record waits for the other side to speak first, so its buffer starts empty.
        EXPECT_TRUE(peerIn.vSend.empty());
        // Without a socket nothing is sent.
        EXPECT_TRUE(CPeer(INVALID_SOCKET, addr).vSend.empty());

        // The slot taken for the connection stays taken while the peer lives.
        CCountingSemaphore sem(1);
        {
            CPeer peerSlot(INVALID_SOCKET, addr);
            CSemaphoreHold hold(sem, true);
            // After the move the slot belongs to the peer. hold is destroyed first and gives
            // nothing back; the peer's own hold returns the slot when the peer goes. The semaphore
            // is declared outside the block because it must outlive both.
            hold.MoveTo(peerSlot.outboundHold);
            // The count of 1 is used up while the peer lives, so a further connection would find
            // no slot.
            EXPECT_FALSE(sem.TryWait());
        }
        EXPECT_TRUE(sem.TryWait());
    }
}
