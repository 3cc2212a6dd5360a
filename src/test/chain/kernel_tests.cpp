#include "chain/kernel.h"

#include "chain/chainsettings.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/uint256.h"
#include "test/chain/stakefixture.h"
#include "test/chain/txfixtures.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

const uint32_t nFlagStake = ENTRY_PROOF_OF_STAKE;
const uint32_t nFlagEntropy = ENTRY_STAKE_ENTROPY;
const uint32_t nFlagModifier = ENTRY_STAKE_MODIFIER;

uint256 LabelHash(const char* pszLabel, uint32_t n)
{
    std::vector<unsigned char> v(pszLabel, pszLabel + strlen(pszLabel));
    for (int i = 0; i < 4; i++)
        v.push_back(static_cast<unsigned char>(n >> (8 * i)));
    return DoubleSha256(v.begin(), v.end());
}

// A chain of 420 entries: block hashes and proof hashes from their heights,
// times about 60 s apart with jitter (some going back, every 50th equal to
// its parent's), proof-of-stake entries from height 100 except every third.
// Each entry gets its modifier and checksum as the index does when a block
// is added; the root, which is not the network's genesis entry, takes the
// genesis checksum of its fields (checked on its own below).
class CModifierChain
{
public:
    static constexpr uint32_t nTime0 = 1700000000;
    static constexpr int nEntries = 420;
    // Flags 4, no proof hash, modifier 0.
    static constexpr uint32_t nRootChecksum = 0xfd11f4e7;

    CModifierChain()
    {
        CBlockIndexEntry* pprev = nullptr;
        for (int h = 0; h < nEntries; h++) {
            const uint256 hash = LabelHash("blk", h);
            const bool fStake = h >= 100 && h % 3 != 0;
            uint32_t nFlags = (fStake ? nFlagStake : 0) | ((hash.begin()[0] & 1) ? nFlagEntropy : 0);
            CBlockIndexEntry* pentry = StakeChainTest::AddEntry(hash, pprev, TimeAt(h), nFlags);
            if (fStake)
                pentry->hashProof = LabelHash("proof", h);
            uint64_t nModifier = 0;
            bool fGenerated = false;
            EXPECT_TRUE(ComputeNextStakeModifier(pprev, nModifier, fGenerated)) << h;
            pentry->nStakeModifier = nModifier;
            if (fGenerated)
                pentry->nFlags |= nFlagModifier;
            pentry->nStakeModifierChecksum = h == 0 ? nRootChecksum : ComputeStakeModifierChecksum(pentry);
            vEntries.push_back(pentry);
            pprev = pentry;
        }
        StakeChainTest::LinkBest(pprev);
    }

    static uint32_t TimeAt(int h)
    {
        if (h % 50 == 7)
            return TimeAt(h - 1);
        return nTime0 + 60 * h + (h * 37) % 41 - 20;
    }

    std::vector<CBlockIndexEntry*> vEntries;
};

}  // namespace

class StakeModifierTest : public StakeChainTest
{
};

class StakeKernelTest : public StakeChainTest
{
};

TEST(StakeModifier, SelectionSections)
{
    const struct {
        int nSection;
        int64_t nLength;
    } cases[] = {{0, 100}, {1, 101}, {31, 148}, {62, 290}, {63, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(GetModifierSelectionSection(c.nSection), c.nLength) << c.nSection;
    EXPECT_EQ(GetModifierSelectionInterval(), 10554);
    EXPECT_DEATH(GetModifierSelectionSection(64), "nSection >= 0 && nSection < 64");
    EXPECT_DEATH(GetModifierSelectionSection(-1), "nSection >= 0 && nSection < 64");
}

// Modifiers and checksums of a hand-built chain, as an independent
// computation of the same rules gives them. The chain has ties in time,
// candidates of both kinds and windows reaching back past the genesis entry.
TEST_F(StakeModifierTest, ModifiersAndChecksumsOfAChain)
{
    CModifierChain chain;
    const struct {
        int nHeight;
        uint32_t nFlags;
        uint64_t nModifier;
        uint32_t nChecksum;
    } cases[] = {
        {0, 4, 0x0000000000000000, 0xfd11f4e7},   {1, 2, 0x0000000000000000, 0xd322d8c6},
        {5, 0, 0x0000000000000002, 0x67f29c35},   {6, 0, 0x0000000000000002, 0x4b4cdf9d},
        {60, 2, 0x04969b42153b221a, 0xc87f3c9f},  {100, 1, 0xb9d69b42153b221a, 0xe492c511},
        {179, 3, 0xea0d5ab96262ab26, 0x3ed1ab49}, {180, 0, 0xea0d5ab96262ab26, 0xbb3d2da6},
        {181, 1, 0xea0d5ab96262ab26, 0xe44f962d}, {250, 1, 0x953465028b9ccc57, 0xf15383cc},
        {300, 2, 0xd75fa350543d0515, 0x8919416b}, {419, 1, 0xbefec24cdf72db9f, 0x271b18c4},
    };
    for (const auto& c : cases) {
        const CBlockIndexEntry* pentry = chain.vEntries[c.nHeight];
        EXPECT_EQ(pentry->nFlags, c.nFlags) << c.nHeight;
        EXPECT_EQ(pentry->nStakeModifier, c.nModifier) << c.nHeight;
        EXPECT_EQ(pentry->nStakeModifierChecksum, c.nChecksum) << c.nHeight;
    }
    std::vector<int> vGenerated;
    for (const CBlockIndexEntry* pentry : chain.vEntries) {
        if (pentry->GeneratedStakeModifier())
            vGenerated.push_back(pentry->nHeight);
    }
    ASSERT_EQ(vGenerated.size(), 85u);
    EXPECT_EQ(std::vector<int>(vGenerated.begin(), vGenerated.begin() + 8),
              (std::vector<int>{0, 3, 9, 13, 18, 23, 28, 33}));
    EXPECT_EQ(std::vector<int>(vGenerated.end() - 3, vGenerated.end()), (std::vector<int>{409, 413, 418}));
}

TEST_F(StakeModifierTest, GenesisAndMissingGeneration)
{
    uint64_t nModifier = 1;
    bool fGenerated = false;
    EXPECT_TRUE(ComputeNextStakeModifier(nullptr, nModifier, fGenerated));
    EXPECT_EQ(nModifier, 0u);
    EXPECT_TRUE(fGenerated);

    // A chain whose genesis entry never generated a modifier.
    CBlockIndexEntry* pGenesis = StakeChainTest::AddEntry(uint256(1), nullptr, 1700000000);
    CBlockIndexEntry* pNext = StakeChainTest::AddEntry(uint256(2), pGenesis, 1700000600);
    CLogTail log;
    EXPECT_FALSE(ComputeNextStakeModifier(pNext, nModifier, fGenerated));
    EXPECT_NE(log.Text().find("ERROR: GetLastStakeModifier: no generation at genesis block\n"
                              "ERROR: ComputeNextStakeModifier: unable to get last modifier\n"),
              std::string::npos);
}

// With -debug and -printstakemodifier the generation at height 253 draws its
// candidates (heights 76 to 252): "-" work, "=" stake, "W" and "S" chosen.
TEST_F(StakeModifierTest, SelectionMapInTheLog)
{
    CModifierChain chain;
    fDebugOutput = true;
    mapOptions["-printstakemodifier"] = "1";
    LoadChainSettingsFromOptions();
    CLogTail log;
    uint64_t nModifier = 0;
    bool fGenerated = false;
    EXPECT_TRUE(ComputeNextStakeModifier(chain.vEntries[252], nModifier, fGenerated));
    fDebugOutput = false;
    mapOptions.erase("-printstakemodifier");
    LoadChainSettingsFromOptions();
    EXPECT_TRUE(fGenerated);
    EXPECT_EQ(nModifier, chain.vEntries[253]->nStakeModifier);
    const std::string strText = log.Text();
    EXPECT_NE(strText.find("ComputeNextStakeModifier: selection height [76, 252] map "
                           "-WWW-WW-WWW---W-WWW---W-SS-SS-S=-SS-S=-=S-SS-SS-==-SS-SS-==-=S-SS-S=-SS-S=-=S-S=-SS-==-"
                           "=S-==-SS-S=-SS-SS-==-==-==-SS-==-S=-S=-=S-S=-=S-==-==-S=-=S-=S-SS-==-==-S=-==-=S-==-==-"
                           "S=-\n"),
              std::string::npos)
        << strText;
    EXPECT_NE(strText.find(FormatText("ComputeNextStakeModifier: new modifier=0x%016llx time=",
                                      static_cast<unsigned long long>(nModifier))),
              std::string::npos);
    EXPECT_NE(strText.find("ComputeNextStakeModifier: selected round 63 stop="), std::string::npos);
}

// The genesis entry's checksum hashes only its flags, proof hash and
// modifier (44 bytes); any other entry without a parent is a program error.
TEST_F(StakeModifierTest, ChecksumOfTheGenesisEntry)
{
    CBlockIndexEntry* pGenesis = AddEntry(GenesisHash(), nullptr, 1700000000, nFlagModifier);
    EXPECT_EQ(ComputeStakeModifierChecksum(pGenesis), CModifierChain::nRootChecksum);
    CBlockIndexEntry* pOther = AddEntry(uint256(5), nullptr, 1700000000, nFlagModifier);
    EXPECT_DEATH(ComputeStakeModifierChecksum(pOther),
                 "pindex->pprev \\|\\| pindex->GetBlockHash\\(\\) == GenesisHash\\(\\)");
}

// One lottery round over four candidates (times 100 to 400): selection
// hashes with modifier 0x1234 are W9 0x0bf8..., S2 0xf16f..., W6 0x2215...,
// S5 0x36ff..., the stake ones shifted right by 32 bits.
TEST_F(StakeModifierTest, SelectBlockFromCandidates)
{
    CBlockIndexEntry* pW9 = StakeChainTest::AddEntry(uint256(9), nullptr, 100);
    CBlockIndexEntry* pS2 = StakeChainTest::AddEntry(uint256(20), pW9, 200, nFlagStake);
    pS2->hashProof = uint256(2);
    CBlockIndexEntry* pW6 = StakeChainTest::AddEntry(uint256(6), pS2, 300);
    CBlockIndexEntry* pS5 = StakeChainTest::AddEntry(uint256(50), pW6, 400, nFlagStake);
    pS5->hashProof = uint256(5);
    std::vector<StakeCandidate> vCandidates;
    for (const CBlockIndexEntry* p : {pW9, pS2, pW6, pS5})
        vCandidates.push_back(StakeCandidate(p->GetBlockTime(), p->GetBlockHash()));

    const struct {
        int64_t nStop;
        std::vector<const CBlockIndexEntry*> vSelected;
        const CBlockIndexEntry* pExpected;
    } cases[] = {
        {1000, {}, pS5},            // a stake block beats every work block
        {1000, {pS5}, pS2},         // selected ones are skipped
        {1000, {pS5, pS2}, pW9},    // among work blocks the smaller hash
        {250, {}, pS2},             // the scan stops at W6, later than 250
        {50, {}, pW9},              // all later than the stop: the first one
        {50, {pW9}, pS2},           // ... that is not selected yet
    };
    for (const auto& c : cases) {
        std::map<uint256, const CBlockIndexEntry*> mapSelected;
        for (const CBlockIndexEntry* p : c.vSelected)
            mapSelected[p->GetBlockHash()] = p;
        const CBlockIndexEntry* pSelected = nullptr;
        EXPECT_TRUE(SelectBlockFromCandidates(vCandidates, mapSelected, c.nStop, 0x1234, pSelected));
        EXPECT_EQ(pSelected, c.pExpected) << "stop " << c.nStop << " selected " << c.vSelected.size();
    }

    std::map<uint256, const CBlockIndexEntry*> mapAll;
    for (const CBlockIndexEntry* p : {pW9, pS2, pW6, pS5})
        mapAll[p->GetBlockHash()] = p;
    const CBlockIndexEntry* pSelected = nullptr;
    EXPECT_FALSE(SelectBlockFromCandidates(vCandidates, mapAll, 1000, 0x1234, pSelected));

    CLogTail log;
    vCandidates.insert(vCandidates.begin() + 1, StakeCandidate(150, uint256(77)));
    EXPECT_FALSE(SelectBlockFromCandidates(vCandidates, {}, 1000, 0x1234, pSelected));
    EXPECT_NE(log.Text().find("ERROR: SelectBlockFromCandidates: failed to find block index for candidate block " +
                              uint256(77).ToHex() + "\n"),
              std::string::npos);
}

// A table pins the checksum at its heights only; the network's table is the
// one asked.
TEST_F(StakeModifierTest, Checkpoints)
{
    {
        CChangedNetParams changed;
        changed.params.mapModifierCheckpoints = {{0, 0xfd11f4e7}, {500, 0x1234}};
        EXPECT_TRUE(MatchesModifierCheckpoint(0, 0xfd11f4e7));
        EXPECT_FALSE(MatchesModifierCheckpoint(0, 0xfd11f4e6));
        EXPECT_TRUE(MatchesModifierCheckpoint(1, 0xfd11f4e6));
        EXPECT_TRUE(MatchesModifierCheckpoint(500, 0x1234));
        EXPECT_FALSE(MatchesModifierCheckpoint(500, 0));
    }
    fTestNet = true;
    {
        CChangedNetParams changed;
        changed.params.mapModifierCheckpoints = {{0, 7}};
        EXPECT_TRUE(MatchesModifierCheckpoint(0, 7));
        EXPECT_FALSE(MatchesModifierCheckpoint(0, 0xfd11f4e7));
        EXPECT_TRUE(MatchesModifierCheckpoint(500, 0));
    }
    EXPECT_TRUE(MatchesModifierCheckpoint(0, 0xfd11f4e7));
    fTestNet = false;
}

TEST(StakeKernel, AgeWeightAndCoinStakeTime)
{
    const struct {
        int64_t nBegin, nEnd, nWeight;
    } cases[] = {
        {0, 28800, 0},
        {0, 28799, -1},  // no floor at 0
        {100, 50, -28850},
        {0, 28800 + 1209600, 1209600},
        {0, 28800 + 1209601, 1209600},
        {1700000000, 1700100000, 71200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeStakeAgeWeight(c.nBegin, c.nEnd), c.nWeight) << c.nBegin << " " << c.nEnd;
    EXPECT_TRUE(CheckCoinStakeTime(1700000000, 1700000000));
    EXPECT_FALSE(CheckCoinStakeTime(1700000000, 1700000001));
    EXPECT_FALSE(CheckCoinStakeTime(1700000001, 1700000000));
}

// The modifier for a kernel: that of the first best-chain entry after the
// block that generated one at least 10,554 s after it.
TEST_F(StakeKernelTest, KernelModifierOfAChain)
{
    CModifierChain chain;
    const struct {
        int nHeightFrom;
        uint64_t nModifier;
        int nHeight;
        int64_t nTime;
    } cases[] = {
        {10, 0xff06e095c73e02a2, 188, 1700011287},
        {150, 0xaf87fd712a84e8b6, 328, 1700019660},
        {240, 0xbefec24cdf72db9f, 418, 1700025069},
    };
    for (const auto& c : cases) {
        uint64_t nModifier = 0;
        int nHeight = 0;
        int64_t nTime = 0;
        EXPECT_TRUE(GetKernelStakeModifier(chain.vEntries[c.nHeightFrom]->GetBlockHash(), nModifier, nHeight,
                                           nTime, false));
        EXPECT_EQ(nModifier, c.nModifier) << c.nHeightFrom;
        EXPECT_EQ(nHeight, c.nHeight) << c.nHeightFrom;
        EXPECT_EQ(nTime, c.nTime) << c.nHeightFrom;
        EXPECT_GE(nTime, chain.vEntries[c.nHeightFrom]->GetBlockTime() + 10554);
    }
}

// Too close to the best block: logged when asked to print or while the best
// block's time + minimum age - 10,554 s is still ahead of the clock, else
// silent.
TEST_F(StakeKernelTest, KernelModifierBeyondTheBestBlock)
{
    CModifierChain chain;
    const uint256 hashFrom = chain.vEntries[250]->GetBlockHash();
    const CBlockIndexEntry* pBest = chain.vEntries.back();
    const std::string strReached = "ERROR: GetKernelStakeModifier() : reached best block " +
                                   pBest->GetBlockHash().ToHex() + " at height 419 from block " + hashFrom.ToHex() +
                                   "\n";
    const int64_t nEdge = pBest->GetBlockTime() + 28800 - 10554;
    const struct {
        bool fPrint;
        int64_t nNow;
        bool fLogged;
    } cases[] = {{false, nEdge, false}, {false, nEdge - 1, true}, {true, nEdge, true}};
    for (const auto& c : cases) {
        SetFixedTime(c.nNow - PeerTimeOffset());
        CLogTail log;
        uint64_t nModifier = 0;
        int nHeight = 0;
        int64_t nTime = 0;
        EXPECT_FALSE(GetKernelStakeModifier(hashFrom, nModifier, nHeight, nTime, c.fPrint));
        EXPECT_EQ(log.Text().find(strReached) != std::string::npos, c.fLogged) << c.fPrint << " " << c.nNow;
    }
    SetFixedTime(0);

    CLogTail log;
    uint64_t nModifier = 0;
    int nHeight = 0;
    int64_t nTime = 0;
    EXPECT_FALSE(GetKernelStakeModifier(uint256(12345), nModifier, nHeight, nTime, false));
    EXPECT_NE(log.Text().find("ERROR: GetKernelStakeModifier() : block not indexed\n"), std::string::npos);
}

namespace {

// A block holding a staked coin of 1000 coins (output 1 of txPrev, 5 s after
// the block; output 0 can never be spent), followed on the best chain by
// entries 600 s apart; those at even steps generated a modifier, and the one
// of step 18 (10,800 s after the block) is the first at least 10,554 s after
// it. The block is a fixed header with txPrev 81 bytes in, or one stored in
// the block files.
class CKernelChain
{
public:
    static constexpr uint32_t nTime0 = 1700000000;
    static constexpr uint64_t nModifier = 0x0123456789abcdef;

    CKernelChain() : txPrev(StakedTx()), prevout(txPrev.GetHash(), 1), nTxPrevOffset(81)
    {
        blockFrom.hashMerkleRoot = uint256(0xabcdef);
        blockFrom.nTime = nTime0;
        blockFrom.nBits = 0x1e0fffff;
        blockFrom.nNonce = 7;
        LinkSuccessors();
    }
    CKernelChain(const CBlock& blockStored, const CDiskTxPos& posTxPrev)
        : blockFrom(blockStored), txPrev(StakedTx()), prevout(txPrev.GetHash(), 1),
          nTxPrevOffset(posTxPrev.nTxPos - posTxPrev.nBlockPos)
    {
        LinkSuccessors();
    }

    static CTransaction StakedTx()
    {
        CTransaction tx;
        tx.nTime = nTime0 + 5;
        tx.vout.resize(2);
        tx.vout[0].nValue = 1;
        tx.vout[0].scriptPubKey << OP_0;
        tx.vout[1].nValue = 1000 * 100000000LL;
        tx.vout[1].scriptPubKey << OP_1;
        return tx;
    }

    bool Check(uint32_t nBits, uint32_t nTimeTx, bool fPrint = false)
    {
        return CheckStakeKernelHash(nBits, blockFrom, nTxPrevOffset, txPrev, prevout, nTimeTx, hashProof, target,
                                    fPrint);
    }

    CBlock blockFrom;
    CTransaction txPrev;
    COutPoint prevout;
    uint32_t nTxPrevOffset;
    uint256 hashProof;
    uint256 target;

private:
    void LinkSuccessors()
    {
        CBlockIndexEntry* p = StakeChainTest::AddEntry(blockFrom.GetHash(), nullptr, blockFrom.nTime);
        for (uint32_t k = 1; k <= 20; k++) {
            p = StakeChainTest::AddEntry(uint256(100 + k), p, nTime0 + 600 * k, k % 2 == 0 ? nFlagModifier : 0);
            p->nStakeModifier = k == 18 ? nModifier : 0x1111 * k;
        }
        StakeChainTest::LinkBest(p);
    }
};

// A coinstake at nTimeTx spending the out-point.
CTransaction CoinStakeAt(const COutPoint& prevout, uint32_t nTimeTx)
{
    CTransaction tx = TestCoinStake(prevout, 1000 * 100000000LL);
    tx.nTime = nTimeTx;
    return tx;
}

uint256 TargetTimes(uint32_t nBits, int64_t nCoinDays)
{
    CBigNum bn;
    bn.FromCompact(nBits);
    return (bn * CBigNum(nCoinDays)).ToUint256();
}

}  // namespace

// The kernel message efcdab8967452301 00f15365 51000000 05f15365 01000000
// a0775565 (modifier, block time, offset 81, transaction time, output 1,
// coinstake time) has the double SHA-256 b76cea6a...081c (openssl); the coin
// weighs 1000 * 71195 / 86400 = 824 coin-days, so the hash passes from the
// target 0x1f028507 up.
TEST_F(StakeKernelTest, KernelHashOfAFixedMessage)
{
    CKernelChain chain;
    const uint256 hashExpected("081c2d4ff46f4b20d34c794e16056deef164166f320a1456f773711a6aea6cb7");
    const uint32_t nTimeTx = CKernelChain::nTime0 + 100000;

    EXPECT_TRUE(chain.Check(0x1f028507, nTimeTx));
    EXPECT_EQ(chain.hashProof, hashExpected);
    EXPECT_EQ(chain.target, uint256("081c2e8800000000000000000000000000000000000000000000000000000000"));
    EXPECT_EQ(chain.target, TargetTimes(0x1f028507, 824));

    CLogTail log;
    EXPECT_FALSE(chain.Check(0x1f028506, nTimeTx));  // just too hard: no message
    EXPECT_EQ(chain.hashProof, hashExpected);
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos);

    // A product beyond 256 bits passes; the target keeps its low 256 bits.
    EXPECT_TRUE(chain.Check(0x2100ffff, nTimeTx));
    EXPECT_EQ(chain.target, uint256("fcc8000000000000000000000000000000000000000000000000000000000000"));
}

TEST_F(StakeKernelTest, KernelPrintsItsDetails)
{
    CKernelChain chain;
    CLogTail log;
    EXPECT_TRUE(chain.Check(0x1f028507, CKernelChain::nTime0 + 100000, true));
    const std::string strText = log.Text();
    EXPECT_NE(strText.find("CheckStakeKernelHash() : using modifier 0x0123456789abcdef at height=18 "
                           "timestamp=2023-11-15 01:13:20 UTC for block from height=0 "
                           "timestamp=2023-11-14 22:13:20 UTC\n"),
              std::string::npos)
        << strText;
    EXPECT_NE(strText.find("CheckStakeKernelHash() : check modifier=0x0123456789abcdef nTimeBlockFrom=1700000000 "
                           "nTxPrevOffset=81 nTimeTxPrev=1700000005 nPrevout=1 nTimeTx=1700100000 "
                           "hashProof=081c2d4ff46f4b20d34c794e16056deef164166f320a1456f773711a6aea6cb7\n"),
              std::string::npos)
        << strText;
}

TEST_F(StakeKernelTest, KernelTimeRulesAndWeights)
{
    CKernelChain chain;
    const uint32_t t0 = CKernelChain::nTime0;
    {
        CLogTail log;
        EXPECT_FALSE(chain.Check(0x2100ffff, t0 + 4));
        EXPECT_NE(log.Text().find("ERROR: CheckStakeKernelHash() : nTime violation\n"), std::string::npos);
    }
    {
        // The coinstake 28,799 s after the block.
        CLogTail log;
        EXPECT_FALSE(chain.Check(0x2100ffff, t0 + 28799));
        EXPECT_NE(log.Text().find("ERROR: CheckStakeKernelHash() : min age violation\n"), std::string::npos);
    }
    {
        // The coinstake at the transaction's time and the block's time plus
        // the minimum age passes both time rules; its weight is negative.
        chain.txPrev.nTime = t0 + 28800;
        chain.prevout = COutPoint(chain.txPrev.GetHash(), 1);
        CLogTail log;
        EXPECT_FALSE(chain.Check(0x2100ffff, t0 + 28800));
        EXPECT_EQ(log.Text().find("ERROR"), std::string::npos);
        chain.txPrev.nTime = t0 + 5;
        chain.prevout = COutPoint(chain.txPrev.GetHash(), 1);
    }
    // A coin older than the minimum and the maximum age weighs 14 days:
    // 1000 coins, 14,000 coin-days.
    chain.Check(0x1d00ffff, t0 + 5 + 28800 + 1209600 + 5000);
    EXPECT_EQ(chain.target, TargetTimes(0x1d00ffff, 14000));
    // One coin for less than a weighted day: 0 coin-days, a zero target.
    chain.txPrev.vout[1].nValue = 100000000;
    EXPECT_FALSE(chain.Check(0x2100ffff, t0 + 5 + 28800 + 86399));
    EXPECT_EQ(chain.target, uint256(0));
    chain.Check(0x2100ffff, t0 + 5 + 28800 + 86400);
    EXPECT_EQ(chain.target, TargetTimes(0x2100ffff, 1));
}

// The coinstake's kernel read back from the disk: the block's header and
// txPrev's offset in it (after the coin generation and the coinstake) go
// into the kernel as CheckStakeKernelHash takes them. Misbehaviour points: 1
// for a missing transaction or a failed kernel, 100 for a bad signature, none
// for an unreadable block.
TEST_F(StakeKernelTest, CheckProofOfStake)
{
    CBlock block;
    const std::vector<CDiskTxPos> vPos = StoreInBlock({CKernelChain::StakedTx()}, block, CKernelChain::nTime0);
    ASSERT_EQ(vPos[0].nTxPos - vPos[0].nBlockPos, 81 + block.vtx[0].SerializedSize() + block.vtx[1].SerializedSize());
    CKernelChain chain(block, vPos[0]);
    const uint32_t nTimeTx = CKernelChain::nTime0 + 100000;
    ASSERT_TRUE(chain.Check(0x2100ffff, nTimeTx));
    const uint256 hashKernel = chain.hashProof;
    // The hardest target that the kernel of 824 coin-days still meets; the
    // next harder one fails.
    const CBigNum bnNeed = (CBigNum(hashKernel) + CBigNum(823)) / CBigNum(824);
    uint32_t nPassBits = bnNeed.ToCompact();
    if (CBigNum().FromCompact(nPassBits) < bnNeed)
        nPassBits++;
    ASSERT_TRUE(chain.Check(nPassBits, nTimeTx));
    const uint256 targetPass = chain.target;

    uint256 hashProof, target;
    CTransaction tx = CoinStakeAt(chain.prevout, nTimeTx);
    EXPECT_TRUE(CheckProofOfStake(tx, nPassBits, hashProof, target));
    EXPECT_EQ(hashProof, hashKernel);
    EXPECT_EQ(target, targetPass);
    EXPECT_EQ(tx.nPenalty, 0);

    const struct {
        COutPoint prevout;
        uint32_t nBits;
        int nPenalty;
        std::string strLog;
    } cases[] = {
        {chain.prevout, nPassBits - 1, 1,
         "ERROR: CheckProofOfStake() : INFO: check kernel failed on coinstake " +
             CoinStakeAt(chain.prevout, nTimeTx).GetHash().ToHex() + ", hashProof=" + hashKernel.ToHex() + "\n"},
        {COutPoint(uint256(999), 1), 0x2100ffff, 1, "ERROR: CheckProofOfStake() : INFO: read txPrev failed\n"},
        {COutPoint(chain.prevout.hash, 2), 0x2100ffff, 1, "ERROR: CheckProofOfStake() : INFO: read txPrev failed\n"},
        {COutPoint(chain.prevout.hash, 0), 0x2100ffff, 100,
         "ERROR: CheckProofOfStake() : VerifySignature failed on coinstake " +
             CoinStakeAt(COutPoint(chain.prevout.hash, 0), nTimeTx).GetHash().ToHex() + "\n"},
    };
    for (const auto& c : cases) {
        CTransaction txCase = CoinStakeAt(c.prevout, nTimeTx);
        CLogTail log;
        EXPECT_FALSE(CheckProofOfStake(txCase, c.nBits, hashProof, target));
        EXPECT_EQ(txCase.nPenalty, c.nPenalty) << c.strLog;
        EXPECT_NE(log.Text().find(c.strLog), std::string::npos) << log.Text();
    }

    // Not a coinstake: the first output is not empty.
    CTransaction txPlain = CoinStakeAt(chain.prevout, nTimeTx);
    txPlain.vout[0].nValue = 1;
    {
        CLogTail log;
        EXPECT_FALSE(CheckProofOfStake(txPlain, 0x2100ffff, hashProof, target));
        EXPECT_EQ(txPlain.nPenalty, 0);
        EXPECT_NE(log.Text().find("ERROR: CheckProofOfStake() : called on non-coinstake " +
                                  txPlain.GetHash().ToHex() + "\n"),
                  std::string::npos);
    }

    // The index places the block where no block record starts: no points,
    // and a line only with -debug.
    {
        CTxDB txdb("r+");
        CTxIndexEntry txindex;
        ASSERT_TRUE(txdb.ReadTxIndex(chain.prevout.hash, txindex));
        txindex.pos.nBlockPos = txindex.pos.nTxPos;
        ASSERT_TRUE(txdb.UpdateTxIndex(chain.prevout.hash, txindex));
    }
    for (bool fDebug : {false, true}) {
        fDebugOutput = fDebug;
        CLogTail log;
        CTransaction txCase = CoinStakeAt(chain.prevout, nTimeTx);
        EXPECT_FALSE(CheckProofOfStake(txCase, 0x2100ffff, hashProof, target));
        EXPECT_EQ(txCase.nPenalty, 0);
        EXPECT_EQ(log.Text().find("ERROR: CheckProofOfStake() : read block failed\n") != std::string::npos, fDebug);
    }
    fDebugOutput = false;
}
