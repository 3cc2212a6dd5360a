#include "node/messagedispatch.h"

#include "chain/main.h"
#include "chain/nodestatus.h"
#include "chain/status.h"
#include "chain/synccheckpoint.h"
#include "net/alert.h"
#include "net/peeraddresstable.h"
#include "test/fixtures.h"
#include "test/node/fakepeer.h"
#include "script/destination.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<std::string> Commands;

// The "version" payload's bytes, to cut short.
std::vector<char> VersionBytes(const CVersionPayload& version)
{
    CDataStream ss = Payload(MIN_PEER_PROTOCOL_NUMBER, version);
    return std::vector<char>(ss.begin(), ss.end());
}

CDataStream BytesPayload(const std::vector<char>& vBytes)
{
    return CDataStream(vBytes.begin(), vBytes.end(), STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER);
}

// n distinct publicly routable addresses seen at nTime (at most 1200).
std::vector<CPeerAddress> Addresses(int n, uint32_t nTime, int nFirst = 0)
{
    std::vector<CPeerAddress> vAddr;
    for (int i = nFirst; i < nFirst + n; i++) {
        // Each in a /16 group of its own.
        CPeerAddress addr(CService(std::to_string(1 + i / 200) + "." + std::to_string(i % 200) + ".0.1", 3530));
        addr.nTime = nTime;
        vAddr.push_back(addr);
    }
    return vAddr;
}

class MessageDispatchTest : public MessageHandlingTest
{
protected:
    void SetUp() override
    {
        MessageHandlingTest::SetUp();
        MakeChain(3);  // best height 2
    }
};

}  // namespace

TEST_F(MessageDispatchTest, InboundHandshake)
{
    CFakePeer fake("203.0.113.7", true);
    CLogTail log;
    fake.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, 77, 5));
    fake.Process();
    // An inbound peer hears our "version" only now; its height is above
    // ours, so the blocks are asked for.
    EXPECT_EQ(fake.TakeSentCommands(), (Commands{"version", "verack", "getblocks"}));
    EXPECT_EQ(fake.peer.nVersion, PEER_PROTOCOL_NUMBER);
    EXPECT_EQ(fake.peer.nStartingHeight, 5);
    EXPECT_EQ(fake.peer.strSubVer, "/Quorvella:1.0/");
    EXPECT_FALSE(fake.peer.fClientPeer);
    EXPECT_TRUE(fake.peer.fHandshakeDone);
    EXPECT_EQ(fake.SendVersion(), PEER_PROTOCOL_NUMBER);
    // It told its own address truly: kept as good.
    EXPECT_EQ(peerAddressTable.Size(), 1);
    EXPECT_NE(log.Text().find("receive version message: version 60013, blocks=5, us=198.51.100.1:3530, "
                              "them=203.0.113.7:3530, peer=203.0.113.7:3530"),
              std::string::npos);
    // Its "verack" switches what we read from it.
    EXPECT_EQ(fake.RecvVersion(), MIN_PEER_PROTOCOL_NUMBER);
    fake.Receive("verack");
    fake.Process();
    EXPECT_EQ(fake.RecvVersion(), PEER_PROTOCOL_NUMBER);
    EXPECT_TRUE(fake.TakeSentCommands().empty());
}

#ifdef QUORVELLA_LOCK_ORDER_CHECK
// An inbound "version" telling a recorded address of ours raises its score
// and advertises our best address to every handshaken peer: under the
// peer's receive lock, as the message loop holds it, the handler takes
// cs_main, the alerts, the sync checkpoint, cs_vNodes, the local addresses
// and the peers' send locks. Once a thread has taken those in the node's
// order, the handler's path must take no pair of them the other way: the
// lock-order check would stop the child.
TEST_F(MessageDispatchTest, VersionHandlerKeepsTheLockOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CService addrOurs("198.51.100.1", 3530);
    ASSERT_TRUE(AddLocal(addrOurs, SCORE_MANUAL));
    CFakePeer listener("203.0.113.8", true);
    listener.CompleteHandshake();
    CFakePeer fake("203.0.113.7", true);
    fake.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, 77, 0, "203.0.113.7", addrOurs.ToString()));
    EXPECT_EXIT(
        {
            std::thread([&] {
                LOCK(cs_main);
                LOCK(cs_mapAlerts);
                LOCK(fake.peer.cs_vSend);
            }).join();
            std::thread([&] {
                LOCK(cs_main);
                LOCK(Checkpoints::cs_hashSyncCheckpoint);
                LOCK(cs_vNodes);
                LOCK(cs_mapLocalHost);
            }).join();
            for (CFakePeer* p : {&listener, &fake})
                std::thread([&] {
                    LOCK2(cs_vNodes, p->peer.cs_vSend);
                }).join();
            const int nScoreBefore = LocalScoreOf(addrOurs);
            bool fProcessed = false;
            {
                TRY_LOCK(fake.peer.cs_vRecv, lockRecv);
                fProcessed = lockRecv && ProcessMessages(&fake.peer);
            }
            std::exit(fProcessed && fake.peer.fHandshakeDone && LocalScoreOf(addrOurs) == nScoreBefore + 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The handler's cs_vNodes under the receive lock is sound only while no
    // thread waits for that lock holding cs_vNodes; the check reports one.
    EXPECT_DEATH(
        {
            {
                TRY_LOCK(fake.peer.cs_vRecv, lockRecv);
                if (lockRecv)
                    (void)ProcessMessages(&fake.peer);
            }
            LOCK(cs_vNodes);
            LOCK(fake.peer.cs_vRecv);
        },
        "Lock order reversed: fake\\.peer\\.cs_vRecv taken while holding cs_vNodes");
}
#endif

// The height a peer's "version" adds reaches the node status the GUI polls.
TEST_F(MessageDispatchTest, VersionHeightReachesTheNodeStatus)
{
    CFakePeer fake("203.0.113.7", true);
    fake.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, 77, 4000));
    fake.Process();
    LOCK(cs_main);
    EXPECT_EQ(GetPeerMedianHeight(), 2000);  // the window's 0 and 4000
    EXPECT_EQ(ReadNodeStatus().nPeerMedianHeight, 2000);
}

TEST_F(MessageDispatchTest, OutboundHandshake)
{
    const struct {
        int nVersion;
        int nHeight;
        Commands vExpected;
    } cases[] = {
        // Addresses are asked of a peer that sends their times, blocks of a
        // peer not far below us.
        {PEER_PROTOCOL_NUMBER, 0, {"verack", "getaddr", "getblocks"}},
        // A small table asks any peer; 144 blocks below us asks no blocks.
        {31401, 2 - 144, {"verack", "getaddr"}},
        // Versions 60002 to 60005 are never asked for blocks at once.
        {60003, 10, {"verack", "getaddr"}},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.8", false);
        fake.peer.SendVersion();
        EXPECT_EQ(fake.TakeSentCommands(), Commands{"version"});
        fake.Receive("version", VersionFrom(c.nVersion, 77, c.nHeight));
        fake.Process();
        EXPECT_EQ(fake.TakeSentCommands(), c.vExpected) << c.nVersion;
        EXPECT_TRUE(fake.peer.fAwaitingAddrReply);
        EXPECT_TRUE(fake.peer.fHandshakeDone);
        EXPECT_EQ(fake.SendVersion(), c.nVersion);
    }
}

TEST_F(MessageDispatchTest, HandshakeOrderCostsOnePoint)
{
    CLogTail log;
    // Anything before "version".
    for (const char* pszCommand : {"verack", "addr", "getaddr", "ping", "inv", "mempool", "checkorder", "other"}) {
        CFakePeer fake("203.0.113.7", true);
        fake.Receive(pszCommand);
        fake.Process();
        EXPECT_EQ(fake.peer.nBanScore, 1) << pszCommand;
        EXPECT_EQ(fake.peer.nVersion, 0) << pszCommand;
        EXPECT_TRUE(fake.TakeSent().empty()) << pszCommand;
        EXPECT_NE(log.Text().find(std::string("ProcessMessage(") + pszCommand + ", 0 bytes) FAILED"),
                  std::string::npos)
            << pszCommand;
    }
    // A second "version" is refused and changes nothing.
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    fake.Receive("version", VersionFrom(209));
    fake.Process();
    EXPECT_EQ(fake.peer.nBanScore, 1);
    EXPECT_EQ(fake.peer.nVersion, PEER_PROTOCOL_NUMBER);
    EXPECT_TRUE(fake.TakeSent().empty());
}

TEST_F(MessageDispatchTest, LowestVersionsAndTheOldNumbering)
{
    const struct {
        int nSent;
        int nKept;  // 0: refused and disconnected
    } cases[] = {
        {208, 0}, {-1, 0}, {209, 209}, {10300, 300}, {31402, 31402},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.7", true);
        CLogTail log;
        fake.Receive("version", VersionFrom(c.nSent));
        fake.Receive("ping");
        fake.Process();
        EXPECT_EQ(fake.peer.nVersion, c.nKept) << c.nSent;
        EXPECT_EQ(fake.peer.fDisconnectRequested, c.nKept == 0) << c.nSent;
        if (c.nKept == 0) {
            // Nothing more is read of a peer to drop: its "ping" costs nothing.
            EXPECT_TRUE(fake.TakeSent().empty());
            EXPECT_EQ(fake.peer.nBanScore, 0);
            EXPECT_NE(log.Text().find("using obsolete version " + std::to_string(c.nSent) + "; disconnecting"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(fake.peer.fHandshakeDone) << c.nSent;
        }
    }
}

TEST_F(MessageDispatchTest, VersionCutShortKeepsNothing)
{
    const std::vector<char> vWhole = VersionBytes(VersionFrom(PEER_PROTOCOL_NUMBER));
    const std::vector<char> vOld = VersionBytes(VersionFrom(208));
    const size_t nToAddrMe = 4 + 8 + 8 + 26;
    const struct {
        const char* pszName;
        std::vector<char> vBytes;
    } cases[] = {
        {"the version only", std::vector<char>(vWhole.begin(), vWhole.begin() + 4)},
        {"208, the version only", std::vector<char>(vOld.begin(), vOld.begin() + 4)},
        {"inside the sender's address", std::vector<char>(vWhole.begin(), vWhole.begin() + nToAddrMe + 10)},
        {"inside the nonce", std::vector<char>(vWhole.begin(), vWhole.begin() + nToAddrMe + 26 + 4)},
        {"inside the sub-version", std::vector<char>(vWhole.begin(), vWhole.begin() + nToAddrMe + 26 + 8 + 3)},
        {"inside the height", std::vector<char>(vWhole.begin(), vWhole.end() - 2)},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.7", true);
        fake.Receive("version", BytesPayload(c.vBytes));
        fake.Receive("ping");
        fake.Process();
        EXPECT_EQ(fake.peer.nVersion, 0) << c.pszName;
        EXPECT_EQ(fake.peer.nStartingHeight, -1) << c.pszName;
        EXPECT_FALSE(fake.peer.fHandshakeDone) << c.pszName;
        EXPECT_TRUE(fake.peer.fDisconnectRequested) << c.pszName;
        EXPECT_EQ(fake.peer.nBanScore, 0) << c.pszName;
        EXPECT_TRUE(fake.TakeSent().empty()) << c.pszName;
    }

    // Ending right after a whole group is no fault: the rest keeps defaults.
    CFakePeer fake("203.0.113.7", true);
    fake.Receive("version", BytesPayload(std::vector<char>(vWhole.begin(), vWhole.begin() + nToAddrMe)));
    fake.Process();
    EXPECT_EQ(fake.peer.nVersion, PEER_PROTOCOL_NUMBER);
    EXPECT_EQ(fake.peer.nStartingHeight, -1);
    EXPECT_FALSE(fake.peer.fDisconnectRequested);
}

TEST_F(MessageDispatchTest, SelfConnectionByNonce)
{
    CFakePeer fake("203.0.113.8", false);
    fake.peer.SendVersion();
    fake.TakeSent();
    CLogTail log;
    fake.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, localVersionNonce));
    fake.Process();
    EXPECT_TRUE(fake.peer.fDisconnectRequested);
    EXPECT_TRUE(fake.TakeSent().empty());
    EXPECT_NE(log.Text().find("connected to self at 203.0.113.8:3530, disconnecting"), std::string::npos);

    // Nonce 1 is what a "version" without one reads as: never ourselves.
    localVersionNonce = 1;
    CFakePeer other("203.0.113.9", true);
    other.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, 1));
    other.Process();
    EXPECT_FALSE(other.peer.fDisconnectRequested);
    EXPECT_TRUE(other.peer.fHandshakeDone);
}

TEST_F(MessageDispatchTest, SubVersionCapped)
{
    CVersionPayload version = VersionFrom(PEER_PROTOCOL_NUMBER, 77, 42);
    version.strSubVer = std::string(MAX_SUBVERSION_LENGTH, 'a') + std::string(1000, 'b');
    CFakePeer fake("203.0.113.7", true);
    fake.Receive("version", version);
    fake.Process();
    EXPECT_EQ(fake.peer.strSubVer, std::string(MAX_SUBVERSION_LENGTH, 'a'));
    EXPECT_EQ(fake.peer.nStartingHeight, 42);  // read behind the skipped rest

    // A length of 16 MiB announced by a message of a few bytes fails
    // without taking that memory.
    std::vector<char> vBytes = VersionBytes(VersionFrom(PEER_PROTOCOL_NUMBER));
    const size_t nToSubVer = 4 + 8 + 8 + 26 + 26 + 8;
    vBytes.resize(nToSubVer);
    for (int c : {0xfe, 0x00, 0x00, 0x00, 0x01, int('a'), int('b')})
        vBytes.push_back(static_cast<char>(c));
    CFakePeer other("203.0.113.9", true);
    other.Receive("version", BytesPayload(vBytes));
    other.Process();
    EXPECT_EQ(other.peer.nVersion, 0);
    EXPECT_TRUE(other.peer.strSubVer.empty());
    EXPECT_TRUE(other.peer.fDisconnectRequested);
}

TEST_F(MessageDispatchTest, AddrOfAThousandAndOne)
{
    const uint32_t nNow = static_cast<uint32_t>(NetworkTime());
    const struct {
        int nCount;
        bool fOk;
        bool fAwaitingAfter;  // the whole answer may not have come yet
    } cases[] = {
        {999, true, false},
        {1000, true, true},
        {1001, false, true},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.7", true);
        fake.CompleteHandshake();
        ResetPeerAddressTable();
        fake.peer.fAwaitingAddrReply = true;
        CLogTail log;
        fake.Receive("addr", Addresses(c.nCount, nNow));
        fake.Process();
        EXPECT_EQ(fake.peer.nBanScore, c.fOk ? 0 : 20) << c.nCount;
        EXPECT_EQ(fake.peer.fAwaitingAddrReply, c.fAwaitingAfter) << c.nCount;
        EXPECT_EQ(fake.peer.setKnownAddresses.size(), c.fOk ? size_t(c.nCount) : 0u) << c.nCount;
        EXPECT_EQ(peerAddressTable.Size() > 0, c.fOk) << c.nCount;
        if (!c.fOk) {
            EXPECT_NE(log.Text().find("ERROR: message addr size() = 1001"), std::string::npos);
        }
    }
}

TEST_F(MessageDispatchTest, FewFreshAddressesRelayedToTwoPeers)
{
    CFakePeer a("203.0.113.10", true), b("203.0.113.11", true), c("203.0.113.12", true);
    for (CFakePeer* p : {&a, &b, &c})
        p->CompleteHandshake();
    // The sender is not in vNodes, so every pick is one of the three.
    CFakePeer sender("203.0.113.7", true, false);
    sender.CompleteHandshake();
    const uint32_t nNow = static_cast<uint32_t>(NetworkTime());

    const struct {
        const char* pszName;
        std::vector<CPeerAddress> vAddr;
        size_t nQueuedEach;  // in how many queues each address lands
    } cases[] = {
        {"ten fresh", Addresses(10, nNow, 0), 2},
        {"eleven fresh", Addresses(11, nNow, 100), 0},
        {"ten older than ten minutes", Addresses(10, nNow - 601, 200), 0},
        {"ten without a time", Addresses(10, 0, 300), 0},
    };
    for (const auto& cs : cases) {
        sender.Receive("addr", cs.vAddr);
        sender.Process();
        for (const CPeerAddress& addr : cs.vAddr) {
            size_t nQueued = 0;
            for (CFakePeer* p : {&a, &b, &c})
                nQueued += std::count(p->peer.vAddressQueue.begin(), p->peer.vAddressQueue.end(), addr);
            EXPECT_EQ(nQueued, cs.nQueuedEach) << cs.pszName << " " << addr.ToString();
        }
    }
    // The same address goes to the same peers all day.
    std::vector<size_t> vBefore;
    for (CFakePeer* p : {&a, &b, &c}) {
        vBefore.push_back(p->peer.vAddressQueue.size());
        p->peer.vAddressQueue.clear();
    }
    sender.peer.setKnownAddresses.clear();
    sender.Receive("addr", Addresses(10, nNow, 0));
    sender.Process();
    for (size_t i = 0; i < 3; i++) {
        CFakePeer* p = std::vector<CFakePeer*>{&a, &b, &c}[i];
        EXPECT_EQ(p->peer.vAddressQueue.size(), vBefore[i]);
    }
}

TEST_F(MessageDispatchTest, PingAnsweredFromVersionsAbove60000)
{
    for (int nVersion : {60000, 60001}) {
        CFakePeer fake("203.0.113.7", true);
        fake.CompleteHandshake(nVersion);
        fake.Receive("ping", uint64_t(0xfeedface));
        fake.Receive("pong", uint64_t(1));  // ignored
        fake.Process();
        std::vector<CSentMessage> vSent = fake.TakeSent();
        if (nVersion == 60000) {
            EXPECT_TRUE(vSent.empty());
            continue;
        }
        ASSERT_EQ(vSent.size(), 1u);
        EXPECT_EQ(vSent[0].strCommand, "pong");
        uint64_t nNonce = 0;
        vSent[0].payload >> nNonce;
        EXPECT_EQ(nNonce, 0xfeedfaceu);
        EXPECT_EQ(fake.peer.nBanScore, 0);
    }
}

TEST_F(MessageDispatchTest, CheckOrderWithoutAKeyAnswersCodeTwo)
{
    const uint256 hashReply = FilledHash(0x42);
    // With "-allowreceivebyip" off the order is not read; with it on and no
    // wallet to take a key from, the answer is the same.
    for (const char* pszAllow : {"0", "1"}) {
        mapOptions["-allowreceivebyip"] = pszAllow;
        LoadRunTimeSettings();
        CFakePeer fake("203.0.113.7", true);
        fake.CompleteHandshake();
        fake.Receive("checkorder", hashReply, CWalletTx());
        fake.Process();
        std::vector<CSentMessage> vSent = fake.TakeSent();
        ASSERT_EQ(vSent.size(), 1u) << pszAllow;
        EXPECT_EQ(vSent[0].strCommand, "reply");
        uint256 hashGot;
        int32_t nCode = -1;
        std::string strRest = "x";
        vSent[0].payload >> hashGot >> nCode >> strRest;
        EXPECT_EQ(hashGot, hashReply);
        EXPECT_EQ(nCode, 2);
        EXPECT_EQ(strRest, "");
        EXPECT_TRUE(vSent[0].payload.empty());
    }
}

// With "-allowreceivebyip" each address and port that sends "checkorder" is
// handed a key of the wallet to pay to, the same one when it asks again: the
// pool's keys, then (the pool of a locked wallet empty) the default key. A
// thousand of them at most, so that reconnecting from new ports cannot grow
// the node's memory: the next new one is answered code 2.
TEST_F(MessageDispatchTest, CheckOrderHandsOutKeysToAThousandPeersAtMost)
{
    mapOptions["-allowreceivebyip"] = "1";
    mapOptions["-keypool"] = "2";
    LoadRunTimeSettings();
    CWallet wallet(NewWalletFile());
    CPublicKey pubKeyDefault;
    {
        LOCK(wallet.cs_wallet);
        pubKeyDefault = wallet.GenerateNewKey();
        ASSERT_TRUE(wallet.StoreDefaultKey(pubKeyDefault));
    }
    // Locked, the wallet makes no new keys: no key costs a file write.
    ASSERT_TRUE(wallet.EncryptWithPassphrase("order words"));
    ASSERT_TRUE(wallet.IsLocked());
    mainWallet = &wallet;
    struct CMainWalletScope {
        ~CMainWalletScope() { mainWallet = nullptr; }
    } mainWalletScope;

    // The code of the reply to an order from the peer, and the key id it pays to.
    auto Order = [](CFakePeer& fake, const uint256& hashReply, int32_t& nCode, CKeyID& keyId) {
        fake.Receive("checkorder", hashReply, CWalletTx());
        fake.Process();
        std::vector<CSentMessage> vSent = fake.TakeSent();
        ASSERT_EQ(vSent.size(), 1u);
        ASSERT_EQ(vSent[0].strCommand, "reply");
        uint256 hashGot;
        vSent[0].payload >> hashGot >> nCode;
        EXPECT_EQ(hashGot, hashReply);
        keyId = CKeyID();
        if (nCode != 0) {
            std::string strRest = "x";
            vSent[0].payload >> strRest;
            EXPECT_EQ(strRest, "");
        } else {
            CScript scriptPubKey;
            vSent[0].payload >> scriptPubKey;
            ScriptTemplateType type;
            ScriptTemplateItems vItems;
            ASSERT_TRUE(MatchScriptTemplate(scriptPubKey, type, vItems));
            ASSERT_EQ(type, TEMPLATE_PUBKEY);
            keyId = KeyIdOfPubKey(vItems[0]);
        }
        EXPECT_TRUE(vSent[0].payload.empty());
    };

    std::vector<CKeyID> vGiven;
    for (size_t i = 0; i <= MAX_REPLY_KEYS; i++) {
        CFakePeer fake("203.0.113.7", true, true, static_cast<int>(20000 + i));
        fake.CompleteHandshake();
        int32_t nCode = -1;
        CKeyID keyId;
        Order(fake, FilledHash(static_cast<unsigned char>(i)), nCode, keyId);
        if (i < MAX_REPLY_KEYS) {
            ASSERT_EQ(nCode, 0) << i;
            ASSERT_TRUE(wallet.ContainsKey(keyId)) << i;
        } else {
            EXPECT_EQ(nCode, 2);
        }
        vGiven.push_back(keyId);
    }
    EXPECT_NE(vGiven[0], vGiven[1]);
    EXPECT_NE(vGiven[0], pubKeyDefault.ComputeKeyId());
    EXPECT_NE(vGiven[1], pubKeyDefault.ComputeKeyId());
    EXPECT_EQ(vGiven[2], pubKeyDefault.ComputeKeyId());
    EXPECT_EQ(vGiven[MAX_REPLY_KEYS - 1], pubKeyDefault.ComputeKeyId());
    {
        LOCK(cs_main);
        EXPECT_EQ(mapReplyKeyByPeer.size(), MAX_REPLY_KEYS);
    }

    // The first peer, back on its port, still gets its own key.
    CFakePeer fake("203.0.113.7", true, true, 20000);
    fake.CompleteHandshake();
    int32_t nCode = -1;
    CKeyID keyId;
    Order(fake, FilledHash(0x55), nCode, keyId);
    EXPECT_EQ(nCode, 0);
    EXPECT_EQ(keyId, vGiven[0]);
}

TEST_F(MessageDispatchTest, ReplyCallsItsTrackerWithTheRest)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    static std::string strGot;
    strGot.clear();
    CRequestTracker tracker;
    tracker.fn = [](void* param, CDataStream& ss) {
        strGot = *static_cast<std::string*>(param);
        std::string strRest;
        ss >> strRest;
        strGot += strRest;
    };
    std::string strParam = "param:";
    tracker.param1 = &strParam;
    {
        LOCK(fake.peer.cs_mapRequests);
        fake.peer.mapRequests[FilledHash(1)] = tracker;
    }
    fake.Receive("reply", FilledHash(2), std::string("not mine"));
    fake.Receive("reply", FilledHash(1), std::string("rest"));
    fake.Receive("reply", FilledHash(1), std::string("again"));
    fake.Process();
    EXPECT_EQ(strGot, "param:rest");
    EXPECT_TRUE([&] {
        LOCK(fake.peer.cs_mapRequests);
        return fake.peer.mapRequests.empty();
    }());
}

TEST_F(MessageDispatchTest, MemoryBoundedUnderAThousandHostileMessages)
{
    mapOptions["-allowreceivebyip"] = "1";  // the order is read too
    LoadRunTimeSettings();
    const uint32_t nNow = static_cast<uint32_t>(NetworkTime());
    // Message i of each kind; "addr" carries ten fresh addresses each time.
    const struct {
        const char* pszName;
        std::function<void(CFakePeer&, int)> receive;
    } kinds[] = {
        {"version", [](CFakePeer& f, int i) { f.Receive("version", VersionFrom(PEER_PROTOCOL_NUMBER, 100 + i)); }},
        {"verack", [](CFakePeer& f, int) { f.Receive("verack"); }},
        {"addr", [nNow](CFakePeer& f, int i) {
             std::vector<CPeerAddress> vAddr;
             for (int k = 10 * i; k < 10 * i + 10; k++) {
                 CPeerAddress addr(CService(std::to_string(1 + k % 200) + "." + std::to_string(k / 200) + ".0.1", 3530));
                 addr.nTime = nNow;
                 vAddr.push_back(addr);
             }
             f.Receive("addr", vAddr);
         }},
        {"getaddr", [](CFakePeer& f, int) { f.Receive("getaddr"); }},
        {"ping", [](CFakePeer& f, int i) { f.Receive("ping", uint64_t(i)); }},
        {"checkorder", [](CFakePeer& f, int i) { f.Receive("checkorder", uint256(uint64_t(i)), CWalletTx()); }},
        {"reply", [](CFakePeer& f, int i) { f.Receive("reply", uint256(uint64_t(i)), std::string(100, 'r')); }},
        {"unknown", [](CFakePeer& f, int) { f.Receive("hostile", std::string(1000, 'x')); }},
    };
    for (const auto& kind : kinds) {
        CFakePeer a("203.0.113.10", true), b("203.0.113.11", true), hostile("203.0.113.66", true);
        for (CFakePeer* p : {&a, &b, &hostile})
            p->CompleteHandshake();
        for (int i = 0; i < 1000; i++) {
            kind.receive(hostile, i);
            hostile.Process();
            hostile.TakeSent();  // sent by the socket loop
            // Passes that are never the others' trickle pass.
            a.SendDue(false);
            b.SendDue(false);
        }
        for (CFakePeer* p : {&a, &b, &hostile}) {
            EXPECT_LE(p->peer.vAddressQueue.size(), CPeer::MAX_KNOWN_ADDRESSES) << kind.pszName;
            EXPECT_LE(p->peer.setKnownAddresses.size(), CPeer::MAX_KNOWN_ADDRESSES) << kind.pszName;
            LOCK(p->peer.cs_mapRequests);
            EXPECT_TRUE(p->peer.mapRequests.empty()) << kind.pszName;
        }
        EXPECT_EQ(hostile.peer.strSubVer, "/Quorvella:1.0/") << kind.pszName;
        // What is still unread waits only behind a disconnection.
        EXPECT_TRUE(hostile.RecvSize() == 0 || hostile.peer.fDisconnectRequested) << kind.pszName;
        EXPECT_LE(peerAddressTable.Size(), CPeerAddressTable::NEW_BUCKET_COUNT * CPeerAddressTable::NEW_BUCKET_SIZE +
                                               CPeerAddressTable::TRIED_BUCKET_COUNT * CPeerAddressTable::TRIED_BUCKET_SIZE)
            << kind.pszName;
        ResetPeerAddressTable();
    }
}
