#include "chain/retarget.h"

#include "chain/blockindex.h"
#include "support/uint256.h"
#include "test/chain/stakefixture.h"
#include "test/chain/txfixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const uint32_t nTime0 = 1700000000;
const uint32_t nBase = 0x1c0fffff;
const uint32_t nFlagStake = ENTRY_PROOF_OF_STAKE;

}  // namespace

class RetargetTest : public StakeChainTest
{
};

// The first and the second block of a kind get the limit; the genesis entry
// never counts as a block of a kind.
TEST_F(RetargetTest, FirstBlocksOfAKindGetTheLimit)
{
    EXPECT_EQ(ComputeNextTargetBits(nullptr, false), 0x1e0fffffu);
    EXPECT_EQ(ComputeNextTargetBits(nullptr, true), 0x1e0fffffu);

    CBlockIndexEntry* pGenesis = AddEntry(TestHash(0), nullptr, nTime0, 0, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pGenesis, false), 0x1e0fffffu);
    CBlockIndexEntry* pA = AddEntry(TestHash(1), pGenesis, nTime0 + 60, 0, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pA, false), 0x1e0fffffu);
    CBlockIndexEntry* pB = AddEntry(TestHash(2), pA, nTime0 + 120, 0, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pB, false), nBase);

    // Proof-of-work blocks only: the first and second stake blocks get the
    // stake limit, whatever the work blocks carry.
    EXPECT_EQ(ComputeNextTargetBits(pB, true), 0x1e0fffffu);
    CBlockIndexEntry* pS1 = AddEntry(TestHash(3), pB, nTime0 + 180, nFlagStake, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pS1, true), 0x1e0fffffu);
    CBlockIndexEntry* pS2 = AddEntry(TestHash(4), pS1, nTime0 + 240, nFlagStake, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pS2, true), nBase);
    // The work blocks still follow B and A.
    EXPECT_EQ(ComputeNextTargetBits(pS2, false), nBase);

    // A genesis entry flagged as a stake block does not count either.
    CBlockIndexEntry* pStakeGenesis = AddEntry(TestHash(10), nullptr, nTime0, nFlagStake, nBase);
    CBlockIndexEntry* pT = AddEntry(TestHash(11), pStakeGenesis, nTime0 + 60, nFlagStake, nBase);
    EXPECT_EQ(ComputeNextTargetBits(pT, true), 0x1e0fffffu);
}

// The target of the latest block of the kind times (1140 + 2 * spacing) /
// 1260, with the spacing between the two latest blocks of the kind; blocks of
// the other kind in between play no part.
TEST_F(RetargetTest, RetargetBySpacing)
{
    const struct {
        int64_t nSpacing;
        uint32_t nBits;
        uint32_t nExpected;
    } cases[] = {
        {0, nBase, 0x1c0e79e6},      // * 1140 / 1260
        {1, nBase, 0x1c0e8067},
        {60, nBase, nBase},          // kept
        {61, nBase, 0x1c10067f},
        {600, nBase, 0x1c1db6d9},
        {-30, nBase, nBase},         // negative spacing counts as 60
        {-100000, nBase, nBase},
        {60, 0x1e0ffff0, 0x1e0ffff0},  // just below the limit
        {120, 0x1e0ffff0, 0x1e0fffff}, // above the limit: the limit
        {60, 0, 0x1e0fffff},           // a zero target: the limit
        {60, 0x1c8fffff, 0x1e0fffff},  // a negative target: the limit
    };
    for (bool fProofOfStake : {false, true}) {
        const uint32_t nKind = fProofOfStake ? nFlagStake : 0;
        const uint32_t nOther = fProofOfStake ? 0 : nFlagStake;
        for (const auto& c : cases) {
            ResetChainState();
            CBlockIndexEntry* p = AddEntry(TestHash(0), nullptr, nTime0, 0, nBase);
            p = AddEntry(TestHash(1), p, nTime0 + 1000, nKind, 0x1b00ffff);
            p = AddEntry(TestHash(2), p, nTime0 + 1010, nOther, 0x1d00ffff);
            p = AddEntry(TestHash(3), p, static_cast<uint32_t>(nTime0 + 1000 + c.nSpacing), nKind, c.nBits);
            p = AddEntry(TestHash(4), p, nTime0 + 5000, nOther, 0x1d00ffff);
            EXPECT_EQ(ComputeNextTargetBits(p, fProofOfStake), c.nExpected)
                << "spacing " << c.nSpacing << " bits " << std::hex << c.nBits << " stake " << fProofOfStake;
        }
    }
}

