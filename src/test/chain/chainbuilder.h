// Real blocks for the chain and wallet tests, on the test network's rules:
// proof-of-work blocks on any parent, at chosen times, with chosen
// transactions and coin generation, so forks are one call each.
//
// While a builder lives the process is on the test network (its work limit
// and stake age), and its chain starts from the test network's genesis
// block, stored and indexed as the best chain. Block times default to the
// genesis time plus 120 s per height, which keeps every target at the
// limit: about 65,536 hashes per block not mined in an earlier run. Every
// coin generation carries the builder's own salt, so blocks of different
// builders never share a transaction id, also when the index outlives a
// test.
#ifndef QUORVELLA_TEST_CHAIN_CHAINBUILDER_H
#define QUORVELLA_TEST_CHAIN_CHAINBUILDER_H

#include "chain/bestchain.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "chain/genesis.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/txcheck.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "primitives/block.h"
#include "support/clock.h"
#include "test/chain/minednonces.h"
#include "test/chain/txfixtures.h"
#include "test/chain/txindexfixture.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TestChainBuilder
{
public:
    static constexpr int64_t nGenesisTime = GENESIS_TIME;
    static constexpr int64_t nSpacing = 120;
    // What each coin generation pays by default: the subsidy above height 0.
    static constexpr int64_t nCoinBaseValue = 3100000000;

    // Every coin generation pays to KeyScript(key); Spend signs with it.
    const CKey key = KeyFromNumber(7, true);
    // Height of every block made, and of the genesis.
    std::map<uint256, int> mapHeight;

    // Stores and indexes the genesis block; the caller's chain state is
    // empty and its index open.
    TestChainBuilder() : fTestNetBefore(fTestNet)
    {
        static uint32_t nSalts = 0;
        nSalt = ++nSalts;
        fTestNet = true;

        CBlock genesis = BuildGenesisBlock(TestNetParams());
        uint32_t nFile = 0, nBlockPos = 0;
        EXPECT_TRUE(WriteToDisk(genesis, nFile, nBlockPos));
        EXPECT_TRUE(AddToBlockIndex(genesis, nFile, nBlockPos, uint256()));
        EXPECT_EQ(pBestEntry, pGenesisEntry);
        mapHeight[GenesisHash()] = 0;
    }
    ~TestChainBuilder()
    {
        fTestNet = fTestNetBefore;
    }
    TestChainBuilder(const TestChainBuilder&) = delete;
    TestChainBuilder& operator=(const TestChainBuilder&) = delete;

    static int64_t DefaultTime(int nHeight) { return nGenesisTime + nSpacing * nHeight; }

    // A mined block on hashPrev (a block of this builder or an indexed
    // one): the coin generation (paying nValue, with nExtra in its script to
    // tell forks apart), then vtx; time nTime, by default DefaultTime of its
    // height. The coin generation's time is the block's.
    CBlock Make(const uint256& hashPrev, const std::vector<CTransaction>& vtx = {}, uint32_t nExtra = 0,
                int64_t nTime = 0, int64_t nValue = nCoinBaseValue)
    {
        const int nHeight = HeightOf(hashPrev) + 1;
        CBlock block;
        block.hashPrevBlock = hashPrev;
        block.nTime = static_cast<uint32_t>(nTime ? nTime : DefaultTime(nHeight));
        block.nBits = NetParams().bnWorkLimit.ToCompact();
        CTransaction coinbase;
        coinbase.nTime = block.nTime;
        coinbase.vin.push_back(CTxIn());
        coinbase.vin[0].scriptSig.AppendInteger(nHeight);
        coinbase.vin[0].scriptSig.AppendInteger(nSalt).AppendInteger(nExtra);
        coinbase.vout.push_back(CTxOut(nValue, KeyScript(key)));
        block.vtx.push_back(coinbase);
        block.vtx.insert(block.vtx.end(), vtx.begin(), vtx.end());
        Mine(block);
        mapHeight[block.GetHash()] = nHeight;
        return block;
    }

    // A chain of nLength blocks on hashPrev with default times; nExtra goes
    // into every coin generation.
    std::vector<CBlock> MakeChain(const uint256& hashPrev, int nLength, uint32_t nExtra = 0)
    {
        std::vector<CBlock> vBlocks;
        uint256 hash = hashPrev;
        for (int i = 0; i < nLength; i++) {
            vBlocks.push_back(Make(hash, {}, nExtra));
            hash = vBlocks.back().GetHash();
        }
        return vBlocks;
    }

    // Rebuilds the merkle root and takes the first nonce whose hash meets
    // nBits: the recorded one of test/chain/minednonces.h when the header
    // was mined before.
    static void Mine(CBlock& block)
    {
        block.hashMerkleRoot = block.BuildMerkleTree();
        ASSERT_TRUE(MineTestBlock(block)) << "no nonce meets the target";
    }

    // Output n of txFrom, less the fee, paid to KeyScript(key) and signed;
    // the time is txFrom's unless given.
    CTransaction Spend(const CTransaction& txFrom, uint32_t n, int64_t nFee = BASE_FEE_UNITS, uint32_t nTime = 0) const
    {
        CTransaction tx;
        tx.nTime = nTime ? nTime : txFrom.nTime;
        tx.vin.push_back(CTxIn(txFrom.GetHash(), n));
        tx.vout.push_back(CTxOut(txFrom.vout[n].nValue - nFee, KeyScript(key)));
        SignKeyInput(tx, 0, key);
        return tx;
    }

    // A proof-of-stake block on hashPrev (not mined, on no chain's rules)
    // staking the out-point at the network time, its stake paid to
    // KeyScript(key), signed.
    CBlock StakeBlock(const uint256& hashPrev, const COutPoint& prevout, uint32_t nNonce = 0) const
    {
        CBlock block;
        block.hashPrevBlock = hashPrev;
        block.nNonce = nNonce;
        block.nTime = static_cast<uint32_t>(NetworkTime());
        CTransaction coinbase;
        coinbase.nTime = block.nTime;
        coinbase.vin.push_back(CTxIn());
        coinbase.vin[0].scriptSig = CScript() << TestBytes(4, 1);
        coinbase.vout.push_back(CTxOut());
        CTransaction coinstake = TestCoinStake(prevout, 50);
        coinstake.nTime = block.nTime;
        coinstake.vout[1].scriptPubKey = KeyScript(key);
        block.vtx = {coinbase, coinstake};
        SignBlock(block);
        return block;
    }
    // Rebuilds the merkle root and signs the block hash with key.
    void SignBlock(CBlock& block) const
    {
        block.hashMerkleRoot = block.BuildMerkleTree();
        block.vchBlockSig.clear();
        EXPECT_TRUE(key.SignDer(block.GetHash(), block.vchBlockSig));
    }

    int HeightOf(const uint256& hash) const
    {
        auto it = mapHeight.find(hash);
        if (it != mapHeight.end())
            return it->second;
        auto itIndex = mapBlockIndex.find(hash);
        EXPECT_NE(itIndex, mapBlockIndex.end()) << "unknown parent " << hash.ToHex();
        return itIndex == mapBlockIndex.end() ? 0 : itIndex->second->nHeight;
    }

private:
    uint32_t nSalt;
    const bool fTestNetBefore;
};

// The fixture of the tests that build real chains: the empty chain state,
// index and pool of TxIndexTest, a builder with its genesis entry, and the
// clock a day after the genesis, so that the default block times are
// neither in the future nor old enough for the initial sync.
class BlockChainTest : public TxIndexTest
{
protected:
    std::unique_ptr<TestChainBuilder> builder;

    void SetUp() override
    {
        TxIndexTest::SetUp();
        builder.reset(new TestChainBuilder);
        SetFixedTime(TestChainBuilder::nGenesisTime + 86400);
    }
    void TearDown() override
    {
        builder.reset();
        TxIndexTest::TearDown();
    }
};

#endif  // QUORVELLA_TEST_CHAIN_CHAINBUILDER_H
