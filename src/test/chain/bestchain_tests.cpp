#include "chain/bestchain.h"

#include "chain/blockaccept.h"
#include "chain/chainsettings.h"
#include "chain/mempool.h"
#include "chain/walletnotify.h"
#include "chain/reward.h"
#include "chain/blockfile.h"
#include "chain/txdb-leveldb.h"
#include "common/options.h"
#include "primitives/amount.h"
#include "support/clock.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/walletrecorder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

class BestChainTest : public BlockChainTest
{
protected:
    void TearDown() override
    {
        mapOptions.erase("-blocknotify");
        LoadChainSettingsFromOptions();
        BlockChainTest::TearDown();
    }

    // Accepts every block in order; all must pass.
    static void AcceptAll(std::vector<CBlock>& vBlocks)
    {
        for (CBlock& block : vBlocks)
            ASSERT_TRUE(AcceptBlock(block)) << block.GetHash().ToHex();
    }

    static CBlockIndexEntry* Entry(const CBlock& block) { return mapBlockIndex.at(block.GetHash()); }

    static uint256 StoredBest()
    {
        uint256 hash;
        CTxDB txdb("r");
        EXPECT_TRUE(txdb.ReadHashBestChain(hash));
        return hash;
    }
    static bool Spent(const CTransaction& tx, uint32_t n)
    {
        CTxIndexEntry txindex;
        CTxDB txdb("r");
        return txdb.ReadTxIndex(tx.GetHash(), txindex) && !txindex.vSpent.at(n).IsNull();
    }
    static bool Indexed(const CTransaction& tx)
    {
        CTxDB txdb("r");
        return txdb.HasTxIndex(tx.GetHash());
    }

    // Memory and the index name the same best block, linked from the
    // genesis through pnextBest.
    static void ExpectConsistentBest(const CBlock& best)
    {
        EXPECT_EQ(hashBestChain, best.GetHash());
        EXPECT_EQ(pBestEntry, Entry(best));
        EXPECT_EQ(nBestHeight, pBestEntry->nHeight);
        EXPECT_EQ(bestChainTrust, pBestEntry->chainTrust);
        EXPECT_EQ(BestChainSnapshot().pentry, pBestEntry);
        EXPECT_EQ(StoredBest(), best.GetHash());
        EXPECT_EQ(pBestEntry->pnextBest, nullptr);
        const CBlockIndexEntry* pindex = pGenesisEntry;
        while (pindex->pnextBest)
            pindex = pindex->pnextBest;
        EXPECT_EQ(pindex, pBestEntry);
    }
};

TEST_F(BestChainTest, AcceptAndExtend)
{
    CRecordingHooks hooks;
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 3);
    AcceptAll(vBlocks);
    ExpectConsistentBest(vBlocks[2]);
    EXPECT_EQ(nBestHeight, 3);

    // Mint and money supply: the first block's coin generation may take the
    // premine, the others the subsidy.
    EXPECT_EQ(Entry(vBlocks[0])->nMint, TestChainBuilder::nCoinBaseValue);
    EXPECT_EQ(Entry(vBlocks[2])->nMoneySupply, 3 * TestChainBuilder::nCoinBaseValue);
    for (const CBlock& block : vBlocks)
        EXPECT_TRUE(Indexed(block.vtx[0]));

    // Each block: its coin generation, the locator, then the previous best
    // coin generation (first the genesis's) as updated.
    std::vector<std::string> vExpected;
    uint256 hashPrevCoinBase = uint256(std::string(GENESIS_MERKLE_ROOT_HEX));
    for (const CBlock& block : vBlocks) {
        vExpected.push_back("connect " + block.vtx[0].GetHash().ToHex());
        vExpected.push_back("locator " + block.GetHash().ToHex());
        vExpected.push_back("updated " + hashPrevCoinBase.ToHex());
        hashPrevCoinBase = block.vtx[0].GetHash();
    }
    EXPECT_EQ(hooks.vCalls, vExpected);

    // The coin generation starts with the push of the height: 1 is OP_1.
    EXPECT_EQ(vBlocks[0].vtx[0].vin[0].scriptSig[0], 0x51);
}

TEST_F(BestChainTest, EqualTrustDoesNotSwitch)
{
    std::vector<CBlock> vMain = builder->MakeChain(GenesisHash(), 2);
    AcceptAll(vMain);
    CBlock fork = builder->Make(vMain[0].GetHash(), {}, 1);
    ASSERT_TRUE(AcceptBlock(fork));
    EXPECT_EQ(Entry(fork)->chainTrust, Entry(vMain[1])->chainTrust);
    ExpectConsistentBest(vMain[1]);
    EXPECT_FALSE(Entry(fork)->IsInMainChain());
}

// A base chain whose first two coin generations are mature at its tip.
class ReorganizeTest : public BestChainTest
{
protected:
    std::vector<CBlock> vBase;
    void SetUp() override
    {
        BestChainTest::SetUp();
        vBase = builder->MakeChain(GenesisHash(), 11);
        AcceptAll(vBase);
    }
    const uint256 Tip() const { return vBase.back().GetHash(); }
    int64_t TipTime() const { return vBase.back().nTime; }
};

TEST_F(ReorganizeTest, OvertakingForkTakesOverAndRepairsThePool)
{
    // The old branch spends coin generations 1 and 2; the new one spends 1
    // again.
    const CTransaction txA1 = builder->Spend(vBase[0].vtx[0], 0);
    const CTransaction txA2 = builder->Spend(vBase[1].vtx[0], 0);
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    CBlock blockX = builder->Make(Tip(), {txA1, txA2});
    ASSERT_TRUE(AcceptBlock(blockX));
    ExpectConsistentBest(blockX);
    EXPECT_TRUE(Spent(vBase[0].vtx[0], 0));

    CRecordingHooks hooks;
    std::vector<CBlock> vY = {builder->Make(Tip(), {txB}, 1)};
    vY.push_back(builder->Make(vY[0].GetHash(), {}, 1));
    AcceptAll(vY);
    ExpectConsistentBest(vY[1]);
    EXPECT_EQ(Entry(blockX)->pnextBest, nullptr);
    EXPECT_EQ(Entry(vBase.back())->pnextBest, Entry(vY[0]));

    // The index: txA2 and the old coin generation are gone, coin
    // generation 2 is unspent again, txB spends coin generation 1.
    EXPECT_FALSE(Indexed(txA2));
    EXPECT_FALSE(Indexed(blockX.vtx[0]));
    EXPECT_FALSE(Spent(vBase[1].vtx[0], 0));
    EXPECT_TRUE(Indexed(txB));
    EXPECT_TRUE(Spent(vBase[0].vtx[0], 0));

    // The pool got back what still fits: txA2, not the conflicting txA1
    // and not the old coin generation.
    EXPECT_TRUE(mempool.Contains(txA2.GetHash()));
    EXPECT_FALSE(mempool.Contains(txA1.GetHash()));
    EXPECT_EQ(mempool.size(), 1u);

    // The wallets heard the first fork block (not best), then the switch:
    // the disconnected block, then the two connected ones, after the
    // commit.
    std::vector<std::string> vExpected = {
        "disconnect " + blockX.vtx[0].GetHash().ToHex(), "disconnect " + txA1.GetHash().ToHex(),
        "disconnect " + txA2.GetHash().ToHex(),          "connect " + vY[0].vtx[0].GetHash().ToHex(),
        "connect " + txB.GetHash().ToHex(),              "connect " + vY[1].vtx[0].GetHash().ToHex(),
        "locator " + vY[1].GetHash().ToHex(),            "updated " + blockX.vtx[0].GetHash().ToHex(),
    };
    EXPECT_EQ(hooks.vCalls, vExpected);

    // A block that spends coin generation 1 once more, across the fork, is
    // refused when it connects; the best chain stays.
    CBlock blockDouble = builder->Make(vY[1].GetHash(), {txA1}, 1);
    CLogTail log;
    EXPECT_FALSE(AcceptBlock(blockDouble));
    EXPECT_NE(log.Text().find("prev tx already used"), std::string::npos);
    ExpectConsistentBest(vY[1]);
    EXPECT_EQ(bnBestInvalidTrust, Entry(blockDouble)->chainTrust);
}

TEST_F(ReorganizeTest, AbortedSwitchLeavesMemoryIndexAndWalletsAsTheyWere)
{
    const CTransaction txA1 = builder->Spend(vBase[0].vtx[0], 0);
    CBlock blockX = builder->Make(Tip(), {txA1});
    ASSERT_TRUE(AcceptBlock(blockX));

    // The new branch's second block spends what the base chain's... first
    // coin generation already paid on the old branch: it connects only
    // once the old branch is gone, and fails as a double spend of its own
    // first block.
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    const CTransaction txC = builder->Spend(vBase[0].vtx[0], 0, 3 * BASE_FEE_UNITS);
    CBlock blockY1 = builder->Make(Tip(), {txB}, 1);
    CBlock blockY2 = builder->Make(blockY1.GetHash(), {txC}, 1);
    ASSERT_TRUE(AcceptBlock(blockY1));

    CRecordingHooks hooks;
    EXPECT_FALSE(AcceptBlock(blockY2));
    ExpectConsistentBest(blockX);
    EXPECT_EQ(Entry(vBase.back())->pnextBest, Entry(blockX));
    EXPECT_TRUE(Indexed(txA1));
    EXPECT_FALSE(Indexed(txB));
    EXPECT_TRUE(mapBlockIndex.count(blockY2.GetHash()));  // indexed, not best
    EXPECT_EQ(bnBestInvalidTrust, Entry(blockY2)->chainTrust);
    EXPECT_TRUE(hooks.vCalls.empty());
}

// When the later blocks of a reorganisation stop connecting, memory and
// the index both name the last block whose batch committed.
TEST_F(ReorganizeTest, DeferredReconnectsThatStopNameTheLastCommittedBlock)
{
    std::vector<CBlock> vX = builder->MakeChain(Tip(), 4);
    AcceptAll(vX);
    // A branch two blocks shorter, whose third block spends a coin
    // generation twice.
    const CTransaction txB = builder->Spend(vBase[0].vtx[0], 0);
    const CTransaction txC = builder->Spend(vBase[0].vtx[0], 0, 2 * BASE_FEE_UNITS);
    std::vector<CBlock> vY = {builder->Make(Tip(), {txB}, 1)};
    vY.push_back(builder->Make(vY[0].GetHash(), {}, 1));
    vY.push_back(builder->Make(vY[1].GetHash(), {txC}, 1));
    AcceptAll(vY);
    ExpectConsistentBest(vX[3]);

    // Back to the old branch's first block, as the index load may move it.
    {
        CTxDB txdb("r+");
        ASSERT_TRUE(SetBestChain(vX[0], txdb, Entry(vX[0])));
    }
    ExpectConsistentBest(vX[0]);

    // To the bad block: the stretch up to the first block that beats the
    // tip is one batch, the bad block another, which fails.
    CLogTail log;
    {
        CTxDB txdb("r+");
        EXPECT_TRUE(SetBestChain(vY[2], txdb, Entry(vY[2])));
    }
    EXPECT_NE(log.Text().find("Postponing 1 reconnects"), std::string::npos);
    ExpectConsistentBest(vY[1]);
    EXPECT_TRUE(Indexed(txB));
    EXPECT_FALSE(Indexed(txC));
}

struct ConnectBlockCase {
    const char* pszName;
    std::function<CBlock()> make;  // the block, built on block 1
    bool fConnects;
    int nBlockPoints;
    int nTxPoints;                 // of the last transaction
    const char* pszText;           // "" for no message
};

// The limits of ConnectBlock, each met by one block connected on its own
// (stored, with an entry on block 1, in an index batch that is thrown away):
// the reward of the coin generation and of the coinstake exactly and one
// unit over, the sig-op limits, the coin age of a kernel whose block cannot
// be read, a repeated transaction id, spent values whose sum leaves the
// money range, and payments that share a stored transaction.
TEST_F(BestChainTest, ConnectBlockLimits)
{
    std::vector<CBlock> vChain = builder->MakeChain(GenesisHash(), 1);
    AcceptAll(vChain);
    CBlockIndexEntry* pentry1 = Entry(vChain[0]);
    const uint32_t nTime = vChain[0].nTime + 60;
    const int64_t nWorkReward = GetProofOfWorkReward(0);
    const CKey& key = builder->key;

    // Outputs to spend, in the index: a coin of 1,000 coins paid a day
    // before, two outputs of MAX_MONEY, three behind a redeem script of
    // 10,000 counted sig-ops (500 OP_CHECKMULTISIG without a key count), and
    // a transaction of two coins of 10 coins each.
    const std::vector<unsigned char> vchRedeem(500, OP_CHECKMULTISIG);
    const CScript scriptRedeem(vchRedeem.begin(), vchRedeem.end());
    CScript scriptToRedeem;
    scriptToRedeem.AssignDestination(IdOfScript(scriptRedeem));
    std::vector<CTransaction> vStored;
    for (int i = 0; i < 7; i++) {
        CTransaction tx = TestTx({COutPoint(FilledHash(0x70), i)}, {});
        tx.nTime = nTime - 86400;
        if (i == 0)
            tx.vout.push_back(CTxOut(1000 * UNITS_PER_COIN, KeyScript(key)));
        else if (i == 6)
            tx.vout.assign(2, CTxOut(10 * UNITS_PER_COIN, KeyScript(key)));
        else if (i <= 2)
            tx.vout.push_back(CTxOut(MAX_MONEY, KeyScript(key)));
        else
            tx.vout.push_back(CTxOut(1, scriptToRedeem));
        vStored.push_back(tx);
    }
    CBlock blockStored;
    std::vector<CDiskTxPos> vPos = StoreInBlock(vStored, blockStored, nTime - 86400);
    // A copy of the coin whose index entry puts its block past the end of
    // the file: the transaction reads, its block does not.
    CTransaction txLost = vStored[0];
    txLost.vin[0].prevout.n = 99;
    {
        CBlock blockLost;
        CDiskTxPos pos = StoreInBlock({txLost}, blockLost, nTime - 86400)[0];
        pos.nBlockPos = 0x7fffffff;
        ASSERT_TRUE(CTxDB("r+").UpdateTxIndex(txLost.GetHash(), CTxIndexEntry(pos, 1)));
    }

    // A proof-of-stake block at nTime staking output 0 of txFrom: its
    // coinstake pays the coin age's reward plus nExtra.
    auto StakeBlock = [&](const CTransaction& txFrom, int64_t nExtra) {
        CBlock block;
        block.hashPrevBlock = vChain[0].GetHash();
        block.nTime = nTime;
        block.nBits = vChain[0].nBits;
        block.vtx.push_back(TestCoinBase(CScript() << TestBytes(4, 0x71), 0));
        block.vtx[0].vout[0] = CTxOut();
        block.vtx[0].nTime = nTime;
        CTransaction txStake = TestCoinStake(COutPoint(txFrom.GetHash(), 0), 0);
        txStake.nTime = nTime;
        txStake.vout[1].scriptPubKey = KeyScript(key);
        uint64_t nCoinAge = 0;
        {
            CTxDB txdb("r");
            ComputeCoinAge(txStake, txdb, nCoinAge);
        }
        txStake.vout[1].nValue = txFrom.vout[0].nValue + GetProofOfStakeReward(AsSigned(nCoinAge), 0) + nExtra;
        SignKeyInput(txStake, 0, key);
        block.vtx.push_back(txStake);
        block.hashMerkleRoot = block.BuildMerkleTree();
        return block;
    };
    // A proof-of-work block on block 1 holding vtx.
    auto WorkBlock = [&](const std::vector<CTransaction>& vtx, int64_t nValue, uint32_t nExtra) {
        return builder->Make(vChain[0].GetHash(), vtx, nExtra, nTime, nValue);
    };
    // A transaction spending outputs 0 of the stored transactions i..j.
    auto Spend = [&](size_t i, size_t j, int64_t nValue) {
        CTransaction tx;
        tx.nTime = nTime;
        for (size_t n = i; n <= j; n++)
            tx.vin.push_back(CTxIn(vStored[n].GetHash(), 0));
        tx.vout.push_back(CTxOut(nValue, KeyScript(key)));
        for (size_t n = 0; n < tx.vin.size(); n++)
            SignKeyInput(tx, n, key);
        return tx;
    };

    // A payment of output n of txFrom, less nFee.
    auto Pay = [&](const CTransaction& txFrom, uint32_t n, int64_t nFee) {
        CTransaction tx;
        tx.nTime = nTime;
        tx.vin.push_back(CTxIn(txFrom.GetHash(), n));
        tx.vout.push_back(CTxOut(txFrom.vout[n].nValue - nFee, KeyScript(key)));
        SignKeyInput(tx, 0, key);
        return tx;
    };

    const std::vector<ConnectBlockCase> vCases = {
        {"coinbase paying the reward", [&] { return WorkBlock({}, nWorkReward, 1); }, true, 0, 0, ""},
        {"coinbase paying the reward and a unit", [&] { return WorkBlock({}, nWorkReward + 1, 2); }, false, 50, 0,
         "ConnectBlock() : coinbase reward exceeded (actual="},
        {"coinstake paying its reward", [&] { return StakeBlock(vStored[0], 0); }, true, 0, 0, ""},
        {"coinstake paying a unit too much", [&] { return StakeBlock(vStored[0], 1); }, false, 100, 0,
         "ConnectBlock() : coinstake pays too much(actual="},
        {"kernel whose block cannot be read", [&] { return StakeBlock(txLost, 0); }, false, 0, 0,
         "unable to get coin age for coinstake"},
        {"legacy sig-ops over the limit",
         [&] {
             CTransaction tx = TestTx({COutPoint(FilledHash(0x72), 0)}, {1});
             tx.nTime = nTime;
             const std::vector<unsigned char> vchSigOps(20001, OP_CHECKSIG);
             tx.vout[0].scriptPubKey = CScript(vchSigOps.begin(), vchSigOps.end());
             return WorkBlock({tx}, nWorkReward, 3);
         },
         false, 100, 0, "CheckBlock() : out-of-bounds SigOpCount"},
        {"pay-to-script-hash sig-ops over the limit",
         [&] {
             CTransaction tx = Spend(3, 5, 1);
             for (CTxIn& txin : tx.vin)
                 txin.scriptSig = CScript() << vchRedeem;
             return WorkBlock({tx}, nWorkReward, 4);
         },
         false, 100, 0, "ConnectBlock() : too many sigops"},
        {"spent values above MAX_MONEY", [&] { return WorkBlock({Spend(1, 2, 1)}, nWorkReward, 5); }, false, 0, 100,
         "ConnectInputs() : txin values out of range"},
        // The block's transactions read a stored transaction once between
        // them: what the later ones find must still follow the spent marks.
        {"payments of both outputs of one stored transaction, then of the first payment",
         [&] {
             CTransaction txFirst = Pay(vStored[6], 0, BASE_FEE_UNITS);
             return WorkBlock({txFirst, Pay(vStored[6], 1, BASE_FEE_UNITS), Pay(txFirst, 0, BASE_FEE_UNITS)},
                              nWorkReward, 6);
         },
         true, 0, 0, ""},
        {"two payments of one stored output",
         [&] {
             return WorkBlock({Pay(vStored[6], 0, BASE_FEE_UNITS), Pay(vStored[6], 0, 2 * BASE_FEE_UNITS)},
                              nWorkReward, 7);
         },
         false, 0, 0, "prev tx already used at"},
        {"block 1's coin generation again, its output unspent",
         [&] {
             CBlock block = vChain[0];
             block.nTime += 1;
             TestChainBuilder::Mine(block);
             return block;
         },
         false, 0, 0, ""},
    };
    // Connects the block, stored and given an entry on block 1, in an index
    // batch that is thrown away.
    auto Connect = [&](CBlock& block) {
        uint32_t nFile = 0, nBlockPos = 0;
        EXPECT_TRUE(WriteToDisk(block, nFile, nBlockPos));
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(block.GetHash());
        pentry->pprev = pentry1;
        pentry->nHeight = 2;
        pentry->nFile = nFile;
        pentry->nBlockPos = nBlockPos;
        pentry->nTime = block.nTime;
        pentry->nBits = block.nBits;
        CTxDB txdb("r+");
        EXPECT_TRUE(txdb.TxnBegin());
        CSwitchNotifications notifications;
        bool fConnected = false;
        EXPECT_NO_THROW(fConnected = ConnectBlock(block, txdb, pentry, notifications));
        txdb.TxnAbort();
        return fConnected;
    };
    for (const ConnectBlockCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CBlock block = c.make();
        CLogTail log;
        EXPECT_EQ(Connect(block), c.fConnects);
        EXPECT_EQ(block.nPenalty, c.nBlockPoints);
        EXPECT_EQ(block.vtx.back().nPenalty, c.nTxPoints);
        if (*c.pszText) {
            EXPECT_NE(log.Text().find(c.pszText), std::string::npos) << log.Text();
        } else if (!c.fConnects) {
            EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
        }
    }

    // The repeated coin generation once every output of the first is spent.
    {
        CTxDB txdb("r+");
        CTxIndexEntry txindex;
        ASSERT_TRUE(txdb.ReadTxIndex(vChain[0].vtx[0].GetHash(), txindex));
        txindex.vSpent[0] = vPos[0];
        ASSERT_TRUE(txdb.UpdateTxIndex(vChain[0].vtx[0].GetHash(), txindex));
    }
    CBlock blockAgain = vChain[0];
    blockAgain.nTime += 2;
    TestChainBuilder::Mine(blockAgain);
    EXPECT_TRUE(Connect(blockAgain));
}

// A block whose spent values add up beyond MAX_MONEY is refused on the way
// in, with the transaction's points, and its chain marked invalid: nothing
// is thrown at block acceptance.
TEST_F(BestChainTest, SpentValuesAboveTheMoneyRangeMakeAnInvalidChain)
{
    std::vector<CTransaction> vStored;
    for (int i = 0; i < 2; i++) {
        CTransaction tx = TestTx({COutPoint(FilledHash(0x73), i)}, {});
        tx.nTime = TestChainBuilder::nGenesisTime;
        tx.vout.push_back(CTxOut(MAX_MONEY, KeyScript(builder->key)));
        vStored.push_back(tx);
    }
    CBlock blockStored;
    StoreInBlock(vStored, blockStored, TestChainBuilder::nGenesisTime);
    CTransaction tx;
    tx.nTime = TestChainBuilder::nGenesisTime + 60;
    for (const CTransaction& txFrom : vStored)
        tx.vin.push_back(CTxIn(txFrom.GetHash(), 0));
    tx.vout.push_back(CTxOut(1, KeyScript(builder->key)));
    for (unsigned int n = 0; n < tx.vin.size(); n++)
        SignKeyInput(tx, n, builder->key);
    CBlock block = builder->Make(GenesisHash(), {tx});

    CLogTail log;
    bool fAccepted = true;
    EXPECT_NO_THROW(fAccepted = AcceptBlock(block));
    EXPECT_FALSE(fAccepted);
    EXPECT_NE(hashBestChain, block.GetHash());
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("ERROR: ConnectInputs() : txin values out of range"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("InvalidChainFound: invalid block=" + block.GetHash().ToHex().substr(0, 20)),
              std::string::npos)
        << strLog;
}

TEST_F(BestChainTest, BlockNotifyRunsWithTheHash)
{
    const boost::filesystem::path path = boost::filesystem::temp_directory_path() /
                                         ("quorvella-blocknotify-" + std::to_string(getpid()));
    mapOptions["-blocknotify"] = "echo %s-%s > " + path.string();
    LoadChainSettingsFromOptions();
    CBlock block = builder->Make(GenesisHash());
    ASSERT_TRUE(AcceptBlock(block));
    EXPECT_EQ(ReadFileOnceWritten(path), block.GetHash().ToHex() + "-" + block.GetHash().ToHex() + "\n");
    boost::filesystem::remove(path);
}

}  // namespace
