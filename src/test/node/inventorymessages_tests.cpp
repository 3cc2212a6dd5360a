#include "node/inventorymessages.h"

#include "chain/blockprocess.h"
#include "chain/main.h"
#include "chain/nodestatus.h"
#include "chain/mempool.h"
#include "chain/orphans.h"
#include "chain/startup.h"
#include "chain/synccheckpoint.h"
#include "common/options.h"
#include "crypto/hash.h"
#include "net/alert.h"
#include "net/getdataschedule.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "net/relaycache.h"
#include "node/messagedispatch.h"
#include "support/clock.h"
#include "support/util.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/fixturechain.h"
#include "test/fixtures.h"
#include "test/node/fakepeer.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

const int64_t COIN = 100000000;

struct SentMessage {
    std::string strCommand;
    std::string strPayload;

    template <typename T>
    T Read() const
    {
        CDataStream ss(strPayload.data(), strPayload.data() + strPayload.size(), STREAM_NETWORK,
                       PEER_PROTOCOL_NUMBER);
        T value;
        ss >> value;
        EXPECT_TRUE(ss.empty()) << strCommand << " has bytes after its payload";
        return value;
    }
};

// The peer's sent messages, oldest first (TakeSentMessages).
std::vector<SentMessage> TakeSent(CPeer& peer)
{
    std::vector<SentMessage> vSent;
    for (const CSentMessage& msg : TakeSentMessages(peer))
        vSent.push_back({msg.strCommand, std::string(msg.payload.begin(), msg.payload.end())});
    return vSent;
}

std::vector<std::string> Commands(const std::vector<SentMessage>& vSent)
{
    std::vector<std::string> vCommands;
    for (const SentMessage& msg : vSent)
        vCommands.push_back(msg.strCommand);
    return vCommands;
}

// Through the dispatch, which holds the handlers' points against the peer.
template <typename... Args>
bool Receive(CPeer& peer, const std::string& strCommand, const Args&... args) REQUIRES(cs_main)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ((ss << args), ...);
    return ProcessMessage(&peer, strCommand, ss);
}

CChainLocator Locator(const std::vector<uint256>& vHave)
{
    CChainLocator locator;
    locator.vHave = vHave;
    return locator;
}

// Two routable peers (so that misbehaviour counts) in the peer list, and
// whatever the handlers leave in the relay cache, the request times, the
// orphan pool and the options put back.
class PeerSet
{
public:
    CPeer peerA{INVALID_SOCKET, CPeerAddress(CService("198.51.100.1", 3530)), "peer-a"};
    CPeer peerB{INVALID_SOCKET, CPeerAddress(CService("198.51.100.2", 3530)), "peer-b"};

    PeerSet()
    {
        peerA.nVersion = peerB.nVersion = PEER_PROTOCOL_NUMBER;
        LOCK(cs_vNodes);
        vNodes = {&peerA, &peerB};
    }
    ~PeerSet()
    {
        {
            LOCK(cs_vNodes);
            vNodes.clear();
        }
        {
            LOCK(cs_mapRelay);
            mapRelay.clear();
            relayExpiryQueue.clear();
        }
        LOCK(cs_main);
        lastAskedForTime.clear();
        while (!mapOrphanTxPool.empty())
            DropOrphanTx(mapOrphanTxPool.begin()->first);
        mapOptions.erase("-maxsendbuffer");
        mapOptions.erase("-alertnotify");
        LoadRunTimeSettings();
        fDebugOutput = false;
        fDebugNetOutput = false;
        CPeer::ClearBanned();
    }
};

// The handlers on an index of made-up entries: the locator walks.
class LocatorMessagesTest : public TxIndexTest
{
protected:
    std::unique_ptr<PeerSet> peers;
    std::vector<CBlockIndexEntry*> vChain;

    void SetUp() override
    {
        TxIndexTest::SetUp();
        peers.reset(new PeerSet);
        LOCK(cs_main);
        vChain = MakeChain(2101);  // heights 0 to 2100
    }
    void TearDown() override
    {
        peers.reset();
        TxIndexTest::TearDown();
    }
    uint256 HashAt(int nHeight) const { return vChain[nHeight]->GetBlockHash(); }
    CPeer& PeerA() { return peers->peerA; }
};

std::vector<CInv> QueuedInventory(CPeer& peer)
{
    LOCK(peer.cs_inventory);
    return peer.vInventoryQueue;
}

TEST_F(LocatorMessagesTest, GetBlocksQueuesFiveHundredAndRemembersWhereItStopped)
{
    LOCK(cs_main);
    ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator({HashAt(10), HashAt(5)}), uint256()));
    std::vector<CInv> vQueued = QueuedInventory(PeerA());
    ASSERT_EQ(vQueued.size(), 500u);
    EXPECT_EQ(vQueued.front(), CInv(MSG_BLOCK, HashAt(11)));
    EXPECT_EQ(vQueued.back(), CInv(MSG_BLOCK, HashAt(510)));
    EXPECT_EQ(PeerA().hashGetBlocksResume, HashAt(510));
    EXPECT_TRUE(TakeSent(PeerA()).empty());  // the items go out with the next "inv"

    // A stop hash met first ends the walk without a resume point; the stop
    // block is not announced.
    PeerA().hashGetBlocksResume = uint256();
    PeerA().vInventoryQueue.clear();
    ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator({HashAt(10)}), HashAt(14)));
    EXPECT_EQ(QueuedInventory(PeerA()), (std::vector<CInv>{CInv(MSG_BLOCK, HashAt(11)), CInv(MSG_BLOCK, HashAt(12)),
                                                         CInv(MSG_BLOCK, HashAt(13))}));
    EXPECT_EQ(PeerA().hashGetBlocksResume, uint256());
}

TEST_F(LocatorMessagesTest, GetBlocksNearTheTipAlsoAnnouncesTheTip)
{
    LOCK(cs_main);
    // Entries are 60 s apart; a stop 5 blocks short of the tip is within the
    // stake age of either network, one 1000 blocks short is not.
    ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator({HashAt(2090)}), HashAt(2095)));
    std::vector<CInv> vQueued = QueuedInventory(PeerA());
    ASSERT_EQ(vQueued.size(), 5u);
    EXPECT_EQ(vQueued.back(), CInv(MSG_BLOCK, hashBestChain));

    PeerA().vInventoryQueue.clear();
    ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator({HashAt(1090)}), HashAt(1100)));
    vQueued = QueuedInventory(PeerA());
    ASSERT_EQ(vQueued.size(), 9u);
    EXPECT_EQ(vQueued.back(), CInv(MSG_BLOCK, HashAt(1099)));
}

// "getblocks" faster than its announcements go out: the announcement queue
// stops growing.
TEST_F(LocatorMessagesTest, HostileLocatorRequestsLeaveMemoryBounded)
{
    LOCK(cs_main);
    std::vector<uint256> vHave(2 * MAX_LOCATOR_HASHES, FilledHash(0x99));
    vHave.push_back(HashAt(0));
    for (int n = 0; n < 1000; n++) {
        ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator(vHave), uint256()));
    }
    EXPECT_LE(QueuedInventory(PeerA()).size(), MAX_INV_ITEMS + 500);
}

TEST_F(LocatorMessagesTest, GetHeadersAnswersTwoThousandOrTheOneAskedFor)
{
    LOCK(cs_main);
    ASSERT_TRUE(Receive(PeerA(), "getheaders", Locator({HashAt(3)}), uint256()));
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), std::vector<std::string>{"headers"});
    std::vector<CBlock> vHeaders = vSent[0].Read<std::vector<CBlock>>();
    ASSERT_EQ(vHeaders.size(), 2000u);
    EXPECT_EQ(vHeaders.front().hashPrevBlock, HashAt(3));
    EXPECT_EQ(vHeaders.back().nTime, vChain[2003]->nTime);
    EXPECT_TRUE(vHeaders.back().vtx.empty());
    // Each header is its 80 bytes, an empty transaction vector and an empty
    // signature.
    EXPECT_EQ(vSent[0].strPayload.size(), 3 + 2000u * 82);

    // The stop hash ends the answer after its own header.
    ASSERT_TRUE(Receive(PeerA(), "getheaders", Locator({HashAt(3)}), HashAt(5)));
    vHeaders = TakeSent(PeerA()).at(0).Read<std::vector<CBlock>>();
    ASSERT_EQ(vHeaders.size(), 2u);
    EXPECT_EQ(vHeaders.back().hashPrevBlock, HashAt(4));

    // No locator: exactly the header of the stop hash, or no answer at all.
    ASSERT_TRUE(Receive(PeerA(), "getheaders", CChainLocator(), HashAt(700)));
    vHeaders = TakeSent(PeerA()).at(0).Read<std::vector<CBlock>>();
    ASSERT_EQ(vHeaders.size(), 1u);
    EXPECT_EQ(vHeaders[0].hashPrevBlock, HashAt(699));
    ASSERT_TRUE(Receive(PeerA(), "getheaders", CChainLocator(), FilledHash(0x5e)));
    EXPECT_TRUE(TakeSent(PeerA()).empty());

    // At the tip the answer is empty.
    ASSERT_TRUE(Receive(PeerA(), "getheaders", Locator({hashBestChain}), uint256()));
    EXPECT_TRUE(TakeSent(PeerA()).at(0).Read<std::vector<CBlock>>().empty());
}

// A locator is looked at only as far as a well-formed one reaches: a block
// behind a long run of unknown hashes is not found, so both walks start after
// the genesis.
TEST_F(LocatorMessagesTest, LocatorBeyondItsBoundIsNotSearched)
{
    LOCK(cs_main);
    std::vector<uint256> vHave;
    for (uint64_t n = 0; n < MAX_LOCATOR_HASHES; n++)
        vHave.push_back(uint256(900000 + n));
    vHave.push_back(HashAt(1000));
    ASSERT_TRUE(Receive(PeerA(), "getheaders", Locator(vHave), HashAt(2)));
    std::vector<CBlock> vHeaders = TakeSent(PeerA()).at(0).Read<std::vector<CBlock>>();
    ASSERT_EQ(vHeaders.size(), 2u);
    EXPECT_EQ(vHeaders[0].hashPrevBlock, HashAt(0));

    ASSERT_TRUE(Receive(PeerA(), "getblocks", Locator(vHave), HashAt(3)));
    EXPECT_EQ(QueuedInventory(PeerA()).front(), CInv(MSG_BLOCK, HashAt(1)));

    // Within the bound the block is found.
    vHave.erase(vHave.begin());
    ASSERT_TRUE(Receive(PeerA(), "getheaders", Locator(vHave), uint256()));
    EXPECT_EQ(TakeSent(PeerA()).at(0).Read<std::vector<CBlock>>().at(0).hashPrevBlock, HashAt(1000));
}

TEST_F(LocatorMessagesTest, CheckpointIsTakenAndRelayedToThePeersThatLackIt)
{
    const CKey keyMaster = KeyFromNumber(77, false);
    const std::string strSavedPubKey = CSyncCheckpoint::strCheckpointPubKey;
    CSyncCheckpoint::strCheckpointPubKey = BytesToHex(PubKeyBytes(keyMaster));
    {
        LOCK(cs_main);
        ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(HashAt(1)));

        CSyncCheckpointPayload payload;
        payload.hashCheckpoint = HashAt(3);
        CSyncCheckpoint checkpoint;
        checkpoint.vchPayload = payload.SerializePayload();
        ASSERT_TRUE(keyMaster.SignDer(DoubleSha256(checkpoint.vchPayload.begin(), checkpoint.vchPayload.end()),
                                      checkpoint.vchSignature));
        ASSERT_TRUE(Receive(PeerA(), "checkpoint", checkpoint));
        EXPECT_EQ(Checkpoints::hashSyncCheckpoint, HashAt(3));
        EXPECT_EQ(PeerA().hashKnownCheckpoint, HashAt(3));
        EXPECT_TRUE(TakeSent(PeerA()).empty());  // the sender has it
        std::vector<SentMessage> vSent = TakeSent(peers->peerB);
        ASSERT_EQ(Commands(vSent), std::vector<std::string>{"checkpoint"});
        EXPECT_EQ(vSent[0].Read<CSyncCheckpoint>().vchSignature, checkpoint.vchSignature);

        // A forged one is neither taken nor relayed.
        checkpoint.vchSignature.back() ^= 1;
        ASSERT_TRUE(Receive(peers->peerB, "checkpoint", checkpoint));
        EXPECT_EQ(Checkpoints::hashSyncCheckpoint, HashAt(3));
        EXPECT_TRUE(TakeSent(PeerA()).empty());

        Checkpoints::hashSyncCheckpoint = uint256();
        Checkpoints::lastCheckpointMessage.SetNull();
    }
    CSyncCheckpoint::strCheckpointPubKey = strSavedPubKey;
}

// The handlers on real blocks and transactions: a builder's chain, the
// memory pool and the orphans.
class InventoryMessagesTest : public BlockChainTest
{
protected:
    std::unique_ptr<PeerSet> peers;
    const CKey key = KeyFromNumber(11, true);
    CTransaction txFunding;  // four outputs of 10 coins to KeyScript(key), indexed
    std::vector<CBlock> vBlocks;  // heights 1 and 2, the best chain

    void SetUp() override
    {
        BlockChainTest::SetUp();
        peers.reset(new PeerSet);
        txFunding = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, {10 * COIN, 10 * COIN, 10 * COIN, 10 * COIN});
        txFunding.nTime = 900;
        for (CTxOut& txout : txFunding.vout)
            txout.scriptPubKey = KeyScript(key);
        StoreInBlock({txFunding});
        LOCK(cs_main);
        // Mined once per process: each test connects them again.
        static const std::vector<CBlock> vMined = builder->MakeChain(GenesisHash(), 2);
        vBlocks = vMined;
        for (CBlock& block : vBlocks)
            ASSERT_TRUE(ProcessBlock(nullptr, &block));
        ASSERT_EQ(hashBestChain, vBlocks.back().GetHash());
        for (CPeer* ppeer : {&PeerA(), &PeerB()}) {
            LOCK(ppeer->cs_inventory);
            ppeer->vInventoryQueue.clear();  // the new best blocks' announcements
        }
    }
    void TearDown() override
    {
        peers.reset();
        {
            // The index outlives the test: forget the blocks' transactions
            // so that the next test may connect the blocks again.
            LOCK(cs_main);
            CTxDB txdb("r+");
            for (const CBlock& block : vBlocks)
                for (const CTransaction& tx : block.vtx)
                    EXPECT_TRUE(txdb.EraseTxIndex(tx));
        }
        BlockChainTest::TearDown();
    }
    // A copy of a stored block on another parent: never mined.
    CBlock Reparented(const uint256& hashPrev) const
    {
        CBlock block = vBlocks[0];
        block.hashPrevBlock = hashPrev;
        return block;
    }
    CPeer& PeerA() { return peers->peerA; }
    CPeer& PeerB() { return peers->peerB; }

    CTransaction Spend(const COutPoint& prevout, int64_t nValue) const
    {
        CTransaction tx = TestTx({prevout}, {nValue});
        tx.vout[0].scriptPubKey = KeyScript(key);
        SignKeyInput(tx, 0, key);
        return tx;
    }
    static bool Pooled(const CTransaction& tx) { return mempool.Contains(tx.GetHash()); }
};

TEST_F(InventoryMessagesTest, HaveInventoryLooksInPoolOrphansAndIndexes)
{
    LOCK(cs_main);
    CTxDB txdb("r");
    CTransaction txPooled = Spend(COutPoint(txFunding.GetHash(), 0), 9 * COIN);
    const CTransaction txOrphan = Spend(COutPoint(TestHash(0x77), 0), 9 * COIN);
    {
        CTransaction tx = txPooled;
        ASSERT_TRUE(mempool.accept(txdb, tx, true, nullptr));
    }
    ASSERT_TRUE(StoreOrphanTx(txOrphan));
    const CBlock orphanBlock = Reparented(FilledHash(0x31));
    StoreOrphanBlock(orphanBlock);

    const struct {
        CInv inv;
        bool fHave;
    } cases[] = {
        {CInv(MSG_TX, txPooled.GetHash()), true},
        {CInv(MSG_TX, txOrphan.GetHash()), true},
        {CInv(MSG_TX, txFunding.GetHash()), true},  // in the index
        {CInv(MSG_TX, vBlocks[0].vtx[0].GetHash()), true},
        {CInv(MSG_TX, FilledHash(0x44)), false},
        {CInv(MSG_BLOCK, vBlocks[1].GetHash()), true},
        {CInv(MSG_BLOCK, GenesisHash()), true},
        {CInv(MSG_BLOCK, orphanBlock.GetHash()), true},
        {CInv(MSG_BLOCK, FilledHash(0x44)), false},
        {CInv(MSG_BLOCK, txPooled.GetHash()), false},
        {CInv(3, FilledHash(0x44)), true},
        {CInv(0, FilledHash(0x44)), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HaveInventory(txdb, c.inv), c.fHave) << c.inv.ToString();
}

TEST_F(InventoryMessagesTest, InvSchedulesWhatIsNewAndAsksForWhatFollowsTheLastKnownBlock)
{
    LOCK(cs_main);
    const CInv invNewTx(MSG_TX, FilledHash(0x51));
    const CInv invNewBlock(MSG_BLOCK, FilledHash(0x52));
    const CInv invKnown(MSG_BLOCK, vBlocks[0].GetHash());
    ASSERT_TRUE(Receive(PeerA(), "inv", std::vector<CInv>{invNewTx, invKnown, invNewBlock}));
    EXPECT_TRUE(PeerA().mapGetDataSchedule.Contains(invNewTx));
    EXPECT_TRUE(PeerA().mapGetDataSchedule.Contains(invNewBlock));
    EXPECT_FALSE(PeerA().mapGetDataSchedule.Contains(invKnown));
    {
        LOCK(PeerA().cs_inventory);
        EXPECT_EQ(PeerA().setKnownInventory.count(invKnown), 1u);
        EXPECT_EQ(PeerA().setKnownInventory.count(invNewTx), 1u);
    }
    // The known block was not the last block item: nothing more is asked.
    EXPECT_TRUE(TakeSent(PeerA()).empty());

    // A known block as the last block item: "getblocks" from it.
    ASSERT_TRUE(Receive(PeerA(), "inv", std::vector<CInv>{invKnown, invNewTx}));
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), std::vector<std::string>{"getblocks"});
    EXPECT_EQ(PeerA().hashLastGetBlocksStart, invKnown.hash);
    EXPECT_EQ(PeerA().hashLastGetBlocksStop, uint256());

    // A parked orphan block: "getblocks" from our best block to the root of
    // its parked chain.
    const CBlock orphanRoot = Reparented(FilledHash(0x33));
    StoreOrphanBlock(orphanRoot);
    CBlock orphanChild = Reparented(orphanRoot.GetHash());
    StoreOrphanBlock(orphanChild);
    ASSERT_TRUE(Receive(PeerB(), "inv", std::vector<CInv>{CInv(MSG_BLOCK, orphanChild.GetHash())}));
    ASSERT_EQ(Commands(TakeSent(PeerB())), std::vector<std::string>{"getblocks"});
    EXPECT_EQ(PeerB().hashLastGetBlocksStart, hashBestChain);
    EXPECT_EQ(PeerB().hashLastGetBlocksStop, orphanRoot.GetHash());
}

TEST_F(InventoryMessagesTest, InvAndGetDataTakeFiftyThousandItemsAndPenaliseMore)
{
    LOCK(cs_main);
    for (const char* pszCommand : {"inv", "getdata"}) {
        SCOPED_TRACE(pszCommand);
        std::vector<CInv> vInv(MAX_INV_ITEMS, CInv(MSG_TX, FilledHash(0x61)));
        CLogTail log;
        EXPECT_TRUE(Receive(PeerA(), pszCommand, vInv));
        EXPECT_EQ(PeerA().nBanScore, 0);

        vInv.push_back(vInv.back());
        EXPECT_FALSE(Receive(PeerA(), pszCommand, vInv));
        EXPECT_EQ(PeerA().nBanScore, 20);
        EXPECT_NE(log.Text().find(std::string("message ") + pszCommand + " size() = 50001"), std::string::npos);
        PeerA().nBanScore = 0;
    }
    EXPECT_TRUE(TakeSent(PeerA()).empty());
}

// Items of a type the node does not know are logged by their number: the
// log line of a one-item "getdata" (and with "-debug" of an "inv") must
// not throw on what a peer sent.
TEST_F(InventoryMessagesTest, UnknownItemTypesAreLoggedNotThrown)
{
    LOCK(cs_main);
    fDebugOutput = true;
    CLogTail log;
    const std::vector<CInv> vInv{CInv(7, FilledHash(0x70))};
    EXPECT_TRUE(Receive(PeerA(), "getdata", vInv));
    EXPECT_TRUE(Receive(PeerA(), "inv", vInv));
    EXPECT_NE(log.Text().find("received getdata for: type=7 70707070707070707070"), std::string::npos);
    EXPECT_NE(log.Text().find("got inventory: type=7 70707070707070707070  have"), std::string::npos);
    EXPECT_TRUE(TakeSent(PeerA()).empty());
}

TEST_F(InventoryMessagesTest, GetDataServesBlocksAndTransactionsFromCacheOrPool)
{
    LOCK(cs_main);
    CTransaction txPooled = Spend(COutPoint(txFunding.GetHash(), 0), 9 * COIN);
    {
        CTxDB txdb("r");
        ASSERT_TRUE(mempool.accept(txdb, txPooled, true, nullptr));
    }
    // The relay cache answers with its bytes as they are.
    CTransaction txCached = Spend(COutPoint(txFunding.GetHash(), 1), 9 * COIN);
    BroadcastTransaction(txCached, txCached.GetHash());

    ASSERT_TRUE(Receive(PeerA(), "getdata",
                        std::vector<CInv>{CInv(MSG_BLOCK, vBlocks[0].GetHash()), CInv(MSG_TX, FilledHash(0x81)),
                                          CInv(MSG_TX, txPooled.GetHash()), CInv(MSG_BLOCK, FilledHash(0x82)),
                                          CInv(MSG_TX, txCached.GetHash())}));
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), (std::vector<std::string>{"block", "tx", "tx"}));
    EXPECT_EQ(vSent[0].Read<CBlock>().GetHash(), vBlocks[0].GetHash());
    EXPECT_EQ(vSent[0].Read<CBlock>().vtx.size(), 1u);
    EXPECT_EQ(vSent[1].Read<CTransaction>().GetHash(), txPooled.GetHash());
    EXPECT_EQ(vSent[2].Read<CTransaction>().GetHash(), txCached.GetHash());
}

// A transaction asked for is copied out of the relay cache or the pool and
// sent after their locks are let go. A payment takes those locks holding
// cs_wallet, and the message loop takes cs_wallet holding a peer's send lock:
// the send lock comes before them, as taken last here. Sending under the
// cache's lock reversed that order (a lock-order inversion ThreadSanitizer
// reported in the end-to-end scenarios); the lock-order check of the
// sanitizer builds and ThreadSanitizer stop this test on it.
TEST_F(InventoryMessagesTest, GetDataSendsAfterLettingGoOfCacheAndPool)
{
    LOCK(cs_main);
    CTransaction txPooled = Spend(COutPoint(txFunding.GetHash(), 0), 9 * COIN);
    {
        CTxDB txdb("r");
        ASSERT_TRUE(mempool.accept(txdb, txPooled, true, nullptr));
    }
    CTransaction txCached = Spend(COutPoint(txFunding.GetHash(), 1), 9 * COIN);
    BroadcastTransaction(txCached, txCached.GetHash());

    for (const CTransaction* ptx : {&txCached, &txPooled}) {
        ASSERT_TRUE(Receive(PeerA(), "getdata", std::vector<CInv>{CInv(MSG_TX, ptx->GetHash())}));
        std::vector<SentMessage> vSent = TakeSent(PeerA());
        ASSERT_EQ(Commands(vSent), std::vector<std::string>{"tx"});
        EXPECT_EQ(vSent[0].Read<CTransaction>().GetHash(), ptx->GetHash());
    }
    LOCK(PeerA().cs_vSend);
    LOCK(cs_mapRelay);
    LOCK(mempool.cs);
}

TEST_F(InventoryMessagesTest, GetDataOfTheResumeBlockPointsAtTheNewestWorkBlock)
{
    LOCK(cs_main);
    PeerA().hashGetBlocksResume = vBlocks[0].GetHash();
    ASSERT_TRUE(Receive(PeerA(), "getdata", std::vector<CInv>{CInv(MSG_BLOCK, vBlocks[0].GetHash())}));
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), (std::vector<std::string>{"block", "inv"}));
    EXPECT_EQ(vSent[1].Read<std::vector<CInv>>(), std::vector<CInv>{CInv(MSG_BLOCK, hashBestChain)});
    EXPECT_EQ(PeerA().hashGetBlocksResume, uint256());
}

// One "getdata" repeating blocks many times is served only up to the send
// limit; the rest waits in the peer's backlog and later passes serve it, in
// order, until the peer got every item.
TEST_F(InventoryMessagesTest, GetDataStopsAtTheSendLimitAndServesTheRestLater)
{
    LOCK(cs_main);
    mapOptions["-maxsendbuffer"] = "2";  // 2000 bytes: a few blocks
    LoadRunTimeSettings();
    const size_t nRequested = 3000;
    std::vector<CInv> vInv;
    for (size_t i = 0; i < nRequested; i++)
        vInv.push_back(CInv(MSG_BLOCK, i % 3 ? vBlocks[i % 3 - 1].GetHash() : GenesisHash()));

    ASSERT_TRUE(Receive(PeerA(), "getdata", vInv));
    size_t nSendSize;
    {
        LOCK(PeerA().cs_vSend);
        nSendSize = PeerA().vSend.size();
    }
    const size_t nBlockMessage = 24 + SerializedSize(vBlocks[1], STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    EXPECT_GE(nSendSize, 2000u);
    EXPECT_LT(nSendSize, 2000u + nBlockMessage);
    EXPECT_FALSE(PeerA().vGetDataBacklog.empty());

    // A later request waits behind the backlog.
    ASSERT_TRUE(Receive(PeerA(), "getdata", std::vector<CInv>{CInv(MSG_BLOCK, GenesisHash())}));

    std::vector<uint256> vServed;
    int nPasses = 0;
    for (bool fDone = false; !fDone; nPasses++) {
        for (const SentMessage& msg : TakeSent(PeerA())) {
            ASSERT_EQ(msg.strCommand, "block");
            vServed.push_back(msg.Read<CBlock>().GetHash());
        }
        fDone = ServeGetDataBacklog(&PeerA());
        ASSERT_LT(nPasses, 10000);
    }
    for (const SentMessage& msg : TakeSent(PeerA()))
        vServed.push_back(msg.Read<CBlock>().GetHash());
    EXPECT_GT(nPasses, 100);
    ASSERT_EQ(vServed.size(), nRequested + 1);
    for (size_t i = 0; i < nRequested; i++)
        ASSERT_EQ(vServed[i], vInv[i].hash) << i;
    EXPECT_EQ(vServed.back(), GenesisHash());
}

TEST_F(InventoryMessagesTest, MemPoolAnnouncesThePoolAtOnceInIdOrder)
{
    LOCK(cs_main);
    ASSERT_TRUE(Receive(PeerA(), "mempool"));
    EXPECT_TRUE(TakeSent(PeerA()).empty());  // an empty pool: no message

    std::vector<uint256> vHashes;
    CTxDB txdb("r");
    for (uint32_t n = 0; n < 3; n++) {
        CTransaction tx = Spend(COutPoint(txFunding.GetHash(), n), 9 * COIN);
        ASSERT_TRUE(mempool.accept(txdb, tx, true, nullptr));
        vHashes.push_back(tx.GetHash());
    }
    std::sort(vHashes.begin(), vHashes.end());
    ASSERT_TRUE(Receive(PeerA(), "mempool"));
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), std::vector<std::string>{"inv"});
    std::vector<CInv> vExpected;
    for (const uint256& hash : vHashes)
        vExpected.push_back(CInv(MSG_TX, hash));
    EXPECT_EQ(vSent[0].Read<std::vector<CInv>>(), vExpected);
}

// A chain of three transactions arriving child first: the children are
// parked, and the root's arrival admits all of them in order and relays each.
TEST_F(InventoryMessagesTest, ParentArrivingLaterReleasesItsOrphanChainInOrder)
{
    LOCK(cs_main);
    const CTransaction txRoot = Spend(COutPoint(txFunding.GetHash(), 0), 9 * COIN);
    const CTransaction txChild = Spend(COutPoint(txRoot.GetHash(), 0), 8 * COIN);
    const CTransaction txGrandChild = Spend(COutPoint(txChild.GetHash(), 0), 7 * COIN);
    const CTransaction txInvalidChild = TestTx({COutPoint(txRoot.GetHash(), 0)}, {COIN});  // unsigned
    lastAskedForTime.Set(CInv(MSG_TX, txChild.GetHash()), 5);

    CLogTail log;
    ASSERT_TRUE(Receive(PeerA(), "tx", txGrandChild));
    ASSERT_TRUE(Receive(PeerA(), "tx", txChild));
    ASSERT_TRUE(Receive(PeerA(), "tx", txInvalidChild));
    EXPECT_EQ(mapOrphanTxPool.size(), 3u);
    EXPECT_FALSE(Pooled(txChild));
    EXPECT_TRUE(QueuedInventory(PeerB()).empty());

    ASSERT_TRUE(Receive(PeerA(), "tx", txRoot));
    EXPECT_TRUE(Pooled(txRoot));
    EXPECT_TRUE(Pooled(txChild));
    EXPECT_TRUE(Pooled(txGrandChild));
    EXPECT_TRUE(mapOrphanTxPool.empty());
    EXPECT_TRUE(mapOrphanTxPoolByPrev.empty());
    EXPECT_EQ(lastAskedForTime.Get(CInv(MSG_TX, txChild.GetHash())), 0);
    EXPECT_EQ(QueuedInventory(PeerB()),
              (std::vector<CInv>{CInv(MSG_TX, txRoot.GetHash()), CInv(MSG_TX, txChild.GetHash()),
                                 CInv(MSG_TX, txGrandChild.GetHash())}));
    const std::string strLog = log.Text();
    const size_t nChild = strLog.find("accepted orphan tx " + txChild.GetHash().ToHex().substr(0, 10));
    const size_t nGrandChild = strLog.find("accepted orphan tx " + txGrandChild.GetHash().ToHex().substr(0, 10));
    EXPECT_NE(nChild, std::string::npos);
    EXPECT_NE(nGrandChild, std::string::npos);
    EXPECT_LT(nChild, nGrandChild);
    EXPECT_NE(strLog.find("removed invalid orphan tx " + txInvalidChild.GetHash().ToHex().substr(0, 10)),
              std::string::npos);
}

// The pool of parked orphans stays at its limit: the one that overflows it
// makes a random one go, with a log line.
TEST_F(InventoryMessagesTest, OrphanBeyondTheLimitDropsOne)
{
    LOCK(cs_main);
    for (uint32_t n = 0; n < ORPHAN_TX_LIMIT; n++)
        ASSERT_TRUE(StoreOrphanTx(TestTx({COutPoint(uint256(uint64_t(n) + 9000000), 0)}, {COIN})));
    CLogTail log;
    ASSERT_TRUE(Receive(PeerA(), "tx", Spend(COutPoint(FilledHash(0x91), 0), COIN)));
    EXPECT_EQ(mapOrphanTxPool.size(), size_t(ORPHAN_TX_LIMIT));
    EXPECT_NE(log.Text().find("mapOrphan overflow, removed 1 tx"), std::string::npos);
}

TEST_F(InventoryMessagesTest, RefusedTransactionCostsItsPenalty)
{
    LOCK(cs_main);
    CTransaction txNoInputs = TestTx({}, {COIN});
    ASSERT_TRUE(Receive(PeerA(), "tx", txNoInputs));
    EXPECT_GT(PeerA().nBanScore, 0);
    EXPECT_FALSE(Pooled(txNoInputs));
    EXPECT_TRUE(mapOrphanTxPool.empty());

    // A refusal without a penalty costs nothing: the same spend twice.
    CTransaction tx = Spend(COutPoint(txFunding.GetHash(), 0), 9 * COIN);
    ASSERT_TRUE(Receive(PeerB(), "tx", tx));
    ASSERT_TRUE(Receive(PeerB(), "tx", tx));
    EXPECT_EQ(PeerB().nBanScore, 0);
}

// Every way a message costs its sender points, each pinned: whether the
// message counts as refused, the points, and the refusal's error line,
// which follows the peer's "Misbehaving" line.
TEST_F(InventoryMessagesTest, EachPenaltyReachesTheSenderOnce)
{
    LOCK(cs_main);
    const CTransaction txNoInputs = TestTx({}, {COIN});
    const CBlock blockWithBadTx = builder->Make(hashBestChain, {txNoInputs});
    const std::vector<CInv> vTooMany(MAX_INV_ITEMS + 1, CInv(MSG_TX, uint256(1)));
    const std::vector<CPeerAddress> vAddrTooMany(MAX_ADDR_MESSAGE_ENTRIES + 1,
                                                 CPeerAddress(CService("198.51.100.9", 3530)));
    CDataStream ssVersion(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssVersion << CVersionPayload();

    struct Case {
        const char* pszCase;
        int nPeerVersion;  // 0: before the peer's "version"
        std::string strCommand;
        CDataStream payload;
        bool fAccepted;
        int nPoints;
        const char* pszError;  // the refusal's error line, or null for none
    };
    auto payload = [](const auto& value) {
        CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        ss << value;
        return ss;
    };
    const Case cases[] = {
        {"a message before the version", 0, "verack", CDataStream(STREAM_NETWORK, PEER_PROTOCOL_NUMBER), false, 1,
         nullptr},
        {"a second version", PEER_PROTOCOL_NUMBER, "version", ssVersion, false, 1, nullptr},
        {"addr of too many", PEER_PROTOCOL_NUMBER, "addr", payload(vAddrTooMany), false, 20,
         "ERROR: message addr size() = 1001\n"},
        {"inv of too many", PEER_PROTOCOL_NUMBER, "inv", payload(vTooMany), false, 20,
         "ERROR: message inv size() = 50001\n"},
        {"getdata of too many", PEER_PROTOCOL_NUMBER, "getdata", payload(vTooMany), false, 20,
         "ERROR: message getdata size() = 50001\n"},
        {"tx without inputs", PEER_PROTOCOL_NUMBER, "tx", payload(txNoInputs), true, 10, nullptr},
        {"block with a tx without inputs", PEER_PROTOCOL_NUMBER, "block", payload(blockWithBadTx), true, 10,
         nullptr},
        {"unsigned alert", PEER_PROTOCOL_NUMBER, "alert", payload(CAlert()), true, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCase);
        PeerA().nVersion = c.nPeerVersion;
        PeerA().nBanScore = 0;
        CDataStream ss = c.payload;
        CLogTail log;
        EXPECT_EQ(ProcessMessage(&PeerA(), c.strCommand, ss), c.fAccepted);
        EXPECT_EQ(PeerA().nBanScore, c.nPoints);
        const std::string strLog = log.Text();
        const size_t nMisbehaving =
            strLog.find("Misbehaving: 198.51.100.1:3530 (0 -> " + std::to_string(c.nPoints) + ")\n");
        EXPECT_NE(nMisbehaving, std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("Misbehaving:", nMisbehaving + 1), std::string::npos) << strLog;
        if (c.pszError)
            EXPECT_GT(strLog.find(c.pszError), nMisbehaving) << strLog;
        else
            EXPECT_EQ(strLog.find("ERROR: message"), std::string::npos) << strLog;
        EXPECT_FALSE(PeerA().fDisconnectRequested);
    }
    PeerA().nVersion = PEER_PROTOCOL_NUMBER;
}

TEST_F(InventoryMessagesTest, BlockIsHandedToTheChainAndNoLongerAwaited)
{
    LOCK(cs_main);
    const CBlock block = builder->Make(hashBestChain);
    const CInv inv(MSG_BLOCK, block.GetHash());
    lastAskedForTime.Set(inv, 5);
    CLogTail log;
    ASSERT_TRUE(Receive(PeerA(), "block", block));
    EXPECT_EQ(hashBestChain, block.GetHash());
    EXPECT_EQ(lastAskedForTime.Get(inv), 0);
    {
        LOCK(PeerA().cs_inventory);
        EXPECT_EQ(PeerA().setKnownInventory.count(inv), 1u);
    }
    EXPECT_NE(log.Text().find("received block " + block.GetHash().ToHex().substr(0, 20)), std::string::npos);
    EXPECT_EQ(PeerA().nBanScore, 0);

    // A block that breaks a rule costs the score the chain gives it.
    const CBlock bad = Reparented(hashBestChain);  // not mined
    ASSERT_TRUE(Receive(PeerB(), "block", bad));
    EXPECT_EQ(hashBestChain, block.GetHash());
    EXPECT_GT(PeerB().nBanScore, 0);
}

// Alerts signed with a test key that stands in for the alert key.
class AlertMessagesTest : public InventoryMessagesTest
{
protected:
    const CKey keyAlert = KeyFromNumber(78, false);
    std::string strKeySaved;

    void SetUp() override
    {
        InventoryMessagesTest::SetUp();
        strKeySaved = strAlertPubKey;
        strAlertPubKey = BytesToHex(PubKeyBytes(keyAlert));
    }
    void TearDown() override
    {
        strAlertPubKey = strKeySaved;
        {
            LOCK(cs_mapAlerts);
            mapAlerts.clear();
        }
        InventoryMessagesTest::TearDown();
    }

    // An alert for every version, in force for a day.
    CAlert Signed(int nID, int nCancel = 0, const std::string& strStatusBar = "notice") const
    {
        CAlertContent content;
        content.nRelayUntil = NetworkTime() + 3600;
        content.nExpiration = NetworkTime() + 86400;
        content.nID = nID;
        content.nCancel = nCancel;
        content.nMaxVer = 2147483647;
        content.strStatusBar = strStatusBar;
        return Sign(content);
    }
    CAlert Sign(const CAlertContent& content) const
    {
        CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        ss << content;
        CAlert alert;
        alert.vchMsg.assign(ss.begin(), ss.end());
        EXPECT_TRUE(keyAlert.SignDer(DoubleSha256(alert.vchMsg.begin(), alert.vchMsg.end()), alert.vchSig));
        return alert;
    }
    static size_t AlertsInForce()
    {
        LOCK(cs_mapAlerts);
        return mapAlerts.size();
    }
};

TEST_F(AlertMessagesTest, AcceptedAlertIsRelayedOnceAndARepeatIsIgnored)
{
    LOCK(cs_main);
    const CAlert alert = Signed(1);
    ASSERT_TRUE(Receive(PeerA(), "alert", alert));
    EXPECT_EQ(AlertsInForce(), 1u);
    EXPECT_EQ(PeerA().setKnownAlerts.count(alert.GetHash()), 1u);
    EXPECT_TRUE(TakeSent(PeerA()).empty());
    std::vector<SentMessage> vSent = TakeSent(PeerB());
    ASSERT_EQ(Commands(vSent), std::vector<std::string>{"alert"});
    EXPECT_EQ(vSent[0].Read<CAlert>().vchSig, alert.vchSig);

    // The same alert again, from the sender or a peer that was offered it.
    ASSERT_TRUE(Receive(PeerA(), "alert", alert));
    ASSERT_TRUE(Receive(PeerB(), "alert", alert));
    EXPECT_EQ(PeerA().nBanScore, 0);
    EXPECT_EQ(PeerB().nBanScore, 0);
    EXPECT_TRUE(TakeSent(PeerB()).empty());
}

// What an alert changes in the status-bar warnings reaches the node status
// the GUI polls: taken in, and cancelled by a later one.
TEST_F(AlertMessagesTest, WarningsOfTheNodeStatusFollowTheAlerts)
{
    LOCK(cs_main);
    CAlertContent content;
    content.nRelayUntil = NetworkTime() + 3600;
    content.nExpiration = NetworkTime() + 86400;
    content.nID = 1;
    content.nMaxVer = 2147483647;
    content.nPriority = 100;
    content.strStatusBar = "upgrade soon";
    ASSERT_TRUE(Receive(PeerA(), "alert", Sign(content)));
    EXPECT_EQ(ReadNodeStatus().strStatusBarWarnings, "upgrade soon");

    content.nID = 2;
    content.nCancel = 1;
    content.nPriority = 0;  // below what the status bar shows
    ASSERT_TRUE(Receive(PeerA(), "alert", Sign(content)));
    EXPECT_EQ(ReadNodeStatus().strStatusBarWarnings, "");
}

TEST_F(AlertMessagesTest, RefusedAlertsCostTenPoints)
{
    LOCK(cs_main);
    ASSERT_TRUE(Receive(PeerB(), "alert", Signed(10, 5)));  // in force, cancels up to 5

    CAlert badSignature = Signed(11);
    badSignature.vchSig[badSignature.vchSig.size() / 2] ^= 1;
    CAlertContent expired;
    expired.nID = 12;
    expired.nExpiration = NetworkTime() - 1;
    expired.nMaxVer = 2147483647;
    CAlertContent reserved;
    reserved.nID = 2147483647;
    reserved.nExpiration = 2147483647;
    reserved.nCancel = 2147483646;
    reserved.nMaxVer = 2147483647;
    reserved.nPriority = 2147483647;
    reserved.strStatusBar = "URGENT: Alert key compromised, upgrade required!";  // not the fixed text

    const struct {
        const char* pszCase;
        CAlert alert;
    } cases[] = {
        {"bad signature", badSignature},
        {"expired", Sign(expired)},
        {"already cancelled", Signed(4)},
        {"reserved id with other fields", Sign(reserved)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        PeerA().nBanScore = 0;
        ASSERT_TRUE(Receive(PeerA(), "alert", c.alert));
        EXPECT_EQ(PeerA().nBanScore, 10);
        EXPECT_EQ(AlertsInForce(), 1u);
        EXPECT_EQ(PeerA().setKnownAlerts.count(c.alert.GetHash()), 0u);
    }
    EXPECT_TRUE(TakeSent(PeerB()).empty());

    // The reserved alert with its fixed fields is taken, and cancels the rest.
    reserved.strStatusBar = "URGENT: Alert key compromised, upgrade required";
    PeerA().nBanScore = 0;
    ASSERT_TRUE(Receive(PeerA(), "alert", Sign(reserved)));
    EXPECT_EQ(PeerA().nBanScore, 0);
    LOCK(cs_mapAlerts);
    ASSERT_EQ(mapAlerts.size(), 1u);
    EXPECT_EQ(mapAlerts.begin()->second.nID, 2147483647);
}

TEST_F(AlertMessagesTest, CancellingAlertRemovesTheOldOnes)
{
    LOCK(cs_main);
    ASSERT_TRUE(Receive(PeerA(), "alert", Signed(1)));
    ASSERT_TRUE(Receive(PeerA(), "alert", Signed(2)));
    ASSERT_TRUE(Receive(PeerA(), "alert", Signed(3)));
    const CAlert cancelling = Signed(4, 2);
    ASSERT_TRUE(Receive(PeerA(), "alert", cancelling));
    LOCK(cs_mapAlerts);
    std::vector<int> vIDs;
    for (const auto& item : mapAlerts)
        vIDs.push_back(item.second.nID);
    std::sort(vIDs.begin(), vIDs.end());
    EXPECT_EQ(vIDs, (std::vector<int>{3, 4}));
}

// The notify command gets the status text kept to its safe characters and
// in single quotes, for every "%s".
TEST_F(AlertMessagesTest, AlertNotifyCommandGetsTheQuotedText)
{
    const boost::filesystem::path pathOut = DataDirectory(false) / "alertnotify.out";
    boost::filesystem::remove(pathOut);
    mapOptions["-alertnotify"] = "echo %s %s > " + pathOut.string();
    LoadRunTimeSettings();
    {
        LOCK(cs_main);
        ASSERT_TRUE(Receive(PeerA(), "alert", Signed(1, 0, "Upgrade' now; see $(id) /a:b?c@d")));
    }
    // The command runs on a thread of its own: wait for its output.
    std::string strOut;
    for (int n = 0; n < 1000 && strOut.find('\n') == std::string::npos; n++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        strOut = ReadWholeFile(pathOut);
    }
    EXPECT_EQ(strOut, "Upgrade now; see id /a:b?c@d Upgrade now; see id /a:b?c@d\n");
    boost::filesystem::remove(pathOut);
}

// A thousand hostile messages of each kind leave every structure they touch
// within its bound.
TEST_F(InventoryMessagesTest, HostileMessagesLeaveMemoryBounded)
{
    LOCK(cs_main);
    mapOptions["-maxsendbuffer"] = "1";
    LoadRunTimeSettings();
    for (int n = 0; n < 1000; n++) {
        std::vector<CInv> vInv;
        for (int i = 0; i < 50; i++)
            vInv.push_back(CInv(1 + (i % 2), uint256(uint64_t(n) * 100 + i + 1)));
        ASSERT_TRUE(Receive(PeerA(), "inv", vInv));

        std::vector<CInv> vGetData(200, CInv(MSG_BLOCK, vBlocks[0].GetHash()));
        ASSERT_TRUE(Receive(PeerA(), "getdata", vGetData));
        (void)TakeSent(PeerA());  // the socket loop sends a little in between

        ASSERT_TRUE(Receive(PeerA(), "mempool"));

        CTransaction txOrphan = Spend(COutPoint(uint256(uint64_t(n) + 7000000), 0), COIN);
        ASSERT_TRUE(Receive(PeerA(), "tx", txOrphan));
        ASSERT_TRUE(Receive(PeerA(), "block", Reparented(uint256(uint64_t(n) + 8000000))));

        CAlert alert;
        alert.vchMsg = TestBytes(40, static_cast<unsigned char>(n));
        alert.vchSig = TestBytes(70, 1);
        ASSERT_TRUE(Receive(PeerA(), "alert", alert));
        CSyncCheckpoint checkpoint;
        checkpoint.vchPayload = TestBytes(36, static_cast<unsigned char>(n));
        checkpoint.vchSignature = TestBytes(70, 1);
        ASSERT_TRUE(Receive(PeerA(), "checkpoint", checkpoint));
        PeerA().nBanScore = 0;
        (void)TakeSent(PeerA());
    }
    EXPECT_LE(PeerA().mapGetDataSchedule.size(), CGetDataSchedule::MAX_SCHEDULED_ITEMS);
    EXPECT_LE(PeerA().vGetDataBacklog.size(), MAX_INV_ITEMS);
    EXPECT_LE(mapOrphanTxPool.size(), 1000u);
    EXPECT_LE(mapOrphanBlockPool.size(), ORPHAN_BLOCK_LIMIT);
    EXPECT_TRUE(PeerA().setKnownAlerts.empty());
    {
        LOCK(cs_mapAlerts);
        EXPECT_TRUE(mapAlerts.empty());
    }
    {
        LOCK(PeerA().cs_inventory);
        EXPECT_LE(PeerA().setKnownInventory.size(), 1000u);
    }
}


// A new data directory on the test network (its genesis alone) and the
// first blocks of the fixture chain, as a peer would send them.
class BatchSyncTest : public BlockChainTest
{
protected:
    std::unique_ptr<PeerSet> peers;

    void SetUp() override
    {
        BlockChainTest::SetUp();
        peers.reset(new PeerSet);
        RemoveIndexAndBlockFiles();
        RestartChainState();
        LOCK(cs_main);
        SetFixedTime(FixtureBlockTime(FIXTURE_TIP_HEIGHT + 1));
        ASSERT_TRUE(LoadBlockIndex(true));
        ASSERT_EQ(nBestHeight, 0);
    }
    void TearDown() override
    {
        peers.reset();
        RemoveIndexAndBlockFiles();
        RestartChainState();
        BlockChainTest::TearDown();
    }
    // Blocks 1 to 1000 of the fixture file: start bytes, size, block each.
    static const std::vector<CBlock>& FixtureBlocks()
    {
        static const std::vector<CBlock> vBlocks = [] {
            std::ifstream file(FixtureChainPath(), std::ios::binary);
            const std::string strFile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            CDataStream ss(strFile.data(), strFile.data() + strFile.size(), STREAM_DISK, CLIENT_NUMBER);
            std::vector<CBlock> v;
            while (!ss.empty() && v.size() < 1000) {
                char pchStart[4];
                uint32_t nSize;
                ss.read(pchStart, 4);
                ss >> nSize;
                v.emplace_back();
                ss >> v.back();
            }
            return v;
        }();
        return vBlocks;
    }
    static std::vector<CInv> BlockItems(size_t nFirst, size_t nEnd)
    {
        std::vector<CInv> vInv;
        for (size_t i = nFirst; i < nEnd; i++)
            vInv.push_back(CInv(MSG_BLOCK, FixtureBlocks()[i].GetHash()));
        return vInv;
    }
    CPeer& PeerA() { return peers->peerA; }
};

// The last block of a full "getblocks" answer (500 announced blocks) asks
// its sender for what follows as soon as it joins the best chain; a shorter
// answer, the blocks before the last and blocks from another peer ask
// nothing.
TEST_F(BatchSyncTest, LastBlockOfAFullAnswerAsksForTheNextBatchAtOnce)
{
    LOCK(cs_main);
    const std::vector<CBlock>& vBlocks = FixtureBlocks();
    ASSERT_EQ(vBlocks.size(), 1000u);
    CPeer& peerB = peers->peerB;
    // An answer cut short by its stop: 499 blocks (heights 1 to 499).
    ASSERT_TRUE(Receive(PeerA(), "inv", BlockItems(0, 499)));
    EXPECT_EQ(PeerA().hashBatchEnd, uint256());
    (void)TakeSent(PeerA());
    for (size_t i = 0; i < 499; i++)
        ASSERT_TRUE(Receive(PeerA(), "block", vBlocks[i])) << i;
    ASSERT_EQ(nBestHeight, 499);
    EXPECT_TRUE(TakeSent(PeerA()).empty());

    // A full answer: heights 500 to 999, one block from another peer.
    ASSERT_TRUE(Receive(PeerA(), "inv", BlockItems(499, 999)));
    EXPECT_EQ(PeerA().hashBatchEnd, vBlocks[998].GetHash());
    for (size_t i = 499; i < 998; i++) {
        ASSERT_TRUE(Receive(i == 600 ? peerB : PeerA(), "block", vBlocks[i])) << i;
        ASSERT_TRUE(TakeSent(PeerA()).empty()) << i;
    }
    ASSERT_TRUE(Receive(PeerA(), "block", vBlocks[998]));
    ASSERT_EQ(nBestHeight, 999);
    std::vector<SentMessage> vSent = TakeSent(PeerA());
    ASSERT_EQ(Commands(vSent), std::vector<std::string>{"getblocks"});
    EXPECT_EQ(PeerA().hashLastGetBlocksStart, hashBestChain);
    EXPECT_EQ(PeerA().hashLastGetBlocksStop, uint256());
    EXPECT_EQ(PeerA().hashBatchEnd, uint256());
    EXPECT_TRUE(TakeSent(peerB).empty());

    // Announced again once we hold them: nothing is awaited.
    ASSERT_TRUE(Receive(PeerA(), "inv", BlockItems(499, 999)));
    EXPECT_EQ(PeerA().hashBatchEnd, uint256());
}

}  // namespace
