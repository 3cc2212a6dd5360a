#include "chain/blockaccept.h"

#include "chain/blockfile.h"
#include "chain/synccheckpoint.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "support/log.h"
#include "test/chain/chainbuilder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <memory>
#include <utility>
#include <functional>
#include <string>
#include <vector>

namespace {

struct AcceptBlockCase {
    const char* pszName;
    // Changes a block on the genesis (time one spacing later); the block is
    // mined again after it.
    std::function<void(CBlock&)> change;
    int nPoints;
    const char* pszText;  // empty: accepted
};

class AcceptBlockTest : public BlockChainTest
{
protected:
    // An entry made by hand on pprev at nHeight and nTime, at the work
    // limit, with no block behind it and no trust of its own.
    static CBlockIndexEntry* HandMadeEntry(CBlockIndexEntry* pprev, int nHeight, int64_t nTime, unsigned char c)
    {
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(FilledHash(c));
        pentry->pprev = pprev;
        pentry->nHeight = nHeight;
        pentry->nTime = static_cast<uint32_t>(nTime);
        pentry->nBits = NetParams().bnWorkLimit.ToCompact();
        return pentry;
    }
};

TEST_F(AcceptBlockTest, RulesWithPointsAndTexts)
{
    const int64_t nGenesisTime = TestChainBuilder::nGenesisTime;
    const std::vector<AcceptBlockCase> vCases = {
        {"unknown parent", [](CBlock& b) { b.hashPrevBlock = FilledHash(8); }, 10, "prev block not found"},
        {"proof of stake below 3,000",
         [](CBlock& b) {
             b.vtx[0].vout[0] = CTxOut();
             b.vtx.push_back(TestCoinStake(COutPoint(FilledHash(4), 0), 50));
         },
         100, "reject proof-of-stake at height 1"},
        {"easier target", [](CBlock& b) { b.nBits = 0x2000ffff; }, 100, "incorrect proof-of-work"},
        {"time at the median past", [&](CBlock& b) { b.nTime = b.vtx[0].nTime = uint32_t(nGenesisTime); }, 0,
         "block's timestamp is too early"},
        {"a second after the median past", [&](CBlock& b) { b.nTime = b.vtx[0].nTime = uint32_t(nGenesisTime + 1); },
         0, ""},
        {"locked until height 2",
         [](CBlock& b) {
             CTransaction tx = TestTx({COutPoint(FilledHash(5), 0)}, {1000});
             tx.nLockTime = 2;
             tx.vin[0].nSequence = 0;
             b.vtx.push_back(tx);
         },
         10, "contains a non-final transaction"},
        {"height 2 in the coin generation",
         [](CBlock& b) { b.vtx[0].vin[0].scriptSig = CScript().AppendInteger(2).AppendInteger(0); }, 100,
         "block height mismatch in coinbase"},
    };
    for (const AcceptBlockCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CBlock block = builder->Make(GenesisHash(), {}, static_cast<uint32_t>(&c - &vCases[0]));
        c.change(block);
        TestChainBuilder::Mine(block);
        CLogTail log;
        EXPECT_EQ(AcceptBlock(block), *c.pszText == '\0');
        EXPECT_EQ(block.nPenalty, c.nPoints);
        if (*c.pszText) {
            EXPECT_NE(log.Text().find(std::string("ERROR: AcceptBlock() : ") + c.pszText), std::string::npos)
                << log.Text();
            EXPECT_FALSE(mapBlockIndex.count(block.GetHash()));
        }
    }
}

TEST_F(AcceptBlockTest, KnownBlockIsRefusedWithoutPoints)
{
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    CLogTail log;
    EXPECT_FALSE(AcceptBlock(block));
    EXPECT_EQ(block.nPenalty, 0);
    EXPECT_NE(log.Text().find("AcceptBlock() : block already in mapBlockIndex"), std::string::npos);
}

// A block file that cannot take the block: a large block makes the write
// throw, a small one fails when the file's buffer is flushed. Either way
// the acceptance fails and the index is unchanged.
TEST_F(AcceptBlockTest, FailingBlockWriteIsAFailure)
{
    boost::filesystem::create_directories(BlockFilePath(1).parent_path());
    for (uint32_t nPadding : {0u, 100000u}) {
        SCOPED_TRACE(nPadding);
        boost::filesystem::remove(BlockFilePath(1));
        boost::filesystem::create_symlink("/dev/full", BlockFilePath(1));
        std::vector<CTransaction> vtx;
        if (nPadding) {
            vtx.push_back(TestTx({COutPoint(FilledHash(5), 0)}, {1000}));
            PadToSize(vtx[0], nPadding);
        }
        CBlock block = builder->Make(GenesisHash(), vtx, nPadding);
        bool fAccepted = true;
        CLogTail log;
        EXPECT_NO_THROW(fAccepted = AcceptBlock(block));
        EXPECT_FALSE(fAccepted);
        EXPECT_NE(log.Text().find("AcceptBlock() : WriteToDisk failed"), std::string::npos);
        EXPECT_FALSE(mapBlockIndex.count(block.GetHash()));
    }
    boost::filesystem::remove(BlockFilePath(1));
}

// Proof of work is taken up to height 3,000,000: a block at that height is
// accepted, one a height above refused with 100 points (their parents made
// by hand, below the best chain's trust, so that neither becomes best).
TEST_F(AcceptBlockTest, ProofOfWorkUpToItsLastHeight)
{
    std::vector<CBlock> vChain = builder->MakeChain(GenesisHash(), 2);
    for (CBlock& block : vChain)
        ASSERT_TRUE(AcceptBlock(block));
    for (int nHeight : {3000000, 3000001}) {
        SCOPED_TRACE(nHeight);
        const int64_t nTime = TestChainBuilder::nGenesisTime + 1000;
        CBlockIndexEntry* pentry = HandMadeEntry(pGenesisEntry, nHeight - 2, nTime, uint8_t(nHeight));
        pentry = HandMadeEntry(pentry, nHeight - 1, nTime + 120, uint8_t(nHeight + 2));
        CBlock block = builder->Make(pentry->GetBlockHash(), {}, 0, nTime + 240);
        CLogTail log;
        const bool fAccepted = AcceptBlock(block);
        if (nHeight == 3000000) {
            EXPECT_TRUE(fAccepted) << log.Text();
            EXPECT_EQ(block.nPenalty, 0);
            EXPECT_EQ(mapBlockIndex.at(block.GetHash())->nHeight, nHeight);
        } else {
            EXPECT_FALSE(fAccepted);
            EXPECT_EQ(block.nPenalty, 100);
            EXPECT_NE(log.Text().find("ERROR: AcceptBlock() : reject proof-of-work at height 3000001\n"),
                      std::string::npos)
                << log.Text();
        }
        EXPECT_EQ(hashBestChain, vChain.back().GetHash());
    }
}

// A block may lie up to 5,400 s before its parent, when that is still after
// the parent's median time past: a second more is too early, without points.
TEST_F(AcceptBlockTest, TimeBeforeTheParentUpToTheDrift)
{
    std::vector<CBlock> vChain = builder->MakeChain(GenesisHash(), 3);
    for (CBlock& block : vChain)
        ASSERT_TRUE(AcceptBlock(block));
    // Median time past of the parent: the genesis time + 1.
    const int64_t nGenesisTime = TestChainBuilder::nGenesisTime;
    CBlockIndexEntry* pentry = HandMadeEntry(pGenesisEntry, 1, nGenesisTime + 1, 0x61);
    pentry = HandMadeEntry(pentry, 2, nGenesisTime + 20000, 0x62);
    for (int64_t nBefore : {5400, 5401}) {
        SCOPED_TRACE(nBefore);
        CBlock block = builder->Make(pentry->GetBlockHash(), {}, uint32_t(nBefore), nGenesisTime + 20000 - nBefore);
        CLogTail log;
        EXPECT_EQ(AcceptBlock(block), nBefore == 5400) << log.Text();
        EXPECT_EQ(block.nPenalty, 0);
        EXPECT_EQ(log.Text().find("block's timestamp is too early") != std::string::npos, nBefore == 5401);
    }
}

struct CheckpointPolicyCase {
    int nPolicy;
    bool fAccepted;
    const char* pszWarning;  // the status warning afterwards
};

// A block that conflicts with the sync checkpoint (a second block at its
// height): the strict policy refuses it without points and writes nothing,
// the advisory one takes it and warns, the permissive one takes it.
TEST_F(AcceptBlockTest, CheckpointPolicies)
{
    std::vector<CBlock> vChain = builder->MakeChain(GenesisHash(), 2);
    for (CBlock& block : vChain)
        ASSERT_TRUE(AcceptBlock(block));
    const int nPolicyBefore = nCheckpointPolicy;
    const std::string strWarningBefore = strStatusWarning.Get();
    strStatusWarning.Set("");
    const CheckpointPolicyCase cases[] = {
        {CP_STRICT, false, ""},
        {CP_ADVISORY, true, "WARNING: syncronized checkpoint violation detected, but skipped!"},
        {CP_PERMISSIVE, true, ""},
    };
    for (const CheckpointPolicyCase& c : cases) {
        SCOPED_TRACE(c.nPolicy);
        CBlock block = builder->Make(GenesisHash(), {}, uint32_t(100 + c.nPolicy));
        nCheckpointPolicy = c.nPolicy;
        Checkpoints::hashSyncCheckpoint = vChain[0].GetHash();
        CLogTail log;
        bool fAccepted;
        {
            // The test network takes every block past the checkpoint.
            CChangedNetParams enforcing;
            enforcing.params.fEnforceSyncCheckpoints = true;
            fAccepted = AcceptBlock(block);
        }
        EXPECT_EQ(fAccepted, c.fAccepted) << log.Text();
        EXPECT_EQ(block.nPenalty, 0);
        EXPECT_EQ(mapBlockIndex.count(block.GetHash()), c.fAccepted ? 1u : 0u);
        EXPECT_EQ(log.Text().find("ERROR: AcceptBlock() : rejected by synchronized checkpoint") != std::string::npos,
                  !c.fAccepted);
        EXPECT_EQ(strStatusWarning.Get(), c.pszWarning);
        strStatusWarning.Set("");
    }
    nCheckpointPolicy = nPolicyBefore;
    Checkpoints::hashSyncCheckpoint = uint256();
    strStatusWarning.Set(strWarningBefore);
}

// A new best block is announced to the peers that are less than 2,000
// blocks ahead of it by their own word, and, when they gave no height, to
// all once it is past the last hard checkpoint.
TEST_F(AcceptBlockTest, NewBestBlockIsRelayedByThePeersStartingHeight)
{
    CBlock first = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(first));
    const std::vector<std::pair<int, bool>> vCases = {{-1, true}, {0, true}, {2001, true}, {2002, false},
                                                      {100000, false}};
    std::vector<std::unique_ptr<CPeer>> vPeers;
    {
        LOCK(cs_vNodes);
        for (const auto& c : vCases) {
            vPeers.emplace_back(new CPeer("stand-in " + std::to_string(c.first)));
            vPeers.back()->nStartingHeight = c.first;
            vNodes.push_back(vPeers.back().get());
        }
    }
    CBlock block = builder->Make(first.GetHash());
    ASSERT_TRUE(AcceptBlock(block));
    ASSERT_EQ(nBestHeight, 2);
    {
        LOCK(cs_vNodes);
        for (size_t i = 0; i < vCases.size(); i++) {
            LOCK(vPeers[i]->cs_inventory);
            const bool fQueued = std::count(vPeers[i]->vInventoryQueue.begin(), vPeers[i]->vInventoryQueue.end(),
                                            CInv(MSG_BLOCK, block.GetHash())) == 1;
            EXPECT_EQ(fQueued, vCases[i].second) << vCases[i].first;
        }
        vNodes.clear();
    }
}

}  // namespace
