#include "chain/difficulty.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProofOfWork, TargetRangeAndHashBound)
{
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
    EXPECT_EQ(bnWorkLimit.ToCompact(), 0x1e0fffffu);
    EXPECT_EQ(bnWorkLimitTestNet.ToCompact(), 0x1f00ffffu);
}
