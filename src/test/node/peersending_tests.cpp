#include "node/peersending.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "net/getdataschedule.h"
#include "net/localaddress.h"
#include "test/chain/fixturechain.h"
#include "test/fixtures.h"
#include "test/node/fakepeer.h"
#include "test/testlog.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The entries of each message of the command, in order.
template <typename T>
std::vector<std::vector<T>> Batches(std::vector<CSentMessage> vSent, const std::string& strCommand)
{
    std::vector<std::vector<T>> vBatches;
    for (CSentMessage& msg : vSent) {
        EXPECT_EQ(msg.strCommand, strCommand);
        std::vector<T> v;
        msg.payload >> v;
        vBatches.push_back(v);
    }
    return vBatches;
}

std::vector<size_t> Sizes(const std::vector<std::vector<CInv>>& vBatches)
{
    std::vector<size_t> v;
    for (const auto& batch : vBatches)
        v.push_back(batch.size());
    return v;
}

class PeerSendingTest : public MessageHandlingTest
{
};

}  // namespace

TEST_F(PeerSendingTest, NothingBeforeTheVersion)
{
    CFakePeer fake("203.0.113.7", true);
    fake.peer.nLastSendTime = CurrentTime() - 4000;
    fake.peer.QueueAddress(CPeerAddress(CService("1.2.3.4", 3530)));
    fake.peer.QueueInventory(CInv(MSG_BLOCK, FilledHash(1)));
    fake.SendDue(true);
    EXPECT_TRUE(fake.TakeSent().empty());
    EXPECT_EQ(fake.peer.vAddressQueue.size(), 1u);
}

// A peer we dialled that keeps sending bytes but never a "version" would
// pass every idle rule while what it is owed piles up: it has
// HANDSHAKE_SECONDS from its connection, and so has an inbound one.
TEST_F(PeerSendingTest, PeerWithoutVersionIsDisconnectedAfterTheHandshakeTime)
{
    for (bool fInbound : {false, true}) {
        SCOPED_TRACE(fInbound);
        CFakePeer fake("203.0.113.7", fInbound);
        fake.peer.nLastRecvTime = CurrentTime();
        for (int i = 0; i < 100; i++)
            fake.peer.QueueInventory(CInv(MSG_TX, FilledHash(i + 1)));
        SetFixedTime(CurrentTime() + HANDSHAKE_SECONDS);
        fake.SendDue(true);
        EXPECT_FALSE(fake.peer.fDisconnectRequested);
        SetFixedTime(CurrentTime() + 1);
        CLogTail log;
        fake.SendDue(true);
        EXPECT_TRUE(fake.peer.fDisconnectRequested);
        EXPECT_EQ(log.Text(), "no version from 203.0.113.7:3530 in 60 seconds, disconnecting\n");
        EXPECT_TRUE(fake.TakeSent().empty());
        SetFixedTime(1700000000);
    }

    // With its "version" in time it stays.
    CFakePeer fake("203.0.113.7", false);
    fake.CompleteHandshake();
    SetFixedTime(CurrentTime() + 3600);
    fake.SendDue(true);
    EXPECT_FALSE(fake.peer.fDisconnectRequested);
}

TEST_F(PeerSendingTest, KeepAlivePingAfterHalfAnHour)
{
    const struct {
        int nVersion;
        int64_t nSilence;  // seconds since the last send; -1: nothing sent yet
        bool fSendPending;
        std::vector<size_t> vPingSizes;  // the payload sizes of the pings sent
    } cases[] = {
        {PEER_PROTOCOL_NUMBER, 1800, false, {}},
        {PEER_PROTOCOL_NUMBER, 1801, false, {8}},
        {60000, 1801, false, {0}},
        {PEER_PROTOCOL_NUMBER, -1, false, {}},
        {PEER_PROTOCOL_NUMBER, 4000, true, {}},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.7", true);
        fake.CompleteHandshake(c.nVersion);
        fake.peer.nLastSendTime = c.nSilence < 0 ? 0 : CurrentTime() - c.nSilence;
        if (c.fSendPending)
            fake.peer.SendMessage("verack");
        fake.SendDue(false);
        std::vector<size_t> vPingSizes;
        for (const CSentMessage& msg : fake.TakeSent())
            if (msg.strCommand == "ping")
                vPingSizes.push_back(msg.payload.size());
        EXPECT_EQ(vPingSizes, c.vPingSizes) << c.nVersion << " " << c.nSilence;
    }
}

TEST_F(PeerSendingTest, AddressesInBatchesOnTheTricklePass)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    std::vector<CPeerAddress> vAddr;
    for (int i = 0; i < 2500; i++)
        vAddr.push_back(CPeerAddress(CService("1." + std::to_string(i / 250) + ".0." + std::to_string(1 + i % 250), 3530)));
    for (const CPeerAddress& addr : vAddr)
        fake.peer.QueueAddress(addr);
    fake.peer.vAddressQueue.push_back(vAddr[7]);  // a repeat goes once

    fake.SendDue(false);
    EXPECT_TRUE(fake.TakeSent().empty());
    fake.SendDue(true);
    std::vector<std::vector<CPeerAddress>> vBatches = Batches<CPeerAddress>(fake.TakeSent(), "addr");
    ASSERT_EQ(vBatches.size(), 3u);
    EXPECT_EQ(vBatches[0].size(), 1000u);
    EXPECT_EQ(vBatches[1].size(), 1000u);
    EXPECT_EQ(vBatches[2].size(), 500u);
    EXPECT_EQ(vBatches[0][0], vAddr[0]);
    EXPECT_EQ(vBatches[2].back(), vAddr.back());
    EXPECT_TRUE(fake.peer.vAddressQueue.empty());

    // Known now: queued again, nothing goes.
    fake.peer.vAddressQueue.push_back(vAddr[0]);
    fake.SendDue(true);
    EXPECT_TRUE(fake.TakeSent().empty());
}

TEST_F(PeerSendingTest, BlocksAnnouncedAtOnceInBatches)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    fake.peer.AddKnownInventory(CInv(MSG_BLOCK, uint256(1)));
    for (uint64_t n = 1; n <= 2501; n++) {
        fake.peer.QueueInventory(CInv(MSG_BLOCK, uint256(n)));
        if (n == 10)
            fake.peer.QueueInventory(CInv(MSG_BLOCK, uint256(2)));  // queued twice
    }
    fake.SendDue(false);
    std::vector<std::vector<CInv>> vBatches = Batches<CInv>(fake.TakeSent(), "inv");
    EXPECT_EQ(Sizes(vBatches), (std::vector<size_t>{1000, 1000, 500}));
    EXPECT_EQ(vBatches[0][0], CInv(MSG_BLOCK, uint256(2)));
    EXPECT_EQ(vBatches[2].back(), CInv(MSG_BLOCK, uint256(2501)));
    LOCK(fake.peer.cs_inventory);
    EXPECT_TRUE(fake.peer.vInventoryQueue.empty());
}

TEST_F(PeerSendingTest, TransactionsTrickle)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    std::set<CInv> setQueued;
    for (uint64_t n = 1; n <= 200; n++) {
        fake.peer.QueueInventory(CInv(MSG_TX, uint256(n)));
        setQueued.insert(CInv(MSG_TX, uint256(n)));
    }
    // About a quarter go at once (all 200 waiting, or none, has odds below
    // 1e-24), the rest on the trickle pass; each once.
    fake.SendDue(false);
    std::vector<std::vector<CInv>> vFirst = Batches<CInv>(fake.TakeSent(), "inv");
    ASSERT_EQ(vFirst.size(), 1u);
    EXPECT_GT(vFirst[0].size(), 0u);
    EXPECT_LT(vFirst[0].size(), 200u);
    fake.SendDue(false);
    EXPECT_TRUE(fake.TakeSent().empty());  // the rest still wait
    fake.SendDue(true);
    std::vector<std::vector<CInv>> vSecond = Batches<CInv>(fake.TakeSent(), "inv");
    ASSERT_EQ(vSecond.size(), 1u);
    std::multiset<CInv> setSent(vFirst[0].begin(), vFirst[0].end());
    setSent.insert(vSecond[0].begin(), vSecond[0].end());
    EXPECT_EQ(setSent, std::multiset<CInv>(setQueued.begin(), setQueued.end()));
}

TEST_F(PeerSendingTest, TheWalletsOwnTransactionsWaitForTheTricklePass)
{
    // Queued as a payment queues them: holding cs_main, then the wallet's
    // lock, then the peer's inventory lock. The sender asks the wallet
    // whether each waits and must keep that order (the lock-order check of
    // debug and sanitizer builds stops the test on a reversal).
    CWallet wallet;
    AttachWallet(&wallet);
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    std::set<CInv> setQueued;
    {
        LOCK2(cs_main, wallet.cs_wallet);
        for (uint64_t n = 1; n <= 40; n++) {
            CWalletTx wtx;
            wtx.fFromWallet = true;
            wallet.mapWallet[uint256(n)] = wtx;
            fake.peer.QueueInventory(CInv(MSG_TX, uint256(n)));
            setQueued.insert(CInv(MSG_TX, uint256(n)));
        }
    }
    // Not one goes at once (about ten would, were they not the wallet's).
    fake.SendDue(false);
    const std::vector<CSentMessage> vAtOnce = fake.TakeSent();
    fake.SendDue(true);
    const std::vector<std::vector<CInv>> vTrickled = Batches<CInv>(fake.TakeSent(), "inv");
    DetachWallet(&wallet);
    EXPECT_TRUE(vAtOnce.empty());
    ASSERT_EQ(vTrickled.size(), 1u);
    EXPECT_EQ(std::set<CInv>(vTrickled[0].begin(), vTrickled[0].end()), setQueued);
}

TEST_F(PeerSendingTest, GetDataOfDueItemsNotHeld)
{
    { CTxDB txdb("cr+"); }
    MakeChain(3);
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    const CInv invHeld(MSG_BLOCK, pBestEntry->GetBlockHash());
    std::vector<CInv> vWanted;
    {
        LOCK(cs_main);
        fake.peer.ScheduleGetData(invHeld);
        for (uint64_t n = 1; n <= 1001; n++) {
            vWanted.push_back(CInv(MSG_BLOCK, uint256(100000 + n)));  // not in the chain
            fake.peer.ScheduleGetData(vWanted.back());
        }
    }
    fake.SendDue(false);
    std::vector<std::vector<CInv>> vBatches = Batches<CInv>(fake.TakeSent(), "getdata");
    ASSERT_EQ(Sizes(vBatches), (std::vector<size_t>{1000, 1}));
    EXPECT_EQ(vBatches[0][0], vWanted[0]);
    EXPECT_EQ(vBatches[1][0], vWanted.back());
    {
        LOCK(cs_main);
        EXPECT_TRUE(fake.peer.mapGetDataSchedule.empty());
        EXPECT_EQ(lastAskedForTime.Get(vWanted[5]), CurrentTime() * 1000000);
    }

    // Asked again at once: not due for two minutes.
    {
        LOCK(cs_main);
        fake.peer.ScheduleGetData(vWanted[0]);
    }
    fake.SendDue(false);
    EXPECT_TRUE(fake.TakeSent().empty());
    SetFixedTime(CurrentTime() + 121);
    fake.SendDue(false);
    EXPECT_EQ(Sizes(Batches<CInv>(fake.TakeSent(), "getdata")), std::vector<size_t>{1});
    RemoveIndexAndBlockFiles();
}

// Once a day, outside the initial sync, our address goes to every peer
// again; from the second time on each peer first forgets the addresses it
// was sent, so that ours goes even to those that had it.
TEST_F(PeerSendingTest, OwnAddressReadvertisedDaily)
{
    const CService addrOurs("203.0.113.200", 1995);
    ASSERT_TRUE(AddLocal(addrOurs, SCORE_MANUAL));
    MakeChain(3);  // a new best block: the initial sync for 10 s
    CFakePeer first("203.0.113.7", true);
    CFakePeer second("203.0.113.8", true);
    first.CompleteHandshake();
    second.CompleteHandshake();
    const CPeerAddress addrKnown(CService("1.2.3.4", 3530));
    first.peer.setKnownAddresses.Insert(addrKnown);

    const int64_t nStart = CurrentTime();
    const struct {
        int64_t nSeconds;  // since the start
        bool fSent;        // our address, to both peers
        bool fKnownKept;   // the first peer still knows addrKnown
    } passes[] = {
        {0, false, true},  // the initial sync
        {10, true, true},
        {10 + 86400, false, true},
        {10 + 86401, true, false},
        {10 + 2 * 86401 - 1, false, false},
        {10 + 2 * 86401, true, false},
    };
    for (const auto& pass : passes) {
        SetFixedTime(nStart + pass.nSeconds);
        for (CFakePeer* pfake : {&first, &second}) {
            pfake->SendDue(true);
            std::vector<CService> vSent;
            for (const std::vector<CPeerAddress>& vAddr : Batches<CPeerAddress>(pfake->TakeSent(), "addr"))
                vSent.insert(vSent.end(), vAddr.begin(), vAddr.end());
            EXPECT_EQ(vSent, pass.fSent ? std::vector<CService>{addrOurs} : std::vector<CService>{})
                << pass.nSeconds << " " << pfake->peer.addr.ToString();
        }
        EXPECT_EQ(first.peer.setKnownAddresses.count(addrKnown), pass.fKnownKept ? 1u : 0u) << pass.nSeconds;
    }
}

// The handshake asks only the first full peer for blocks while others are
// connected. A taller peer is asked on a sending pass once no peer asked is
// worth waiting for: it reported a height not above ours, it is going, or
// it sent no block for SYNC_STALL_SECONDS.
TEST_F(PeerSendingTest, TallerPeerIsAskedWhenTheAskedOneHasNothingOrStalls)
{
    MakeChain(1);  // the genesis: best height 0
    const auto asksForBlocks = [](CFakePeer& fake) {
        const std::vector<std::string> vCommands = fake.TakeSentCommands();
        return std::count(vCommands.begin(), vCommands.end(), "getblocks") == 1;
    };
    const struct {
        const char* pszName;
        int nFirstHeight;
        bool fFirstGoing;
        int64_t nBlockAfter;  // seconds after the asking when the first sends a block; -1: never
        int64_t nAskedAfter;  // when the second is asked
    } cases[] = {
        {"the first has nothing", 0, false, -1, 0},
        {"the first is going", 5000, true, -1, 0},
        {"the first stalls", 5000, false, -1, SYNC_STALL_SECONDS},
        {"the first sends a block, then stalls", 5000, false, 15, 15 + SYNC_STALL_SECONDS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int64_t nStart = CurrentTime();
        CFakePeer first("203.0.113.7", false);
        first.CompleteHandshake(PEER_PROTOCOL_NUMBER, c.nFirstHeight);
        {
            LOCK(cs_main);
            EXPECT_EQ(first.peer.nSyncRequestTime, nStart);  // asked at its handshake, alone
        }
        CFakePeer second("203.0.113.8", false);
        second.CompleteHandshake(PEER_PROTOCOL_NUMBER, 6000);
        first.peer.fDisconnectRequested = c.fFirstGoing;
        for (int64_t nSeconds = 0; nSeconds <= c.nAskedAfter; nSeconds++) {
            SetFixedTime(nStart + nSeconds);
            if (nSeconds == c.nBlockAfter) {
                LOCK(cs_main);
                first.peer.nLastBlockTime = CurrentTime();
            }
            second.SendDue(false);
            EXPECT_EQ(asksForBlocks(second), nSeconds == c.nAskedAfter) << nSeconds;
        }
        // Once per connection.
        SetFixedTime(nStart + c.nAskedAfter + 1000);
        second.SendDue(false);
        EXPECT_FALSE(asksForBlocks(second));
        SetFixedTime(nStart);
    }

    // A peer not above our height is never asked.
    CFakePeer first("203.0.113.7", false);
    first.CompleteHandshake(PEER_PROTOCOL_NUMBER, 0);
    CFakePeer second("203.0.113.8", false);
    second.CompleteHandshake(PEER_PROTOCOL_NUMBER, 0);
    SetFixedTime(CurrentTime() + 1000);
    second.SendDue(false);
    EXPECT_FALSE(asksForBlocks(second));
}
