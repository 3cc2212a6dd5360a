/*
 * Exercises the global pools that hold transactions and blocks whose parents have not arrived.
 * Each pool maps a hash to the parked item and has a second map keyed by parent, and most checks
 * here are that storing, dropping and trimming change both together. For blocks, the total byte
 * count and the set of seen stakes have to follow as well. The fixtures empty the pools, since
 * entries left behind would upset the exact counts in later tests.
 */
#include "chain/orphans.h"

#include "test/chain/txfixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

class OrphanTxTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // Both maps go together; a parent entry left alone would name a transaction that is no
        // longer parked.
        mapOrphanTxPool.clear();
        mapOrphanTxPoolByPrev.clear();
    }
    // A distinct orphan for each n, spending from one made-up parent.
    static CTransaction Orphan(uint32_t n)
    {
        // The output index n is what makes each hash differ, while the parent stays the same.
        return TestTx({COutPoint(TestHash(0x77), n)}, {1});
    }
};

TEST_F(OrphanTxTest, SizeLimit)
{
    CTransaction tx = Orphan(0);
    // The limit is inclusive: exactly ORPHAN_TX_MAX_BYTES is stored, and one byte more, 5001, is
    // refused. Padding changes the transaction, so its hash is taken only afterwards.
    PadToSize(tx, ORPHAN_TX_MAX_BYTES);
    CLogTail tail;
    EXPECT_TRUE(StoreOrphanTx(tx));
    EXPECT_EQ(tail.Text(), "stored orphan tx " + tx.GetHash().ToHex().substr(0, 10) + " (mapsz 1)\n");

    CTransaction txLarge = Orphan(1);
    PadToSize(txLarge, ORPHAN_TX_MAX_BYTES + 1);
    CLogTail tailLarge;
    EXPECT_FALSE(StoreOrphanTx(txLarge));
    EXPECT_EQ(tailLarge.Text(),
              "ignoring large orphan tx (size: 5001, hash: " + txLarge.GetHash().ToHex().substr(0, 10) + ")\n");
    // Still the first transaction alone; the refused one left no entry.
    EXPECT_EQ(mapOrphanTxPool.size(), 1u);
}

TEST_F(OrphanTxTest, ParkedOnceAndIndexedByParent)
{
    const uint256 hashParent = TestHash(0x42);
    const uint256 hashOther = TestHash(0x43);
    // Three inputs but two distinct parents: hashParent is spent twice, yet its set holds the hash
    // once.
    const CTransaction tx = TestTx({COutPoint(hashParent, 0), COutPoint(hashOther, 3), COutPoint(hashParent, 2)}, {1});
    const uint256 hash = tx.GetHash();

    EXPECT_TRUE(StoreOrphanTx(tx));
    // Started after the first store, so it shows that storing a duplicate logs nothing.
    CLogTail tail;
    EXPECT_FALSE(StoreOrphanTx(tx));
    EXPECT_EQ(tail.Text(), "");
    ASSERT_EQ(mapOrphanTxPool.size(), 1u);
    ASSERT_EQ(mapOrphanTxPoolByPrev.size(), 2u);
    EXPECT_EQ(mapOrphanTxPoolByPrev[hashParent], std::set<uint256>{hash});
    EXPECT_EQ(mapOrphanTxPoolByPrev[hashOther], std::set<uint256>{hash});

    // A second orphan of the same parent shares its set.
    const CTransaction tx2 = TestTx({COutPoint(hashParent, 1)}, {2});
    EXPECT_TRUE(StoreOrphanTx(tx2));
    EXPECT_EQ(mapOrphanTxPoolByPrev[hashParent].size(), 2u);

    DropOrphanTx(hash);
    EXPECT_EQ(mapOrphanTxPool.count(hash), 0u);
    // The last child of hashOther is gone, so the key must go too, not stay with an empty set.
    // count() is used because operator[] would insert the key.
    EXPECT_EQ(mapOrphanTxPoolByPrev.count(hashOther), 0u);
    EXPECT_EQ(mapOrphanTxPoolByPrev[hashParent], std::set<uint256>{tx2.GetHash()});

    DropOrphanTx(hash);  // no longer parked: nothing happens
    DropOrphanTx(tx2.GetHash());
    EXPECT_TRUE(mapOrphanTxPool.empty());
    EXPECT_TRUE(mapOrphanTxPoolByPrev.empty());
}

TEST_F(OrphanTxTest, TrimToTheLimit)
{
    // Runs up to and including ORPHAN_TX_LIMIT, which parks one transaction too many.
    for (uint32_t n = 0; n <= ORPHAN_TX_LIMIT; n++)
        mapOrphanTxPool[Orphan(n).GetHash()] = Orphan(n);  // parked without the log line each
    // Filling the pool directly bypasses StoreOrphanTx, so the parent map has to be built by hand
    // for trimming to keep it in step.
    for (const auto& item : mapOrphanTxPool)
        mapOrphanTxPoolByPrev[TestHash(0x77)].insert(item.first);

    // The result is the number dropped: limit + 1 entries give 1, and a second call at the limit
    // gives 0.
    EXPECT_EQ(TrimOrphanTxs(ORPHAN_TX_LIMIT), 1u);
    EXPECT_EQ(mapOrphanTxPool.size(), ORPHAN_TX_LIMIT);
    EXPECT_EQ(TrimOrphanTxs(ORPHAN_TX_LIMIT), 0u);
    EXPECT_EQ(mapOrphanTxPoolByPrev[TestHash(0x77)].size(), ORPHAN_TX_LIMIT);

    EXPECT_EQ(TrimOrphanTxs(3), ORPHAN_TX_LIMIT - 3);
    EXPECT_EQ(mapOrphanTxPool.size(), 3u);
    EXPECT_EQ(TrimOrphanTxs(0), 3u);
    EXPECT_TRUE(mapOrphanTxPool.empty());
    EXPECT_TRUE(mapOrphanTxPoolByPrev.empty());
}

class OrphanBlockTest : public ::testing::Test
{
protected:
    // Park fills only this map, so clearing it is enough.
    void TearDown() override { mapOrphanBlockPool.clear(); }
    // Parks a block on hashPrev, by hash only, and returns it.
    static CBlock* Park(const uint256& hashPrev, uint32_t nNonce)
    {
        auto block = std::make_unique<CBlock>();
        block->hashPrevBlock = hashPrev;
        block->nNonce = nNonce;
        // The plain pointer is taken before the move empties block; it stays valid for as long as
        // the pool owns the block.
        CBlock* pblock = block.get();
        mapOrphanBlockPool[pblock->GetHash()] = std::move(block);
        return pblock;
    }
};

TEST_F(OrphanBlockTest, RootAndMissingAncestor)
{
    const uint256 hashMissing = TestHash(0x99);
    // The parent is not parked, so the walk ends at once: the block is its own root and its
    // hashPrevBlock is the missing ancestor.
    CBlock* pFirst = Park(hashMissing, 1);
    EXPECT_EQ(FindOrphanRoot(pFirst), pFirst->GetHash());
    EXPECT_EQ(FindOrphanMissingAncestor(pFirst), hashMissing);

    CBlock* pSecond = Park(pFirst->GetHash(), 2);
    CBlock* pThird = Park(pSecond->GetHash(), 3);
    Park(pFirst->GetHash(), 4);  // a side branch changes nothing
    // The walk goes from third to second to first and stops there, because 0x99 is not in the
    // pool.
    EXPECT_EQ(FindOrphanRoot(pThird), pFirst->GetHash());
    EXPECT_EQ(FindOrphanMissingAncestor(pThird), hashMissing);
}

// The pool's own copies: bounded in count, with the maps and the byte count
// kept in step.
class OrphanBlockPoolTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Dropped one at a time, not cleared, so that the parent map, the stakes and
        // nOrphanBlockBytes shrink with the pool and the next test starts from zero.
        while (!mapOrphanBlockPool.empty())
            DropOrphanBlock(mapOrphanBlockPool.begin()->first);
    }
    static CBlock Block(const uint256& hashPrev, uint32_t nNonce)
    {
        CBlock block;
        block.hashPrevBlock = hashPrev;
        block.nNonce = nNonce;
        return block;
    }
};

TEST_F(OrphanBlockPoolTest, BoundedByCountKeepingTheNewest)
{
    // Only the parent hash and nonce vary, both of fixed width, so every block here has this size
    // and the byte total is an exact multiple.
    const size_t nBytes = SerializedSize(Block(TestHash(1), 0), STREAM_NETWORK, CLIENT_NUMBER);
    // Seven parents are shared among all the blocks, so the parent map holds many entries under
    // one key; the nonce keeps the hashes distinct.
    for (uint32_t n = 0; n < ORPHAN_BLOCK_LIMIT; n++)
        StoreOrphanBlock(Block(TestHash(static_cast<unsigned char>(n % 7)), n));
    EXPECT_EQ(mapOrphanBlockPool.size(), ORPHAN_BLOCK_LIMIT);
    EXPECT_EQ(nOrphanBlockBytes, ORPHAN_BLOCK_LIMIT * nBytes);

    // Each block past the limit drops one other.
    for (uint32_t n = 0; n < 20; n++) {
        const CBlock* pblock = StoreOrphanBlock(Block(TestHash(9), 100000 + n));
        EXPECT_EQ(mapOrphanBlockPool.size(), ORPHAN_BLOCK_LIMIT);
        // The block just stored must never be the one dropped to make room for it.
        EXPECT_EQ(mapOrphanBlockPool.count(pblock->GetHash()), 1u);
    }
    EXPECT_EQ(mapOrphanBlockPoolByPrev.size(), ORPHAN_BLOCK_LIMIT);
    EXPECT_EQ(nOrphanBlockBytes, ORPHAN_BLOCK_LIMIT * nBytes);
    // Each pointer in the parent map must be the very object the pool owns, not merely an equal
    // block.
    for (const auto& item : mapOrphanBlockPoolByPrev)
        EXPECT_EQ(mapOrphanBlockPool.at(item.second->GetHash()).get(), item.second);
}

// A stop can leave blocks parked; they go with the pool's maps at exit, which
// LeakSanitizer checks in the sanitizer build.
TEST_F(OrphanBlockPoolTest, BlocksLeftParkedGoWithThePool)
{
    StoreOrphanBlock(Block(TestHash(1), 1));
    const CBlock* pchild = StoreOrphanBlock(Block(TestHash(1), 2));
    StoreOrphanBlock(Block(pchild->GetHash(), 3));
    // The pool owns the blocks, so this frees them; the parent map holds plain pointers and
    // clearing it frees nothing.
    mapOrphanBlockPool.clear();
    mapOrphanBlockPoolByPrev.clear();
    // Clearing the maps bypasses DropOrphanBlock, so the stakes and the byte count are reset by
    // hand.
    setSeenOrphanStakes.clear();
    nOrphanBlockBytes = 0;
}

TEST_F(OrphanBlockPoolTest, DropTakesTheStakeAndTheByPrevEntry)
{
    CBlock staked = Block(TestHash(1), 1);
    staked.vtx.push_back(TestCoinBase(CScript() << TestBytes(4, 1), 0));
    staked.vtx.push_back(TestCoinStake(COutPoint(TestHash(5), 2), 5));
    const CBlock* pstaked = StoreOrphanBlock(staked);
    // Shares the parent of the staked block, so the drop has to pick out one entry under that key
    // and leave the other.
    const CBlock* psibling = StoreOrphanBlock(Block(TestHash(1), 2));
    EXPECT_EQ(setSeenOrphanStakes.count(staked.GetProofOfStake()), 1u);

    // Destroys the pool's copy, so pstaked must not be used after this call.
    DropOrphanBlock(pstaked->GetHash());
    EXPECT_TRUE(setSeenOrphanStakes.empty());
    ASSERT_EQ(mapOrphanBlockPoolByPrev.count(TestHash(1)), 1u);
    EXPECT_EQ(mapOrphanBlockPoolByPrev.find(TestHash(1))->second, psibling);
    DropOrphanBlock(TestHash(3));  // not parked: nothing
    EXPECT_EQ(mapOrphanBlockPool.size(), 1u);
}

}  // namespace
