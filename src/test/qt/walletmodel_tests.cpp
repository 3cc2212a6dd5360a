#include "qt/walletmodel.h"

#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "common/base58.h"
#include "common/uisignals.h"
#include "chain/miner.h"
#include "chain/txinputs.h"
#include "test/chain/fixturechain.h"
#include "test/heldlock.h"
#include "test/testlog.h"
#include "test/threadstate.h"
#include "test/wallet/walletchain.h"
#include "wallet/coincontrol.h"
#include "wallet/keystoresignal.h"
#include "wallet/attachedwallets.h"
#include "wallet/payment.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

QString AddressOf(const CKey& key) { return QString::fromStdString(CBase58Address(KeyIdOf(key)).ToText()); }

// The wallet model on the wallet of a built chain holding two confirmed
// coins, 5 and 1: every signal it sends recorded in order as text, the fee
// question answered by the test.
class WalletModelTest : public WalletChainTest
{
protected:
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    const int64_t nFeeSaved = nTransactionFee;
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;
    CTransaction txFive, txOne;
    std::unique_ptr<WalletModel> model;
    std::vector<std::string> vSignals;
    bool fPayFee = true;
    std::function<void()> fnDuringFeeQuestion;
    int nFeeQuestions = 0;
    int nAddressBookChanges = 0;
    boost::signals2::scoped_connection feeAnswer, addressBookCount;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        mapOptions["-keypool"] = "3";  // the encryption's new pool
        LoadWalletSettingsFromOptions();
        txFive = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        txOne = PayWallet(vBlocks[1].vtx[0], 0, 1 * nCoin);
        ASSERT_TRUE(Admit(txFive));
        ASSERT_TRUE(Admit(txOne));
        Confirm({txFive, txOne});
        feeAnswer = uiSignals.ConfirmFee.connect([this](int64_t, const std::string& strCaption) {
            EXPECT_EQ(strCaption, "Sending...");
            nFeeQuestions++;
            if (fnDuringFeeQuestion)
                fnDuringFeeQuestion();
            return fPayFee;
        });
        addressBookCount = pwallet->NotifyAddressBookChanged.connect(
            [this](CWallet*, const CDestination&, const std::string&, bool, ChangeType) { nAddressBookChanges++; });
        MakeModel();
    }
    void TearDown() override
    {
        model.reset();
        nTransactionFee = nFeeSaved;
        fUnlockedForStakingOnly = fStakingOnlySaved;
        mapOptions = mapOptionsSaved;
        WalletChainTest::TearDown();
    }

    void MakeModel()
    {
        model.reset(new WalletModel(pwallet.get(), nullptr));
        vSignals.clear();
        QObject::connect(model.get(), &WalletModel::balanceChanged,
                         [this](qint64 nBalance, qint64 nStake, qint64 nUnconfirmed, qint64 nImmature) {
                             vSignals.push_back("balance " + std::to_string(nBalance) + " " + std::to_string(nStake) +
                                                " " + std::to_string(nUnconfirmed) + " " +
                                                std::to_string(nImmature));
                         });
        QObject::connect(model.get(), &WalletModel::numTransactionsChanged,
                         [this](int nCount) { vSignals.push_back("count " + std::to_string(nCount)); });
        QObject::connect(model.get(), &WalletModel::encryptionStatusChanged,
                         [this](int nStatus) { vSignals.push_back("lock " + std::to_string(nStatus)); });
        QObject::connect(model.get(), &WalletModel::requireUnlock, [this] { vSignals.push_back("unlock?"); });
    }
    // What is queued for the GUI thread runs.
    static void RunQueued() { QCoreApplication::processEvents(); }
    // The signals recorded so far (those whose text begins with the
    // prefix), forgotten.
    std::vector<std::string> TakeSignals(const std::string& strPrefix = "")
    {
        std::vector<std::string> v;
        for (const std::string& str : vSignals)
            if (str.compare(0, strPrefix.size(), strPrefix) == 0)
                v.push_back(str);
        vSignals.clear();
        return v;
    }
    static std::string Balance(int64_t nBalance, int64_t nStake, int64_t nUnconfirmed, int64_t nImmature)
    {
        return "balance " + std::to_string(nBalance) + " " + std::to_string(nStake) + " " +
               std::to_string(nUnconfirmed) + " " + std::to_string(nImmature);
    }
    void Encrypt()
    {
        ASSERT_TRUE(model->setEncrypted(true, "secret"));
        ASSERT_EQ(model->lockState(), EncryptedLocked);
    }
};

// The first poll reads the balances; a pooled payment to the wallet and its
// block each come back as a queued updateTransaction: the balances first,
// then the count, each only when it changed.
TEST_F(WalletModelTest, BalanceAndCountSignalsFollowAPaymentAndItsBlock)
{
    model->pollBalanceChanged();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({Balance(6 * nCoin, 0, 0, 0)}));

    CLogTail log;
    const CTransaction txPay = PayWallet(vBlocks[2].vtx[0], 0, 2 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    EXPECT_TRUE(TakeSignals().empty()) << "queued, not run on the core's thread";
    RunQueued();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({Balance(6 * nCoin, 0, 2 * nCoin, 0), "count 3"}));
    EXPECT_NE(log.Text().find("NotifyTransactionChanged " + txPay.GetHash().ToHex() + " status=0\n"),
              std::string::npos);

    Confirm({txPay});
    RunQueued();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({Balance(8 * nCoin, 0, 0, 0)}));
    EXPECT_NE(log.Text().find("NotifyTransactionChanged " + txPay.GetHash().ToHex() + " status=1\n"),
              std::string::npos);
    model->pollBalanceChanged();
    EXPECT_TRUE(TakeSignals().empty());
}

// The poll re-reads only after the height changed: a balance change that
// no block brought waits for its transaction's queued update.
TEST_F(WalletModelTest, TwoPollsAtOneHeightNeverReRead)
{
    model->pollBalanceChanged();
    TakeSignals();
    ASSERT_TRUE(Admit(PayWallet(vBlocks[2].vtx[0], 0, 2 * nCoin)));
    model->pollBalanceChanged();
    model->pollBalanceChanged();
    EXPECT_TRUE(TakeSignals().empty());
    RunQueued();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({Balance(6 * nCoin, 0, 2 * nCoin, 0), "count 3"}));

    // A block that changes no wallet transaction: the poll notices its
    // height and finds the sums unchanged.
    Confirm({});
    model->pollBalanceChanged();
    RunQueued();
    EXPECT_TRUE(TakeSignals().empty());

    // The timer polls on its own.
    ASSERT_TRUE(Admit(PayWallet(vBlocks[3].vtx[0], 0, 1 * nCoin)));
    Confirm({});
    QSignalSpy spy(model.get(), &WalletModel::balanceChanged);
    EXPECT_TRUE(spy.wait(2000));
}

// The GUI thread only tries cs_main for the balances: while a core thread
// holds it the check waits for a later poll, which runs it although the
// height has not changed since.
TEST_F(WalletModelTest, BalanceCheckThatFindsTheChainBusyRunsAtTheNextPoll)
{
    model->pollBalanceChanged();
    TakeSignals();
    ASSERT_TRUE(Admit(PayWallet(vBlocks[2].vtx[0], 0, 2 * nCoin)));
    Confirm({});
    CLockHeldElsewhere core(cs_main);
    model->pollBalanceChanged();
    EXPECT_TRUE(TakeSignals().empty());
    core.Release();
    model->pollBalanceChanged();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({Balance(6 * nCoin, 0, 2 * nCoin, 0)}));
    model->pollBalanceChanged();
    EXPECT_TRUE(TakeSignals().empty());
}

// Each change of the lock state is announced once with the new state; a
// key-store signal that leaves it unchanged announces nothing.
TEST_F(WalletModelTest, LockStateSignals)
{
    EXPECT_EQ(model->lockState(), NoEncryption);
    CLogTail log;
    Encrypt();
    RunQueued();
    EXPECT_EQ(TakeSignals("lock"), std::vector<std::string>({"lock 1"}));
    EXPECT_NE(log.Text().find("NotifyKeyStoreStatusChanged\n"), std::string::npos);

    EXPECT_FALSE(model->setLocked(false, "wrong"));
    ASSERT_TRUE(model->setLocked(false, "secret"));
    RunQueued();
    EXPECT_EQ(TakeSignals("lock"), std::vector<std::string>({"lock 2"}));
    model->updateStatus();
    EXPECT_TRUE(TakeSignals("lock").empty());
    ASSERT_TRUE(model->setLocked(true, ""));
    RunQueued();
    EXPECT_EQ(TakeSignals("lock"), std::vector<std::string>({"lock 1"}));

    // The first key-store signal after construction on an encrypted wallet
    // announces its state: the cache starts at 0.
    MakeModel();
    model->updateStatus();
    EXPECT_EQ(TakeSignals("lock"), std::vector<std::string>({"lock 1"}));
}

TEST_F(WalletModelTest, PassphraseChangeLeavesTheWalletLocked)
{
    EXPECT_FALSE(model->setEncrypted(false, "secret")) << "decrypting is not offered";
    Encrypt();
    ASSERT_TRUE(model->setLocked(false, "secret"));
    EXPECT_FALSE(model->replacePassphrase("wrong", "new"));
    EXPECT_EQ(model->lockState(), EncryptedLocked);
    ASSERT_TRUE(model->setLocked(false, "secret"));
    EXPECT_TRUE(model->replacePassphrase("secret", "new"));
    EXPECT_EQ(model->lockState(), EncryptedLocked);
    EXPECT_FALSE(model->setLocked(false, "secret"));
    EXPECT_TRUE(model->setLocked(false, "new"));
}

TEST_F(WalletModelTest, UnlockGuardRelocksOnceAfterItsTransfer)
{
    // Not encrypted: valid, nothing to relock, no question.
    {
        WalletUnlockGuard guard = model->acquireUnlock();
        EXPECT_TRUE(guard.isValid());
        EXPECT_FALSE(guard.willRelock());
    }
    Encrypt();
    RunQueued();
    TakeSignals();

    // The user answers the question by unlocking, cancelling, or unlocking
    // for staking only.
    enum { UNLOCK, CANCEL, STAKING_ONLY } answer = UNLOCK;
    QObject::connect(model.get(), &WalletModel::requireUnlock, [&] {
        if (answer == CANCEL)
            return;
        EXPECT_TRUE(model->setLocked(false, "secret"));
        fUnlockedForStakingOnly = answer == STAKING_ONLY;
    });
    {
        WalletUnlockGuard outer(nullptr, false, false);
        {
            WalletUnlockGuard guard = model->acquireUnlock();
            EXPECT_TRUE(guard.isValid());
            EXPECT_TRUE(guard.willRelock());
            WalletUnlockGuard copy(guard);
            EXPECT_FALSE(guard.willRelock());
            outer = copy;
            EXPECT_FALSE(copy.willRelock());
        }
        EXPECT_EQ(model->lockState(), EncryptedUnlocked) << "the guards handed over relock nothing";
        EXPECT_TRUE(outer.willRelock());
    }
    EXPECT_EQ(model->lockState(), EncryptedLocked);
    EXPECT_EQ(TakeSignals(), std::vector<std::string>({"unlock?"}));

    answer = CANCEL;
    {
        WalletUnlockGuard guard = model->acquireUnlock();
        EXPECT_FALSE(guard.isValid());
    }
    EXPECT_EQ(model->lockState(), EncryptedLocked);

    // Unlocked for staking only: locked and asked again in full.
    ASSERT_TRUE(model->setLocked(false, "secret"));
    fUnlockedForStakingOnly = true;
    answer = UNLOCK;
    {
        WalletUnlockGuard guard = model->acquireUnlock();
        EXPECT_TRUE(guard.isValid());
        EXPECT_TRUE(guard.willRelock());
    }
    EXPECT_EQ(model->lockState(), EncryptedLocked);
    // Unlocked for staking only in the dialog: not relocked.
    answer = STAKING_ONLY;
    {
        WalletUnlockGuard guard = model->acquireUnlock();
        EXPECT_TRUE(guard.isValid());
        EXPECT_FALSE(guard.willRelock());
    }
    EXPECT_EQ(model->lockState(), EncryptedUnlocked);
}

struct CSendCase {
    const char* pszName;
    std::vector<PaymentRecipient> vRecipients;
    SendStatus status;
    int64_t nFee;
};

// The checks before anything is built: the first bad recipient decides,
// within one the address before the amount; none touches the wallet.
TEST_F(WalletModelTest, SendRefusalsBeforeBuilding)
{
    nTransactionFee = 10000000;
    const QString a = AddressOf(KeyFromNumber(40, true)), b = AddressOf(KeyFromNumber(41, true));
    QString strMainNet;
    {
        fTestNet = false;
        strMainNet = AddressOf(KeyFromNumber(40, true));
        fTestNet = true;
    }
    const CSendCase cases[] = {
        {"empty list", {}, Sent, 0},
        {"zero amount first", {{a, "", 0}, {"nonsense", "", nCoin}}, BadAmount, 0},
        {"negative amount", {{a, "", -1}}, BadAmount, 0},
        {"bad address before bad amount", {{"nonsense", "", 0}}, BadAddress, 0},
        {"main-network address", {{strMainNet, "", nCoin}}, BadAddress, 0},
        {"repeated address", {{a, "x", nCoin}, {b, "", nCoin}, {a, "y", nCoin}}, RepeatedAddress, 0},
        {"above the balance", {{a, "", 6 * nCoin + 1}}, OverBalance, 0},
        {"exactly the balance", {{a, "", 5 * nCoin}, {b, "", nCoin}}, OverBalanceWithFee, 10000000},
    };
    const size_t nTx = pwallet->mapWallet.size();
    for (const CSendCase& c : cases) {
        const SendResult result = model->sendPayment(QList<PaymentRecipient>(c.vRecipients.begin(), c.vRecipients.end()), nullptr);
        EXPECT_EQ(result.status, c.status) << c.pszName;
        EXPECT_EQ(result.fee, c.nFee) << c.pszName;
        EXPECT_TRUE(result.txid.isEmpty()) << c.pszName;
    }
    EXPECT_EQ(nFeeQuestions, 0);
    EXPECT_EQ(pwallet->mapWallet.size(), nTx);
    EXPECT_EQ(nAddressBookChanges, 0);

    // With coin control only the selected coins count.
    CManualCoinSelection selection;
    selection.setSelected.insert(COutPoint(txOne.GetHash(), 0));
    EXPECT_EQ(model->sendPayment({{a, "", 2 * nCoin}}, &selection).status, OverBalance);
    EXPECT_EQ(model->sendPayment({{a, "", 2 * nCoin}}, nullptr).status, Sent);
}

// A payment commits, returns fee 0 and its id, and labels the address
// paid, but writes an unchanged label no second time.
TEST_F(WalletModelTest, SentPaymentLabelsItsAddressOnce)
{
    const CKey keyTo = KeyFromNumber(42, true);
    const QString strTo = AddressOf(keyTo);
    CLogTail log;
    const SendResult result = model->sendPayment({{strTo, QString::fromUtf8("Café"), 2 * nCoin}}, nullptr);
    ASSERT_EQ(result.status, Sent);
    EXPECT_EQ(result.fee, 0);
    ASSERT_EQ(result.txid.size(), 64);
    uint256 hash;
    hash.AssignHex(result.txid.toStdString().c_str());
    EXPECT_EQ(QString::fromStdString(hash.ToHex()), result.txid);
    EXPECT_TRUE(mempool.Contains(hash));
    EXPECT_EQ(nFeeQuestions, 1);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapAddressBook.at(KeyIdOf(keyTo)), "Café");
    }
    EXPECT_EQ(nAddressBookChanges, 1);
    EXPECT_NE(log.Text().find("NotifyAddressBookChanged " + strTo.toStdString() + " Café isMine=0 status=0\n"),
              std::string::npos);

    EXPECT_EQ(model->sendPayment({{strTo, QString::fromUtf8("Café"), nCoin}}, nullptr).status, Sent);
    EXPECT_EQ(nAddressBookChanges, 1);
    EXPECT_EQ(model->sendPayment({{strTo, "Shop", nCoin}}, nullptr).status, Sent);
    EXPECT_EQ(nAddressBookChanges, 2);
    RunQueued();
}

// The outcomes after building: a fee that grows past the balance, a build
// that fails (a locked wallet cannot sign), a declined fee question and a
// payment the pool refuses.
TEST_F(WalletModelTest, SendOutcomesOfBuildingAskingAndCommitting)
{
    nTransactionFee = 10000000;
    // 30 outputs make more than 1000 bytes: the fee doubles past what is
    // left.
    QList<PaymentRecipient> vMany;
    for (int i = 0; i < 30; i++)
        vMany.append({AddressOf(KeyFromNumber(static_cast<unsigned char>(100 + i), true)), "", 0});
    for (int i = 0; i < 30; i++)
        vMany[i].amount = (6 * nCoin - 10000000) / 30;
    const size_t nTx = pwallet->mapWallet.size();
    SendResult result = model->sendPayment(vMany, nullptr);
    EXPECT_EQ(result.status, OverBalanceWithFee);
    EXPECT_EQ(result.fee, 20000000);
    EXPECT_EQ(nFeeQuestions, 0);

    const QString strTo = AddressOf(KeyFromNumber(43, true));
    fPayFee = false;
    result = model->sendPayment({{strTo, "declined", nCoin}}, nullptr);
    EXPECT_EQ(result.status, Cancelled);
    EXPECT_EQ(result.fee, 0);
    EXPECT_TRUE(result.txid.isEmpty());
    EXPECT_EQ(nFeeQuestions, 1);
    EXPECT_EQ(pwallet->mapWallet.size(), nTx);
    EXPECT_EQ(nAddressBookChanges, 0);
    fPayFee = true;

    // The coin of 1 spent elsewhere, unknown to the wallet: the pool refuses
    // the payment that spends it; no id, no label.
    {
        LOCK(cs_main);
        CTxDB txdb("r");
        CTransaction txElsewhere = SpendFromWallet(txOne, 0, nCoin / 2);
        ASSERT_TRUE(SubmitToMemPool(txElsewhere, txdb, true, nullptr));
    }
    CManualCoinSelection selection;
    selection.setSelected.insert(COutPoint(txOne.GetHash(), 0));
    result = model->sendPayment({{strTo, "refused", nCoin / 2}}, &selection);
    EXPECT_EQ(result.status, CommitRejected);
    EXPECT_EQ(result.fee, 0);
    EXPECT_TRUE(result.txid.isEmpty());
    EXPECT_EQ(nAddressBookChanges, 0);
    EXPECT_EQ(pwallet->mapWallet.size(), nTx + 1) << "the refused payment stays recorded";

    Encrypt();
    result = model->sendPayment({{strTo, "", nCoin}}, nullptr);
    EXPECT_EQ(result.status, BuildFailed);
    EXPECT_EQ(result.fee, 0);
    RunQueued();
}

// The fee question is open with cs_main and cs_wallet held while a core
// thread waits for cs_main: the question's event loop runs the poll, a
// queued transaction update and a queued lock-state update without
// waiting on any lock, and the core thread goes on once it is answered.
TEST_F(WalletModelTest, FeeQuestionWhileACoreThreadWaitsForTheChain)
{
    Encrypt();
    ASSERT_TRUE(model->setLocked(false, "secret"));
    RunQueued();
    TakeSignals();
    std::atomic<pid_t> tidCore{0};
    std::atomic<bool> fCoreDone{false};
    std::thread core;
    fnDuringFeeQuestion = [&] {
        core = std::thread([&] {
            tidCore = KernelThreadId();
            LOCK2(cs_main, pwallet->cs_wallet);
            fCoreDone = true;
        });
        WaitUntilBlockedOrDone(tidCore, fCoreDone);
        EXPECT_FALSE(fCoreDone);
        // A lock-state change and a transaction change reach the model
        // while the question is open.
        pwallet->KeyStoreStatusSignal()(pwallet.get());
        pwallet->NotifyTransactionChanged(pwallet.get(), txFive.GetHash(), CT_UPDATED);
        QEventLoop loop;
        QTimer::singleShot(700, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(fCoreDone);
    };
    const SendResult result = model->sendPayment({{AddressOf(KeyFromNumber(44, true)), "", nCoin}}, nullptr);
    EXPECT_EQ(result.status, Sent);
    core.join();
    EXPECT_TRUE(fCoreDone);
    // Read after the answer.
    ASSERT_TRUE(model->setLocked(true, ""));
    RunQueued();
    EXPECT_EQ(TakeSignals().back(), "lock 1");
}

// Coins by the address they came from: change is followed back to the
// address whose coins it returns, and an output whose first input spends
// a coin the wallet does not hold stays under its own address.
TEST_F(WalletModelTest, CoinsByAddressAndOutputsFor)
{
    const QString strMine = AddressOf(keyWallet);
    ASSERT_EQ(model->sendPayment({{AddressOf(KeyFromNumber(45, true)), "", 2 * nCoin}}, nullptr).status, Sent);
    CTransaction txPayment;
    {
        LOCK(pwallet->cs_wallet);
        for (const auto& item : pwallet->mapWallet)
            if (item.first != txFive.GetHash() && item.first != txOne.GetHash())
                txPayment = item.second;
    }
    // A block no earlier than the payment.
    CBlock block = builder->Make(hashBestChain, {txPayment}, 0, txPayment.nTime);
    ASSERT_TRUE(AcceptBlock(block));

    QMap<QString, std::vector<CSpendableOutput>> coins;
    model->coinsByAddress(coins);
    ASSERT_EQ(coins.keys(), QList<QString>({strMine}));
    std::set<uint256> setTx;
    for (const CSpendableOutput& output : coins[strMine])
        setTx.insert(output.pwtx->GetHash());
    EXPECT_EQ(setTx.size(), coins[strMine].size());
    EXPECT_EQ(setTx.count(txPayment.GetHash()) + setTx.count(txFive.GetHash()) + setTx.count(txOne.GetHash()), 2u);
    EXPECT_EQ(setTx.count(txPayment.GetHash()), 1u) << "change under the address it came back from";

    std::vector<CSpendableOutput> outputs;
    model->outputsFor({COutPoint(txOne.GetHash(), 0), COutPoint(FilledHash(9), 0), COutPoint(txPayment.GetHash(), 1)},
                      outputs);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].pwtx->GetHash(), txOne.GetHash());
    EXPECT_EQ(outputs[0].i, 0);
    EXPECT_EQ(outputs[0].nDepth, 2);
    EXPECT_EQ(outputs[1].pwtx->GetHash(), txPayment.GetHash());
    EXPECT_EQ(outputs[1].nDepth, 1);
    EXPECT_FALSE(model->isOutputLocked(txOne.GetHash(), 0));
}

// The fixture wallet on the fixture chain: the wallet holds the fixture
// key, so every coin generation of the chain; it stakes the first
// proof-of-stake block at height 3000.
class WalletModelStakeTest : public BlockChainTest
{
protected:
    CWallet wallet;
    int nTransactionSignals = 0;

    void SetUp() override
    {
        BlockChainTest::SetUp();
        ASSERT_TRUE(ImportFixtureChain());
        LOCK2(cs_main, wallet.cs_wallet);
        ASSERT_TRUE(wallet.AddKey(FixtureKey()));
        wallet.nFirstKeyTime = 1;
        AttachWallet(&wallet);
        ASSERT_EQ(wallet.RescanChain(pGenesisEntry, true), FIXTURE_TIP_HEIGHT);
        // Only recent coins stake: older ones merge so much coin age that
        // the reward wraps.
        for (auto& item : wallet.mapWallet)
            if (mapBlockIndex.at(item.second.hashBlock)->nHeight < FIXTURE_TIP_HEIGHT - 599)
                item.second.MarkSpent(0);
        wallet.ClearCachedAmounts();
        nLastStakeSearchTime = NetworkTime() - 60;
        wallet.NotifyTransactionChanged.connect([this](CWallet*, const uint256&, ChangeType) { nTransactionSignals++; });
    }
    void TearDown() override
    {
        DetachWallet(&wallet);
        nLastStakeSearchTime = 0;
        nLastStakeSearchSpan = 0;
        RemoveIndexAndBlockFiles();
        BlockChainTest::TearDown();
    }

    // The block at height 3000, staked by the wallet; its stake time.
    uint32_t StakeTheFirstBlock()
    {
        for (int i = 0; i < 100; i++) {
            int64_t nFees = 0;
            std::unique_ptr<CBlock> pblock = CreateNewBlock(nullptr, true, &nFees);
            if (SignStakeBlock(*pblock, wallet, nFees)) {
                EXPECT_TRUE(CheckStake(*pblock, wallet));
                return pblock->nTime;
            }
            SetFixedTime(CurrentTime() + 60);
        }
        ADD_FAILURE() << "no kernel found";
        return 0;
    }
    void AddProofOfWorkBlock(uint32_t nTime)
    {
        SetFixedTime(nTime);
        LOCK(cs_main);
        CBlock block = builder->Make(hashBestChain, {}, 0, nTime);
        ASSERT_TRUE(AcceptBlock(block));
    }
};

// The block that brings the stake to maturity changes no wallet
// transaction: the poll after its height change announces the new sums
// once, the stake moved to the spendable balance.
TEST_F(WalletModelStakeTest, MaturingStakeIsAnnouncedOnceByThePoll)
{
    const uint32_t nStakeTime = StakeTheFirstBlock();
    ASSERT_NE(nStakeTime, 0u);
    WalletModel model(&wallet, nullptr);
    QSignalSpy spy(&model, &WalletModel::balanceChanged);
    model.pollBalanceChanged();
    ASSERT_EQ(spy.count(), 1);
    const qint64 nStake = spy.at(0).at(1).toLongLong();
    ASSERT_GT(nStake, 0);

    // Block by block, the poll after each: the stake stays until it is
    // nGenerationMaturity + 20 deep.
    int nDepth = 1;
    while (spy.last().at(1).toLongLong() != 0 && nDepth < 40) {
        const QList<QVariant> before = spy.last();
        const int nSignalsBefore = nTransactionSignals;
        const int nEmittedBefore = spy.count();
        AddProofOfWorkBlock(nStakeTime + 120 * nDepth);
        nDepth++;
        model.pollBalanceChanged();
        model.pollBalanceChanged();
        ASSERT_LE(spy.count(), nEmittedBefore + 1);
        if (spy.last().at(1).toLongLong() != 0)
            continue;
        EXPECT_EQ(spy.count(), nEmittedBefore + 1);
        EXPECT_EQ(nTransactionSignals, nSignalsBefore) << "the block changed a wallet transaction";
        // The spendable balance took the stake (and any coin generation of
        // the chain that matured with it).
        const qint64 nMatured = before.at(3).toLongLong() - spy.last().at(3).toLongLong();
        EXPECT_EQ(spy.last().at(0).toLongLong(), before.at(0).toLongLong() + nStake + nMatured);
    }
    EXPECT_EQ(nDepth, nGenerationMaturity + 20);
}

}  // namespace
