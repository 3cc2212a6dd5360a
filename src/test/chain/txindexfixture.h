// The fixture of the tests that read spent transactions through the index:
// an empty chain state and memory pool before and after each test, and
// transactions stored in the block files of the test's data directory with
// their index entries.
//
// The index lives as long as the test process, so each test stores
// transactions of its own (FreshSalt).
#ifndef QUORVELLA_TEST_CHAIN_TXINDEXFIXTURE_H
#define QUORVELLA_TEST_CHAIN_TXINDEXFIXTURE_H

#include "chain/blockfile.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "primitives/block.h"
#include "test/chain/chainfixture.h"
#include "test/chain/txfixtures.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <vector>

class TxIndexTest : public ChainStateTest
{
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        ClearMemPool();
        CTxDB txdb("cr+");  // the first accessor of the process creates the index
    }
    // The block files go with the test, so that a later test of the same
    // process starts from empty files; the index keeps its stale entries.
    void TearDown() override
    {
        ClearMemPool();
        for (uint32_t nFile = 1; boost::filesystem::exists(BlockFilePath(nFile)); nFile++)
            boost::filesystem::remove(BlockFilePath(nFile));
        ChainStateTest::TearDown();
    }
    static void ClearMemPool()
    {
        LOCK(mempool.cs);
        mempool.mapPoolTx.clear();
        mempool.mapPoolSpends.clear();
    }

    // A byte no other test of this process has used.
    static unsigned char FreshSalt()
    {
        static unsigned char c = 0x20;
        return c++;
    }

    // Stores the transactions, behind a coin generation and a coinstake (a
    // proof-of-stake block: reading it back whole needs no proof of work),
    // in a new block of time nTime, and writes an index entry for each of
    // them with every output unspent. The block, with its merkle root, is
    // left in blockRet.
    static std::vector<CDiskTxPos> StoreInBlock(const std::vector<CTransaction>& vtx, CBlock& blockRet,
                                                uint32_t nTime = 1000)
    {
        const unsigned char c = FreshSalt();
        CBlock& block = blockRet;
        block.SetNull();
        block.nTime = nTime;
        block.vtx.push_back(TestCoinBase(CScript() << TestBytes(4, c), 0));
        block.vtx.push_back(TestCoinStake(COutPoint(TestHash(c), 0), 5));
        block.vtx.insert(block.vtx.end(), vtx.begin(), vtx.end());
        block.hashMerkleRoot = block.BuildMerkleTree();

        uint32_t nFile, nBlockPos;
        EXPECT_TRUE(WriteToDisk(block, nFile, nBlockPos));
        uint32_t nTxPos = nBlockPos + 80 + 1;  // the header and a one-byte count
        std::vector<CDiskTxPos> vPos;
        CTxDB txdb("r+");
        for (const CTransaction& tx : block.vtx) {
            vPos.push_back(CDiskTxPos(nFile, nBlockPos, nTxPos));
            EXPECT_TRUE(txdb.UpdateTxIndex(tx.GetHash(), CTxIndexEntry(vPos.back(), tx.vout.size())));
            nTxPos += tx.SerializedSize();
        }
        vPos.erase(vPos.begin(), vPos.begin() + 2);
        return vPos;
    }
    static std::vector<CDiskTxPos> StoreInBlock(const std::vector<CTransaction>& vtx)
    {
        CBlock block;
        return StoreInBlock(vtx, block);
    }
};

#endif  // QUORVELLA_TEST_CHAIN_TXINDEXFIXTURE_H
