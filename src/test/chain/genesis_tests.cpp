#include "chain/genesis.h"

#include "chain/blockindex.h"
#include "chain/checkpoints.h"
#include "chain/difficulty.h"
#include "chain/kernel.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "support/util.h"

#include <gtest/gtest.h>

namespace
{

class Genesis : public ::testing::TestWithParam<bool>
{
protected:
    void TearDown() override { fTestNet = false; }
};

}  // namespace

// The transaction as bytes, written out by hand: its double SHA-256 is the
// recorded merkle root, which a one-transaction tree has as its root.
TEST(GenesisTransaction, BytesIdAndRootAgree)
{
    const CBlock block = BuildGenesisBlock(MainNetParams());
    ASSERT_EQ(block.vtx.size(), 1u);
    const std::string strText = "Genesis of Quorvella. 8/10/2016";
    std::string strHex = "01000000" "ca1cab57" "01" + std::string(64, '0') + "ffffffff";
    strHex += "23" "00" "012a" "1f" + BytesToHex(strText);
    strHex += "ffffffff" "01" "0000000000000000" "00" "00000000";
    const std::vector<unsigned char> vchTx = HexToBytes(strHex);
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << block.vtx[0];
    EXPECT_EQ(std::vector<unsigned char>(ss.begin(), ss.end()), vchTx);

    const uint256 hashRoot{std::string(GENESIS_MERKLE_ROOT_HEX)};
    EXPECT_EQ(DoubleSha256(vchTx.begin(), vchTx.end()), hashRoot);
    EXPECT_EQ(block.vtx[0].GetHash(), hashRoot);
    EXPECT_EQ(block.hashMerkleRoot, hashRoot);
    EXPECT_EQ(block.vtx[0].vout[0].nValue, 0);
    EXPECT_TRUE(block.vtx[0].vout[0].scriptPubKey.empty());
}

TEST_P(Genesis, RecordedHashMeetsTheNetworkLimitAndMatchesTheHeader)
{
    const bool fTest = GetParam();
    fTestNet = fTest;
    const CBlock block = BuildGenesisBlock(NetParams());

    EXPECT_EQ(block.nVersion, 1);
    EXPECT_EQ(block.hashPrevBlock, uint256());
    EXPECT_EQ(block.nTime, 1470831818u);
    EXPECT_EQ(block.nBits, fTest ? 0x1f00ffffu : 0x1e0fffffu);
    EXPECT_EQ(block.nBits, NetParams().bnWorkLimit.ToCompact());
    EXPECT_TRUE(block.vchBlockSig.empty());

    const uint256 hash = block.GetHash();
    EXPECT_EQ(hash, fTest ? hashGenesisBlockTestNet : hashGenesisBlock);
    EXPECT_EQ(hash, GenesisHash());
    EXPECT_TRUE(CheckProofOfWork(hash, block.nBits));
    // The nonce is the smallest: the one before it misses the target.
    CBlock blockBefore = block;
    blockBefore.nNonce--;
    EXPECT_TRUE(blockBefore.GetHash() > CBigNum().FromCompact(block.nBits).ToUint256());
}

// The genesis at height 0 of both checkpoint tables: the hard checkpoint is
// its hash, the modifier checkpoint the checksum its index entry gets.
TEST_P(Genesis, FillsTheCheckpointTablesAtHeightZero)
{
    const bool fTest = GetParam();
    fTestNet = fTest;
    const uint256 hash = GenesisHash();
    EXPECT_EQ(NetParams().mapHardCheckpoints.at(0), hash);

    CBlockIndexEntry entry;
    entry.phashBlock = &hash;
    entry.nFlags = ENTRY_STAKE_MODIFIER | ((hash.begin()[0] & 1) ? uint32_t(ENTRY_STAKE_ENTROPY) : 0u);
    const uint32_t nChecksum = ComputeStakeModifierChecksum(&entry);
    EXPECT_EQ(NetParams().mapModifierCheckpoints.at(0), nChecksum);
    EXPECT_TRUE(MatchesModifierCheckpoint(0, nChecksum));
    EXPECT_FALSE(MatchesModifierCheckpoint(0, nChecksum ^ 1));
}

INSTANTIATE_TEST_SUITE_P(BothNetworks, Genesis, ::testing::Bool());
