#include "rpc/chainestimates.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "test/chain/chainfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The hash-rate estimate as a plain walk of the whole best chain from the
// genesis: the value the carried-on walk must always give.
double PowMegaHashesByFullWalk()
{
    if (pBestEntry->nHeight > 2999999)
        return 0;
    int64_t nSpacing = 30;
    const CBlockIndexEntry* pprev = pGenesisEntry;
    for (const CBlockIndexEntry* pentry = pGenesisEntry; pentry; pentry = pentry->pnextBest) {
        if (pentry->IsProofOfStake())
            continue;
        const int64_t nActual = int64_t(pentry->nTime) - int64_t(pprev->nTime);
        nSpacing = (71 * nSpacing + 2 * nActual) / 73;
        if (nSpacing < 30)
            nSpacing = 30;
        pprev = pentry;
    }
    return GetDifficulty(nullptr) * 4294.967296 / double(nSpacing);
}

}  // namespace

class ChainEstimatesTest : public ChainStateTest
{
protected:
    // Makes the chain through pentry the best chain: every other branch's
    // successor links are cleared, as a reorganisation leaves them.
    static void MakeBest(CBlockIndexEntry* pentry)
    {
        for (auto& item : mapBlockIndex)
            item.second->pnextBest = nullptr;
        for (CBlockIndexEntry* p = pentry; p->pprev; p = p->pprev)
            p->pprev->pnextBest = p;
        SetBest(pentry);
    }
};

TEST_F(ChainEstimatesTest, Difficulty)
{
    EXPECT_EQ(GetDifficulty(nullptr), 1.0);  // no chain yet
    const struct {
        uint32_t nBits;
        double dDifficulty;
    } cases[] = {
        {0x1d00ffff, 1.0},
        {0x1e0ffff0, 1.0 / 4096},
        {0x1f00ffff, 1.0 / 65536},
        {0x1c00ffff, 256.0},
        {0x1b7fff80, 512.0},
        {0x1d7fff80, 1.0 / 128},
        {0x03000001, std::ldexp(65535.0, 8 * 26)},
    };
    for (const auto& c : cases) {
        CBlockIndexEntry entry;
        entry.nBits = c.nBits;
        EXPECT_DOUBLE_EQ(GetDifficulty(&entry), c.dDifficulty) << std::hex << c.nBits;
    }

    // Null asks for the newest proof-of-work entry.
    std::vector<CBlockIndexEntry*> vChain = MakeChain(4);
    vChain[2]->nBits = 0x1d00ffff;
    vChain[3]->nFlags |= ENTRY_PROOF_OF_STAKE;
    vChain[3]->nBits = 0x1c00ffff;
    EXPECT_EQ(GetDifficulty(nullptr), 1.0);
    EXPECT_EQ(GetDifficulty(vChain[3]), 256.0);
}

// The spacing average over proof-of-work blocks only, at least 30 s, with
// times that run backwards too; the walk carried on over new blocks and
// started again after a reorganisation gives what the whole walk gives.
TEST_F(ChainEstimatesTest, PowMegaHashesPerSecond)
{
    std::vector<int64_t> vTimes = {1000};
    for (int i = 1; i < 200; i++)
        vTimes.push_back(vTimes.back() + (i % 7 == 0 ? -500 : 30 + 40 * (i % 5)));
    std::vector<CBlockIndexEntry*> vChain = MakeChain(200, true, nullptr, 5000, vTimes);
    for (int i = 3; i < 200; i += 4)
        vChain[i]->nFlags |= ENTRY_PROOF_OF_STAKE;
    const double dFirst = GetPowMegaHashesPerSecond();
    EXPECT_DOUBLE_EQ(dFirst, PowMegaHashesByFullWalk());
    EXPECT_GT(dFirst, GetDifficulty(nullptr) * 4294.967296 / 100);
    EXPECT_LT(dFirst, GetDifficulty(nullptr) * 4294.967296 / 30);
    EXPECT_EQ(GetPowMegaHashesPerSecond(), dFirst);

    // New blocks on the tip, slow ones.
    std::vector<int64_t> vSlow;
    for (int i = 0; i < 50; i++)
        vSlow.push_back(vTimes.back() + 600 * (i + 1));
    std::vector<CBlockIndexEntry*> vMore = MakeChain(50, true, vChain.back(), 6000, vSlow);
    const double dSlower = GetPowMegaHashesPerSecond();
    EXPECT_DOUBLE_EQ(dSlower, PowMegaHashesByFullWalk());
    EXPECT_LT(dSlower, dFirst);

    // A reorganisation below the previous tip: a fast branch from block 100.
    std::vector<int64_t> vFast;
    for (int i = 0; i < 60; i++)
        vFast.push_back(vTimes[100] + 10 * (i + 1));
    std::vector<CBlockIndexEntry*> vBranch = MakeChain(60, false, vChain[100], 7000, vFast);
    MakeBest(vBranch.back());
    EXPECT_DOUBLE_EQ(GetPowMegaHashesPerSecond(), PowMegaHashesByFullWalk());
    // And back to the longer chain, as after a second reorganisation.
    MakeBest(vMore.back());
    EXPECT_DOUBLE_EQ(GetPowMegaHashesPerSecond(), dSlower);

    // A call walks only the blocks added since the last: a change to an old
    // block's time (which no real block can have) goes unseen.
    vChain[10]->nTime += 100000;
    std::vector<CBlockIndexEntry*> vLast = MakeChain(1, true, vMore.back(), 8000, {vSlow.back() + 60});
    const double dCarried = GetPowMegaHashesPerSecond();
    vChain[10]->nTime -= 100000;
    EXPECT_DOUBLE_EQ(dCarried, PowMegaHashesByFullWalk());

    // From a best height of 3,000,000 on, 0.
    vLast.back()->nHeight = 3000000;
    EXPECT_EQ(GetPowMegaHashesPerSecond(), 0);
    vLast.back()->nHeight = 2999999;
    EXPECT_DOUBLE_EQ(GetPowMegaHashesPerSecond(), PowMegaHashesByFullWalk());
}

TEST_F(ChainEstimatesTest, PowSpacingStaysAtThirtyOverStakes)
{
    std::vector<CBlockIndexEntry*> vChain = MakeChain(20, true, nullptr, 9000);
    for (size_t i = 1; i < vChain.size(); i++)
        vChain[i]->nFlags |= ENTRY_PROOF_OF_STAKE;
    EXPECT_DOUBLE_EQ(GetPowMegaHashesPerSecond(), GetDifficulty(nullptr) * 4294.967296 / 30);
}

TEST_F(ChainEstimatesTest, StakeKernelsPerSecond)
{
    EXPECT_EQ(GetStakeKernelsPerSecond(), 0);  // no chain
    // Proof-of-work blocks between the stakes are passed over; the newest
    // 72 stakes count, over their 71 gaps.
    std::vector<CBlockIndexEntry*> vChain = MakeChain(200, true, nullptr, 10000);
    std::vector<CBlockIndexEntry*> vStakes;
    for (size_t i = 2; i < vChain.size(); i += 2) {
        vChain[i]->nFlags |= ENTRY_PROOF_OF_STAKE;
        vChain[i]->nBits = 0x1d00ffff;  // difficulty 1
        vStakes.push_back(vChain[i]);
    }
    const struct {
        size_t nTop;  // the best entry: vChain[nTop]
        double dExpected;
    } cases[] = {
        {1, 0},                                          // no stake
        {2, 0},                                          // one stake: no time between stakes
        {4, 2 * 4294967296.0 / 120},                     // two stakes 120 s apart
        {199, 72 * 4294967296.0 / (71 * 120)},           // 99 stakes
    };
    for (const auto& c : cases) {
        SetBest(vChain[c.nTop]);
        EXPECT_DOUBLE_EQ(GetStakeKernelsPerSecond(), c.dExpected) << c.nTop;
    }
    // Times that run backwards give a negative estimate.
    SetBest(vChain[6]);
    vChain[6]->nTime = vChain[2]->nTime - 240;
    EXPECT_DOUBLE_EQ(GetStakeKernelsPerSecond(), 3 * 4294967296.0 / -240);
}
