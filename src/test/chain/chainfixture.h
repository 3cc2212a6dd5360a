// The chain tests' fixture: empty chain state before and after each test, and
// small hand-built chains of index entries.
#ifndef QUORVELLA_TEST_CHAIN_CHAINFIXTURE_H
#define QUORVELLA_TEST_CHAIN_CHAINFIXTURE_H

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/orphans.h"
#include "common/netparams.h"
#include "support/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The walk back through pprev alone, and the locator built on it: what
// the skip entries must agree with.
inline const CBlockIndexEntry* SlowStepBack(const CBlockIndexEntry* pentry, int64_t nSteps)
{
    for (int64_t i = 0; pentry != nullptr && i < nSteps; i++)
        pentry = pentry->pprev;
    return pentry;
}

inline std::vector<uint256> SlowLocator(const CBlockIndexEntry* pentry)
{
    std::vector<uint256> vHave;
    int64_t nStep = 1;
    while (pentry != nullptr) {
        vHave.push_back(pentry->GetBlockHash());
        pentry = SlowStepBack(pentry, nStep);
        if (vHave.size() > 10)
            nStep *= 2;
    }
    vHave.push_back(GenesisHash());
    return vHave;
}

// Every indexed entry's skip is its ancestor at its height with the lowest
// set bit cleared (none for the genesis), and its locator is the slow one.
inline void ExpectSkipsFollowTheParents()
{
    for (const auto& item : mapBlockIndex) {
        const CBlockIndexEntry* pentry = item.second;
        const int nHeight = pentry->nHeight;
        const CBlockIndexEntry* pExpected =
            nHeight == 0 ? nullptr : SlowStepBack(pentry, nHeight - (nHeight & (nHeight - 1)));
        EXPECT_EQ(pentry->pskip, pExpected) << nHeight;
        EXPECT_EQ(CChainLocator(pentry).vHave, SlowLocator(pentry)) << nHeight;
    }
}

class ChainStateTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetChainState(); }
    void TearDown() override
    {
        ResetChainState();
        SetFixedTime(0);
    }

    static void ResetChainState()
    {
        for (auto& item : mapBlockIndex)
            delete item.second;
        mapBlockIndex.clear();
        ForgetBlockIndexEntries();
        while (!mapOrphanBlockPool.empty())
            DropOrphanBlock(mapOrphanBlockPool.begin()->first);
        pGenesisEntry = nullptr;
        pBestEntry = nullptr;
        hashBestChain = uint256();
        nBestHeight = -1;
        bestChainTrust = uint256();
        bnBestInvalidTrust = uint256();
        setSeenStakes.clear();
        fUseFastIndex = false;
        nCurrentBlockFile = 1;
        ClearHeightCache();
        PublishBestChain(0);
    }

    // A chain of nLength entries under made-up hashes (the genesis under the
    // current network's genesis hash, entry i under uint256(nSalt + i)),
    // linked both ways when fBest, with block times from vTimes (60 s apart
    // when vTimes is short). The first chain made becomes the best chain.
    static std::vector<CBlockIndexEntry*> MakeChain(int nLength, bool fBest = true,
                                                   CBlockIndexEntry* pfork = nullptr,
                                                   uint64_t nSalt = 1000,
                                                   const std::vector<int64_t>& vTimes = {})
    {
        std::vector<CBlockIndexEntry*> vChain;
        CBlockIndexEntry* pprev = pfork;
        for (int i = 0; i < nLength; i++) {
            bool fGenesis = pprev == nullptr;
            CBlockIndexEntry* pentry = InsertBlockIndexEntry(fGenesis ? GenesisHash() : uint256(nSalt + i));
            pentry->pprev = pprev;
            pentry->nHeight = fGenesis ? 0 : pprev->nHeight + 1;
            pentry->nTime = static_cast<uint32_t>(
                size_t(i) < vTimes.size() ? vTimes[i] : 1470831818 + 60 * int64_t(pentry->nHeight));
            pentry->nBits = 0x1e0fffff;
            if (fBest && pprev != nullptr)
                pprev->pnextBest = pentry;
            if (fGenesis)
                pGenesisEntry = pentry;
            vChain.push_back(pentry);
            pprev = pentry;
        }
        if (fBest)
            SetBest(pprev);
        return vChain;
    }

    static void SetBest(CBlockIndexEntry* pentry)
    {
        pBestEntry = pentry;
        hashBestChain = pentry->GetBlockHash();
        nBestHeight = pentry->nHeight;
        ClearHeightCache();
        PublishBestChain(pentry->GetBlockTime());
    }
};

#endif  // QUORVELLA_TEST_CHAIN_CHAINFIXTURE_H
