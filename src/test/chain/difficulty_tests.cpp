/*
 * Pins the compact-target arithmetic: which pairs of hash and nBits count as proof of work, where
 * the work and stake limits lie, and how far a target may ease as time passes. Expected targets
 * are mostly written as compact bits, so the rounding of that form is part of what is checked.
 */
#include "chain/difficulty.h"

#include "common/netparams.h"
#include "crypto/bignum.h"
#include "support/uint256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(ProofOfWork, TargetRangeAndHashBound)
{
    // 0x1e0fffff written out: 0x0fffff followed by 0x1e - 3 = 27 zero bytes.
    const uint256 hashTarget = uint256(std::string("00000fffff000000000000000000000000000000000000000000000000000000"));
    struct Case {
        uint256 hash;
        uint32_t nBits;
        bool fPass;
    } cases[] = {
        {hashTarget, 0x1e0fffff, true},  // equal to the target
        {hashTarget >> 1, 0x1e0fffff, true},
        {uint256(std::string("00000fffff000000000000000000000000000000000000000000000000000001")), 0x1e0fffff, false},
        {uint256(), 0x1e1fffff, false},  // easier than the limit
        {uint256(), 0x1e8fffff, false},  // the sign bit
        {uint256(), 0x00000000, false},  // zero
        {uint256(), 0x1d00ffff, true},   // harder than the limit is fine
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckProofOfWork(c.hash, c.nBits), c.fPass) << std::hex << c.nBits << " " << c.hash.ToHex();
    EXPECT_EQ(MainNetParams().bnWorkLimit.ToCompact(), 0x1e0fffffu);
    EXPECT_EQ(TestNetParams().bnWorkLimit.ToCompact(), 0x1f00ffffu);
}

namespace {

// Sixteen doublings below 0x1e0fffff, which leaves room for several steps before the cap.
const uint32_t nBase = 0x1c0fffff;

}  // namespace

TEST(Difficulty, StakeLimit)
{
    EXPECT_EQ(bnStakeLimit.ToCompact(), 0x1e0fffffu);
    EXPECT_EQ(bnStakeLimit.ToUint256(), ~uint256(0) >> 20);
}

// Doubled once, then again for every started day of a positive span, never
// above the limit.
TEST(Difficulty, RelaxTargetBits)
{
    // At 172801 s three days have started, so the target doubles four times: 0x0fffff * 16 =
    // 0xfffff0. Its top bit would read as the sign, so the exponent grows by one and the low byte
    // is lost, giving 0x1d00ffff.
    const struct {
        int64_t nSpan;
        uint32_t nExpected;
    } cases[] = {
        {-5, 0x1c1ffffe}, {0, 0x1c1ffffe},      {1, 0x1c3ffffc},      {86400, 0x1c3ffffc},
        {86401, 0x1c7ffff8}, {172800, 0x1c7ffff8}, {172801, 0x1d00ffff}, {10000000, 0x1e0fffff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelaxTargetBits(MainNetParams().bnWorkLimit, nBase, c.nSpan), c.nExpected) << c.nSpan;
        EXPECT_EQ(EasiestWorkBits(nBase, c.nSpan), c.nExpected) << c.nSpan;
        EXPECT_EQ(EasiestStakeBits(nBase, c.nSpan), c.nExpected) << c.nSpan;
    }
    // One doubling gives 0x0ffffe, just under the limit; a second would give 0x1ffffc and is cut
    // to the limit. The test network's higher limit lets that value stand.
    EXPECT_EQ(EasiestStakeBits(0x1e07ffff, 0), 0x1e0ffffeu);
    EXPECT_EQ(EasiestStakeBits(0x1e07ffff, 1), 0x1e0fffffu);
    EXPECT_EQ(RelaxTargetBits(TestNetParams().bnWorkLimit, 0x1e07ffff, 1), 0x1e1ffffcu);
}
