#include "wallet/walletread.h"

#include "chain/blockaccept.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "primitives/amount.h"
#include "test/chain/txfixtures.h"
#include "test/wallet/walletchain.h"
#include "wallet/coincontrol.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A row as (kind, account, destination, amount, fee), to compare whole lists.
typedef std::tuple<WalletTxRowKind, std::string, CDestination, int64_t, int64_t> RowTuple;

std::vector<RowTuple> Tuples(const std::vector<CWalletTxRow>& rows)
{
    std::vector<RowTuple> tuples;
    for (const CWalletTxRow& row : rows)
        tuples.emplace_back(row.kind, row.strAccount, row.dest, row.nAmount, row.nFee);
    return tuples;
}

}  // namespace

// A wallet on mined blocks with one of each kind of transaction: receipts
// on its unlabelled first key, a payment to the builder (labelled), a
// payment to its own labelled key with change to an unlabelled one, a coin
// generation of its own, a pooled receipt, a coinstake outside the chain
// and a pooled receipt whose lock time is ahead.
class WalletReadTest : public WalletChainTest
{
protected:
    const CKey keySavings = KeyFromNumber(22, true);
    const CKey keyChange = KeyFromNumber(23, true);
    const CDestination destWallet = keyWallet.GetPubKey().ComputeKeyId();
    const CDestination destSavings = keySavings.GetPubKey().ComputeKeyId();
    const CDestination destChange = keyChange.GetPubKey().ComputeKeyId();
    CDestination destBuilder;
    CTransaction txReceive, txSend, txToSelf, txPooled, txLocked, txStake;
    CBlock blockOwnCoinBase;
    // Put into the pool by hand, taken out again by TearDown.
    std::vector<uint256> vPooledByHand;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        destBuilder = builder->key.GetPubKey().ComputeKeyId();
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->AddKey(keySavings));
            ASSERT_TRUE(pwallet->AddKey(keyChange));
            ASSERT_TRUE(pwallet->SetAddressLabel(destSavings, "savings"));
            ASSERT_TRUE(pwallet->SetAddressLabel(destBuilder, "builder"));
        }
        // Two receipts of 5 coins each, confirmed.
        txReceive = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        const CTransaction txReceive2 = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
        Confirm({txReceive, txReceive2});
        // 2 coins to the builder, the change back to the wallet's key.
        txSend = SpendFromWallet(txReceive, 0, 2 * nCoin);
        // 3 coins to the labelled own key, the change to the unlabelled one.
        txToSelf.nTime = txReceive2.nTime;
        txToSelf.vin.push_back(CTxIn(txReceive2.GetHash(), 0));
        txToSelf.vout.push_back(CTxOut(3 * nCoin, KeyScript(keySavings)));
        txToSelf.vout.push_back(CTxOut(2 * nCoin - BASE_FEE_UNITS, KeyScript(keyChange)));
        SignKeyInput(txToSelf, 0, keyWallet);
        Confirm({txSend, txToSelf});
        // A block whose coin generation pays the wallet.
        blockOwnCoinBase = builder->Make(hashBestChain);
        blockOwnCoinBase.vtx[0].vout[0].scriptPubKey = KeyScript(keyWallet);
        TestChainBuilder::Mine(blockOwnCoinBase);
        ASSERT_TRUE(AcceptBlock(blockOwnCoinBase));
        // 4 coins pooled, not yet in a block.
        txPooled = PayWallet(vBlocks[2].vtx[0], 0, 4 * nCoin);
        ASSERT_TRUE(Admit(txPooled));

        LOCK2(cs_main, pwallet->cs_wallet);
        // A coinstake of the wallet's change that no block holds: 1 coin
        // gained on the labelled key (on an unlabelled one it would be
        // change, no line of its own).
        txStake.nTime = txSend.nTime;
        txStake.vin.push_back(CTxIn(txSend.GetHash(), 1));
        txStake.vout.push_back(CTxOut());
        txStake.vout.push_back(CTxOut(txSend.vout[1].nValue + nCoin, KeyScript(keySavings)));
        ASSERT_TRUE(txStake.IsCoinStake());
        ASSERT_TRUE(pwallet->AddToWallet(CWalletTx(pwallet.get(), txStake)));
        // A receipt of 6 coins locked until a height far ahead, pooled.
        txLocked = PayWallet(vBlocks[3].vtx[0], 0, 6 * nCoin);
        txLocked.nLockTime = 100000;
        txLocked.vin[0].nSequence = 0;
        SignKeyInput(txLocked, 0, builder->key);
        AddPooledByHand(txLocked);
    }
    void TearDown() override
    {
        vPooledByHand.push_back(txPooled.GetHash());
        for (const uint256& hash : vPooledByHand)
            if (mempool.Contains(hash))
                mempool.removeTx(mempool.Lookup(hash));
        WalletChainTest::TearDown();
    }

    // Into the pool without its checks, and into the wallet.
    void AddPooledByHand(const CTransaction& tx) REQUIRES(cs_main)
    {
        {
            LOCK(mempool.cs);
            mempool.insert(tx.GetHash(), tx);
        }
        vPooledByHand.push_back(tx.GetHash());
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->AddToWallet(CWalletTx(pwallet.get(), tx)));
    }

    const CWalletTx& Held(const CTransaction& tx) const REQUIRES(pwallet->cs_wallet)
    {
        const CWalletTx* pwtx = FindWalletTx(*pwallet, tx.GetHash());
        EXPECT_NE(pwtx, nullptr);
        return *pwtx;
    }
    CDestination Origin(const CTransaction& tx, int n) const REQUIRES(pwallet->cs_wallet)
    {
        CDestination dest;
        EXPECT_TRUE(CoinOrigin(*pwallet, CSpendableOutput{&Held(tx), n, 0}, dest));
        return dest;
    }
};

TEST_F(WalletReadTest, RowsOfEachKindOfTransaction)
{
    LOCK2(cs_main, pwallet->cs_wallet);
    const CTransaction& txCoinBase = blockOwnCoinBase.vtx[0];
    const int64_t nCoinBase = txCoinBase.vout[0].nValue;
    const int64_t nFee = BASE_FEE_UNITS;
    const WalletTxRowKind Send = WalletTxRowKind::Send, Receive = WalletTxRowKind::Receive;
    struct {
        const char* pszWhat;
        const CTransaction& tx;
        std::string strAccount;
        int nMinDepth;
        std::vector<RowTuple> vRows;
    } cases[] = {
        {"a receipt on an unlabelled key", txReceive, "*", 0, {{Receive, "", destWallet, 5 * nCoin, 0}}},
        {"a pooled receipt", txPooled, "*", 0, {{Receive, "", destWallet, 4 * nCoin, 0}}},
        {"a receipt not yet deep enough", txPooled, "*", 1, {}},
        // The change to the unlabelled own key is no line of its own.
        {"a payment", txSend, "*", 0, {{Send, "", destBuilder, -2 * nCoin, nFee}}},
        {"a payment to a labelled own key", txToSelf, "*", 0,
         {{Send, "", destSavings, -3 * nCoin, nFee}, {Receive, "savings", destSavings, 3 * nCoin, 0}}},
        {"only the receipt for its label", txToSelf, "savings", 0, {{Receive, "savings", destSavings, 3 * nCoin, 0}}},
        {"only the payment for the sending account", txToSelf, "", 0, {{Send, "", destSavings, -3 * nCoin, nFee}}},
        {"an account that has neither", txToSelf, "builder", 0, {}},
        {"an immature coin generation", txCoinBase, "*", 0,
         {{WalletTxRowKind::Immature, "", destWallet, nCoinBase, 0}}},
        // Its net gain, and no payment line although it spends own coins;
        // in no block and never pooled, it is in conflict: -1 deep.
        {"a coinstake outside the chain", txStake, "*", -1,
         {{WalletTxRowKind::Orphan, "savings", destSavings, nCoin, 0}}},
        {"a coinstake in conflict", txStake, "*", 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tuples(WalletTxRows(*pwallet, Held(c.tx), c.strAccount, c.nMinDepth)), c.vRows) << c.pszWhat;

    EXPECT_EQ(FindWalletTx(*pwallet, FilledHash(0x42)), nullptr);
    EXPECT_EQ(WalletTxCount(*pwallet), 8u);
}

TEST_F(WalletReadTest, RowsOfAMatureCoinGenerationAndOfACoinstakeToTwoLabels)
{
    // 30 blocks more: the wallet's coin generation matures.
    std::vector<CBlock> vMore = builder->MakeChain(hashBestChain, 30);
    for (CBlock& block : vMore)
        ASSERT_TRUE(AcceptBlock(block));
    LOCK2(cs_main, pwallet->cs_wallet);
    const CTransaction& txCoinBase = blockOwnCoinBase.vtx[0];
    EXPECT_EQ(Tuples(WalletTxRows(*pwallet, Held(txCoinBase), "*", 0)),
              (std::vector<RowTuple>{{WalletTxRowKind::Generate, "", destWallet, txCoinBase.vout[0].nValue, 0}}));

    // A coinstake paying two labelled own keys gives one line: the first of
    // the account, with the whole gain.
    ASSERT_TRUE(pwallet->SetAddressLabel(destChange, "spare"));
    CTransaction txSplit;
    txSplit.nTime = txToSelf.nTime;
    txSplit.vin.push_back(CTxIn(txToSelf.GetHash(), 0));
    txSplit.vout.push_back(CTxOut());
    txSplit.vout.push_back(CTxOut(2 * nCoin, KeyScript(keySavings)));
    txSplit.vout.push_back(CTxOut(3 * nCoin, KeyScript(keyChange)));
    ASSERT_TRUE(pwallet->AddToWallet(CWalletTx(pwallet.get(), txSplit)));
    EXPECT_EQ(Tuples(WalletTxRows(*pwallet, Held(txSplit), "*", -1)),
              (std::vector<RowTuple>{{WalletTxRowKind::Orphan, "savings", destSavings, 2 * nCoin, 0}}));
    EXPECT_EQ(Tuples(WalletTxRows(*pwallet, Held(txSplit), "spare", -1)),
              (std::vector<RowTuple>{{WalletTxRowKind::Orphan, "spare", destChange, 2 * nCoin, 0}}));
}

TEST_F(WalletReadTest, BalancesCountImmatureAndUnconfirmedCoinsApart)
{
    LOCK2(cs_main, pwallet->cs_wallet);
    const CWalletBalances balances = ReadBalances(*pwallet);
    // Confirmed: the two outputs of the payment to itself (the change of
    // the payment to the builder is spent by the coinstake).
    EXPECT_EQ(balances.nTrusted, 3 * nCoin + txToSelf.vout[1].nValue);
    // The pooled receipt, and the locked one; the coinstake is immature.
    EXPECT_EQ(balances.nUnconfirmed, 4 * nCoin + 6 * nCoin);
    EXPECT_EQ(balances.nImmature, blockOwnCoinBase.vtx[0].vout[0].nValue);
    EXPECT_EQ(balances.nStake, 0);
    // The same as the sums one by one.
    EXPECT_EQ(balances.nTrusted, pwallet->SumTrustedBalance());
    EXPECT_EQ(balances.nUnconfirmed, pwallet->SumUnconfirmedBalance());
    EXPECT_EQ(balances.nImmature, pwallet->SumImmatureBalance());
    EXPECT_EQ(balances.nStake, pwallet->SumImmatureStake());
}

// A sum that leaves the money range fails with its own text, whichever
// transaction the walk meets it at; the others would have been fine.
TEST_F(WalletReadTest, BalancesOutOfRangeFailWithTheSumsText)
{
    LOCK2(cs_main, pwallet->cs_wallet);
    // A foreign pooled receipt of MAX_MONEY on top of the 10 coins pooled.
    CTransaction tx;
    tx.nTime = txSend.nTime;
    tx.vin.push_back(CTxIn(FilledHash(1), 0));
    tx.vout.push_back(CTxOut(MAX_MONEY, KeyScript(keyWallet)));
    AddPooledByHand(tx);
    std::string strError;
    try {
        (void)ReadBalances(*pwallet);
    } catch (const std::runtime_error& e) {
        strError = e.what();
    }
    EXPECT_EQ(strError, "CWallet::SumUnconfirmedBalance() : value out of range");
    EXPECT_EQ(pwallet->SumTrustedBalance(), 3 * nCoin + txToSelf.vout[1].nValue);
}

TEST_F(WalletReadTest, SpendableOutputsLeaveOutSpentImmatureLockedAndUnconfirmedCoins)
{
    LOCK2(cs_main, pwallet->cs_wallet);
    const auto OutPoints = [](const std::vector<CSpendableOutput>& outputs) {
        std::set<std::pair<uint256, int>> set;
        for (const CSpendableOutput& output : outputs)
            set.insert({output.pwtx->GetHash(), output.i});
        return set;
    };
    // The receipts' coins are spent, the coin generation and the coinstake
    // are immature, the locked receipt is not final; the pooled receipt
    // counts only when unconfirmed ones do.
    // The coinstake spent the payment's change.
    const std::set<std::pair<uint256, int>> setConfirmed = {{txToSelf.GetHash(), 0}, {txToSelf.GetHash(), 1}};
    EXPECT_EQ(OutPoints(SpendableOutputs(*pwallet, true)), setConfirmed);
    std::set<std::pair<uint256, int>> setAll = setConfirmed;
    setAll.insert({txPooled.GetHash(), 0});
    EXPECT_EQ(OutPoints(SpendableOutputs(*pwallet, false)), setAll);

    // A manual selection keeps only its coins, spendable ones among them.
    CManualCoinSelection selection;
    selection.setSelected = {COutPoint(txToSelf.GetHash(), 1), COutPoint(txReceive.GetHash(), 0)};
    EXPECT_EQ(OutPoints(SpendableOutputs(*pwallet, true, &selection)),
              (std::set<std::pair<uint256, int>>{{txToSelf.GetHash(), 1}}));

    // Single outputs: spent ones too, but none of a transaction in conflict,
    // none past the outputs and none of a transaction not held.
    struct {
        COutPoint outPoint;
        bool fFound;
        int nDepth;
    } cases[] = {
        {COutPoint(txReceive.GetHash(), 0), true, 3},
        {COutPoint(txPooled.GetHash(), 0), true, 0},
        {COutPoint(blockOwnCoinBase.vtx[0].GetHash(), 0), true, 1},
        {COutPoint(txStake.GetHash(), 1), false, 0},
        {COutPoint(txToSelf.GetHash(), 2), false, 0},
        {COutPoint(FilledHash(0x42), 0), false, 0},
    };
    for (const auto& c : cases) {
        CSpendableOutput output{nullptr, -1, -2};
        ASSERT_EQ(FindWalletOutput(*pwallet, c.outPoint, output), c.fFound) << c.outPoint.ToString();
        if (c.fFound) {
            EXPECT_EQ(output.pwtx->GetHash(), c.outPoint.hash);
            EXPECT_EQ(output.i, int(c.outPoint.n));
            EXPECT_EQ(output.nDepth, c.nDepth);
        }
    }

    // Change comes from the coin it was made of; other coins from their own
    // destination.
    EXPECT_EQ(Origin(txToSelf, 1), destWallet);
    EXPECT_EQ(Origin(txToSelf, 0), destSavings);
    EXPECT_EQ(Origin(txSend, 1), destWallet);
}

TEST_F(WalletReadTest, AddressBookLookups)
{
    LOCK(pwallet->cs_wallet);
    ASSERT_TRUE(pwallet->SetAddressLabel(destChange, ""));
    std::string strLabel = "untouched";
    EXPECT_FALSE(FindAddressLabel(*pwallet, destWallet, strLabel));
    EXPECT_EQ(strLabel, "untouched");
    EXPECT_EQ(AddressLabel(*pwallet, destWallet), "");
    EXPECT_TRUE(FindAddressLabel(*pwallet, destChange, strLabel));
    EXPECT_EQ(strLabel, "");
    EXPECT_TRUE(FindAddressLabel(*pwallet, destSavings, strLabel));
    EXPECT_EQ(strLabel, "savings");

    std::vector<std::tuple<CDestination, std::string, bool>> vExpected = {
        {destSavings, "savings", true}, {destBuilder, "builder", false}, {destChange, "", true}};
    std::sort(vExpected.begin(), vExpected.end());
    std::vector<std::tuple<CDestination, std::string, bool>> vRead;
    for (const CAddressBookEntry& entry : ReadAddressBook(*pwallet))
        vRead.emplace_back(entry.dest, entry.strLabel, entry.fMine);
    EXPECT_EQ(vRead, vExpected);

    EXPECT_EQ(AddressesWithLabel(*pwallet, "savings"), std::vector<CDestination>{destSavings});
    EXPECT_EQ(AddressesWithLabel(*pwallet, ""), std::vector<CDestination>{destChange});
    EXPECT_TRUE(AddressesWithLabel(*pwallet, "nobody").empty());
}
