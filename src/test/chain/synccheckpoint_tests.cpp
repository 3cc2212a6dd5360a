/*
 * Signed checkpoint messages are built, fed to the checkpoint code and checked through the shared
 * Checkpoints state, the database record, the peers' send queues and the log. One fixture swaps in
 * a test master key and works on a hand-linked block index with two fake peers; the other stores
 * real blocks, so that a checkpoint can force a change of best chain. The usual path is to make a
 * chain, write a current checkpoint, sign a message for some block hash and process it. Keys and
 * checkpoint hashes live in static variables, so the fixtures save or clear them around each test,
 * and the chain tests hold cs_main throughout.
 */
#include "chain/synccheckpoint.h"

#include "chain/bestchain.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "support/util.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/txindexfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// The checkpoint tests sign with a master key of their own, installed as the
// node's public key and, as "-checkpointkey" text, as its private key.
class SyncCheckpoints : public TxIndexTest
{
protected:
    CKey keyMaster;
    // Holds the public key found at set-up, so that TearDown can put it back for tests that look
    // at the built-in one.
    std::string strSavedPubKey;
    // The node list holds plain pointers to these two members, so they must outlive their stay in
    // vNodes.
    CPeer peerA{"peer-a"};
    CPeer peerB{"peer-b"};

    void SetUp() override
    {
        TxIndexTest::SetUp();
        keyMaster = KeyFromNumber(77, false);
        // The old key has to be read before the next statement overwrites it. From then on a
        // message verifies when keyMaster signed it.
        strSavedPubKey = CSyncCheckpoint::strCheckpointPubKey;
        CSyncCheckpoint::strCheckpointPubKey = BytesToHex(PubKeyBytes(keyMaster));
        ResetCheckpointState();
        LOCK(cs_vNodes);
        vNodes = {&peerA, &peerB};
    }
    void TearDown() override
    {
        {
            // The list is emptied before the peers are destroyed with the fixture, since it would
            // otherwise keep pointers to dead objects. The inner block gives the lock back before
            // the rest of the clean-up.
            LOCK(cs_vNodes);
            vNodes.clear();
        }
        CSyncCheckpoint::strCheckpointPubKey = strSavedPubKey;
        // The tests that install a signing key leave it in this static string. Clearing it lets
        // the next test start as a node without a master key.
        CSyncCheckpoint::strCheckpointPrivKey = LockedString();
        ResetCheckpointState();
        TxIndexTest::TearDown();
    }
    // Clears the current, pending and rejected hashes and both stored messages. They are static,
    // so without this a pending or rejected checkpoint of one test would show up in the next.
    static void ResetCheckpointState()
    {
        Checkpoints::hashSyncCheckpoint = uint256();
        Checkpoints::hashPendingSyncCheckpoint = uint256();
        Checkpoints::hashRejectedCheckpoint = uint256();
        Checkpoints::lastCheckpointMessage.SetNull();
        Checkpoints::pendingCheckpointMessage.SetNull();
    }

    LockedString MasterKeyText() const
    {
        // The private key bytes are turned into hex, which is the form InstallCheckpointSigningKey
        // takes.
        const CPrivKey vchPrivKey = keyMaster.GetPrivKey();
        return LockedString(BytesToHex(vchPrivKey.begin(), vchPrivKey.end()).c_str());
    }

    // A checkpoint message for the hash as the master signs it (or another
    // key), with the payload bytes the wire carries.
    CSyncCheckpoint Signed(const uint256& hash, const CKey* pkey = nullptr) const
    {
        // The hash goes into the payload bytes, not into the message's own hashCheckpoint. That
        // field and nVersion get their values when CheckSignature has accepted the signature and
        // decoded the payload, so a freshly signed message does not show them yet.
        CSyncCheckpointPayload payload;
        payload.hashCheckpoint = hash;
        CSyncCheckpoint checkpoint;
        checkpoint.vchPayload = payload.SerializePayload();
        const CKey& key = pkey ? *pkey : keyMaster;
        // The signature covers the double SHA-256 of the whole payload, so a test that changes the
        // payload must sign again. EXPECT_TRUE is used because the ASSERT macros can't return from
        // a function that has a result.
        EXPECT_TRUE(key.SignDer(DoubleSha256(checkpoint.vchPayload.begin(), checkpoint.vchPayload.end()),
                                checkpoint.vchSignature));
        return checkpoint;
    }

    // How many "checkpoint" messages the peer has queued.
    static int CheckpointMessages(const CPeer& peer)
    {
        const std::string strSend(peer.vSend.begin(), peer.vSend.end());
        // The explicit length keeps the two zero bytes: 10 letters and 2 zeros make the 12-byte
        // command field of a message header. Built from the literal alone, the string would end at
        // the first zero and could also match longer commands.
        const std::string strCommand("checkpoint\0\0", 12);
        int n = 0;
        // Each search resumes one byte after the last hit, so the loop moves on and ends when no
        // further command is found.
        for (size_t pos = strSend.find(strCommand); pos != std::string::npos; pos = strSend.find(strCommand, pos + 1))
            n++;
        return n;
    }
};

}  // namespace

// The payload is a 4-byte version and a 32-byte hash, 36 bytes together. The version is
// little-endian, so 1 is written as 01000000.
TEST_F(SyncCheckpoints, PayloadIsThirtySixBytesAndExtraBytesAreIgnored)
{
    CSyncCheckpoint checkpoint = Signed(FilledHash(0x42));
    ASSERT_EQ(checkpoint.vchPayload.size(), 36u);
    EXPECT_EQ(BytesToHex(checkpoint.vchPayload.begin(), checkpoint.vchPayload.begin() + 4), "01000000");
    ASSERT_TRUE(checkpoint.CheckSignature());
    EXPECT_EQ(checkpoint.nVersion, 1);
    EXPECT_EQ(checkpoint.hashCheckpoint, FilledHash(0x42));

    CSyncCheckpoint longer = Signed(FilledHash(0x43));
    // The payload grows to 37 bytes. The old signature no longer covers it, so it is signed anew,
    // and decoding then reads the first 36 bytes and leaves the last one alone.
    longer.vchPayload.push_back(0x99);
    ASSERT_TRUE(keyMaster.SignDer(DoubleSha256(longer.vchPayload.begin(), longer.vchPayload.end()),
                                  longer.vchSignature));
    ASSERT_TRUE(longer.CheckSignature());
    EXPECT_EQ(longer.hashCheckpoint, FilledHash(0x43));

    // The wire form is the two byte vectors; it reads back as sent.
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << checkpoint;
    // Each vector is preceded by its length, which takes one byte for lengths below 253. The
    // payload thus adds 1 + 36 bytes, and the DER signature adds 1 and its own size.
    EXPECT_EQ(ss.size(), 1 + 36 + 1 + checkpoint.vchSignature.size());
    CSyncCheckpoint received;
    ss >> received;
    EXPECT_EQ(received.vchPayload, checkpoint.vchPayload);
    EXPECT_EQ(received.vchSignature, checkpoint.vchSignature);
}

// Two different failures: a wrong signature returns false and logs, while a correctly signed
// payload that is too short throws from the stream.
TEST_F(SyncCheckpoints, SignatureOfAnotherKeyOrShortPayloadIsRefused)
{
    const CKey keyOther = KeyFromNumber(78, false);
    CSyncCheckpoint forged = Signed(FilledHash(0x42), &keyOther);
    CLogTail log;
    EXPECT_FALSE(forged.CheckSignature());
    EXPECT_NE(log.Text().find("CSyncCheckpoint::CheckSignature() : verify signature failed"), std::string::npos);
    // The hash is still zero although the payload names one, which shows that nothing is decoded
    // before the signature has passed.
    EXPECT_EQ(forged.hashCheckpoint, uint256());

    CSyncCheckpoint shortPayload = Signed(FilledHash(0x42));
    // Of the 35 bytes, 4 go to the version and 31 are left for a 32-byte hash. Signing the
    // shortened payload again gets it past the signature check, so it is the read that fails.
    shortPayload.vchPayload.resize(35);
    ASSERT_TRUE(keyMaster.SignDer(DoubleSha256(shortPayload.vchPayload.begin(), shortPayload.vchPayload.end()),
                                  shortPayload.vchSignature));
    EXPECT_THROW(shortPayload.CheckSignature(), std::ios_base::failure);
}

// Follows one checkpoint from its arrival before the block, through the requests made for that
// block, to its acceptance, storage and relay.
TEST_F(SyncCheckpoints, UnknownBlockWaitsAsPendingAndBecomesCurrentOnceIndexedRelayedOncePerPeer)
{
    LOCK(cs_main);
    std::vector<CBlockIndexEntry*> vChain = MakeChain(5);
    // The current checkpoint sits at height 1 of a chain with heights 0 to 4, so a block placed on
    // the tip will be its descendant.
    ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(vChain[1]->GetBlockHash()));

    // The checkpoint names a block the node does not have yet.
    const uint256 hashNew(5000);
    CSyncCheckpoint checkpoint = Signed(hashNew);
    // False means not taken for now. The message is kept as pending, and the sending peer is asked
    // for the block in two ways: a block request up to this hash, and a scheduled request for the
    // block itself.
    EXPECT_FALSE(checkpoint.ProcessSyncCheckpoint(&peerA));
    EXPECT_EQ(Checkpoints::hashPendingSyncCheckpoint, hashNew);
    EXPECT_EQ(Checkpoints::pendingCheckpointMessage.vchSignature, checkpoint.vchSignature);
    EXPECT_EQ(peerA.hashLastGetBlocksStop, hashNew);
    ASSERT_EQ(peerA.mapGetDataSchedule.size(), 1u);
    EXPECT_EQ(peerA.mapGetDataSchedule.begin()->second, CInv(MSG_BLOCK, hashNew));
    EXPECT_TRUE(Checkpoints::IsWantedByPendingCheckpoint(hashNew));
    EXPECT_FALSE(Checkpoints::IsWantedByPendingCheckpoint(FilledHash(1)));
    // With the block still missing from the index there is nothing to accept, and the pending
    // state must survive this call for the later one to succeed.
    EXPECT_FALSE(Checkpoints::AcceptPendingSyncCheckpoint());

    // The block arrives on top of the best chain.
    CBlockIndexEntry* pentry = InsertBlockIndexEntry(hashNew);
    // The entry is linked by hand. The pprev link lets the walk back reach the checkpoint at
    // height 1, and being the best block already, it calls for no change of chain.
    pentry->pprev = vChain.back();
    pentry->nHeight = 5;
    vChain.back()->pnextBest = pentry;
    SetBest(pentry);
    EXPECT_TRUE(Checkpoints::AcceptPendingSyncCheckpoint());
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, hashNew);
    EXPECT_EQ(Checkpoints::hashPendingSyncCheckpoint, uint256());
    EXPECT_TRUE(Checkpoints::pendingCheckpointMessage.IsNull());
    EXPECT_EQ(Checkpoints::lastCheckpointMessage.vchPayload, checkpoint.vchPayload);
    uint256 hashStored;
    // A separate accessor reads the hash back, so the new checkpoint is in the database and not
    // just in memory.
    EXPECT_TRUE(CTxDB("r").ReadSyncCheckpoint(hashStored));
    EXPECT_EQ(hashStored, hashNew);

    EXPECT_EQ(CheckpointMessages(peerA), 1);
    EXPECT_EQ(CheckpointMessages(peerB), 1);
    EXPECT_EQ(peerB.hashKnownCheckpoint, hashNew);
    // Accepting the pending checkpoint has already sent it to both peers. RelayTo now returns
    // false and queues nothing, because each peer counts as knowing this hash.
    EXPECT_FALSE(Checkpoints::lastCheckpointMessage.RelayTo(&peerA));
    EXPECT_FALSE(Checkpoints::lastCheckpointMessage.RelayTo(&peerB));
    EXPECT_EQ(CheckpointMessages(peerA), 1);
}

// A checkpoint is taken when it descends from the current one. The current one and its ancestors
// are turned down without a mark, while a block on another branch is also recorded as rejected.
TEST_F(SyncCheckpoints, OnlyDescendantsOfTheCurrentCheckpointAreTaken)
{
    LOCK(cs_main);
    std::vector<CBlockIndexEntry*> vChain = MakeChain(8);
    std::vector<CBlockIndexEntry*> vFork = MakeChain(4, false, vChain[2], 7000);  // heights 3..6
    // The current checkpoint is at height 4. The fork leaves after height 2, so vFork[0], vFork[1]
    // and vFork[3] have heights 3, 4 and 6: below, level with and above it.
    ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(vChain[4]->GetBlockHash()));

    struct Case {
        const char* pszWhat;
        CBlockIndexEntry* pentry;
        bool fTaken;
        bool fRejected;
    };
    // The descendant has to stay last. Taking it moves the current checkpoint to height 6, and the
    // other rows are worded for height 4.
    const Case cases[] = {
        {"the current one", vChain[4], false, false},
        {"an older one on its chain", vChain[3], false, false},
        {"another branch below", vFork[0], false, true},
        {"another branch at its height", vFork[1], false, true},
        {"another branch above", vFork[3], false, true},
        {"a descendant", vChain[6], true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Cleared for each row, so that a rejection left by the row before can't be mistaken for
        // this one's.
        Checkpoints::hashRejectedCheckpoint = uint256();
        const uint256 hashBefore = Checkpoints::hashSyncCheckpoint;
        CSyncCheckpoint checkpoint = Signed(c.pentry->GetBlockHash());
        EXPECT_EQ(checkpoint.ProcessSyncCheckpoint(&peerA), c.fTaken);
        EXPECT_EQ(Checkpoints::hashSyncCheckpoint, c.fTaken ? c.pentry->GetBlockHash() : hashBefore);
        EXPECT_EQ(Checkpoints::hashRejectedCheckpoint == c.pentry->GetBlockHash(), c.fRejected);
    }
    // Taking a checkpoint relays nothing by itself: that is the message
    // handler's step.
    EXPECT_EQ(CheckpointMessages(peerA), 0);
}

// CheckSync gets a block's hash and its predecessor's entry, so the block's height is the
// predecessor's plus one. With the checkpoint at height 3, a predecessor at height 5 tests a block
// above it, one at height 2 a block level with it, and one at height 1 a block below it.
TEST_F(SyncCheckpoints, CheckSyncKeepsNewBlocksOnTheCheckpointsChain)
{
    LOCK(cs_main);
    std::vector<CBlockIndexEntry*> vChain = MakeChain(6);
    std::vector<CBlockIndexEntry*> vFork = MakeChain(4, false, vChain[1], 7000);  // heights 2..5
    ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(vChain[3]->GetBlockHash()));

    EXPECT_TRUE(Checkpoints::CheckSync(FilledHash(1), vChain[5]));    // above, a descendant
    EXPECT_FALSE(Checkpoints::CheckSync(FilledHash(1), vFork[3]));    // above, another branch
    EXPECT_TRUE(Checkpoints::CheckSync(vChain[3]->GetBlockHash(), vChain[2]));  // at: the checkpoint
    EXPECT_FALSE(Checkpoints::CheckSync(vFork[1]->GetBlockHash(), vFork[0]));   // at: another block
    EXPECT_TRUE(Checkpoints::CheckSync(vFork[0]->GetBlockHash(), vChain[1]));   // below: indexed
    EXPECT_FALSE(Checkpoints::CheckSync(FilledHash(2), vChain[1]));             // below: unknown

    // On the test network the same unknown block below and the same other branch above are let
    // through. The flag is global, so it is set back before the test ends.
    fTestNet = true;
    EXPECT_TRUE(Checkpoints::CheckSync(FilledHash(2), vChain[1]));
    EXPECT_TRUE(Checkpoints::CheckSync(FilledHash(1), vFork[3]));
    fTestNet = false;
}

// The choice is the newest block that is at least 8 blocks and at least 3600 seconds behind the
// tip, or the genesis when no later block qualifies.
TEST_F(SyncCheckpoints, AutomaticChoiceIsEightBlocksAndAnHourBehind)
{
    LOCK(cs_main);
    // Five minutes apart: the hour decides.
    std::vector<int64_t> vTimes;
    for (int i = 0; i < 20; i++)
        vTimes.push_back(1500000000 + 300 * i);
    std::vector<CBlockIndexEntry*> vChain = MakeChain(20, true, nullptr, 1000, vTimes);
    // The tip at height 19 is 19 * 300 = 5700 seconds after the first block. An hour earlier is
    // 2100 = 7 * 300, so height 7 is exactly old enough and height 8 is not, although depth alone
    // would allow height 11.
    EXPECT_EQ(Checkpoints::PickAutoSyncCheckpoint(), vChain[7]->GetBlockHash());
    // A minute apart: all 20 blocks lie within the hour.
    ResetChainState();
    vChain = MakeChain(20);
    EXPECT_EQ(Checkpoints::PickAutoSyncCheckpoint(), GenesisHash());
    // Two hours apart: the depth decides.
    ResetChainState();
    vTimes.assign(20, 0);
    for (int i = 0; i < 20; i++)
        vTimes[i] = 1500000000 + 7200 * i;
    vChain = MakeChain(20, true, nullptr, 1000, vTimes);
    // Height 11 is 19 - 8. It lies 16 hours behind the tip, so age sets no limit here.
    EXPECT_EQ(Checkpoints::PickAutoSyncCheckpoint(), vChain[11]->GetBlockHash());
    // Short chains give the genesis.
    ResetChainState();
    // Nine blocks have heights 0 to 8, and 8 - 8 = 0 leaves the genesis even though the blocks are
    // two hours apart.
    vChain = MakeChain(9, true, nullptr, 1000, std::vector<int64_t>(vTimes.begin(), vTimes.begin() + 9));
    EXPECT_EQ(Checkpoints::PickAutoSyncCheckpoint(), GenesisHash());
}

TEST_F(SyncCheckpoints, SigningKeyIsInstalledOnlyWhenItSigns)
{
    CLogTail log;
    // None of these texts yields a key that can sign. Each must leave the stored key empty, not
    // half installed.
    for (const char* psz : {"", "zz", "3020", "00112233445566778899"}) {
        SCOPED_TRACE(psz);
        EXPECT_FALSE(Checkpoints::InstallCheckpointSigningKey(LockedString(psz)));
        EXPECT_TRUE(CSyncCheckpoint::strCheckpointPrivKey.empty());
    }
    const LockedString strKey = MasterKeyText();
    EXPECT_TRUE(Checkpoints::InstallCheckpointSigningKey(strKey));
    EXPECT_EQ(CSyncCheckpoint::strCheckpointPrivKey, strKey);
    // The key text never reaches the log.
    EXPECT_EQ(log.Text().find(strKey.c_str()), std::string::npos);
}

// SendSyncCheckpoint signs, processes its own message as a received one would be, and then relays
// it. Without a key it stops at the first step.
TEST_F(SyncCheckpoints, MasterSignsTakesAndRelaysItsOwnCheckpoint)
{
    LOCK(cs_main);
    std::vector<CBlockIndexEntry*> vChain = MakeChain(12);
    // Processing takes descendants of the current checkpoint, so the genesis is put in place first
    // and height 3 qualifies.
    ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(GenesisHash()));
    {
        CLogTail log;
        EXPECT_FALSE(Checkpoints::SendSyncCheckpoint(vChain[3]->GetBlockHash()));
        EXPECT_NE(log.Text().find("SendSyncCheckpoint: Checkpoint master key unavailable."), std::string::npos);
    }
    ASSERT_TRUE(Checkpoints::InstallCheckpointSigningKey(MasterKeyText()));
    const uint256 hashPicked = vChain[3]->GetBlockHash();
    EXPECT_TRUE(Checkpoints::SendSyncCheckpoint(hashPicked));
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, hashPicked);
    EXPECT_EQ(CheckpointMessages(peerA), 1);
    EXPECT_EQ(CheckpointMessages(peerB), 1);
    // The same one again is not taken and not sent.
    CLogTail log;
    // The hash is now the current checkpoint, which is not taken a second time. The send therefore
    // stops before the relay, and the peer's count stays at 1.
    EXPECT_FALSE(Checkpoints::SendSyncCheckpoint(hashPicked));
    EXPECT_NE(log.Text().find("WARNING: SendSyncCheckpoint: Failed to process checkpoint."), std::string::npos);
    EXPECT_EQ(CheckpointMessages(peerA), 1);
}

TEST_F(SyncCheckpoints, ResetFallsBackToTheNewestHardCheckpoint)
{
    LOCK(cs_main);
    // Without the genesis indexed the hard checkpoint becomes pending.
    EXPECT_FALSE(Checkpoints::ResetSyncCheckpoint());
    EXPECT_EQ(Checkpoints::hashPendingSyncCheckpoint, GenesisHash());

    std::vector<CBlockIndexEntry*> vChain = MakeChain(4);
    // The current checkpoint is moved up to height 3 first, so that going back to the genesis is
    // visible. A reset may go backwards, which a received checkpoint can't do.
    ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(vChain[3]->GetBlockHash()));
    EXPECT_TRUE(Checkpoints::ResetSyncCheckpoint());
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, GenesisHash());
}

// Runs without a fixture, so it sees the built-in key and relies on the fixtures having restored
// it. 130 hex digits are 65 bytes: the prefix 04 and two coordinates of 32 bytes.
TEST(CheckpointMasterKey, IsAnUncompressedPointThatLoads)
{
    const std::string& strKey = CSyncCheckpoint::strCheckpointPubKey;
    ASSERT_EQ(strKey.size(), 130u);
    const std::vector<unsigned char> vchKey = HexToBytes(strKey);
    ASSERT_EQ(vchKey.size(), 65u);
    EXPECT_EQ(vchKey[0], 0x04);
    CKey key;
    EXPECT_TRUE(key.ImportPubKey(CPublicKey(vchKey)));
}

namespace
{

// Real blocks, for the checkpoints that move the best chain.
class SyncCheckpointReorg : public BlockChainTest
{
protected:
    CKey keyMaster = KeyFromNumber(77, false);
    std::string strSavedPubKey;

    void SetUp() override
    {
        BlockChainTest::SetUp();
        strSavedPubKey = CSyncCheckpoint::strCheckpointPubKey;
        CSyncCheckpoint::strCheckpointPubKey = BytesToHex(PubKeyBytes(keyMaster));
        // Each test starts from the genesis as current checkpoint, so blocks of both branches
        // descend from it.
        ASSERT_TRUE(Checkpoints::WriteSyncCheckpoint(GenesisHash()));
    }
    void TearDown() override
    {
        CSyncCheckpoint::strCheckpointPubKey = strSavedPubKey;
        Checkpoints::hashSyncCheckpoint = uint256();
        Checkpoints::hashRejectedCheckpoint = uint256();
        BlockChainTest::TearDown();
    }

    // Writing the block comes first, because the index entry needs the file number and position it
    // yields. A failed ASSERT leaves this helper but not the test that called it.
    static void Store(CBlock& block)
    {
        uint32_t nFile, nBlockPos;
        ASSERT_TRUE(WriteToDisk(block, nFile, nBlockPos));
        ASSERT_TRUE(AddToBlockIndex(block, nFile, nBlockPos, uint256()));
    }

    CSyncCheckpoint Signed(const uint256& hash) const
    {
        CSyncCheckpointPayload payload;
        payload.hashCheckpoint = hash;
        CSyncCheckpoint checkpoint;
        checkpoint.vchPayload = payload.SerializePayload();
        EXPECT_TRUE(keyMaster.SignDer(DoubleSha256(checkpoint.vchPayload.begin(), checkpoint.vchPayload.end()),
                                      checkpoint.vchSignature));
        return checkpoint;
    }
};

}  // namespace

// A checkpoint outranks chain length: the node leaves a branch of three blocks for one of two when
// the checkpoint is on the shorter one.
TEST_F(SyncCheckpointReorg, KnownBlockOffTheBestChainBecomesBest)
{
    LOCK(cs_main);
    std::vector<CBlock> vMain = builder->MakeChain(GenesisHash(), 3);
    for (CBlock& block : vMain)
        Store(block);
    std::vector<CBlock> vFork = builder->MakeChain(GenesisHash(), 2, 1);
    for (CBlock& block : vFork)
        Store(block);
    // Storing the shorter fork has not moved the best chain, so the later switch can be credited
    // to the checkpoint.
    ASSERT_EQ(hashBestChain, vMain.back().GetHash());

    CSyncCheckpoint checkpoint = Signed(vFork.back().GetHash());
    // No peer is passed. The block is already indexed, so nothing has to be requested.
    EXPECT_TRUE(checkpoint.ProcessSyncCheckpoint(nullptr));
    EXPECT_EQ(hashBestChain, vFork.back().GetHash());
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, vFork.back().GetHash());
    EXPECT_EQ(Checkpoints::hashRejectedCheckpoint, uint256());
}

TEST_F(SyncCheckpointReorg, FailedSwitchRecordsTheCheckpointAsRejected)
{
    LOCK(cs_main);
    std::vector<CBlock> vMain = builder->MakeChain(GenesisHash(), 3);
    for (CBlock& block : vMain)
        Store(block);
    // A fork whose coin generation pays more than the subsidy never connects.
    CBlock blockBad = builder->Make(GenesisHash(), {}, 1, 0, TestChainBuilder::nCoinBaseValue * 10);
    // The block is stored and indexed without becoming best, as it is one block against three. Its
    // excessive payment comes to light when the checkpoint tries to connect it.
    Store(blockBad);
    ASSERT_EQ(hashBestChain, vMain.back().GetHash());

    CLogTail log;
    CSyncCheckpoint checkpoint = Signed(blockBad.GetHash());
    // The failed switch must leave things as they were: the best chain and the current checkpoint
    // stay, and the bad hash is recorded as rejected.
    EXPECT_FALSE(checkpoint.ProcessSyncCheckpoint(nullptr));
    EXPECT_EQ(Checkpoints::hashRejectedCheckpoint, blockBad.GetHash());
    EXPECT_EQ(Checkpoints::hashSyncCheckpoint, GenesisHash());
    EXPECT_EQ(hashBestChain, vMain.back().GetHash());
    EXPECT_NE(log.Text().find("ProcessSyncCheckpoint: SetBestChain failed for sync checkpoint"), std::string::npos);
}
