#include "wallet/wallet.h"

#include "chain/blockaccept.h"
#include "chain/blockindex.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "test/chain/chainbuilder.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"
#include "test/wallet/walletfixture.h"
#include "wallet/accountentry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A wallet with one key, and a best chain of heights 0 to 40 whose blocks
// each hold one transaction: anchoring a transaction at height h gives it
// depth 41 - h.
class WalletTest : public ChainStateTest
{
protected:
    CKey keyMine = KeyFromNumber(1, true);
    CKey keyOther = KeyFromNumber(2, true);
    CWallet wallet;
    std::vector<CBlockIndexEntry*> vChain;
    std::vector<uint256> vPooled;
    uint32_t nNextTime = 1000;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        ASSERT_TRUE(wallet.AddKey(keyMine));
        vChain = MakeChain(41);
    }
    void TearDown() override
    {
        for (const uint256& hash : vPooled)
            mempool.removeTx(mempool.Lookup(hash));
        fRequireConfirmedChange = false;
        nIgnoreInputsBelow = 0;
        ChainStateTest::TearDown();
    }

    CScript Mine() const { return PayTo(KeyIdOf(keyMine)); }
    CScript Other() const { return PayTo(KeyIdOf(keyOther)); }

    // A transaction with an input per out-point (a made-up one when none)
    // and the outputs given; each gets a time of its own, so its own id.
    CTransaction Tx(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
    {
        return MadeUpTx(nNextTime++, vPrevOut, vOut);
    }
    CTransaction CoinBase(int64_t nValue)
    {
        CTransaction tx;
        tx.nTime = nNextTime++;
        tx.vin.push_back(CTxIn());
        tx.vin[0].scriptSig = CScript() << std::vector<unsigned char>{1, 2};
        tx.vout.push_back(CTxOut(nValue, Mine()));
        return tx;
    }
    CTransaction CoinStake(const COutPoint& prevout, int64_t nValue)
    {
        return Tx({prevout}, {CTxOut(), CTxOut(nValue, Mine())});
    }

    // Puts the transaction into the block at that depth of the best chain.
    static void Anchor(CAnchoredTx& tx, CBlockIndexEntry* pentry)
    {
        tx.hashBlock = pentry->GetBlockHash();
        tx.vBranch.clear();
        tx.nIndexInBlock = 0;
        pentry->hashMerkleRoot = tx.GetHash();
    }
    CBlockIndexEntry* AtDepth(int nDepth) const { return vChain[41 - nDepth]; }

    // Adds to mapWallet, anchored at that depth (0: pooled, -1: nowhere).
    CWalletTx& Add(const CTransaction& tx, int nDepth)
    {
        CWalletTx wtx(&wallet, tx);
        if (nDepth > 0)
            Anchor(wtx, AtDepth(nDepth));
        if (nDepth == 0) {
            LOCK(mempool.cs);
            mempool.insert(tx.GetHash(), tx);
            vPooled.push_back(tx.GetHash());
        }
        CWalletTx& stored = wallet.mapWallet[tx.GetHash()];
        stored = wtx;
        EXPECT_EQ(stored.ChainDepth(), nDepth);
        return stored;
    }
};

TEST_F(WalletTest, OwnershipDebitCreditAndChange)
{
    const CWalletTx& wtxIn = Add(Tx({}, {CTxOut(500000, Mine()), CTxOut(9, Other())}), 5);
    EXPECT_TRUE(wallet.IsMine(wtxIn));
    nIgnoreInputsBelow = 1000000;
    EXPECT_FALSE(wallet.IsMine(wtxIn));
    EXPECT_EQ(wallet.GetCredit(wtxIn), 500000);
    nIgnoreInputsBelow = 0;

    const uint256 hashIn = wtxIn.GetHash();
    const CTransaction txSpend = Tx({COutPoint(hashIn, 0), COutPoint(hashIn, 1), COutPoint(hashIn, 2),
                                     COutPoint(FilledHash(7), 0)},
                                    {CTxOut(300000, Mine()), CTxOut(100000, Other())});
    EXPECT_TRUE(wallet.IsMine(txSpend.vin[0]));
    EXPECT_FALSE(wallet.IsMine(txSpend.vin[1]));  // not our output
    EXPECT_FALSE(wallet.IsMine(txSpend.vin[2]));  // beyond the outputs
    EXPECT_FALSE(wallet.IsMine(txSpend.vin[3]));  // not a wallet transaction
    EXPECT_EQ(wallet.GetDebit(txSpend), 500000);
    EXPECT_EQ(wallet.GetCredit(txSpend), 300000);
    // An own output without a label is change; with one it is not.
    EXPECT_EQ(wallet.GetChange(txSpend), 300000);
    wallet.mapAddressBook[KeyIdOf(keyMine)] = "savings";
    EXPECT_EQ(wallet.GetChange(txSpend), 0);
}

TEST_F(WalletTest, AmountsOutOfRangeThrow)
{
    struct Case {
        std::vector<CTxOut> vOut;
        const char* pszCreditError;
    };
    const Case cases[] = {
        {{CTxOut(MAX_MONEY + 1, Other())}, "CWallet::GetCredit() : value out of range"},
        {{CTxOut(-1, Other())}, "CWallet::GetCredit() : value out of range"},
        {{CTxOut(MAX_MONEY, Mine()), CTxOut(1, Mine())}, "CWallet::GetCredit() : value out of range"},
        {{CTxOut(INT64_MAX, Other())}, "CWallet::GetCredit() : value out of range"},
    };
    for (const Case& test : cases) {
        const CTransaction tx = Tx({}, test.vOut);
        try {
            wallet.GetCredit(tx);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), test.pszCreditError);
        }
        EXPECT_THROW(wallet.GetChange(tx), std::runtime_error);
    }

    // Debits of inputs at MAX_MONEY each.
    const CWalletTx& wtxBig = Add(Tx({}, {CTxOut(MAX_MONEY, Mine()), CTxOut(MAX_MONEY, Mine())}), -1);
    const CTransaction txSpend = Tx({COutPoint(wtxBig.GetHash(), 0), COutPoint(wtxBig.GetHash(), 1)}, {});
    try {
        wallet.GetDebit(txSpend);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWallet::GetDebit() : value out of range");
    }
    EXPECT_THROW(wtxBig.GetAvailableCredit(), std::runtime_error);
}

TEST_F(WalletTest, BalancesThrowInsteadOfOverflowing)
{
    // Enough coins at MAX_MONEY each to pass the int64 range many times over.
    for (int i = 0; i < 100; i++) {
        CTransaction tx = Tx({}, {CTxOut(MAX_MONEY, Mine())});
        CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
        wtx = CWalletTx(&wallet, tx);
        Anchor(wtx, AtDepth(1 + i % 40));
    }
    try {
        wallet.SumTrustedBalance();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWallet::SumTrustedBalance() : value out of range");
    }
}

TEST_F(WalletTest, CachedAmountsAndWhatInvalidatesThem)
{
    CWalletTx& wtx = Add(Tx({}, {CTxOut(5, Other()), CTxOut(3, Mine())}), 5);
    EXPECT_EQ(wtx.GetCredit(), 3);
    EXPECT_EQ(wtx.GetAvailableCredit(), 3);

    // A new key does not reach the caches until they are cleared.
    ASSERT_TRUE(wallet.AddKey(keyOther));
    EXPECT_EQ(wtx.GetCredit(), 3);
    EXPECT_EQ(wtx.GetAvailableCredit(), 3);
    EXPECT_EQ(wtx.GetCredit(false), 8);
    EXPECT_EQ(wtx.GetCredit(), 8);  // the uncached reading filled the cache
    wallet.ClearCachedAmounts();
    EXPECT_EQ(wtx.GetAvailableCredit(), 8);

    // Marking a spend renews the available credit only.
    wtx.MarkSpent(0);
    EXPECT_EQ(wtx.GetAvailableCredit(), 3);
    EXPECT_EQ(wtx.GetCredit(), 8);
    wtx.MarkUnspent(0);
    EXPECT_EQ(wtx.GetAvailableCredit(), 8);
    EXPECT_TRUE(wtx.MergeSpentFlags({1, 1}));
    EXPECT_EQ(wtx.GetAvailableCredit(), 0);

    // Binding clears all four.
    ASSERT_TRUE(wallet.AddKey(KeyFromNumber(3, true)));
    wtx.vout[0].nValue = 6;
    wtx.BindWallet(&wallet);
    EXPECT_EQ(wtx.GetCredit(), 9);
}

TEST_F(WalletTest, ImmatureGenerationsHaveNoCreditUntilMature)
{
    const CWalletTx& wtxStake = Add(CoinStake(COutPoint(FilledHash(9), 0), 70), 29);
    EXPECT_EQ(wtxStake.BlocksToMaturity(), 1);
    EXPECT_EQ(wtxStake.GetCredit(), 0);
    EXPECT_EQ(wtxStake.GetAvailableCredit(), 0);

    CWalletTx& wtxMature = Add(CoinStake(COutPoint(FilledHash(9), 1), 80), 30);
    wtxMature.vout.push_back(CTxOut(5, Mine()));
    EXPECT_EQ(wtxMature.GetCredit(), 85);
    wtxMature.MarkSpent(1);
    EXPECT_EQ(wtxMature.GetAvailableCredit(), 5);
}

TEST_F(WalletTest, AmountsOfGenerationsAndStakes)
{
    DestinationAmounts listReceived, listSent;
    int64_t nFee = -1;
    std::string strAccount;
    const CWalletTx& wtxBase = Add(CoinBase(50), 40);
    wtxBase.GetAmounts(listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(nFee, 0);
    EXPECT_TRUE(listSent.empty());
    EXPECT_EQ(listReceived, (DestinationAmounts{{CDestination(KeyIdOf(keyMine)), 50}}));

    // An own coinstake: its stake outputs are change while the key has no label.
    const CWalletTx& wtxStake = Add(CoinStake(COutPoint(wtxBase.GetHash(), 0), 58), 31);
    wtxStake.GetAmounts(listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(nFee, -8);
    EXPECT_TRUE(listSent.empty());
    EXPECT_TRUE(listReceived.empty());

    wallet.mapAddressBook[KeyIdOf(keyMine)] = "stakes";
    wtxStake.GetAmounts(listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(listSent, (DestinationAmounts{{CDestination(KeyIdOf(keyMine)), 58}}));
    EXPECT_EQ(listReceived, listSent);

    int64_t nReceived, nSent;
    wtxStake.SumAccountAmounts("stakes", nReceived, nSent, nFee);
    EXPECT_EQ(nReceived, 58);
    EXPECT_EQ(nSent, 0);  // sent from the account "", not "stakes"
    wtxStake.SumAccountAmounts("", nReceived, nSent, nFee);
    EXPECT_EQ(nReceived, 0);
    EXPECT_EQ(nSent, 58);
    EXPECT_EQ(nFee, -8);
}

TEST_F(WalletTest, UnlabelledReceiptsCountForTheEmptyAccountOnly)
{
    const CWalletTx& wtx = Add(Tx({}, {CTxOut(4, Mine())}), 3);
    int64_t nReceived, nSent, nFee;
    wtx.SumAccountAmounts("", nReceived, nSent, nFee);
    EXPECT_EQ(nReceived, 4);
    wtx.SumAccountAmounts("savings", nReceived, nSent, nFee);
    EXPECT_EQ(nReceived, 0);
}

TEST_F(WalletTest, PoolOnlyPaymentsNeedTheirAncestorsCarried)
{
    CWalletTx& wtxIn = Add(Tx({}, {CTxOut(100, Mine())}), 5);
    const CTransaction txPay = Tx({COutPoint(wtxIn.GetHash(), 0)}, {CTxOut(60, Mine()), CTxOut(39, Other())});
    CWalletTx& wtxPay = Add(txPay, 0);
    EXPECT_FALSE(wtxPay.CountsAsConfirmed());  // the confirmed parent is not carried
    wtxPay.vSupportingTxs.push_back(wtxIn);
    EXPECT_TRUE(wtxPay.CountsAsConfirmed());
    fRequireConfirmedChange = true;
    EXPECT_FALSE(wtxPay.CountsAsConfirmed());
    fRequireConfirmedChange = false;

    // A pooled payment that the wallet did not pay into.
    EXPECT_FALSE(Add(Tx({}, {CTxOut(1, Mine())}), 0).CountsAsConfirmed());
    // Neither in the chain nor pooled.
    EXPECT_FALSE(Add(Tx({}, {CTxOut(1, Mine())}), -1).CountsAsConfirmed());
    // Not final: a lock time ahead with an input that is not final.
    CTransaction txLocked = Tx({}, {CTxOut(1, Mine())});
    txLocked.nLockTime = 1000;
    txLocked.vin[0].nSequence = 0;
    EXPECT_FALSE(Add(txLocked, 3).CountsAsConfirmed());

    // An unconfirmed carried ancestor must itself be an own pooled payment
    // whose own ancestors are carried.
    CWalletTx& wtxMid = Add(Tx({COutPoint(wtxIn.GetHash(), 0)}, {CTxOut(90, Mine())}), 0);
    CWalletTx& wtxTop = Add(Tx({COutPoint(wtxMid.GetHash(), 0)}, {CTxOut(80, Mine())}), 0);
    wtxTop.vSupportingTxs = {wtxMid};
    EXPECT_FALSE(wtxTop.CountsAsConfirmed());
    wtxTop.vSupportingTxs = {wtxMid, wtxIn};
    EXPECT_TRUE(wtxTop.CountsAsConfirmed());
}

TEST_F(WalletTest, TheFiveBalances)
{
    CWalletTx& wtxIn = Add(Tx({}, {CTxOut(100, Mine())}), 5);
    Add(CoinBase(50), 3);
    Add(CoinStake(COutPoint(FilledHash(1), 0), 70), 3);
    Add(CoinStake(COutPoint(FilledHash(2), 0), 80), 30);
    Add(Tx({}, {CTxOut(7, Mine())}), -1);
    CWalletTx& wtxPay = Add(Tx({COutPoint(wtxIn.GetHash(), 0)}, {CTxOut(60, Mine()), CTxOut(39, Other())}), 0);
    wtxPay.vSupportingTxs.push_back(wtxIn);
    wtxIn.MarkSpent(0);
    // A coin generation in a block that left the best chain counts nowhere.
    std::vector<CBlockIndexEntry*> vFork = MakeChain(2, false, vChain[38], 5000);
    CWalletTx& wtxGone = Add(CoinBase(1000), -1);
    Anchor(wtxGone, vFork[1]);
    EXPECT_EQ(wtxGone.ChainDepth(), -1);

    EXPECT_EQ(wallet.SumTrustedBalance(), 80 + 60);
    EXPECT_EQ(wallet.SumUnconfirmedBalance(), 7);
    EXPECT_EQ(wallet.SumImmatureBalance(), 50);
    EXPECT_EQ(wallet.SumNewMint(), 50);
    EXPECT_EQ(wallet.SumImmatureStake(), 70);

    fRequireConfirmedChange = true;
    EXPECT_EQ(wallet.SumTrustedBalance(), 80);
    EXPECT_EQ(wallet.SumUnconfirmedBalance(), 7 + 60);
}

TEST_F(WalletTest, OneWalkGivesTheThreeSums)
{
    CWalletTx& wtxIn = Add(Tx({}, {CTxOut(100, Mine())}), 5);
    Add(CoinBase(50), 3);
    Add(CoinBase(20), 40);
    Add(CoinStake(COutPoint(FilledHash(1), 0), 70), 3);
    Add(CoinStake(COutPoint(FilledHash(2), 0), 80), 30);
    CWalletTx& wtxPay = Add(Tx({COutPoint(wtxIn.GetHash(), 0)}, {CTxOut(60, Mine()), CTxOut(39, Other())}), 0);
    wtxPay.vSupportingTxs.push_back(wtxIn);
    wtxIn.MarkSpent(0);
    std::vector<CBlockIndexEntry*> vFork = MakeChain(2, false, vChain[38], 5000);
    Anchor(Add(CoinStake(COutPoint(FilledHash(3), 0), 1000), -1), vFork[1]);

    const CWallet::CBalanceSums sums = wallet.SumTrustedNewMintAndStake();
    EXPECT_EQ(sums.nTrusted, wallet.SumTrustedBalance());
    EXPECT_EQ(sums.nTrusted, 20 + 80 + 60);
    EXPECT_EQ(sums.nNewMint, wallet.SumNewMint());
    EXPECT_EQ(sums.nNewMint, 50);
    EXPECT_EQ(sums.nStake, wallet.SumImmatureStake());
    EXPECT_EQ(sums.nStake, 70);
}

// The failure reported is the one of the first of SumTrustedBalance,
// SumNewMint and SumImmatureStake that fails, wherever the walk meets it.
TEST_F(WalletTest, OneWalkFailsAsTheFirstFailingSum)
{
    const std::string strCredit = "CWallet::GetCredit() : value out of range";
    const std::string strTrusted = "CWallet::SumTrustedBalance() : value out of range";
    const std::string strNewMint = "CWallet::SumNewMint() : value out of range";
    const std::string strStake = "CWallet::SumImmatureStake() : value out of range";
    // Immature stakes of MAX_MONEY / 4 + 1 (the fourth leaves the range),
    // one stake above MAX_MONEY, immature generations of the same value, and
    // confirmed payments of MAX_MONEY.
    const struct {
        int nStakes;
        bool fStakeOutOfRange;
        int nCoinBases, nPayments;
        std::string strFailure;
    } cases[] = {
        {3, false, 3, 1, ""},
        {4, false, 0, 0, strStake},
        {0, true, 0, 0, strCredit},
        {4, true, 4, 0, strNewMint},
        {4, true, 4, 2, strTrusted},
    };
    const int64_t nQuarter = MAX_MONEY / 4 + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE("expected: " + c.strFailure);
        wallet.mapWallet.clear();
        for (int i = 0; i < c.nStakes; i++)
            Add(CoinStake(COutPoint(FilledHash(uint8_t(10 + i)), 0), nQuarter), 3);
        if (c.fStakeOutOfRange)
            Add(CoinStake(COutPoint(FilledHash(9), 0), MAX_MONEY + 1), 3);
        for (int i = 0; i < c.nCoinBases; i++)
            Add(CoinBase(nQuarter), 3);
        for (int i = 0; i < c.nPayments; i++)
            Add(Tx({}, {CTxOut(MAX_MONEY, Mine())}), 5);

        std::string strSeparate;
        try {
            (void)wallet.SumTrustedBalance();
            (void)wallet.SumNewMint();
            (void)wallet.SumImmatureStake();
        } catch (const std::runtime_error& e) {
            strSeparate = e.what();
        }
        std::string strOneWalk;
        try {
            (void)wallet.SumTrustedNewMintAndStake();
        } catch (const std::runtime_error& e) {
            strOneWalk = e.what();
        }
        EXPECT_EQ(strSeparate, c.strFailure);
        EXPECT_EQ(strOneWalk, c.strFailure);
    }
}

TEST_F(WalletTest, StakeCandidatesNeedTheMinimumDepth)
{
    Add(Tx({}, {CTxOut(10, Mine())}), 19);
    const CWalletTx& wtx20 = Add(Tx({}, {CTxOut(20, Mine()), CTxOut(5, Other()), CTxOut(500000, Mine())}), 20);
    const CWalletTx& wtxStake = Add(CoinStake(COutPoint(FilledHash(3), 0), 40), 25);
    wallet.mapWallet[wtx20.GetHash()].MarkSpent(2);

    std::vector<CSpendableOutput> vCoins;
    wallet.ListOutputsWithDepth(vCoins, 20);
    std::set<std::pair<const CWalletTx*, int>> setListed;
    for (const CSpendableOutput& coin : vCoins)
        setListed.insert({coin.pwtx, coin.i});
    // The immature coinstake is offered; the shallow coin, the spent output
    // and the foreign one are not.
    EXPECT_EQ(setListed, (std::set<std::pair<const CWalletTx*, int>>{{&wtx20, 0}, {&wtxStake, 1}}));
    for (const CSpendableOutput& coin : vCoins)
        EXPECT_EQ(coin.nDepth, coin.pwtx == &wtx20 ? 20 : 25);

    // Below "-mininput": out.
    wallet.mapWallet[wtx20.GetHash()].MarkUnspent(2);
    nIgnoreInputsBelow = 30;
    wallet.ListOutputsWithDepth(vCoins, 20);
    setListed.clear();
    for (const CSpendableOutput& coin : vCoins)
        setListed.insert({coin.pwtx, coin.i});
    EXPECT_EQ(setListed, (std::set<std::pair<const CWalletTx*, int>>{{&wtx20, 2}, {&wtxStake, 1}}));
}

TEST_F(WalletTest, StakeSelectionStopsAtTheTarget)
{
    std::vector<const CWalletTx*> vTx;
    for (int64_t nValue : {10, 20, 30})
        vTx.push_back(&Add(Tx({}, {CTxOut(nValue, Mine())}), 25));
    std::vector<CSpendableOutput> vCoins;
    wallet.ListOutputsWithDepth(vCoins, 20);
    ASSERT_EQ(vCoins.size(), 3u);

    SelectedCoinSet setCoins;
    int64_t nTotal = -1;
    EXPECT_TRUE(wallet.SelectStakeCoins(0, 5000, 20, setCoins, nTotal));
    EXPECT_TRUE(setCoins.empty());
    EXPECT_EQ(nTotal, 0);

    // In list order until the total reaches the target.
    const int64_t nFirst = vCoins[0].pwtx->vout[0].nValue, nSecond = vCoins[1].pwtx->vout[0].nValue;
    EXPECT_TRUE(wallet.SelectStakeCoins(nFirst + 1, 5000, 20, setCoins, nTotal));
    EXPECT_EQ(setCoins.size(), nSecond >= nFirst + 1 ? 2u : 3u);
    EXPECT_GE(nTotal, nFirst + 1);

    // A coin alone at the target stops the walk.
    EXPECT_TRUE(wallet.SelectStakeCoins(nFirst, 5000, 20, setCoins, nTotal));
    EXPECT_EQ(setCoins, (SelectedCoinSet{{vCoins[0].pwtx, 0}}));

    // Coins of transactions later than the spend time are never taken.
    EXPECT_TRUE(wallet.SelectStakeCoins(1000, vCoins[0].pwtx->nTime - 1, 20, setCoins, nTotal));
    for (const auto& coin : setCoins)
        EXPECT_LE(coin.first->nTime, vCoins[0].pwtx->nTime - 1);
    EXPECT_EQ(setCoins.count({vCoins[0].pwtx, 0}), 0u);
}

// Balances over real blocks: a wallet holding the builder's key, whose coin
// generations it records anchored through their merkle branches.
class WalletOnBuiltChainTest : public BlockChainTest
{
protected:
    CWallet wallet;
    std::vector<CBlock> vBlocks;

    void SetUp() override
    {
        BlockChainTest::SetUp();
        ASSERT_TRUE(wallet.AddKey(builder->key));
        // 31 blocks: the coin generations of heights 1 and 2 are 30 or more
        // deep, mature for the wallet; those of heights 3 to 31 are not.
        vBlocks = builder->MakeChain(GenesisHash(), 31);
        for (CBlock& block : vBlocks) {
            ASSERT_TRUE(AcceptBlock(block));
            CWalletTx& wtx = wallet.mapWallet[block.vtx[0].GetHash()];
            wtx = CWalletTx(&wallet, block.vtx[0]);
            wtx.SetMerkleBranch(&block);
        }
    }
};

TEST_F(WalletOnBuiltChainTest, BalancesOfMinedCoinsAndAPooledOwnPayment)
{
    const int64_t nCoin = TestChainBuilder::nCoinBaseValue;
    LOCK2(cs_main, wallet.cs_wallet);
    EXPECT_EQ(wallet.SumTrustedBalance(), 2 * nCoin);
    EXPECT_EQ(wallet.SumImmatureBalance(), 29 * nCoin);
    EXPECT_EQ(wallet.SumNewMint(), 29 * nCoin);
    EXPECT_EQ(wallet.SumUnconfirmedBalance(), 0);
    EXPECT_EQ(wallet.SumImmatureStake(), 0);

    // An own payment of the first mature coin, carrying it as its ancestor,
    // goes to the pool; the coin generation itself is never submitted.
    CWalletTx& wtxCoin = wallet.mapWallet[vBlocks[0].vtx[0].GetHash()];
    const CTransaction txPay = builder->Spend(wtxCoin, 0);
    CWalletTx& wtxPay = wallet.mapWallet[txPay.GetHash()];
    wtxPay = CWalletTx(&wallet, txPay);
    wtxPay.vSupportingTxs.push_back(wtxCoin);
    {
        CTxDB txdb("r");
        EXPECT_TRUE(wtxPay.SubmitWithAncestors(txdb, true));
    }
    EXPECT_TRUE(mempool.Contains(txPay.GetHash()));
    EXPECT_EQ(wtxPay.ChainDepth(), 0);
    wtxCoin.MarkSpent(0);

    EXPECT_EQ(wallet.SumTrustedBalance(), 2 * nCoin - BASE_FEE_UNITS);
    EXPECT_EQ(wallet.SumUnconfirmedBalance(), 0);
    wtxPay.vSupportingTxs.clear();
    EXPECT_EQ(wallet.SumTrustedBalance(), nCoin);
    EXPECT_EQ(wallet.SumUnconfirmedBalance(), nCoin - BASE_FEE_UNITS);

    // Staking candidates 20 deep: heights 1 to 12, the spent coin left out.
    std::vector<CSpendableOutput> vCoins;
    wallet.ListOutputsWithDepth(vCoins, 20);
    EXPECT_EQ(vCoins.size(), 11u);
}

// The wallet's single-record writes on a file of its own.
class WalletFileTest : public ::testing::Test
{
protected:
    std::string strFile = FreshWalletFile();
    void SetUp() override { CWalletDB(strFile, "cr+"); }
    HexRecords Records() { CWalletDB db(strFile); return ReadHexRecords(db); }

    // A one-output transaction in the wallet and its "tx" record in the file.
    uint256 StoreTransaction(CWallet& wallet)
    {
        CTransaction tx;
        tx.vout.push_back(CTxOut(1, CScript()));
        const uint256 hash = tx.GetHash();
        wallet.mapWallet[hash] = CWalletTx(&wallet, tx);
        CWalletDB db(strFile);
        EXPECT_TRUE(db.WriteTx(hash, wallet.mapWallet[hash]));
        return hash;
    }
};

const std::string MARKER_KEY = "0773657474696e67" "0c61646472496e636f6d696e67";
const std::string MINVERSION_KEY = "0a6d696e76657273696f6e";

TEST_F(WalletFileTest, FormatLevelAndCeiling)
{
    CWallet wallet(strFile);
    EXPECT_TRUE(wallet.RaiseFileVersion(40000, nullptr, false));
    EXPECT_EQ(wallet.nFormatLevel, 40000);
    EXPECT_EQ(wallet.nFormatCeiling, 40000);
    HexRecords mapRecords = Records();
    EXPECT_EQ(mapRecords[MARKER_KEY], "40420f00");
    EXPECT_EQ(mapRecords.count(MINVERSION_KEY), 0u);
    EXPECT_FALSE(wallet.SetVersionCeiling(10500));
    EXPECT_EQ(wallet.nFormatCeiling, 40000);

    CWallet walletExplicit(FreshWalletFile());
    walletExplicit.strFileName = strFile;
    {
        CWalletDB db(strFile);
        EXPECT_TRUE(walletExplicit.RaiseFileVersion(40000, &db, true));
    }
    EXPECT_EQ(walletExplicit.nFormatLevel, 60000);
    EXPECT_EQ(walletExplicit.nFormatCeiling, 60000);
    EXPECT_EQ(Records()[MINVERSION_KEY], "60ea0000");
    // Never lowered.
    EXPECT_TRUE(walletExplicit.RaiseFileVersion(40000, nullptr, true));
    EXPECT_EQ(walletExplicit.nFormatLevel, 60000);
    EXPECT_TRUE(walletExplicit.SetVersionCeiling(70000));
}

TEST_F(WalletFileTest, OrderPositionsLocatorAndErasure)
{
    CWallet wallet(strFile);
    EXPECT_EQ(wallet.NextOrderPosition(), 0);
    EXPECT_EQ(wallet.NextOrderPosition(), 1);
    EXPECT_EQ(Records()["0c6f72646572706f736e657874"], "0200000000000000");

    CChainLocator locator;
    locator.vHave = {FilledHash(1)};
    wallet.StoreBestBlockLocator(locator);
    EXPECT_EQ(Records()["0962657374626c6f636b"], "40420f00" "01" + Hex(std::string(32, '\x01')));

    const uint256 hash = StoreTransaction(wallet);
    const std::string strTxKey = "027478" + Hex(std::string(hash.begin(), hash.end()));
    EXPECT_EQ(Records().count(strTxKey), 1u);
    EXPECT_TRUE(wallet.EraseTransaction(hash));
    EXPECT_EQ(wallet.mapWallet.count(hash), 0u);
    EXPECT_EQ(Records().count(strTxKey), 0u);
    EXPECT_TRUE(wallet.EraseTransaction(hash));

    CWallet walletNoFile;
    EXPECT_FALSE(walletNoFile.EraseTransaction(hash));
    std::string strName;
    EXPECT_FALSE(walletNoFile.GetFileName(strName));
    EXPECT_TRUE(wallet.GetFileName(strName));
    EXPECT_EQ(strName, strFile);
}

// A refused write of the position, the locator or the format records is
// logged; a refused erasure of a transaction is a failure.
TEST_F(WalletFileTest, RefusedWritesAreLoggedAndARefusedErasureFails)
{
    CWallet wallet(strFile);
    const uint256 hash = StoreTransaction(wallet);
    const HexRecords mapBefore = Records();

    CRefusedWrites refused(strFile);
    CLogTail log;
    EXPECT_EQ(wallet.NextOrderPosition(), 0);
    EXPECT_EQ(wallet.NextOrderPosition(), 1);  // counted on in memory
    CChainLocator locator;
    locator.vHave = {FilledHash(1)};
    wallet.StoreBestBlockLocator(locator);
    EXPECT_TRUE(wallet.RaiseFileVersion(60000, nullptr, true));
    EXPECT_FALSE(wallet.EraseTransaction(hash));
    const std::string strLog = log.Text();
    const std::vector<std::string> vExpected = {
        "ERROR: CWallet::NextOrderPosition() : writing \"orderposnext\" failed\n",
        "ERROR: CWallet::StoreBestBlockLocator() : writing \"bestblock\" failed\n",
        "ERROR: CWallet::RaiseFileVersion() : writing \"addrIncoming\" failed\n",
        "ERROR: CWallet::RaiseFileVersion() : writing \"minversion\" failed\n",
        "ERROR: CWallet::EraseTransaction() : erasing \"tx\" " + hash.ToHex() + " failed\n"};
    for (const std::string& strLine : vExpected)
        EXPECT_NE(strLog.find(strLine), std::string::npos) << strLine << strLog;
    EXPECT_EQ(Records(), mapBefore);
}

TEST_F(WalletFileTest, OrderedHistoryMergesTransactionsAndEntries)
{
    CWallet wallet(strFile);
    for (int64_t nPos : {2, 0}) {
        CTransaction tx;
        tx.nTime = static_cast<uint32_t>(nPos + 1);
        CWalletTx& wtx = wallet.mapWallet[tx.GetHash()];
        wtx = CWalletTx(&wallet, tx);
        wtx.nOrderPosition = nPos;
    }
    {
        CWalletDB db(strFile);
        for (int64_t nPos : {2, 1}) {
            CAccountLedgerEntry entry;
            entry.strAccountName = "a";
            entry.nOrderPosition = nPos;
            ASSERT_TRUE(db.WriteAccountLedgerEntry(uint64_t(nPos), entry));
        }
    }
    std::vector<CAccountLedgerEntry> entries;
    const CWallet::OrderedHistory history = wallet.BuildOrderedHistory(entries, "*");
    std::vector<std::pair<int64_t, bool>> vItems;  // (position, is a transaction)
    for (const auto& item : history)
        vItems.push_back({item.first, item.second.first != nullptr});
    EXPECT_EQ(vItems, (std::vector<std::pair<int64_t, bool>>{{0, true}, {1, false}, {2, true}, {2, false}}));
}

}  // namespace
