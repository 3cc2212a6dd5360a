#include "wallet/payment.h"

#include "chain/txcheck.h"
#include "common/uisignals.h"
#include "primitives/amount.h"
#include "script/sign.h"
#include "test/wallet/coinfixture.h"
#include "wallet/coincontrol.h"
#include "wallet/keypool.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t CENT = UNITS_PER_CENT;

// Payments over received coins of a made-up chain: the index does not hold
// them, so the pool refuses every payment the wallet commits.
class PaymentTest : public CoinWalletTest
{
protected:
    CWalletTx wtx;
    int64_t nFee = -1;

    void Reset()
    {
        LOCK2(cs_main, wallet.cs_wallet);
        wallet.mapWallet.clear();
        mapAnchored.clear();
        ClearMemPool();
        wtx = CWalletTx();
        nFee = -1;
    }
    bool Build(const CWallet::RecipientList& vecSend, CReserveKey& reservekey,
               const CManualCoinSelection* pCoinControl = nullptr)
    {
        wtx = CWalletTx();
        return wallet.BuildTransaction(vecSend, wtx, reservekey, nFee, pCoinControl);
    }
    // Every input spends a wallet coin and verifies.
    void ExpectSigned() const
    {
        LOCK(wallet.cs_wallet);
        for (unsigned int i = 0; i < wtx.vin.size(); i++) {
            auto it = wallet.mapWallet.find(wtx.vin[i].prevout.hash);
            ASSERT_NE(it, wallet.mapWallet.end());
            EXPECT_TRUE(VerifySignature(it->second, wtx, i, 0)) << "input " << i;
        }
    }
    int64_t ValueIn() const
    {
        int64_t nValue = 0;
        for (const CTxIn& txin : wtx.vin)
            nValue += wallet.mapWallet.at(txin.prevout.hash).vout[txin.prevout.n].nValue;
        return nValue;
    }
};

// Ten coins pay 9.85 plus 0.1 with 0.05 change in about 1,560 bytes, which
// costs 0.2; the coins for 9.85 plus 0.2 are chosen again: all eleven.
TEST_F(PaymentTest, FeeGrowsWithTheSizeAndCoinsAreChosenAgain)
{
    for (int i = 0; i < 11; i++)
        Coin(COIN, 10);
    CReserveKey reservekey(&wallet);
    ASSERT_TRUE(Build({{Other(), 985 * CENT}}, reservekey));
    EXPECT_EQ(nFee, 2 * BASE_FEE_UNITS);
    EXPECT_EQ(wtx.vin.size(), 11u);
    const uint32_t nBytes = wtx.SerializedSize();
    EXPECT_GE(nBytes, 1000u);
    EXPECT_LT(nBytes, 2000u);
    ASSERT_EQ(wtx.vout.size(), 2u);
    EXPECT_EQ(wtx.vout[1], CTxOut(985 * CENT, Other()));
    EXPECT_EQ(wtx.vout[0].nValue, 11 * COIN - 985 * CENT - 2 * BASE_FEE_UNITS);
    EXPECT_EQ(wtx.vout[0].scriptPubKey, PayTo(reservekey.GetReservedKey().ComputeKeyId()));
    EXPECT_TRUE(wtx.fFromWallet);
    EXPECT_EQ(wtx.fReceivedAtTxTime, 1u);
    EXPECT_EQ(wtx.pwallet, &wallet);
    ExpectSigned();

    // Building changed nothing in the wallet but the reserved change key.
    EXPECT_EQ(wallet.mapWallet.size(), 11u);
    for (const auto& item : wallet.mapWallet)
        EXPECT_FALSE(item.second.IsSpent(0));
    EXPECT_EQ(wallet.setKeyPool.size(), 100u);
}

// Ten coins pay 9.8 plus 0.1 with change at first; at 0.2 they are worth
// exactly the payment: no change, and the change key goes back.
TEST_F(PaymentTest, NoChangeReturnsTheReservedKey)
{
    for (int i = 0; i < 10; i++)
        Coin(COIN, 10);
    CReserveKey reservekey(&wallet);
    ASSERT_TRUE(Build({{Other(), 980 * CENT}}, reservekey));
    EXPECT_EQ(nFee, 2 * BASE_FEE_UNITS);
    EXPECT_EQ(wtx.vin.size(), 10u);
    EXPECT_EQ(wtx.vout, std::vector<CTxOut>({CTxOut(980 * CENT, Other())}));
    EXPECT_EQ(wallet.setKeyPool.size(), 101u);
    ExpectSigned();
}

TEST_F(PaymentTest, ChangeGoesBeforeARandomRecipientNeverLast)
{
    Coin(10 * COIN, 10);
    CReserveKey reservekey(&wallet);
    const int64_t nChange = 10 * COIN - 3 * COIN - BASE_FEE_UNITS;
    for (int nRecipients = 1; nRecipients <= 2; nRecipients++) {
        CWallet::RecipientList vecSend = {{Other(), COIN}};
        if (nRecipients == 2)
            vecSend.push_back({Mine(), 2 * COIN});
        else
            vecSend[0].second = 3 * COIN;
        std::set<size_t> setPositions;
        for (uint32_t nSeed = 1; nSeed <= 20; nSeed++) {
            random.Seed(nSeed);
            ASSERT_TRUE(Build(vecSend, reservekey));
            ASSERT_EQ(wtx.vout.size(), vecSend.size() + 1);
            for (size_t i = 0; i < wtx.vout.size(); i++)
                if (wtx.vout[i].nValue == nChange)
                    setPositions.insert(i);
            // The recipients keep their order around it.
            std::vector<CTxOut> vRecipients;
            for (const CTxOut& txout : wtx.vout)
                if (txout.nValue != nChange)
                    vRecipients.push_back(txout);
            ASSERT_EQ(vRecipients.size(), vecSend.size());
            for (size_t i = 0; i < vecSend.size(); i++)
                EXPECT_EQ(vRecipients[i], CTxOut(vecSend[i].second, vecSend[i].first));
        }
        if (nRecipients == 1)
            EXPECT_EQ(setPositions, std::set<size_t>({0}));
        else
            EXPECT_EQ(setPositions, std::set<size_t>({0, 1}));
    }
}

// Change below a cent moves into a fee below 0.1 until the fee reaches it.
TEST_F(PaymentTest, DustChangeGoesIntoTheFeeUpToATenth)
{
    struct Case {
        int64_t nPayFee;
        int64_t nChangeAtFirst;
        int64_t nFee;
        int64_t nChange;  // 0: no change output
    } vCases[] = {
        {BASE_FEE_UNITS, CENT / 2, BASE_FEE_UNITS, CENT / 2},                 // the fee is already 0.1
        {BASE_FEE_UNITS - 3 * CENT / 10, 3 * CENT / 10, BASE_FEE_UNITS, 0},    // all of it
        {BASE_FEE_UNITS - 2 * CENT / 10, CENT / 2, BASE_FEE_UNITS, 3 * CENT / 10},  // 0.002 of 0.005
    };
    for (const Case& c : vCases) {
        Reset();
        nTransactionFee = c.nPayFee;
        Coin(COIN, 10);
        CReserveKey reservekey(&wallet);
        const int64_t nPay = COIN - c.nPayFee - c.nChangeAtFirst;
        ASSERT_TRUE(Build({{Other(), nPay}}, reservekey));
        EXPECT_EQ(nFee, c.nFee) << c.nPayFee;
        EXPECT_EQ(ValueIn(), nPay + nFee + c.nChange);
        EXPECT_EQ(wtx.vout.size(), c.nChange ? 2u : 1u) << c.nPayFee;
        if (c.nChange) {
            EXPECT_EQ(wtx.vout[0].nValue, c.nChange);
        }
    }
}

// A big output script takes the payment to the size limit: everything
// below 100,000 bytes is built, nothing from there on.
TEST_F(PaymentTest, PaymentsOfAHundredThousandBytesAreRefused)
{
    Coin(20 * COIN, 10);
    CReserveKey reservekey(&wallet);
    uint32_t nLargest = 0;
    int nRefused = 0;
    for (size_t nScript = 99780; nScript < 99800; nScript++) {
        CScript script;
        script.resize(nScript, OP_1);
        if (Build({{script, COIN}}, reservekey)) {
            EXPECT_LT(wtx.SerializedSize(), MAX_PAYMENT_BYTES);
            EXPECT_EQ(nFee, 100 * BASE_FEE_UNITS);
            nLargest = std::max(nLargest, wtx.SerializedSize());
        } else {
            nRefused++;
        }
    }
    EXPECT_GE(nLargest, MAX_PAYMENT_BYTES - 3);
    EXPECT_GT(nRefused, 0);
}

TEST_F(PaymentTest, ManualChangeDestinationAndSelection)
{
    const CWalletTx& wtxSmall = Coin(2 * COIN, 10);
    Coin(50 * COIN, 10);
    CManualCoinSelection coinControl;
    coinControl.destChange = KeyIdOf(keyOther);
    coinControl.setSelected.insert(COutPoint(wtxSmall.GetHash(), 0));
    CReserveKey reservekey(&wallet);
    ASSERT_TRUE(Build({{Other(), COIN}}, reservekey, &coinControl));
    ASSERT_EQ(wtx.vin.size(), 1u);
    EXPECT_EQ(wtx.vin[0].prevout, COutPoint(wtxSmall.GetHash(), 0));
    EXPECT_EQ(wtx.vout[0], CTxOut(COIN - BASE_FEE_UNITS, Other()));
    EXPECT_TRUE(wallet.setKeyPool.empty());  // no pool key was needed

    // More than the selected coins hold fails, the larger coin untouched.
    EXPECT_FALSE(Build({{Other(), 3 * COIN}}, reservekey, &coinControl));
}

// Amounts outside 0..MAX_MONEY, one by one or in total, are refused before
// the fee, the transaction, the key pool or the wallet are touched; a
// negative amount beside a larger one is refused too, though the total is
// positive.
TEST_F(PaymentTest, AmountsOutOfRangeAreRefusedBeforeAnythingIsBuilt)
{
    Coin(20 * COIN, 10);
    const int64_t nMax = std::numeric_limits<int64_t>::max();
    const std::vector<CWallet::RecipientList> vCases = {
        {},
        {{Other(), -1}},
        {{Other(), 10 * COIN}, {Mine(), -5 * COIN}},
        {{Other(), MAX_MONEY + 1}},
        {{Other(), MAX_MONEY}, {Mine(), 1}},
        {{Other(), nMax}, {Mine(), nMax}},
    };
    CReserveKey reservekey(&wallet);
    for (size_t i = 0; i < vCases.size(); i++) {
        nFee = -1;
        wtx = CWalletTx();
        EXPECT_FALSE(wallet.BuildTransaction(vCases[i], wtx, reservekey, nFee)) << "case " << i;
        EXPECT_EQ(nFee, -1) << "case " << i;
        EXPECT_EQ(wtx.pwallet, nullptr) << "case " << i;
        EXPECT_TRUE(wtx.vout.empty()) << "case " << i;
    }
    EXPECT_TRUE(wallet.setKeyPool.empty());

    // Through the sending commands: nothing is recorded.
    CWalletTx wtxSent;
    EXPECT_EQ(wallet.SendToDestination(KeyIdOf(keyOther), MAX_MONEY + 1, wtxSent, false), "Invalid amount");
    EXPECT_EQ(wallet.SendToDestination(KeyIdOf(keyOther), nMax, wtxSent, false), "Invalid amount");
    EXPECT_EQ(wallet.SendMoney(Other(), -5 * COIN, wtxSent, false), "Error: Transaction creation failed  ");
    EXPECT_EQ(wallet.SendMoney(Other(), MAX_MONEY + 1, wtxSent, false),
              "Error: This transaction requires a transaction fee of at least 0.00 because of its amount, "
              "complexity, or use of recently received funds  ");
    EXPECT_EQ(wallet.mapWallet.size(), 1u);
    EXPECT_FALSE(wallet.mapWallet.begin()->second.IsSpent(0));
}

TEST_F(PaymentTest, SendingRefusalsAndTheirTexts)
{
    Coin(2 * COIN, 10);
    CWalletTx wtxSent;
    EXPECT_EQ(wallet.SendToDestination(KeyIdOf(keyOther), 0, wtxSent, false), "Invalid amount");
    EXPECT_EQ(wallet.SendToDestination(KeyIdOf(keyOther), 2 * COIN - BASE_FEE_UNITS + 1, wtxSent, false),
              "Insufficient funds");
    // The balance covers it but the fee for the size does not fit.
    EXPECT_EQ(wallet.SendMoney(Other(), 2 * COIN - BASE_FEE_UNITS + 1, wtxSent, false),
              "Error: This transaction requires a transaction fee of at least 0.10 because of its amount, "
              "complexity, or use of recently received funds  ");
    // A coin later than the payment counts in the balance but is not spent.
    Coin(5 * COIN, 10, false, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(wallet.SendMoney(Other(), 3 * COIN, wtxSent, false), "Error: Transaction creation failed  ");

    fUnlockedForStakingOnly = true;
    EXPECT_EQ(wallet.SendMoney(Other(), COIN, wtxSent, false),
              "Error: Wallet unlocked for staking only, unable to create transaction.");
    fUnlockedForStakingOnly = false;

    // A declined fee question: nothing recorded.
    std::vector<int64_t> vAsked;
    boost::signals2::scoped_connection connection =
        uiSignals.ConfirmFee.connect([&vAsked](int64_t nFeeAsked, const std::string& strCaption) {
            EXPECT_EQ(strCaption, "Sending...");
            vAsked.push_back(nFeeAsked);
            return false;
        });
    EXPECT_EQ(wallet.SendMoney(Other(), COIN, wtxSent, true), "ABORTED");
    EXPECT_EQ(vAsked, std::vector<int64_t>({BASE_FEE_UNITS}));
    EXPECT_EQ(wallet.mapWallet.size(), 2u);
    EXPECT_EQ(wallet.setKeyPool.size(), 101u);  // the change key went back
}

TEST_F(PaymentTest, LockedWalletsDoNotPay)
{
    Coin(2 * COIN, 10);
    {
        LOCK(wallet.cs_wallet);
        ASSERT_TRUE(wallet.EncryptWithPassphrase(LockedString("pass")));
    }
    ASSERT_TRUE(wallet.IsLocked());
    CWalletTx wtxSent;
    EXPECT_EQ(wallet.SendMoney(Other(), COIN, wtxSent, false),
              "Error: Wallet locked, unable to create transaction  ");
}

// A payment the pool refuses stays recorded, its coins spent and written,
// its change key kept; the sender is told it was rejected.
TEST_F(PaymentTest, ARefusedPaymentStaysRecordedWithItsCoinsSpent)
{
    const CWalletTx& wtxCoin = Coin(5 * COIN, 10);
    const uint256 hashCoin = wtxCoin.GetHash();
    std::vector<std::pair<uint256, ChangeType>> vChanged;
    wallet.NotifyTransactionChanged.connect([&vChanged](CWallet*, const uint256& hash, ChangeType status) {
        vChanged.push_back({hash, status});
    });

    CWalletTx wtxSent;
    EXPECT_EQ(wallet.SendMoney(Other(), COIN, wtxSent, false),
              "Error: The transaction was rejected.  This might happen if some of the coins in your wallet were "
              "already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not "
              "marked as spent here.");
    const uint256 hashSent = wtxSent.GetHash();
    EXPECT_FALSE(mempool.Contains(hashSent));

    LOCK2(cs_main, wallet.cs_wallet);
    ASSERT_EQ(wallet.mapWallet.count(hashSent), 1u);
    EXPECT_TRUE(wallet.mapWallet.at(hashSent).fFromWallet);
    EXPECT_TRUE(wallet.mapWallet.at(hashCoin).IsSpent(0));
    EXPECT_EQ(wallet.mapPeerRequestCounts.at(hashSent), 0);
    EXPECT_EQ(vChanged.back(), std::make_pair(hashCoin, CT_UPDATED));
    EXPECT_EQ(wallet.SumTrustedBalance(), 0);

    // In the file: the payment and the spent coin; the change key's pool
    // record is gone.
    CWalletDB db(wallet.strFileName, "r");
    CWalletTx wtxRead;
    ASSERT_TRUE(db.Read(std::make_pair(std::string("tx"), hashCoin), wtxRead));
    EXPECT_TRUE(wtxRead.IsSpent(0));
    ASSERT_TRUE(db.Read(std::make_pair(std::string("tx"), hashSent), wtxRead));
    EXPECT_EQ(static_cast<const CTransaction&>(wtxRead), static_cast<const CTransaction&>(wtxSent));
    EXPECT_EQ(wallet.setKeyPool.size(), 100u);
    CKeyPoolEntry entry;
    EXPECT_FALSE(db.ReadPool(1, entry));
}

}  // namespace
