#include "chain/miner.h"

#include "chain/blockaccept.h"
#include "chain/blockcheck.h"
#include "chain/blockindex.h"
#include "chain/chainsettings.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/retarget.h"
#include "chain/reward.h"
#include "common/options.h"
#include "crypto/bignum.h"
#include "support/clock.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/stakefixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int64_t COIN = 100000000;
const int64_t CENT = 1000000;
const int64_t NOW = 1470831818 + 60 * 1000;

// A reward key that counts its reservations; onReserve runs inside the
// reservation, while the template is being built.
class CTestKeySource : public CCoinbaseKeySource
{
public:
    CKey key = KeyFromNumber(31, true);
    int nReserved = 0;
    int nReturned = 0;
    std::function<void()> onReserve;

    CPublicKey ReserveCoinbaseKey() override
    {
        nReserved++;
        if (onReserve)
            onReserve();
        return key.GetPubKey();
    }
    void ReturnCoinbaseKey() override { nReturned++; }
};

// A best chain of 200 entries; the block at height 50 holds txFunding,
// whose outputs (to KeyScript(key)) are therefore 150 deep.
class TemplateTest : public StakeChainTest
{
protected:
    const CKey key = KeyFromNumber(32, true);
    CTestKeySource keySource;
    CTransaction txFunding;
    std::vector<CBlockIndexEntry*> vChain;

    void SetUpChain(const std::vector<int64_t>& vValues)
    {
        SetFixedTime(NOW);
        vChain = MakeChain(50);
        txFunding = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, vValues);
        for (CTxOut& txout : txFunding.vout)
            txout.scriptPubKey = KeyScript(key);
        CBlock block;
        StoreInBlock({txFunding}, block, vChain.back()->nTime + 60);
        CBlockIndexEntry* pentry = AddEntry(block.GetHash(), vChain.back(), block.nTime);
        vChain.push_back(pentry);
        for (CBlockIndexEntry* p : MakeChain(149, true, pentry, 5000))
            vChain.push_back(p);
        ASSERT_EQ(nBestHeight, 199);
    }
    void TearDown() override
    {
        for (const char* psz : {"-blockmaxsize", "-blockprioritysize", "-blockminsize", "-mintxfee"})
            mapOptions.erase(psz);
        LoadChainSettingsFromOptions();
        StakeChainTest::TearDown();
    }

    // Spends the out-points to KeyScript(key), signed, at exactly nSize
    // bytes when given.
    CTransaction Spend(const std::vector<COutPoint>& vPrevOut, const std::vector<int64_t>& vValues,
                       uint32_t nSize = 0) const
    {
        CTransaction tx = TestTx(vPrevOut, vValues);
        for (CTxOut& txout : tx.vout)
            txout.scriptPubKey = KeyScript(key);
        if (nSize) {
            EXPECT_TRUE(SignKeyInputsAtSize(tx, key, nSize));
        } else {
            for (unsigned int n = 0; n < tx.vin.size(); n++)
                SignKeyInput(tx, n, key);
        }
        return tx;
    }
    COutPoint Funding(uint32_t n) const { return COutPoint(txFunding.GetHash(), n); }

    static void Pool(const CTransaction& tx)
    {
        LOCK(mempool.cs);
        mempool.insert(tx.GetHash(), tx);
    }

    // The template's transactions after the coin generation, as names.
    static std::string Names(const CBlock& block, const std::map<uint256, std::string>& mapNames)
    {
        std::string str;
        for (size_t i = 1; i < block.vtx.size(); i++)
            str += mapNames.at(block.vtx[i].GetHash());
        return str;
    }
};

TEST_F(TemplateTest, EmptyPoolGivesTheCoinGenerationAlone)
{
    SetUpChain({COIN});
    for (bool fProofOfStake : {false, true}) {
        SCOPED_TRACE(fProofOfStake);
        keySource.nReserved = keySource.nReturned = 0;
        int64_t nFees = -1;
        std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, fProofOfStake, &nFees);
        ASSERT_EQ(pblock->vtx.size(), 1u);
        EXPECT_EQ(nFees, 0);
        EXPECT_EQ(nLastTemplateTxCount, 0u);
        EXPECT_EQ(nLastTemplateSize, 1000u);
        EXPECT_EQ(pblock->nVersion, 6);
        EXPECT_EQ(pblock->hashPrevBlock, pBestEntry->GetBlockHash());
        EXPECT_EQ(pblock->nBits, ComputeNextTargetBits(pBestEntry, fProofOfStake));
        EXPECT_EQ(pblock->nTime, NOW);
        EXPECT_EQ(pblock->nNonce, 0u);
        EXPECT_EQ(pblock->hashMerkleRoot, uint256());

        const CTransaction& txCoinbase = pblock->vtx[0];
        EXPECT_TRUE(txCoinbase.IsCoinBase());
        EXPECT_EQ(txCoinbase.nTime, NOW);
        if (fProofOfStake) {
            EXPECT_EQ(txCoinbase.vin[0].scriptSig, CScript().AppendInteger(200));
            EXPECT_TRUE(txCoinbase.vout[0].IsEmpty());
            EXPECT_EQ(keySource.nReserved, 0);
        } else {
            EXPECT_TRUE(txCoinbase.vin[0].scriptSig.empty());
            CScript scriptReward;
            scriptReward.AssignDestination(keySource.key.GetPubKey().ComputeKeyId());
            EXPECT_EQ(txCoinbase.vout[0].scriptPubKey, scriptReward);
            EXPECT_EQ(txCoinbase.vout[0].nValue, ProofOfWorkSubsidy(199));
            EXPECT_EQ(keySource.nReserved, 1);
            EXPECT_EQ(keySource.nReturned, 1);  // the key goes back to the pool
        }
    }
}

// The header time: at least the parent's median time past + 1 and the
// latest transaction time, at least the parent's time - 5,400 (signed: no
// effect for a parent time of 5,400 or less), and for proof of work at
// least the network time.
TEST_F(TemplateTest, HeaderTime)
{
    struct Case {
        const char* pszName;
        int64_t nNow;
        std::vector<int64_t> vTimes;  // genesis and two blocks
        uint32_t nWork, nStake;
    } cases[] = {
        {"network time", NOW, {NOW - 200, NOW - 100, NOW - 50}, NOW, NOW},
        {"median time past", 1000, {5000, 7000, 8000}, 7001, 7001},
        {"parent far ahead", NOW, {NOW - 100, NOW - 100, NOW + 9000}, NOW + 9000 - 5400, NOW + 9000 - 5400},
        {"small parent time", 100, {1, 2, 5000}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ResetChainState();
        SetFixedTime(c.nNow);
        MakeChain(3, true, nullptr, 1000, c.vTimes);
        EXPECT_EQ(CreateNewBlock(&keySource, false)->nTime, c.nWork);
        EXPECT_EQ(CreateNewBlock(&keySource, true)->nTime, c.nStake);
    }
}

TEST_F(TemplateTest, Settings)
{
    struct Case {
        std::map<std::string, std::string> mapSet;
        uint32_t nMaxSize, nPrioritySize, nMinSize;
        int64_t nMinTxFee;
    } cases[] = {
        {{}, 250000, 27000, 0, 10000000},
        {{{"-blockmaxsize", "0"}}, 1000, 1000, 0, 10000000},
        {{{"-blockmaxsize", "500"}, {"-blockminsize", "800"}}, 1000, 1000, 800, 10000000},
        {{{"-blockmaxsize", "2000000"}}, 999000, 27000, 0, 10000000},
        {{{"-blockmaxsize", "-5"}, {"-blockprioritysize", "-5"}}, 1000, 0, 0, 10000000},
        {{{"-blockprioritysize", "300000"}, {"-blockminsize", "400000"}}, 250000, 250000, 250000, 10000000},
        {{{"-mintxfee", "0.5"}}, 250000, 27000, 0, 50000000},
        {{{"-mintxfee", "half"}}, 250000, 27000, 0, 10000000},
    };
    for (const Case& c : cases) {
        for (const auto& item : c.mapSet)
            mapOptions[item.first] = item.second;
        LoadChainSettingsFromOptions();
        const CTemplateLimits limits = ChainSettings().templateLimits;
        EXPECT_EQ(limits.nMaxSize, c.nMaxSize);
        EXPECT_EQ(limits.nPrioritySize, c.nPrioritySize);
        EXPECT_EQ(limits.nMinSize, c.nMinSize);
        EXPECT_EQ(limits.nMinTxFee, c.nMinTxFee);
        for (const auto& item : c.mapSet)
            mapOptions.erase(item.first);
    }
}

// Five 300-byte spends 150 deep. Priorities (value * 150 / 300) and fee
// rates (per 1000 bytes):
//   A 10 coins   500,000,000   fee 0.10 coin   33,333,333
//   B  5 coins   250,000,000   fee 0.50 coin  166,666,666
//   C  1.15..    57,599,999.5  fee 0.30 coin  100,000,000   (just below the switch)
//   D  1 coin    50,000,000    fee 0.20 coin   66,666,666
//   E  0.5 coin  25,000,000    fee 0.45 coin  150,000,000
// and F, which pays more than all of them but lies in the future.
TEST_F(TemplateTest, PriorityThenFeeOrderWithinTheLimits)
{
    SetUpChain({10 * COIN, 5 * COIN, 115199999, COIN, 50 * CENT, 10 * COIN});
    const int64_t vFees[] = {10 * CENT, 50 * CENT, 30 * CENT, 20 * CENT, 45 * CENT};
    std::map<uint256, std::string> mapNames;
    std::map<char, int64_t> mapFees;
    for (uint32_t n = 0; n < 5; n++) {
        const CTransaction tx = Spend({Funding(n)}, {txFunding.vout[n].nValue - vFees[n]}, 300);
        Pool(tx);
        mapNames[tx.GetHash()] = std::string(1, char('A' + n));
        mapFees[char('A' + n)] = vFees[n];
    }
    CTransaction txFuture = TestTx({Funding(5)}, {5 * COIN});
    txFuture.vout[0].scriptPubKey = KeyScript(key);
    txFuture.nTime = NOW + 1;
    SignKeyInput(txFuture, 0, key);
    Pool(txFuture);

    struct Case {
        std::map<std::string, std::string> mapSet;
        std::string strOrder;
    } cases[] = {
        {{}, "ABCED"},                                   // C switches and still goes in
        {{{"-blockprioritysize", "1600"}}, "ABECD"},     // B reaches the priority size
        {{{"-blockprioritysize", "0"}}, "BECDA"},        // fee order throughout
        {{{"-blockprioritysize", "0"}, {"-mintxfee", "0.5"}}, "BECD"},
        {{{"-blockprioritysize", "0"}, {"-mintxfee", "0.5"}, {"-blockminsize", "3000"}}, "BECDA"},
        {{{"-blockprioritysize", "0"}, {"-mintxfee", "0.5"}, {"-blockminsize", "2500"}}, "BECD"},
        {{{"-blockmaxsize", "1901"}}, "ABC"},
        {{{"-blockmaxsize", "1900"}}, "AB"},
        {{{"-blockmaxsize", "500"}}, ""},                // clamped to 1,000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strOrder);
        for (const auto& item : c.mapSet)
            mapOptions[item.first] = item.second;
        LoadChainSettingsFromOptions();
        int64_t nFees = -1;
        std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false, &nFees);
        for (const auto& item : c.mapSet)
            mapOptions.erase(item.first);
        LoadChainSettingsFromOptions();

        EXPECT_EQ(Names(*pblock, mapNames), c.strOrder);
        int64_t nExpectedFees = 0;
        for (char ch : c.strOrder)
            nExpectedFees += mapFees[ch];
        EXPECT_EQ(nFees, nExpectedFees);
        EXPECT_EQ(pblock->vtx[0].vout[0].nValue, ProofOfWorkSubsidy(199) + nExpectedFees);
        EXPECT_EQ(nLastTemplateTxCount, c.strOrder.size());
        EXPECT_EQ(nLastTemplateSize, 1000 + 300 * c.strOrder.size());
    }
}

// Children join the queue only once every pool parent is in the template:
// a parent paying the least still goes before its children; the child of a
// refused parent, and a transaction spending what exists nowhere, stay out.
TEST_F(TemplateTest, DependantsFollowTheirParents)
{
    SetUpChain({10 * COIN, 10 * COIN, 10 * COIN});
    mapOptions["-blockprioritysize"] = "0";
    LoadChainSettingsFromOptions();
    const CTransaction txParent = Spend({Funding(0)}, {5 * COIN, 4 * COIN}, 300);  // fee 1 coin
    // Both of the parent's outputs, with a fee of 2 coins.
    const CTransaction txChild = Spend({COutPoint(txParent.GetHash(), 0), COutPoint(txParent.GetHash(), 1)},
                                       {7 * COIN}, 400);
    const CTransaction txGrandChild = Spend({COutPoint(txChild.GetHash(), 0), Funding(1)}, {10 * COIN}, 400);
    const CTransaction txOther = Spend({Funding(2)}, {8 * COIN}, 300);                // fee 2 coins
    const CTransaction txCheapParent = Spend({COutPoint(txOther.GetHash(), 0)}, {8 * COIN - CENT}, 300);
    const CTransaction txOrphanedChild = Spend({COutPoint(txCheapParent.GetHash(), 0)}, {COIN}, 300);
    const CTransaction txMissing = Spend({COutPoint(TestHash(0x99), 0)}, {COIN}, 300);
    std::map<uint256, std::string> mapNames;
    const std::pair<const CTransaction*, const char*> vNamed[] = {
        {&txParent, "P"}, {&txChild, "C"}, {&txGrandChild, "G"}, {&txOther, "O"},
        {&txCheapParent, "x"}, {&txOrphanedChild, "y"}, {&txMissing, "m"}};
    for (const auto& item : vNamed) {
        Pool(*item.first);
        mapNames[item.first->GetHash()] = item.second;
    }

    CLogTail tail;
    int64_t nFees = 0;
    std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false, &nFees);
    // O (2 coins in 300 bytes) before P (1 coin in 300); then C (2 coins in
    // 400) and G (7 coins in 400) once their parents are in; x pays too
    // little.
    EXPECT_EQ(Names(*pblock, mapNames), "OPCG");
    EXPECT_EQ(nFees, 2 * COIN + COIN + 2 * COIN + 7 * COIN);
    EXPECT_EQ(tail.Text(), "ERROR: mempool transaction missing input\n");
}

// A candidate refused half-way through connecting its inputs (its second
// signature is wrong, after the first input was marked spent) leaves no
// trace: a later candidate spending the same first output goes in.
TEST_F(TemplateTest, ARefusedCandidateLeavesNoTrace)
{
    SetUpChain({10 * COIN, 10 * COIN});
    mapOptions["-blockprioritysize"] = "0";
    LoadChainSettingsFromOptions();
    CTransaction txBroken = Spend({Funding(0), Funding(1)}, {15 * COIN}, 400);
    txBroken.vin[1].scriptSig = txBroken.vin[0].scriptSig;  // signs another input
    const CTransaction txLater = Spend({Funding(0)}, {9 * COIN}, 300);
    Pool(txBroken);
    Pool(txLater);
    std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
    ASSERT_EQ(pblock->vtx.size(), 2u);
    EXPECT_EQ(pblock->vtx[1], txLater);
}

// The signature operations of a template stay below 20,000, counting 100
// for the coin generation.
TEST_F(TemplateTest, SignatureOperationLimit)
{
    for (uint32_t nSigOps : {19899u, 19900u}) {
        SCOPED_TRACE(nSigOps);
        ResetChainState();
        SetUpChain({10 * COIN});
        CTransaction tx = TestTx({Funding(0)}, {7 * COIN});
        tx.vout[0].scriptPubKey = CScript();
        for (uint32_t i = 0; i < nSigOps; i++)
            tx.vout[0].scriptPubKey << OP_CHECKSIG;
        SignKeyInput(tx, 0, key);
        Pool(tx);
        std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
        EXPECT_EQ(pblock->vtx.size(), nSigOps < 19900 ? 2u : 1u);
        ClearMemPool();
    }
}

// The best block may move on between reading the parent and taking the
// locks (here while the wallet reserves the reward key): the template is
// built on the block that is best once the locks are held.
TEST_F(TemplateTest, BuildsOnTheBestBlockOnceLocked)
{
    SetUpChain({COIN});
    CBlockIndexEntry* pOldBest = pBestEntry;
    keySource.onReserve = [&]() {
        LOCK(cs_main);
        MakeChain(1, true, pOldBest, 9000);
        pBestEntry->nTime = pOldBest->nTime + 30;
    };
    std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
    ASSERT_NE(pBestEntry, pOldBest);
    EXPECT_EQ(pblock->hashPrevBlock, pBestEntry->GetBlockHash());
    EXPECT_EQ(pblock->nBits, ComputeNextTargetBits(pBestEntry, false));
}

TEST_F(TemplateTest, ExtraNonceRestartsOnANewParent)
{
    SetUpChain({COIN});
    std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
    unsigned int nExtraNonce = 7;
    for (unsigned int nExpected : {1u, 2u, 3u}) {
        IncrementBlockExtraNonce(pblock.get(), pBestEntry, nExtraNonce);
        EXPECT_EQ(nExtraNonce, nExpected);
        EXPECT_EQ(pblock->vtx[0].vin[0].scriptSig,
                  CScript().AppendInteger(200) << CBigNum(static_cast<uint32_t>(nExpected)).ToBytes());
        EXPECT_EQ(pblock->hashMerkleRoot, pblock->BuildMerkleTree());
        EXPECT_EQ(pblock->hashMerkleRoot, pblock->vtx[0].GetHash());
    }

    pblock->hashPrevBlock = TestHash(0x5a);
    COINBASE_FLAGS = CScript() << TestBytes(3, 0xee);
    IncrementBlockExtraNonce(pblock.get(), pBestEntry, nExtraNonce);
    COINBASE_FLAGS = CScript();
    EXPECT_EQ(nExtraNonce, 1u);
    EXPECT_EQ(pblock->vtx[0].vin[0].scriptSig,
              (CScript().AppendInteger(200) << CBigNum(1u).ToBytes()) + (CScript() << TestBytes(3, 0xee)));
}

// A proof-of-work template on the genesis block, with a pooled payment and
// its pooled child, refreshed and mined, is accepted as the next best block.
class TemplateOnChainTest : public BlockChainTest
{
protected:
    CTestKeySource keySource;
};

TEST_F(TemplateOnChainTest, MinedTemplateBecomesTheBestBlock)
{
    LOCK(cs_main);
    CTransaction txFunding = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, {10 * COIN});
    txFunding.vout[0].scriptPubKey = KeyScript(builder->key);
    StoreInBlock({txFunding});
    CTransaction txPay = builder->Spend(txFunding, 0);
    CTransaction txChild = builder->Spend(txPay, 0);
    {
        CTxDB txdb("r");
        ASSERT_TRUE(mempool.accept(txdb, txPay, true, nullptr));
        ASSERT_TRUE(mempool.accept(txdb, txChild, true, nullptr));
    }

    std::unique_ptr<CBlock> pblock = CreateNewBlock(&keySource, false);
    ASSERT_EQ(pblock->vtx.size(), 3u);
    EXPECT_EQ(pblock->vtx[1], txPay);
    EXPECT_EQ(pblock->vtx[2], txChild);
    EXPECT_EQ(pblock->vtx[0].vout[0].nValue, ProofOfWorkSubsidy(0));  // on the genesis: the fees are not added
    unsigned int nExtraNonce = 0;
    IncrementBlockExtraNonce(pblock.get(), pBestEntry, nExtraNonce);
    TestChainBuilder::Mine(*pblock);
    EXPECT_TRUE(CheckBlock(*pblock));
    EXPECT_TRUE(AcceptBlock(*pblock));
    EXPECT_EQ(hashBestChain, pblock->GetHash());
    EXPECT_EQ(mempool.size(), 0u);
}

}  // namespace
