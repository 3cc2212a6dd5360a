// The fixture of the coin selection and payment tests: a wallet on a file of
// its own with one key, seeded draws, and a best chain of index entries in
// which wallet transactions are anchored at chosen depths.
#ifndef QUORVELLA_TEST_WALLET_COINFIXTURE_H
#define QUORVELLA_TEST_WALLET_COINFIXTURE_H

#include "chain/mempool.h"
#include "primitives/block.h"
#include "test/chain/txindexfixture.h"
#include "test/fixtures.h"
#include "test/wallet/walletfaults.h"
#include "test/wallet/walletfixture.h"
#include "wallet/coinselection.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

constexpr int64_t COIN = 100000000;

// Draws from a seeded generator, the same sequence on every run.
class CSeededRandom : public CSelectionRandom
{
public:
    explicit CSeededRandom(uint32_t nSeed) : gen(nSeed) {}
    void Seed(uint32_t nSeed) { gen.seed(nSeed); }
    int IntBelow(int n) override { return n == 0 ? 0 : static_cast<int>(gen() % static_cast<uint32_t>(n)); }
    bool CoinFlip() override { return (gen() & 1) != 0; }

private:
    std::mt19937 gen;
};

// A best chain of heights 0 to 40: a transaction anchored at depth d lies in
// the block at height 41 - d, beside the others anchored there.
class CoinWalletTest : public TxIndexTest
{
protected:
    CKey keyMine = KeyFromNumber(1, true);
    CKey keyOther = KeyFromNumber(2, true);
    CSeededRandom random{1};
    CWallet wallet{NewWalletFile()};
    std::vector<CBlockIndexEntry*> vChain;
    std::map<int, std::vector<uint256>> mapAnchored;  // depth -> wallet transactions there
    uint32_t nNextTime = 1000;

    void SetUp() override
    {
        TxIndexTest::SetUp();
        ASSERT_TRUE(wallet.AddKey(keyMine));
        wallet.pSelectionRandom = &random;
        vChain = MakeChain(41);
    }
    void TearDown() override
    {
        nTransactionFee = 10000000;
        fUnlockedForStakingOnly = false;
        nIgnoreInputsBelow = 0;
        TxIndexTest::TearDown();
    }

    CScript Mine() const { return PayTo(KeyIdOf(keyMine)); }
    CScript Other() const { return PayTo(KeyIdOf(keyOther)); }

    // A transaction with an input per out-point (a made-up one when none)
    // and the outputs given; each gets a time of its own, so its own id.
    CTransaction Tx(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
    {
        return MadeUpTx(nNextTime++, vPrevOut, vOut);
    }

    // Stores the transaction in mapWallet at that depth (0: pooled, -1:
    // nowhere); the block there is rebuilt with it and every transaction in
    // it anchored again.
    CWalletTx& Add(const CTransaction& tx, int nDepth)
    {
        const uint256 hash = tx.GetHash();
        CWalletTx& wtx = wallet.mapWallet[hash];
        wtx = CWalletTx(&wallet, tx);
        if (nDepth == 0) {
            LOCK(mempool.cs);
            mempool.insert(hash, tx);
        }
        if (nDepth > 0) {
            std::vector<uint256>& vHashes = mapAnchored[nDepth];
            vHashes.push_back(hash);
            CBlock block;
            for (const uint256& hashTx : vHashes)
                block.vtx.push_back(wallet.mapWallet[hashTx]);
            CBlockIndexEntry* pentry = vChain[41 - nDepth];
            pentry->hashMerkleRoot = block.BuildMerkleTree();
            for (size_t i = 0; i < vHashes.size(); i++) {
                CWalletTx& wtxThere = wallet.mapWallet[vHashes[i]];
                wtxThere.hashBlock = pentry->GetBlockHash();
                wtxThere.nIndexInBlock = static_cast<int32_t>(i);
                wtxThere.vBranch = block.GetMerkleBranch(static_cast<int>(i));
                wtxThere.fBranchChecked = false;
            }
        }
        EXPECT_EQ(wtx.ChainDepth(), nDepth);
        return wtx;
    }

    // A coin of nValue to the wallet at that depth. An own coin comes from a
    // transaction that spends an (already spent) output of the wallet, so it
    // debits the wallet; its parent is 10 deep.
    CWalletTx& Coin(int64_t nValue, int nDepth, bool fOwn = false, uint32_t nTime = 0)
    {
        std::vector<COutPoint> vPrevOut;
        if (fOwn) {
            CWalletTx& wtxParent = Add(Tx({}, {CTxOut(nValue + COIN, Mine())}), 10);
            wtxParent.MarkSpent(0);
            vPrevOut.push_back(COutPoint(wtxParent.GetHash(), 0));
        }
        CTransaction tx = Tx(vPrevOut, {CTxOut(nValue, Mine())});
        if (nTime)
            tx.nTime = nTime;
        CWalletTx& wtx = Add(tx, nDepth);
        if (fOwn && nDepth == 0)
            wtx.vSupportingTxs.push_back(wallet.mapWallet[vPrevOut[0].hash]);
        return wtx;
    }
};

#endif  // QUORVELLA_TEST_WALLET_COINFIXTURE_H
