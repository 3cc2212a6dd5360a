#include "net/peer.h"

#include "common/options.h"
#include "crypto/hash.h"
#include "support/clock.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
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
    bool fTaken = false;
    std::thread thread([&] {
        TRY_LOCK(peer.cs_vSend, lockSend);
        fTaken = bool(lockSend);
    });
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
    memcpy(&header.nChecksum, hash.begin(), 4);
    ss << header;
    return Hex(ss) + BytesToHex(strPayload.begin(), strPayload.end());
}

class PeerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mapOptions.clear();
        SetFixedTime(0);
    }
};

}  // namespace

TEST_F(PeerTest, RecordStartsAsConnectedAndClosesItsSocket)
{
    SetFixedTime(1700000000);
    SOCKET hClient, hServer;
    ConnectedPair(hClient, hServer);
    const CPeerAddress addr(CService("198.51.100.7", 3530));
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
        EXPECT_THROW(ppeer->vRecv >> n, std::ios_base::failure);
    }
    EXPECT_EQ(CPeer(INVALID_SOCKET, addr, "named").addrName, "named");

    // The destructor closes the socket: the other end reads the end of the
    // stream.
    ppeer.reset();
    char c;
    EXPECT_EQ(SocketRecv(hClient, &c, 1), 0);
    CloseSocket(hClient);
}

TEST_F(PeerTest, ReferencesFromManyThreadsBalance)
{
    CPeer peer("peer");
    EXPECT_EQ(peer.AddRef(), &peer);
    std::vector<std::thread> vThreads;
    for (int i = 0; i < 4; i++)
        vThreads.emplace_back([&] {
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

TEST_F(PeerTest, MisbehaviourPointsAddUpToABan)
{
    CPeer peer("198.51.100.7:3530");
    peer.nBanScore = 95;
    CLogTail tail;
    EXPECT_FALSE(peer.Misbehaving(4));
    EXPECT_EQ(tail.Text(), "Misbehaving: 198.51.100.7:3530 (95 -> 99)\n");
    EXPECT_FALSE(peer.fDisconnectRequested);
    CLogTail tailBan;
    EXPECT_TRUE(peer.Misbehaving(6));
    EXPECT_EQ(tailBan.Text(), "Misbehaving: 198.51.100.7:3530 (99 -> 105) DISCONNECTING\n");
    EXPECT_TRUE(peer.fDisconnectRequested);

    mapOptions["-banscore"] = "10";
    CPeer peerStrict("peer");
    EXPECT_FALSE(peerStrict.Misbehaving(9));
    EXPECT_TRUE(peerStrict.Misbehaving(1));
}

TEST_F(PeerTest, MessagesFramedWithSizeAndChecksum)
{
    CPeer peer("peer");
    peer.SendMessage("verack");
    // The empty payload: size 0 and the checksum of the empty input.
    EXPECT_EQ(Hex(peer.vSend), "b2c4d1a3" "76657261636b000000000000" "00000000" "5df6e0e2");

    peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
    peer.SendMessage("ping", uint64_t(0x0102030405060708));
    EXPECT_EQ(Hex(peer.vSend), MessageHex("ping", std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)));
    EXPECT_TRUE(SendLockFree(peer));

    // The unread bytes of a stream go as they are, without a length.
    peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
    CDataStream ssCached(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssCached << uint32_t(7) << uint32_t(0x0a0b0c0d);
    uint32_t nSkipped;
    ssCached >> nSkipped;
    peer.SendMessage("tx", ssCached);
    EXPECT_EQ(Hex(peer.vSend), MessageHex("tx", "\x0d\x0c\x0b\x0a"));
    EXPECT_EQ(ssCached.size(), 4u);
    EXPECT_TRUE(SendLockFree(peer));
}

TEST_F(PeerTest, PayloadsOfEachShape)
{
    const std::string strHash1 = FilledHash(0x11).ToHex(), strHash2 = FilledHash(0x22).ToHex();
    CPeerAddress addr(CService("1.2.3.4", 3530), 1);
    addr.nTime = 0x11223344;
    const std::string strAddr = "0100000000000000" "00000000000000000000ffff01020304" "0dca";
    struct Case {
        const char* pszCommand;
        int nVersion;  // of the peer's send stream
        std::function<void(CPeer&)> send;
        std::string strPayloadHex;
    } cases[] = {
        {"inv", MIN_PEER_PROTOCOL_NUMBER,
         [&](CPeer& peer) {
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
             peer.SendMessage("alert", std::vector<unsigned char>{0xaa, 0xbb}, std::vector<unsigned char>{0xcc});
         },
         "02aabb" "01cc"},
    };
    for (const Case& c : cases) {
        CPeer peer("peer");
        {
            LOCK(peer.cs_vSend);
            peer.vSend.nVersion = c.nVersion;
        }
        c.send(peer);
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
    const std::string strBefore = Hex(peer.vSend);

    // A second start drops the first open message; the second goes whole.
    peer.StartMessage("inv");
    peer.vSend << uint32_t(5);
    StartOverOpenMessage(peer, "getaddr");
    EXPECT_FALSE(SendLockFree(peer));
    peer.FinishMessage();
    EXPECT_TRUE(SendLockFree(peer));
    EXPECT_EQ(Hex(peer.vSend), strBefore + MessageHex("getaddr", ""));

    // A payload that throws leaves nothing of its message.
    const std::string strGood = Hex(peer.vSend);
    EXPECT_THROW(peer.SendMessage("tx", CFailingPayload()), std::runtime_error);
    EXPECT_EQ(Hex(peer.vSend), strGood);
    EXPECT_TRUE(SendLockFree(peer));

    FinishAndCancelWithNothingOpen(peer);
    EXPECT_EQ(Hex(peer.vSend), strGood);

    mapOptions["-dropmessagestest"] = "1";
    CLogTail tail;
    peer.SendMessage("verack");
    EXPECT_EQ(Hex(peer.vSend), strGood);
    EXPECT_EQ(tail.Text(), "dropmessages DROPPING SEND MESSAGE\n");
    EXPECT_TRUE(SendLockFree(peer));
}

TEST_F(PeerTest, KnownInventoryForgetsItsOldest)
{
    CPeer peer("peer");
    for (int i = 0; i < 1001; i++)
        peer.AddKnownInventory(CInv(MSG_TX, uint256(uint64_t(i))));
    EXPECT_EQ(peer.setKnownInventory.size(), 1000u);
    peer.QueueInventory(CInv(MSG_TX, uint256(uint64_t(1))));  // known: not queued
    peer.QueueInventory(CInv(MSG_TX, uint256(uint64_t(0))));  // evicted: queued again
    ASSERT_EQ(peer.vInventoryQueue.size(), 1u);
    EXPECT_EQ(peer.vInventoryQueue[0], CInv(MSG_TX, uint256(uint64_t(0))));

    mapOptions["-maxsendbuffer"] = "0";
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
    ipv4Oldest.s_addr = htonl(0x01000000 + 99999 - CPeer::MAX_KNOWN_ADDRESSES);
    EXPECT_EQ(peer.setKnownAddresses.count(CPeerAddress(CService(ipv4Newest, 3530))), 1u);
    EXPECT_EQ(peer.setKnownAddresses.count(CPeerAddress(CService(ipv4Oldest, 3530))), 0u);
    EXPECT_EQ(peer.setKnownAddresses.count(known), 0u);
    peer.setKnownAddresses.clear();
    EXPECT_EQ(peer.setKnownAddresses.size(), 0u);
}

namespace {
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
    const std::string strPayload = "d1000000" "01" + FilledHash(0x05).ToHex() +
                                   std::string(64, '0');
    std::vector<unsigned char> vPayload = HexToBytes(strPayload);
    const std::string strOnce = MessageHex("getblocks", std::string(vPayload.begin(), vPayload.end()));
    EXPECT_EQ(Hex(peer.vSend), strOnce);
    peer.SendGetBlocks(FilledHash(0x05), locator, uint256());
    EXPECT_EQ(Hex(peer.vSend), strOnce);
    peer.SendGetBlocks(FilledHash(0x05), locator, FilledHash(0x09));  // another stop
    EXPECT_GT(Hex(peer.vSend).size(), strOnce.size());
}
