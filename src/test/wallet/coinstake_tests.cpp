#include "wallet/wallet.h"

#include "chain/blockcheck.h"
#include "chain/chainsettings.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/reward.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "crypto/bignum.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/chain/fixturechain.h"
#include "test/chain/stakefixture.h"
#include "test/chain/txfixtures.h"
#include "test/fixtures.h"
#include "test/testlog.h"
#include "test/wallet/walletfixture.h"
#include "wallet/keystore.h"
#include "wallet/payment.h"
#include "wallet/walletdb.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A wallet on a file of its own with one key.
class ReleaseCoinstakeTest : public ::testing::Test
{
protected:
    std::string strFile = FreshWalletFile();
    CKey keyMine = KeyFromNumber(1, true);
    CKey keyOther = KeyFromNumber(2, true);

    void SetUp() override { CWalletDB(strFile, "cr+"); }

    CScript Mine() const { return PayTo(KeyIdOf(keyMine)); }
    CScript Other() const { return PayTo(KeyIdOf(keyOther)); }

    // The entry stored under the id, with every output spent, in the wallet
    // and in its file.
    static CWalletTx& AddSpent(CWallet& wallet, uint32_t nTime, const std::vector<CTxOut>& vOut)
    {
        CTransaction tx;
        tx.nTime = nTime;
        tx.vin.push_back(CTxIn(FilledHash(0xee), nTime));
        tx.vout = vOut;
        CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
        wtx = CWalletTx(&wallet, tx);
        for (unsigned int i = 0; i < vOut.size(); i++)
            wtx.MarkSpent(i);
        EXPECT_TRUE(CWalletDB(wallet.strFileName).WriteTx(tx.GetHash(), wtx));
        return wtx;
    }

    // The spent flags of the entry as the file holds it.
    std::vector<char> StoredFlags(const uint256& hash) const
    {
        CWalletTx wtx;
        EXPECT_TRUE(CWalletDB(strFile).Read(std::make_pair(std::string("tx"), hash), wtx));
        return wtx.vSpentFlags;
    }
};

CTransaction Spending(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
{
    CTransaction tx;
    tx.nTime = 5000;
    for (const COutPoint& prevout : vPrevOut)
        tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    tx.vout = vOut;
    return tx;
}

}  // namespace

TEST_F(ReleaseCoinstakeTest, OwnCoinsOfADisconnectedCoinstakeAreFreedAndWritten)
{
    CWallet wallet(strFile);
    ASSERT_TRUE(wallet.AddKey(keyMine));
    const CWalletTx& wtxA = AddSpent(wallet, 1000, {CTxOut(50, Mine())});
    const CWalletTx& wtxB = AddSpent(wallet, 1001, {CTxOut(70, Mine()), CTxOut(30, Other())});
    const uint256 hashA = wtxA.GetHash(), hashB = wtxB.GetHash();
    const std::vector<char> vAllSpent = {1}, vBothSpent = {1, 1};

    // Spending the same coins, but not a coinstake; a coinstake of foreign
    // coins: nothing changes.
    const CTransaction txPlain = Spending({{hashA, 0}, {hashB, 0}}, {CTxOut(100, Other())});
    const CTransaction txForeign = Spending({{FilledHash(0x55), 0}}, {CTxOut(), CTxOut(100, Other())});
    ASSERT_TRUE(txForeign.IsCoinStake());
    for (const CTransaction& tx : {txPlain, txForeign}) {
        wallet.ReleaseCoinstakeInputs(tx);
        EXPECT_EQ(wtxA.vSpentFlags, vAllSpent);
        EXPECT_EQ(wtxB.vSpentFlags, vBothSpent);
    }

    // The own coinstake frees its own coins in memory and in the file; the
    // foreign output it spent, an output index beyond the entry and a
    // foreign coin stay as they were.
    const CTransaction txStake =
        Spending({{hashA, 0}, {hashB, 0}, {hashB, 1}, {hashB, 7}, {FilledHash(0x55), 0}},
                 {CTxOut(), CTxOut(130, Mine())});
    ASSERT_TRUE(txStake.IsCoinStake());
    wallet.ReleaseCoinstakeInputs(txStake);
    EXPECT_EQ(wtxA.vSpentFlags, std::vector<char>({0}));
    EXPECT_EQ(wtxB.vSpentFlags, std::vector<char>({0, 1}));
    EXPECT_EQ(StoredFlags(hashA), std::vector<char>({0}));
    EXPECT_EQ(StoredFlags(hashB), std::vector<char>({0, 1}));
    EXPECT_EQ(wallet.mapWallet.size(), 2u);
}

namespace {

const int64_t COIN = 100000000;
const int64_t HOUR = 3600;
const int64_t DAY = 86400;
// Met by any kernel of at least one coin-day.
const uint32_t nEasyBits = 0x2100ffff;

// The coin age of one input held nSeconds, and the reward for a coin age,
// as every node computes them: value * seconds / 10^6, then * 10^6 / 86,400;
// the product with 10^8 wrapped to 64 bits and read as signed, then / 36.5e9.
int64_t RuleCoinAge(int64_t nValue, int64_t nSeconds)
{
    return nValue * nSeconds / 1000000 * 1000000 / 86400;
}
int64_t RuleReward(int64_t nCoinAge, int64_t nFees)
{
    const uint64_t nProduct = static_cast<uint64_t>(nCoinAge) * 100000000u;
    const int64_t nSigned = nProduct <= uint64_t(INT64_MAX) ? int64_t(nProduct) : -int64_t(~nProduct) - 1;
    return nSigned / 36500000000LL + nFees;
}

// A key store whose key lookups a test can take over.
class CHookedKeyStore : public CBasicKeyStore
{
public:
    std::function<bool(const CKeyID&, CKey&)> hook;
    bool LookupKey(const CKeyID& keyId, CKey& keyOut) const override
    {
        return hook ? hook(keyId, keyOut) : CBasicKeyStore::LookupKey(keyId, keyOut);
    }
};

// Coins of a wallet in blocks of chosen ages before the stake time, on a
// best chain of main-network rules: the coins' blocks in time order, then
// 30 entries 600 s apart that each generate a stake modifier, so that every
// coin is at least 31 deep and has its kernel modifier.
class CoinStakeTest : public StakeChainTest
{
protected:
    static constexpr uint32_t nStakeTime = 1800000000;
    CKey keyMine = KeyFromNumber(1, true);
    CKey keyMine2 = KeyFromNumber(3, true);
    CWallet wallet;
    std::vector<CBlock> vBlocks;
    std::map<uint256, size_t> mapBlockOfTx;
    uint32_t nNextCoin = 0;

    void SetUp() override
    {
        StakeChainTest::SetUp();
        ASSERT_TRUE(wallet.AddKey(keyMine));
        ASSERT_TRUE(wallet.AddKey(keyMine2));
    }
    void TearDown() override
    {
        nReserveBalance = 0;
        fShuttingDown = false;
        fDebugOutput = false;
        mapOptions.erase("-printcoinstake");
        mapOptions.erase("-printcoinage");
        LoadChainSettingsFromOptions();
        LoadWalletSettingsFromOptions();
        StakeChainTest::TearDown();
    }

    CScript KeyHashMine() const { return PayTo(KeyIdOf(keyMine)); }
    CScript KeyMine() const { return KeyScript(keyMine); }

    // A transaction nTxAge seconds before the stake time paying the outputs.
    CTransaction CoinTx(const std::vector<CTxOut>& vOut, int64_t nTxAge)
    {
        CTransaction tx;
        tx.nTime = static_cast<uint32_t>(nStakeTime - nTxAge);
        tx.vin.push_back(CTxIn(FilledHash(0xc5), nNextCoin++));
        tx.vout = vOut;
        return tx;
    }
    // Stores the transactions in a block nBlockAge seconds before the stake
    // time; Index() puts it on the chain.
    void AddBlock(const std::vector<CTransaction>& vtx, int64_t nBlockAge)
    {
        CBlock block;
        StoreInBlock(vtx, block, static_cast<uint32_t>(nStakeTime - nBlockAge));
        for (const CTransaction& tx : vtx)
            mapBlockOfTx[tx.GetHash()] = vBlocks.size();
        vBlocks.push_back(block);
    }
    // One transaction of one output to script, in a block of its own.
    CTransaction AddCoin(int64_t nValue, const CScript& script, int64_t nTxAge, int64_t nBlockAge)
    {
        const CTransaction tx = CoinTx({CTxOut(nValue, script)}, nTxAge);
        AddBlock({tx}, nBlockAge);
        return tx;
    }

    // Forgets the chain, the blocks and the wallet's transactions.
    void Restart()
    {
        ResetChainState();
        vBlocks.clear();
        mapBlockOfTx.clear();
        wallet.mapWallet.clear();
    }

    // Indexes the blocks and gives the wallet every transaction of them,
    // anchored.
    void Index() { Index(wallet); }
    void Index(CWallet& walletTo)
    {
        std::vector<const CBlock*> vSorted;
        for (const CBlock& block : vBlocks)
            vSorted.push_back(&block);
        std::stable_sort(vSorted.begin(), vSorted.end(),
                         [](const CBlock* a, const CBlock* b) { return a->nTime < b->nTime; });
        CBlockIndexEntry* p = AddEntry(uint256(777), nullptr, vSorted.front()->nTime - 600);
        for (const CBlock* pblock : vSorted) {
            p = AddEntry(pblock->GetHash(), p, pblock->nTime);
            p->hashMerkleRoot = pblock->hashMerkleRoot;
        }
        const uint32_t nLast = p->nTime;
        for (uint32_t k = 1; k <= 30; k++) {
            p = AddEntry(uint256(7000 + k), p, nLast + 600 * k, ENTRY_STAKE_MODIFIER);
            p->nStakeModifier = 0x0123456789abcdefULL * k;
        }
        LinkBest(p);
        for (const auto& item : mapBlockOfTx)
            Give(walletTo, item.first);
    }
    // Gives the wallet the transaction, anchored in its block.
    void Give(CWallet& walletTo, const uint256& hash)
    {
        const CBlock& block = vBlocks[mapBlockOfTx.at(hash)];
        for (const CTransaction& tx : block.vtx) {
            if (tx.GetHash() != hash)
                continue;
            CWalletTx& wtx = walletTo.mapWallet[hash];
            wtx = CWalletTx(&walletTo, tx);
            EXPECT_GE(wtx.SetMerkleBranch(&block), 31);
        }
    }

    bool Stake(CTransaction& txNew, CKey& key, int64_t nFees = 0, uint32_t nBits = nEasyBits,
               int64_t nInterval = 60, uint32_t nTime = nStakeTime, const CKeyStore* pkeystore = nullptr)
    {
        txNew = CTransaction();
        txNew.nTime = nTime;
        return wallet.CreateCoinStake(pkeystore ? *pkeystore : wallet, nBits, nInterval, nFees, txNew, key);
    }

    // The chain's own checks of a coinstake: the transaction rules, the
    // proof of stake, every input's signature, the reward for its coin age
    // and fees, and a block signed with key carrying it.
    static void ExpectAcceptedByTheChain(const CTransaction& tx, uint32_t nBits, const CKey& key, int64_t nFees)
    {
        CTransaction txCheck = tx;
        EXPECT_TRUE(CheckTransaction(txCheck));
        EXPECT_TRUE(txCheck.IsCoinStake());
        uint256 hashProof, target;
        {
            LOCK(cs_main);
            EXPECT_TRUE(CheckProofOfStake(txCheck, nBits, hashProof, target));
        }
        CTxDB txdb("r");
        int64_t nValueIn = 0;
        for (unsigned int i = 0; i < tx.vin.size(); i++) {
            CTransaction txPrev;
            CTxIndexEntry txindex;
            ASSERT_TRUE(ReadFromDisk(txPrev, txdb, tx.vin[i].prevout, txindex));
            EXPECT_TRUE(VerifySignature(txPrev, tx, i, 0)) << i;
            nValueIn += txPrev.vout[tx.vin[i].prevout.n].nValue;
        }
        uint64_t nCoinAge = 0;
        ASSERT_TRUE(ComputeCoinAge(tx, txdb, nCoinAge));
        EXPECT_LE(tx.GetValueOut() - nValueIn, GetProofOfStakeReward(static_cast<int64_t>(nCoinAge), nFees));

        CBlock block;
        block.nTime = tx.nTime;
        CTransaction coinbase;
        coinbase.nTime = tx.nTime;
        coinbase.vin.push_back(CTxIn());
        coinbase.vout.push_back(CTxOut());
        block.vtx = {coinbase, tx};
        block.hashMerkleRoot = block.BuildMerkleTree();
        ASSERT_TRUE(key.SignDer(block.GetHash(), block.vchBlockSig));
        EXPECT_TRUE(VerifyBlockSignature(block));
    }

    static std::set<COutPoint> Inputs(const CTransaction& tx)
    {
        std::set<COutPoint> setPrevOut;
        for (const CTxIn& txin : tx.vin)
            setPrevOut.insert(txin.prevout);
        return setPrevOut;
    }
};

}  // namespace

// A kernel at the stake time itself: input 0 the kernel, output 0 empty,
// output 1 paying the kernel's public key (a key-hash coin's key, or a
// public-key coin's own script) with the coin, the reward for 40 hours and
// the fees; the block is signed with that key.
TEST_F(CoinStakeTest, KernelFoundAndTheCoinstakeForm)
{
    const CTransaction txHash = AddCoin(100 * COIN, KeyHashMine(), 40 * HOUR, 40 * HOUR);
    const CTransaction txKey = AddCoin(100 * COIN, KeyMine(), 40 * HOUR, 40 * HOUR);
    Index();
    const std::map<uint256, CWalletTx> mapBoth = wallet.mapWallet;
    for (const CTransaction* ptxCoin : {&txHash, &txKey}) {
        wallet.mapWallet.clear();
        wallet.mapWallet[ptxCoin->GetHash()] = mapBoth.at(ptxCoin->GetHash());
        CTransaction txNew;
        txNew.vin.push_back(CTxIn(FilledHash(9), 9));
        CKey key;
        const int64_t nFees = 12345;
        ASSERT_TRUE(Stake(txNew, key, nFees));
        EXPECT_EQ(txNew.nTime, nStakeTime);
        ASSERT_EQ(txNew.vin.size(), 1u);
        EXPECT_EQ(txNew.vin[0].prevout, COutPoint(ptxCoin->GetHash(), 0));
        EXPECT_EQ(txNew.vin[0].nSequence, 0xFFFFFFFFu);
        ASSERT_EQ(txNew.vout.size(), 2u);
        EXPECT_TRUE(txNew.vout[0].IsEmpty());
        EXPECT_EQ(txNew.vout[1].scriptPubKey, KeyMine());
        EXPECT_EQ(txNew.vout[1].nValue, 100 * COIN + RuleReward(RuleCoinAge(100 * COIN, 40 * HOUR), nFees));
        EXPECT_EQ(key.GetPubKey(), keyMine.GetPubKey());
        ExpectAcceptedByTheChain(txNew, nEasyBits, key, nFees);
    }
}

// The split follows the age weight of the kernel's block, not of its
// transaction: a 30-day-old coin in a block 10 hours old (weight 7,200 s)
// gets two outputs, half the credit rounded down to whole cents first, and
// no extra input; in a block 40 hours old (weight 115,200 s), one output and
// the extra coin. The fees bring the credit to 3.456789 coins.
TEST_F(CoinStakeTest, SplitBelowOneDayOfBlockAgeIntoWholeCents)
{
    for (int64_t nBlockAge : {10 * HOUR, 40 * HOUR}) {
        Restart();
        const CTransaction txKernel = AddCoin(3 * COIN, KeyHashMine(), 30 * DAY, nBlockAge);
        AddCoin(COIN, KeyHashMine(), 20 * HOUR, 7 * HOUR);
        Index();
        const int64_t nFees = 345678900 - 3 * COIN - RuleReward(RuleCoinAge(3 * COIN, 30 * DAY), 0);
        CTransaction txNew;
        CKey key;
        ASSERT_TRUE(Stake(txNew, key, nFees)) << nBlockAge;
        EXPECT_EQ(txNew.vin[0].prevout, COutPoint(txKernel.GetHash(), 0));
        if (nBlockAge == 10 * HOUR) {
            ASSERT_EQ(txNew.vout.size(), 3u);
            EXPECT_EQ(txNew.vin.size(), 1u);
            EXPECT_EQ(txNew.vout[1].nValue, 172000000);
            EXPECT_EQ(txNew.vout[2].nValue, 173678900);
            EXPECT_EQ(txNew.vout[2].scriptPubKey, KeyMine());
        } else {
            ASSERT_EQ(txNew.vout.size(), 2u);
            EXPECT_EQ(txNew.vin.size(), 2u);
            EXPECT_EQ(txNew.vout[1].nValue, 345678900 + COIN);
        }
        EXPECT_EQ(txNew.vout[1].scriptPubKey, KeyMine());
        ExpectAcceptedByTheChain(txNew, nEasyBits, key, nFees);
    }
}

// Extra inputs of an unsplit stake: coins of the kernel's script or of the
// stake output's script, at least 2 * 28,800 s old by their transaction,
// worth less than 1000 coins, not of the kernel's own transaction. The
// extras lie in a block too young to be kernels themselves.
TEST_F(CoinStakeTest, ExtraInputsOfTheSameOwner)
{
    const CTransaction txKernel = CoinTx({CTxOut(100 * COIN, KeyHashMine()), CTxOut(2 * COIN, KeyHashMine())}, 40 * HOUR);
    AddBlock({txKernel}, 40 * HOUR);
    const struct {
        CScript script;
        int64_t nValue;
        int64_t nTxAge;
        bool fAdded;
    } cases[] = {
        {KeyHashMine(), 5 * COIN, 20 * HOUR, true},     // weight 43,200
        {KeyHashMine(), 5 * COIN, 10 * HOUR, false},    // weight 7,200
        {KeyHashMine(), 5 * COIN, 57600, true},         // weight 28,800
        {KeyHashMine(), 5 * COIN, 57599, false},
        {KeyHashMine(), 1000 * COIN, 20 * HOUR, false}, // the merge limit's worth
        {KeyMine(), 5 * COIN, 20 * HOUR, true},         // the stake output's script
        {PayTo(KeyIdOf(keyMine2)), 5 * COIN, 20 * HOUR, false},
    };
    std::vector<CTransaction> vExtras;
    std::set<COutPoint> setExpected = {COutPoint(txKernel.GetHash(), 0)};
    int64_t nExpected = 100 * COIN + RuleReward(RuleCoinAge(100 * COIN, 40 * HOUR), 0);
    for (const auto& c : cases) {
        vExtras.push_back(CoinTx({CTxOut(c.nValue, c.script)}, c.nTxAge));
        if (c.fAdded) {
            setExpected.insert(COutPoint(vExtras.back().GetHash(), 0));
            nExpected += c.nValue;
        }
    }
    AddBlock(vExtras, 7 * HOUR);
    Index();

    CTransaction txNew;
    CKey key;
    ASSERT_TRUE(Stake(txNew, key));
    EXPECT_EQ(txNew.vin[0].prevout, COutPoint(txKernel.GetHash(), 0));
    EXPECT_EQ(Inputs(txNew), setExpected);
    // The extra inputs follow in (transaction id, output index) order,
    // wherever the wallet's entries lie in memory: the same wallet builds
    // the same coinstake.
    std::vector<COutPoint> vExtraInputs;
    for (size_t i = 1; i < txNew.vin.size(); i++)
        vExtraInputs.push_back(txNew.vin[i].prevout);
    EXPECT_TRUE(std::is_sorted(vExtraInputs.begin(), vExtraInputs.end()));
    ASSERT_EQ(txNew.vout.size(), 2u);
    EXPECT_EQ(txNew.vout[1].nValue, nExpected);
    ExpectAcceptedByTheChain(txNew, nEasyBits, key, 0);
}

// Extra inputs stop once the stake reaches 1000 coins, at 100 inputs, and
// before the stake would pass the balance less the reserve.
TEST_F(CoinStakeTest, ExtraInputsStopAtTheLimits)
{
    const struct {
        int64_t nKernel;
        int nExtras;
        int64_t nExtra;
        int64_t nReserve;
        size_t nInputs;
    } cases[] = {
        {100 * COIN, 5, 300 * COIN, 0, 4},  // 1000 coins reached with the third
        {10 * COIN, 120, COIN, 0, 100},
        {100 * COIN, 3, 10 * COIN, 15 * COIN, 2},
    };
    for (const auto& c : cases) {
        Restart();
        nReserveBalance = c.nReserve;
        AddCoin(c.nKernel, KeyHashMine(), 40 * HOUR, 40 * HOUR);
        std::vector<CTransaction> vExtras;
        for (int i = 0; i < c.nExtras; i++)
            vExtras.push_back(CoinTx({CTxOut(c.nExtra, KeyHashMine())}, 20 * HOUR));
        AddBlock(vExtras, 7 * HOUR);
        Index();
        CTransaction txNew;
        CKey key;
        ASSERT_TRUE(Stake(txNew, key)) << c.nInputs;
        EXPECT_EQ(txNew.vin.size(), c.nInputs);
        EXPECT_EQ(txNew.vout[1].nValue, c.nKernel + int64_t(c.nInputs - 1) * c.nExtra +
                                            RuleReward(RuleCoinAge(c.nKernel, 40 * HOUR), 0));
        EXPECT_LT(txNew.SerializedSize(), MAX_COINSTAKE_BYTES);
        ExpectAcceptedByTheChain(txNew, nEasyBits, key, 0);
    }
}

// A balance at the reserve stakes nothing and has no weight; a kernel worth
// more than the balance less the reserve is refused.
TEST_F(CoinStakeTest, ReserveBalance)
{
    AddCoin(100 * COIN, KeyHashMine(), 40 * HOUR, 40 * HOUR);
    Index();
    SetFixedTime(nStakeTime);
    const struct {
        int64_t nReserve;
        bool fStakes;
        bool fWeighs;
    } cases[] = {{100 * COIN, false, false}, {50 * COIN, false, true}, {0, true, true}};
    for (const auto& c : cases) {
        nReserveBalance = c.nReserve;
        CTransaction txNew;
        CKey key;
        EXPECT_EQ(Stake(txNew, key), c.fStakes) << c.nReserve;
        uint64_t nMin = 0, nMax = 0, nTotal = 0;
        EXPECT_EQ(wallet.ComputeStakeWeights(wallet, nMin, nMax, nTotal), c.fWeighs) << c.nReserve;
    }
}

// A wrapped proof-of-stake reward is never offered: one coin held 10^6 s
// whose coin age, by the rule every node applies, is just below the first
// that wraps (92,233,720,368) stakes; a coin one unit larger has the coin
// age 92,233,720,370, whose reward wraps below 0, and the coinstake is
// dropped.
TEST_F(CoinStakeTest, WrappedRewardIsNeverOffered)
{
    const struct {
        int64_t nValue;
        int64_t nCoinAge;
        bool fStakes;
    } cases[] = {
        {7968993439, 92233720358, true},
        {7968993440, 92233720370, false},
    };
    for (const auto& c : cases) {
        Restart();
        AddCoin(c.nValue, KeyHashMine(), 1000000, 1000000);
        Index();
        ASSERT_EQ(RuleCoinAge(c.nValue, 1000000), c.nCoinAge);
        const int64_t nReward = RuleReward(c.nCoinAge, 0);
        EXPECT_EQ(nReward > 0, c.fStakes);
        EXPECT_EQ(GetProofOfStakeReward(c.nCoinAge, 0), nReward);
        CTransaction txNew;
        CKey key;
        ASSERT_EQ(Stake(txNew, key), c.fStakes) << c.nValue;
        if (c.fStakes) {
            EXPECT_EQ(txNew.vout[1].nValue, c.nValue + nReward);
            ExpectAcceptedByTheChain(txNew, nEasyBits, key, 0);
        }
    }
}

// The fixture chain's coin generations of heights 1901 to 1933, 31 coins
// each, merge into one stake of 33 inputs (1,023 coins). Their coin age,
// past 922 coin-days, wraps the reward, whose sign turns every 21.6 hours.
// The coins are as old as at the end-to-end scenarios' clock, from
// 2026-12-27 17:00 UTC on (in 2027 a single coin's reward also wraps below
// 0 for a day in every 60). Over a day of stake times, half an hour apart,
// that full merge meets both
// signs; where its reward is not positive, the coinstake keeps the longest
// prefix of its inputs (the kernel first, then the merged coins in order)
// whose reward is positive, logs each dropped input with "-printcoinage",
// and the chain accepts it at every time.
TEST_F(CoinStakeTest, MergedStakeDropsInputsUntilItsRewardIsPositive)
{
    const int nFirstHeight = 1901, nCoins = 33;
    const int64_t nScenarioClock = 1798390800;
    std::map<uint256, int64_t> mapCoinTime;
    for (int nHeight = nFirstHeight; nHeight < nFirstHeight + nCoins; nHeight++) {
        const int64_t nAge = nScenarioClock - FixtureBlockTime(nHeight);
        mapCoinTime[AddCoin(31 * COIN, KeyHashMine(), nAge, nAge).GetHash()] = int64_t(nStakeTime) - nAge;
    }
    Index();
    // With a target every coin meets, the first coin in transaction id order
    // is the kernel and the others follow it in that order.
    std::vector<uint256> vOrder;
    for (const auto& item : mapCoinTime)
        vOrder.push_back(item.first);
    // The reward, as every node computes it, of the first n inputs at nTime.
    auto PrefixReward = [&](size_t n, int64_t nTime) {
        unsigned __int128 nCentSeconds = 0;
        for (size_t i = 0; i < n; i++)
            nCentSeconds += (unsigned __int128)(31 * COIN) * uint64_t(nTime - mapCoinTime.at(vOrder[i])) / 1000000;
        return RuleReward(int64_t(uint64_t(nCentSeconds * 1000000 / 86400)), 0);
    };

    fDebugOutput = true;
    mapOptions["-printcoinage"] = "1";
    LoadChainSettingsFromOptions();
    int nFullPositive = 0, nFullNotPositive = 0;
    for (int64_t nOffset = 0; nOffset < DAY; nOffset += HOUR / 2) {
        const uint32_t nTime = static_cast<uint32_t>(nStakeTime + nOffset);
        SCOPED_TRACE(nOffset);
        size_t nKept = nCoins;
        while (nKept > 0 && PrefixReward(nKept, nTime) <= 0)
            nKept--;
        ASSERT_GT(nKept, 0u);
        (PrefixReward(nCoins, nTime) > 0 ? nFullPositive : nFullNotPositive)++;

        CLogTail log;
        CTransaction txNew;
        CKey key;
        ASSERT_TRUE(Stake(txNew, key, 0, nEasyBits, 60, nTime));
        ASSERT_EQ(txNew.vin.size(), nKept);
        for (size_t i = 0; i < nKept; i++)
            EXPECT_EQ(txNew.vin[i].prevout, COutPoint(vOrder[i], 0)) << i;
        ASSERT_EQ(txNew.vout.size(), 2u);
        EXPECT_EQ(txNew.vout[1].nValue, int64_t(nKept) * 31 * COIN + PrefixReward(nKept, nTime));
        ExpectAcceptedByTheChain(txNew, nEasyBits, key, 0);

        const std::string strLog = log.Text();
        for (size_t i = nKept; i < size_t(nCoins); i++)
            EXPECT_NE(strLog.find("not positive, dropped input " + vOrder[i].ToHex() + ":0\n"), std::string::npos)
                << i;
        for (size_t i = 0; i < nKept; i++)
            EXPECT_EQ(strLog.find("dropped input " + vOrder[i].ToHex()), std::string::npos) << i;
    }
    EXPECT_GT(nFullPositive, 0);
    EXPECT_GT(nFullNotPositive, 0);

    // Without "-printcoinage" nothing of it is logged.
    mapOptions.erase("-printcoinage");
    LoadChainSettingsFromOptions();
    for (int64_t nOffset = 0; nOffset < DAY; nOffset += HOUR / 2) {
        const uint32_t nTime = static_cast<uint32_t>(nStakeTime + nOffset);
        if (PrefixReward(nCoins, nTime) > 0)
            continue;
        CLogTail log;
        CTransaction txNew;
        CKey key;
        ASSERT_TRUE(Stake(txNew, key, 0, nEasyBits, 60, nTime));
        EXPECT_LT(txNew.vin.size(), size_t(nCoins));
        EXPECT_EQ(log.Text().find("dropped input"), std::string::npos);
        break;
    }
}

// The staking and payment settings are written by "reservebalance",
// "settxfee", "walletpassphrase" and the GUI on their own threads, without
// the wallet's locks, while the minter stakes and payments are built: a
// writer and those readers side by side (the ThreadSanitizer build sees any
// unsynchronised access). Once the writer is done, its last values hold.
TEST_F(CoinStakeTest, SettingsWrittenWhileTheMinterReads)
{
    AddCoin(100 * COIN, KeyHashMine(), 40 * HOUR, 40 * HOUR);
    Index();
    const int64_t nFeeSaved = nTransactionFee;
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;
    const int nRounds = 40;
    std::thread writer([&] {
        for (int i = 0; i < 20 * nRounds; i++) {
            nReserveBalance = i % 2 ? 200 * COIN : 0;
            nTransactionFee = i % 2 ? UNITS_PER_CENT : 10 * UNITS_PER_CENT;
            fUnlockedForStakingOnly = i % 2 != 0;
        }
        nReserveBalance = 0;
        nTransactionFee = 10 * UNITS_PER_CENT;
        fUnlockedForStakingOnly = false;
    });
    for (int i = 0; i < nRounds; i++) {
        CTransaction txNew;
        CKey key;
        (void)Stake(txNew, key);
        CWalletTx wtx;
        EXPECT_NE(wallet.SendToDestination(KeyIdOf(keyMine2), 500 * COIN, wtx, false), "");
        EXPECT_NE(wallet.SendMoney(KeyHashMine(), 500 * COIN, wtx, false), "");
    }
    writer.join();
    CTransaction txNew;
    CKey key;
    EXPECT_TRUE(Stake(txNew, key));
    CWalletTx wtx;
    EXPECT_EQ(wallet.SendToDestination(KeyIdOf(keyMine2), 100 * COIN, wtx, false), "Insufficient funds");
    nTransactionFee = nFeeSaved;
    fUnlockedForStakingOnly = fStakingOnlySaved;
}

// Coin-day weights now: 1000 coins 15 days old weigh 14,000 at the full age
// weight; 10 coins 3 days old 26 below it; a coin younger than the minimum
// age nothing. The weights add to what the caller passes in.
TEST_F(CoinStakeTest, StakeWeights)
{
    AddCoin(1000 * COIN, KeyHashMine(), 15 * DAY, 15 * DAY);
    AddCoin(10 * COIN, KeyHashMine(), 3 * DAY, 3 * DAY);
    AddCoin(10 * COIN, KeyHashMine(), 5 * HOUR, 3 * DAY);
    Index();
    SetFixedTime(nStakeTime);
    uint64_t nMin = 1, nMax = 2, nTotal = 3;
    EXPECT_TRUE(wallet.ComputeStakeWeights(wallet, nMin, nMax, nTotal));
    EXPECT_EQ(nMin, 1u + 26);
    EXPECT_EQ(nMax, 2u + 14000);
    EXPECT_EQ(nTotal, 3u + 14026);

    // No coin deep enough: no weight.
    wallet.mapWallet.clear();
    EXPECT_FALSE(wallet.ComputeStakeWeights(wallet, nMin, nMax, nTotal));
}

// Tries per coin: none for an interval of 0 or less, at most 60 for any
// longer one, each a second further back from the stake time. The target
// makes about one timestamp in 64 pass for the coin's 666 coin-days; the test looks for a stake time
// whose first passing timestamp lies 60 to 199 seconds back.
TEST_F(CoinStakeTest, SearchIntervalAndTimestampsTried)
{
    const CTransaction txCoin = AddCoin(500 * COIN, KeyHashMine(), 40 * HOUR, 40 * HOUR);
    Index();
    CTransaction txNew;
    CKey key;
    for (int64_t nInterval : {0, -5})
        EXPECT_FALSE(Stake(txNew, key, 0, nEasyBits, nInterval)) << nInterval;
    ASSERT_TRUE(Stake(txNew, key, 0, nEasyBits, 1));
    EXPECT_EQ(txNew.nTime, nStakeTime);
    fShuttingDown = true;
    EXPECT_FALSE(Stake(txNew, key, 0, nEasyBits, 1));
    fShuttingDown = false;

    const uint32_t nBits = ((CBigNum(1) << 250) / CBigNum(666)).ToCompact();
    CTxIndexEntry txindex;
    CBlock blockFrom;
    {
        CTxDB txdb("r");
        ASSERT_TRUE(txdb.ReadTxIndex(txCoin.GetHash(), txindex));
        ASSERT_TRUE(ReadFromDisk(blockFrom, txindex.pos.nFile, txindex.pos.nBlockPos, false));
    }
    auto Passes = [&](uint32_t nTime) {
        LOCK(cs_main);
        uint256 hashProof, target;
        return CheckStakeKernelHash(nBits, blockFrom, txindex.pos.nTxPos - txindex.pos.nBlockPos, txCoin,
                                    COutPoint(txCoin.GetHash(), 0), nTime, hashProof, target, false);
    };
    uint32_t nTime = nStakeTime;
    int64_t nFirst = -1;
    for (; nTime > nStakeTime - 5000 && !(nFirst >= 60 && nFirst < 200); nTime--) {
        nFirst = -1;
        for (int64_t t = 0; t < 200 && nFirst < 0; t++)
            if (Passes(nTime - t))
                nFirst = t;
    }
    nTime++;
    ASSERT_TRUE(nFirst >= 60 && nFirst < 200);

    EXPECT_FALSE(Stake(txNew, key, 0, nBits, 200, nTime));
    const uint32_t nLater = static_cast<uint32_t>(nTime - nFirst + 59);
    EXPECT_FALSE(Stake(txNew, key, 0, nBits, 59, nLater));
    EXPECT_FALSE(Stake(txNew, key, 0, nBits, 200, nLater + 1));
    ASSERT_TRUE(Stake(txNew, key, 0, nBits, 200, nLater));
    EXPECT_EQ(txNew.nTime, nTime - nFirst);
    ExpectAcceptedByTheChain(txNew, nBits, key, 0);
}

// The search gives up once the best block changes: two kernels of one
// owner, the first refused by the key store. Without a change the second
// stakes; with the best entry changed during the first, nothing does.
TEST_F(CoinStakeTest, NewBestBlockEndsTheSearch)
{
    AddCoin(100 * COIN, KeyHashMine(), 40 * HOUR, 40 * HOUR);
    AddCoin(100 * COIN, KeyHashMine(), 41 * HOUR, 41 * HOUR);
    Index();
    for (bool fNewBest : {false, true}) {
        CHookedKeyStore keystore;
        ASSERT_TRUE(keystore.AddKey(keyMine));
        int nLookups = 0;
        keystore.hook = [&](const CKeyID& keyId, CKey& keyOut) {
            if (++nLookups == 1) {
                if (fNewBest)
                    SetBest(pBestEntry->pprev);
                return false;
            }
            return keystore.CBasicKeyStore::LookupKey(keyId, keyOut);
        };
        CBlockIndexEntry* pBest = pBestEntry;
        CTransaction txNew;
        CKey key;
        EXPECT_EQ(Stake(txNew, key, 0, nEasyBits, 60, nStakeTime, &keystore), !fNewBest);
        EXPECT_EQ(nLookups, fNewBest ? 1 : 2);
        SetBest(pBest);
    }
}

// With "-debug" and "-printcoinstake" the search tells each kernel and why
// it was given up: a multisig kernel, a key the store lacks, a key that does
// not match the script's.
TEST_F(CoinStakeTest, KernelMessages)
{
    AddCoin(100 * COIN, MultisigScript(1, {keyMine}), 40 * HOUR, 40 * HOUR);
    AddCoin(100 * COIN, PayTo(KeyIdOf(keyMine2)), 40 * HOUR, 40 * HOUR);
    AddCoin(100 * COIN, KeyMine(), 40 * HOUR, 40 * HOUR);
    Index();
    CHookedKeyStore keystore;
    keystore.hook = [&](const CKeyID& keyId, CKey& keyOut) {
        keyOut = keyMine2;
        return keyId == KeyIdOf(keyMine);
    };
    const std::string strFound = "CreateCoinStake : kernel found\n";
    const std::vector<std::string> vGivenUp = {
        "CreateCoinStake : parsed kernel type=4\n",
        "CreateCoinStake : no support for kernel type=4\n",
        "CreateCoinStake : parsed kernel type=2\n",
        "CreateCoinStake : failed to get key for kernel type=2\n",
        "CreateCoinStake : parsed kernel type=1\n",
        "CreateCoinStake : invalid key for kernel type=1\n",
    };
    for (bool fPrint : {false, true}) {
        fDebugOutput = fPrint;
        mapOptions["-printcoinstake"] = "1";
        LoadWalletSettingsFromOptions();
        CLogTail log;
        CTransaction txNew;
        CKey key;
        EXPECT_FALSE(Stake(txNew, key, 0, nEasyBits, 60, nStakeTime, &keystore));
        const std::string strLog = log.Text();
        for (const std::string& strLine : vGivenUp)
            EXPECT_EQ(strLog.find(strLine) != std::string::npos, fPrint) << strLine;
        EXPECT_EQ(strLog.find(strFound) != std::string::npos, fPrint);
    }

    CLogTail log;
    CTransaction txNew;
    CKey key;
    ASSERT_TRUE(Stake(txNew, key));
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    ASSERT_TRUE(MatchScriptTemplate(wallet.mapWallet[txNew.vin[0].prevout.hash].vout[0].scriptPubKey, type, vItems));
    EXPECT_NE(log.Text().find("CreateCoinStake : added kernel type=" + std::to_string(type) + "\n"),
              std::string::npos);
}
