/*
 * Tests how the wallet chooses coins to spend: one tier of selection over a given candidate list,
 * the random subset search beneath it, the listing of spendable outputs, and the payment selection
 * that tries the tiers in turn. Each wallet test fills the wallet through the fixture's helpers,
 * calls the wallet and compares the values or transaction ids that come back. The tests that use
 * the wallet hold cs_main and the wallet's lock throughout. Expected results do not depend on the
 * random draws, so plain equality is enough.
 */
#include "wallet/coinselection.h"

#include "test/wallet/coinfixture.h"
#include "wallet/coincontrol.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int64_t CENT = UNITS_PER_CENT;

class CoinSelectionTest : public CoinWalletTest
{
protected:
    // The values of the chosen coins, smallest first.
    static std::vector<int64_t> Values(const SelectedCoinSet& setCoins)
    {
        std::vector<int64_t> vValues;
        // Each chosen coin is a wallet transaction and an output index; the value is looked up in
        // that transaction, so its wallet entry must still exist here.
        for (const auto& coin : setCoins)
            vValues.push_back(coin.first->vout[coin.second].nValue);
        // Sorted so that a comparison does not depend on the order in which the set yields its
        // coins.
        std::sort(vValues.begin(), vValues.end());
        return vValues;
    }

    // Takes no lock itself; the calling test holds cs_main and the wallet's lock. A null
    // pCoinControl means that no manual selection is in force.
    std::vector<CSpendableOutput> Listed(bool fOnlyConfirmed, const CManualCoinSelection* pCoinControl = nullptr)
    {
        std::vector<CSpendableOutput> vCoins;
        wallet.ListSpendableOutputs(vCoins, fOnlyConfirmed, pCoinControl);
        return vCoins;
    }
};

// One tier of the selection over hand-made candidates. Received coins are 10
// deep unless said, all at times before the spend time 5000 unless late.
TEST_F(CoinSelectionTest, OneTierPrefersExactThenLowestLargerThenTheClosestSubset)
{
    struct CoinRow {
        int64_t nValue;
        int nDepth;
        bool fOwn;
        bool fLate;
    };
    auto C = [](int64_t nValue, int nDepth = 10, bool fOwn = false, bool fLate = false) {
        return CoinRow{nValue, nDepth, fOwn, fLate};
    };
    // nConfMine and nConfTheirs are the least depths asked of own and of received coins. The first
    // tier is 1 and 6, the second 1 and 1, the third 0 and 1.
    struct Case {
        std::string strName;
        std::vector<CoinRow> vCoins;
        int64_t nTarget;
        int nConfMine, nConfTheirs;
        bool fFound;
        std::vector<int64_t> vChosen;  // smallest first
    };
    // With 50, 30 and 20 cents and a target of 40, the two smaller coins make 50, no better than
    // the 50-cent coin, which goes alone. With 30, 25, 20 and 100 against 45, 25 + 20 is exact and
    // beats the 100. 205 * CENT / 10 is 20.5 cents, multiplied first to stay in whole units: 30 +
    // 20.5 passes 50 by only half a cent, so the 100 wins if there is one.
    const std::vector<Case> vCases = {
        {"a coin worth the target alone", {C(50 * CENT), C(30 * CENT), C(20 * CENT)}, 50 * CENT, 1, 6, true,
         {50 * CENT}},
        {"larger coin no larger than the best subset",
         {C(50 * CENT), C(30 * CENT), C(20 * CENT)}, 40 * CENT, 1, 6, true, {50 * CENT}},
        {"lowest larger coin when nothing is smaller", {C(30 * CENT), C(100 * CENT)}, 25 * CENT, 1, 6, true,
         {30 * CENT}},
        {"lowest larger coin of several", {C(200 * CENT), C(150 * CENT), C(300 * CENT)}, 100 * CENT, 1, 6, true,
         {150 * CENT}},
        {"smaller coins adding up exactly",
         {C(10 * CENT), C(20 * CENT), C(30 * CENT), C(200 * CENT)}, 60 * CENT, 1, 6, true,
         {10 * CENT, 20 * CENT, 30 * CENT}},
        {"a subset worth the target beats a larger coin",
         {C(30 * CENT), C(25 * CENT), C(20 * CENT), C(100 * CENT)}, 45 * CENT, 1, 6, true,
         {20 * CENT, 25 * CENT}},
        {"a subset less than a cent above the target loses to a larger coin",
         {C(30 * CENT), C(205 * CENT / 10), C(100 * CENT)}, 50 * CENT, 1, 6, true, {100 * CENT}},
        {"without a larger coin that subset is taken", {C(30 * CENT), C(205 * CENT / 10)}, 50 * CENT, 1, 6, true,
         {205 * CENT / 10, 30 * CENT}},
        {"short without a larger coin", {C(10 * CENT), C(20 * CENT)}, 50 * CENT, 1, 6, false, {}},
        {"a coin later than the spend time is never taken",
         {C(50 * CENT, 10, false, true), C(30 * CENT), C(20 * CENT)}, 40 * CENT, 1, 6, true,
         {20 * CENT, 30 * CENT}},
        {"received coins need 6 confirmations in the first tier", {C(COIN, 5)}, 50 * CENT, 1, 6, false, {}},
        {"and 1 in the second", {C(COIN, 5)}, 50 * CENT, 1, 1, true, {COIN}},
        {"own pooled change is not taken at 1", {C(COIN, 0, true)}, 50 * CENT, 1, 1, false, {}},
        {"but at 0", {C(COIN, 0, true)}, 50 * CENT, 0, 1, true, {COIN}},
        {"received pooled coins never", {C(COIN, 0)}, 50 * CENT, 0, 1, false, {}},
    };

    LOCK2(cs_main, wallet.cs_wallet);
    for (const Case& c : vCases) {
        // The wallet, the anchors and the pool are emptied together, so that no coin of the case
        // before counts in this one. The candidates point into mapWallet, so the list is built
        // anew after the clearing.
        wallet.mapWallet.clear();
        mapAnchored.clear();
        ClearMemPool();
        std::vector<CSpendableOutput> vCoins;
        for (const CoinRow& row : c.vCoins) {
            const CWalletTx& wtx = Coin(row.nValue, row.nDepth, row.fOwn, row.fLate ? 6000 : 0);
            // The pointer stays good while further coins are added, since inserting into a map
            // does not move its entries.
            vCoins.push_back(CSpendableOutput{&wtx, 0, row.nDepth});
        }
        // The selection draws random numbers; ten seeds check that the outcome is the same
        // whichever way the draws fall.
        for (uint32_t nSeed = 1; nSeed <= 10; nSeed++) {
            random.Seed(nSeed);
            SelectedCoinSet setCoins;
            // Starts at a value no sum can have, so the check below passes only if SelectCoins has
            // written the total.
            int64_t nValue = -1;
            const bool fFound =
                wallet.SelectCoins(c.nTarget, 5000, c.nConfMine, c.nConfTheirs, vCoins, setCoins, nValue);
            EXPECT_EQ(fFound, c.fFound) << c.strName << ", seed " << nSeed;
            if (!fFound)
                continue;
            EXPECT_EQ(Values(setCoins), c.vChosen) << c.strName << ", seed " << nSeed;
            int64_t nSum = 0;
            for (int64_t n : c.vChosen)
                nSum += n;
            EXPECT_EQ(nValue, nSum) << c.strName;
        }
    }
}

// The subset search keeps the smallest sum that reaches the target: with
// every flip taken, each round takes 5 first and stops the walk there.
TEST_F(CoinSelectionTest, SubsetSearchKeepsTheSmallestSumAtOrAboveTheTarget)
{
    // Replaces the random source with fixed answers and counts the flips, which shows how many
    // rounds the search ran.
    class CAlwaysTake : public CSelectionRandom
    {
    public:
        int nFlips = 0;
        int IntBelow(int) override { return 0; }
        bool CoinFlip() override
        {
            nFlips++;
            return true;
        }
    } always;
    // Largest first, adding up to the 10 passed as the total. The index beside each null pointer
    // only tells the entries apart.
    const std::vector<ValuedCoin> vValue = {{5, {nullptr, 0}}, {3, {nullptr, 1}}, {2, {nullptr, 2}}};
    std::vector<char> vfBest;
    int64_t nBest;

    StochasticSubsetSearch(vValue, 10, 4, vfBest, nBest, always);
    EXPECT_EQ(nBest, 5);
    // 3 + 2 also makes 5, but the flags expected are those of the single 5.
    EXPECT_EQ(vfBest, std::vector<char>({1, 0, 0}));
    // Three flips a round, one for each value, over 1000 rounds.
    EXPECT_EQ(always.nFlips, 3000);  // no exact match: all 1000 rounds

    // The counter runs on between calls; without the reset the next check would see 3003.
    always.nFlips = 0;
    StochasticSubsetSearch(vValue, 10, 5, vfBest, nBest, always);
    EXPECT_EQ(nBest, 5);
    EXPECT_EQ(always.nFlips, 3);  // the first round matched exactly

    // Nothing below the whole list: every flag stays set.
    StochasticSubsetSearch(vValue, 10, 10, vfBest, nBest, always);
    EXPECT_EQ(nBest, 10);
    EXPECT_EQ(vfBest, std::vector<char>({1, 1, 1}));
}

TEST_F(CoinSelectionTest, ListingSkipsWhatMayNotBeSpent)
{
    LOCK2(cs_main, wallet.cs_wallet);
    const CWalletTx& wtxGood = Coin(COIN, 3);
    CWalletTx& wtxSpent = Coin(COIN, 3);
    wtxSpent.MarkSpent(0);
    Add(Tx({}, {CTxOut(COIN, Other())}), 3);  // not ours
    Coin(COIN, -1);                             // neither in the chain nor pooled
    const CWalletTx& wtxPooled = Coin(COIN, 0);  // pooled, received: not confirmed
    CTransaction txLocked = Tx({}, {CTxOut(COIN, Mine())});
    // A lock time alone would not do: a transaction whose inputs all have the highest sequence
    // number is final whatever its lock time, so the input's sequence is lowered too. Both are set
    // before Add, as they change the transaction's id.
    txLocked.nLockTime = 1000;
    txLocked.vin[0].nSequence = 0;
    Add(txLocked, 3);  // not final
    CTransaction txCoinBase;
    txCoinBase.nTime = nNextTime++;
    // A single input with a null previous output is what makes a transaction a coinbase, and so
    // subject to the maturity rule.
    txCoinBase.vin.push_back(CTxIn());
    txCoinBase.vin[0].scriptSig = CScript() << std::vector<unsigned char>{1, 2};
    txCoinBase.vout.push_back(CTxOut(COIN, Mine()));
    Add(txCoinBase, 29);  // one block short of maturity
    // Half a cent, so that the limit of one cent set further down drops it.
    const CWalletTx& wtxSmall = Coin(COIN / 200, 3);

    // Compares listings by transaction id, whatever their order. A coin listed twice would not
    // show in the set; the size check further down counts the entries themselves.
    auto Hashes = [](const std::vector<CSpendableOutput>& vCoins) {
        std::set<uint256> setHashes;
        for (const CSpendableOutput& coin : vCoins)
            setHashes.insert(coin.pwtx->GetHash());
        return setHashes;
    };
    EXPECT_EQ(Hashes(Listed(true)), std::set<uint256>({wtxGood.GetHash(), wtxSmall.GetHash()}));
    EXPECT_EQ(Hashes(Listed(false)),
              std::set<uint256>({wtxGood.GetHash(), wtxSmall.GetHash(), wtxPooled.GetHash()}));
    for (const CSpendableOutput& coin : Listed(false))
        EXPECT_EQ(coin.nDepth, coin.pwtx == &wtxPooled ? 0 : 3);

    nIgnoreInputsBelow = CENT;
    EXPECT_EQ(Hashes(Listed(true)), std::set<uint256>({wtxGood.GetHash()}));
    // The limit is a global; left at a cent, it would hide wtxSmall from the listings below.
    nIgnoreInputsBelow = 0;

    // A manual selection lists only its coins; an empty one lists all.
    CManualCoinSelection coinControl;
    EXPECT_EQ(Listed(true, &coinControl).size(), 2u);
    coinControl.setSelected.insert(COutPoint(wtxSmall.GetHash(), 0));
    // Selecting a spent coin does not bring it back: the selection narrows the listing and the
    // other conditions still hold.
    coinControl.setSelected.insert(COutPoint(wtxSpent.GetHash(), 0));
    EXPECT_EQ(Hashes(Listed(true, &coinControl)), std::set<uint256>({wtxSmall.GetHash()}));
}

TEST_F(CoinSelectionTest, PaymentSelectionTriesTheThreeTiersInTurn)
{
    LOCK2(cs_main, wallet.cs_wallet);
    const CWalletTx& wtxChange = Coin(COIN, 0, true);  // own pooled change, counts as confirmed
    // Checked first, so that a change coin set up wrongly fails here and not as a puzzling
    // selection result.
    ASSERT_TRUE(wtxChange.CountsAsConfirmed());
    Coin(50 * CENT, 3);  // received, 3 deep

    SelectedCoinSet setCoins;
    int64_t nValue = 0;
    // The first tier wants 6 confirmations for the received coin; the second
    // takes it.
    ASSERT_TRUE(wallet.SelectCoinsForPayment(40 * CENT, 5000, setCoins, nValue, nullptr));
    EXPECT_EQ(Values(setCoins), std::vector<int64_t>({50 * CENT}));
    // Only the third tier may spend the pooled change.
    setCoins.clear();
    // The second tier has only the 50-cent coin, short of 80. The third adds the change, and as 50
    // alone is too little, the lowest larger coin is taken by itself.
    ASSERT_TRUE(wallet.SelectCoinsForPayment(80 * CENT, 5000, setCoins, nValue, nullptr));
    EXPECT_EQ(Values(setCoins), std::vector<int64_t>({COIN}));
    EXPECT_EQ(nValue, COIN);
    // More than everything: every tier fails.
    setCoins.clear();
    // The two coins make 1.5 COIN together.
    EXPECT_FALSE(wallet.SelectCoinsForPayment(2 * COIN, 5000, setCoins, nValue, nullptr));
}

TEST_F(CoinSelectionTest, ManualSelectionSpendsExactlyTheSelectedCoins)
{
    LOCK2(cs_main, wallet.cs_wallet);
    // Too late for the automatic choice at spend time 5000, and too shallow for its first tier;
    // selected by hand it is spent all the same.
    const CWalletTx& wtxLate = Coin(30 * CENT, 1, false, 6000);  // after the spend time, 1 deep
    const CWalletTx& wtxOther = Coin(20 * CENT, 3);
    Coin(5 * COIN, 10);

    CManualCoinSelection coinControl;
    coinControl.setSelected.insert(COutPoint(wtxLate.GetHash(), 0));
    coinControl.setSelected.insert(COutPoint(wtxOther.GetHash(), 0));
    SelectedCoinSet setCoins;
    int64_t nValue = 0;
    ASSERT_TRUE(wallet.SelectCoinsForPayment(40 * CENT, 5000, setCoins, nValue, &coinControl));
    // Both selected coins are spent, and the 5 COIN outside the selection is left alone.
    EXPECT_EQ(Values(setCoins), std::vector<int64_t>({20 * CENT, 30 * CENT}));
    EXPECT_EQ(nValue, 50 * CENT);

    // Short of the target: false, though the automatic choice would succeed.
    setCoins.clear();
    nValue = 0;
    // The selected coins make 50 cents, and the missing 10 are not filled up from the unselected
    // coin.
    EXPECT_FALSE(wallet.SelectCoinsForPayment(60 * CENT, 5000, setCoins, nValue, &coinControl));
    setCoins.clear();
    EXPECT_TRUE(wallet.SelectCoinsForPayment(60 * CENT, 5000, setCoins, nValue, nullptr));
    EXPECT_EQ(Values(setCoins), std::vector<int64_t>({5 * COIN}));
}

}  // namespace
