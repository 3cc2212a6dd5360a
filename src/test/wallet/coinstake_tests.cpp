#include "wallet/wallet.h"

#include "primitives/transaction.h"
#include "test/fixtures.h"
#include "test/wallet/walletfixture.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A wallet on a file of its own with one key.
class ReleaseCoinstakeTest : public ::testing::Test
{
protected:
    std::string strFile = FreshWalletFile();
    CKey keyMine = KeyFromNumber(1, true);
    CKey keyOther = KeyFromNumber(2, true);

    void SetUp() override { CWalletDB(strFile, "cr+"); }

    CScript Mine() const { return PayTo(KeyIdOf(keyMine)); }
    CScript Other() const { return PayTo(KeyIdOf(keyOther)); }

    // The entry stored under the id, with every output spent, in the wallet
    // and in its file.
    static CWalletTx& AddSpent(CWallet& wallet, uint32_t nTime, const std::vector<CTxOut>& vOut)
    {
        CTransaction tx;
        tx.nTime = nTime;
        tx.vin.push_back(CTxIn(FilledHash(0xee), nTime));
        tx.vout = vOut;
        CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
        wtx = CWalletTx(&wallet, tx);
        for (unsigned int i = 0; i < vOut.size(); i++)
            wtx.MarkSpent(i);
        EXPECT_TRUE(CWalletDB(wallet.strFileName).WriteTx(tx.GetHash(), wtx));
        return wtx;
    }

    // The spent flags of the entry as the file holds it.
    std::vector<char> StoredFlags(const uint256& hash) const
    {
        CWalletTx wtx;
        EXPECT_TRUE(CWalletDB(strFile).Read(std::make_pair(std::string("tx"), hash), wtx));
        return wtx.vSpentFlags;
    }
};

CTransaction Spending(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
{
    CTransaction tx;
    tx.nTime = 5000;
    for (const COutPoint& prevout : vPrevOut)
        tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    tx.vout = vOut;
    return tx;
}

}  // namespace

TEST_F(ReleaseCoinstakeTest, OwnCoinsOfADisconnectedCoinstakeAreFreedAndWritten)
{
    CWallet wallet(strFile);
    ASSERT_TRUE(wallet.AddKey(keyMine));
    const CWalletTx& wtxA = AddSpent(wallet, 1000, {CTxOut(50, Mine())});
    const CWalletTx& wtxB = AddSpent(wallet, 1001, {CTxOut(70, Mine()), CTxOut(30, Other())});
    const uint256 hashA = wtxA.GetHash(), hashB = wtxB.GetHash();
    const std::vector<char> vAllSpent = {1}, vBothSpent = {1, 1};

    // Spending the same coins, but not a coinstake; a coinstake of foreign
    // coins: nothing changes.
    const CTransaction txPlain = Spending({{hashA, 0}, {hashB, 0}}, {CTxOut(100, Other())});
    const CTransaction txForeign = Spending({{FilledHash(0x55), 0}}, {CTxOut(), CTxOut(100, Other())});
    ASSERT_TRUE(txForeign.IsCoinStake());
    for (const CTransaction& tx : {txPlain, txForeign}) {
        wallet.ReleaseCoinstakeInputs(tx);
        EXPECT_EQ(wtxA.vSpentFlags, vAllSpent);
        EXPECT_EQ(wtxB.vSpentFlags, vBothSpent);
    }

    // The own coinstake frees its own coins in memory and in the file; the
    // foreign output it spent, an output index beyond the entry and a
    // foreign coin stay as they were.
    const CTransaction txStake =
        Spending({{hashA, 0}, {hashB, 0}, {hashB, 1}, {hashB, 7}, {FilledHash(0x55), 0}},
                 {CTxOut(), CTxOut(130, Mine())});
    ASSERT_TRUE(txStake.IsCoinStake());
    wallet.ReleaseCoinstakeInputs(txStake);
    EXPECT_EQ(wtxA.vSpentFlags, std::vector<char>({0}));
    EXPECT_EQ(wtxB.vSpentFlags, std::vector<char>({0, 1}));
    EXPECT_EQ(StoredFlags(hashA), std::vector<char>({0}));
    EXPECT_EQ(StoredFlags(hashB), std::vector<char>({0, 1}));
    EXPECT_EQ(wallet.mapWallet.size(), 2u);
}
