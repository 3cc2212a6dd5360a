/*
 * Carries wallet changes from the core to the pages, and page requests back to the wallet. For
 * balances, transaction count and lock state, the slots and the poll timer re-read the wallet and
 * emit only when the value differs from the cached one, so a repeated notification raises no
 * second signal. Where both locks are taken here, cs_main comes before cs_wallet. A payment is
 * validated and checked against the spendable sum, then built, confirmed and committed under one
 * hold of both locks; the postponed lock-state read and the address labels follow once they are
 * released.
 */
#include "qt/walletmodel.h"

#include "qt/transactiontablemodel.h"

#include "chain/anchoredtx.h"
#include "chain/main.h"
#include "common/base58.h"
#include "common/uisignals.h"
#include "primitives/script.h"
#include "support/log.h"
#include "wallet/coincontrol.h"
#include "wallet/keypool.h"
#include "wallet/keystoresignal.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"
#include "wallet/walletread.h"

#include <boost/bind/bind.hpp>

#include <QMetaObject>
#include <QSet>
#include <QTimer>

#include <set>
#include <string>

namespace {

// The core callbacks: each runs on the thread that emits the wallet's
// signal, logs, and queues the model's slot; it touches nothing of the
// model but its address.

void NotifyKeyStoreStatusChanged(WalletModel* model, CCryptoKeyStore*)
{
    WriteLog("NotifyKeyStoreStatusChanged\n");
    // The slot is looked up by name and argument types at run time. Renaming updateStatus or
    // changing its parameters would still compile here, but the call would then fail, and its
    // result is not read.
    QMetaObject::invokeMethod(model, "updateStatus", Qt::QueuedConnection);
}

void NotifyAddressBookChanged(WalletModel* model, CWallet*, const CDestination& address, const std::string& label,
                              bool isMine, ChangeType status)
{
    const std::string strAddress = CBase58Address(address).ToText();
    WriteLog("NotifyAddressBookChanged %s %s isMine=%i status=%i\n", strAddress.c_str(), label.c_str(),
             isMine ? 1 : 0, int(status));
    // Queued arguments are copied into an event, which needs types known to Qt's meta-object
    // system. The destination therefore crosses as address text and the ChangeType as an int.
    QMetaObject::invokeMethod(model, "updateAddressBook", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(strAddress)),
                              Q_ARG(QString, QString::fromStdString(label)), Q_ARG(bool, isMine),
                              Q_ARG(int, int(status)));
}

void NotifyTransactionChanged(WalletModel* model, CWallet*, const uint256& hash, ChangeType status)
{
    const std::string strHash = hash.ToHex();
    WriteLog("NotifyTransactionChanged %s status=%i\n", strHash.c_str(), int(status));
    QMetaObject::invokeMethod(model, "updateTransaction", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(strHash)), Q_ARG(int, int(status)));
}

// The height the polls compare, read without cs_main.
int CurrentBestHeight() { return BestChainSnapshot().nHeight; }

}  // namespace

WalletModel::WalletModel(CWallet* walletIn, OptionsModel* optionsIn, QObject* parent)
    : QObject(parent),
      wallet(walletIn),
      options(optionsIn),
      addressTable(nullptr),
      transactionTable(nullptr),
      cachedBalance(0),
      cachedStake(0),
      cachedUnconfirmedBalance(0),
      cachedImmatureBalance(0),
      cachedNumTransactions(0),
      cachedLockState(NoEncryption),
      cachedHeight(0),
      pollTimer(new QTimer(this)),
      balanceCheckPending(false),
      inFeeQuestion(false),
      statusUpdateDeferred(false)
{
    // The tables come first because updateTransaction and updateAddressBook use them without a
    // null test.
    buildListModels();
    connect(pollTimer, &QTimer::timeout, this, &WalletModel::pollBalanceChanged);
    pollTimer->start(500);
    attachCoreSignals();
}

WalletModel::~WalletModel() { detachCoreSignals(); }

void WalletModel::attachCoreSignals()
{
    using namespace boost::placeholders;
    wallet->KeyStoreStatusSignal().connect(boost::bind(NotifyKeyStoreStatusChanged, this, _1));
    wallet->NotifyAddressBookChanged.connect(boost::bind(NotifyAddressBookChanged, this, _1, _2, _3, _4, _5));
    wallet->NotifyTransactionChanged.connect(boost::bind(NotifyTransactionChanged, this, _1, _2, _3));
}

void WalletModel::detachCoreSignals()
{
    using namespace boost::placeholders;
    // Boost finds the slot to remove by comparing bind objects, so function, model pointer and
    // placeholders must match those in attachCoreSignals. A mismatch would leave a callback
    // holding the address of a destroyed model.
    wallet->KeyStoreStatusSignal().disconnect(boost::bind(NotifyKeyStoreStatusChanged, this, _1));
    wallet->NotifyAddressBookChanged.disconnect(boost::bind(NotifyAddressBookChanged, this, _1, _2, _3, _4, _5));
    wallet->NotifyTransactionChanged.disconnect(boost::bind(NotifyTransactionChanged, this, _1, _2, _3));
}

// Waits for cs_main, unlike checkBalances, so the caller can block while another thread holds it.
// The result comes fresh from the wallet and leaves the cached sums alone; the next three getters
// work the same way.
qint64 WalletModel::spendableBalance() const
{
    LOCK(cs_main);
    return wallet->SumTrustedBalance();
}

qint64 WalletModel::pendingBalance() const
{
    LOCK(cs_main);
    return wallet->SumUnconfirmedBalance();
}

qint64 WalletModel::stakeBalance() const
{
    LOCK(cs_main);
    return wallet->SumImmatureStake();
}

qint64 WalletModel::maturingBalance() const
{
    LOCK(cs_main);
    return wallet->SumImmatureBalance();
}

int WalletModel::transactionCount() const
{
    LOCK(wallet->cs_wallet);
    return int(WalletTxCount(*wallet));
}

WalletLockState WalletModel::lockState() const
{
    // Encryption is tested first because an empty master key means "locked" only for an encrypted
    // wallet.
    if (!wallet->IsEncrypted())
        return NoEncryption;
    return wallet->IsMasterKeyEmpty() ? EncryptedLocked : EncryptedUnlocked;
}

void WalletModel::checkBalances()
{
    CWalletBalances balances;
    {
        // The four sums read chain depths: cs_main, only tried here.
        TRY_LOCK(cs_main, lockMain);
        // The cached sums stay as they are and the check is marked as owed. pollBalanceChanged has
        // already stored the new height by then, so this flag alone makes the next poll try again.
        if (!lockMain) {
            balanceCheckPending = true;
            return;
        }
        balanceCheckPending = false;
        LOCK(wallet->cs_wallet);
        balances = ReadBalances(*wallet);
    }
    const qint64 balance = balances.nTrusted, stake = balances.nStake, unconfirmed = balances.nUnconfirmed,
                 immature = balances.nImmature;
    if (balance == cachedBalance && stake == cachedStake && unconfirmed == cachedUnconfirmedBalance &&
        immature == cachedImmatureBalance)
        return;
    // The cache is updated before the signal, so a check started from a connected slot compares
    // with the new sums and does not announce them twice.
    cachedBalance = balance;
    cachedStake = stake;
    cachedUnconfirmedBalance = unconfirmed;
    cachedImmatureBalance = immature;
    emit balanceChanged(balance, stake, unconfirmed, immature);
}

void WalletModel::pollBalanceChanged()
{
    const int height = CurrentBestHeight();
    // With cachedHeight 100, a height of 100 does nothing unless a check is owed; 101, or 99 after
    // a rollback, reads the sums again.
    if (height == cachedHeight && !balanceCheckPending)
        return;
    cachedHeight = height;
    checkBalances();
}

void WalletModel::updateTransaction(const QString& hash, int status)
{
    transactionTable->updateTransaction(hash, status);
    checkBalances();
    const int count = transactionCount();
    // A change to a known transaction leaves the count alone: 8 after 8 emits nothing, 9 after 8
    // emits 9.
    if (count != cachedNumTransactions) {
        cachedNumTransactions = count;
        emit numTransactionsChanged(count);
    }
}

void WalletModel::updateStatus()
{
    // However many updates arrive during the question, they collapse into one flag, and
    // sendPayment makes a single catch-up call.
    if (inFeeQuestion) {
        statusUpdateDeferred = true;
        return;
    }
    const int state = lockState();
    if (state != cachedLockState) {
        cachedLockState = state;
        emit encryptionStatusChanged(state);
    }
}

bool WalletModel::setEncrypted(bool encrypt, const LockedString& passphrase)
{
    if (!encrypt)
        return false;
    return wallet->EncryptWithPassphrase(passphrase);
}

bool WalletModel::setLocked(bool lock, const LockedString& passphrase)
{
    if (lock)
        return wallet->LockKeys();
    return wallet->UnlockWithPassphrase(passphrase);
}

bool WalletModel::replacePassphrase(const LockedString& oldPassphrase, const LockedString& newPassphrase)
{
    LOCK(wallet->cs_wallet);
    (void)wallet->LockKeys();
    return wallet->ChangePassphrase(oldPassphrase, newPassphrase);
}

bool WalletModel::backupTo(const QString& path)
{
    // File names go to the system in the local 8-bit encoding, whereas addresses elsewhere in this
    // class are passed as UTF-8.
    return BackupWallet(*wallet, path.toLocal8Bit().toStdString());
}

bool WalletModel::publicKeyFor(const CKeyID& keyId, CPublicKey& pubKeyOut) const
{
    return wallet->LookupPubKey(keyId, pubKeyOut);
}

WalletUnlockGuard WalletModel::acquireUnlock()
{
    bool wasLocked = lockState() == EncryptedLocked;
    // A staking-only unlock reads as EncryptedUnlocked, so it is turned into a real lock first;
    // from there the user is asked just as for a locked wallet.
    if (!wasLocked && fUnlockedForStakingOnly) {
        (void)wallet->LockKeys();
        wasLocked = lockState() == EncryptedLocked;
    }
    if (wasLocked)
        emit requireUnlock();
    // The state is read again because the signal returns no answer: if the wallet is still locked,
    // the user did not unlock it and the guard is invalid.
    const bool valid = lockState() != EncryptedLocked;
    // The staking flag is read after the prompt, so a wallet the user has just unlocked for
    // staking only is not relocked by the guard. A locked wallet unlocked in full gives valid and
    // relock both true; one that was already fully unlocked gives valid true and relock false, and
    // stays unlocked.
    const bool relock = wasLocked && !fUnlockedForStakingOnly;
    return WalletUnlockGuard(this, valid, relock);
}

void WalletModel::outputsFor(const std::vector<COutPoint>& outPoints, std::vector<CSpendableOutput>& outputs) const
{
    LOCK2(cs_main, wallet->cs_wallet);
    for (const COutPoint& outPoint : outPoints) {
        CSpendableOutput output;
        // Out-points that are not found are skipped without a placeholder, so outputs can be
        // shorter than outPoints and must not be matched to it by index.
        if (FindWalletOutput(*wallet, outPoint, output))
            outputs.push_back(output);
    }
}

void WalletModel::coinsByAddress(QMap<QString, std::vector<CSpendableOutput>>& coins) const
{
    LOCK2(cs_main, wallet->cs_wallet);
    for (const CSpendableOutput& output : SpendableOutputs(*wallet, true)) {
        CDestination origin;
        // An output whose origin cannot be traced is left out, so the map's total can be below the
        // spendable sum.
        if (!CoinOrigin(*wallet, output, origin))
            continue;
        coins[QString::fromStdString(CBase58Address(origin).ToText())].push_back(output);
    }
}

bool WalletModel::isOutputLocked(const uint256&, unsigned int) const { return false; }

void WalletModel::lockOutput(const COutPoint&) {}

void WalletModel::unlockOutput(const COutPoint&) {}

void WalletModel::listLockedOutputs(std::vector<COutPoint>&) const {}

bool WalletModel::isValidAddress(const QString& address)
{
    return CBase58Address(address.toUtf8().toStdString()).IsValid();
}

SendResult WalletModel::sendPayment(const QList<PaymentRecipient>& recipients, const CManualCoinSelection* selection)
{
    // Paying nobody counts as success, with an empty transaction hash and no wallet call.
    if (recipients.isEmpty())
        return SendResult{Sent, 0, QString()};

    QSet<QString> addresses;
    qint64 total = 0;
    for (const PaymentRecipient& recipient : recipients) {
        if (!isValidAddress(recipient.address))
            return SendResult{BadAddress, 0, QString()};
        addresses.insert(recipient.address);
        if (recipient.amount <= 0)
            return SendResult{BadAmount, 0, QString()};
        total += recipient.amount;
    }
    // The set keeps each address text once: three recipients with two distinct addresses give 2 <
    // 3, and the payment is refused.
    if (addresses.size() < recipients.size())
        return SendResult{RepeatedAddress, 0, QString()};

    qint64 available = 0;
    {
        LOCK2(cs_main, wallet->cs_wallet);
        for (const CSpendableOutput& output : SpendableOutputs(*wallet, true, selection))
            available += output.pwtx->vout[output.i].nValue;
    }
    if (total > available)
        return SendResult{OverBalance, 0, QString()};
    const int64_t fee = nTransactionFee;
    // Separate from the test above so that the caller can show the fee. With total 100, available
    // 100 and fee 1, the first test passes and this one fails, as 101 > 100.
    if (total + fee > available)
        return SendResult{OverBalanceWithFee, fee, QString()};

    const SendResult result = buildAskCommit(recipients, selection, total, available);
    // buildAskCommit has returned and released its locks, so the key store can now be read. This
    // runs for cancelled and failed payments too.
    if (statusUpdateDeferred) {
        statusUpdateDeferred = false;
        updateStatus();
    }
    if (result.status != Sent)
        return result;
    writeRecipientLabels(recipients);
    return result;
}

SendResult WalletModel::buildAskCommit(const QList<PaymentRecipient>& recipients,
                                       const CManualCoinSelection* selection, qint64 total, qint64 available)
{
    // Held from build to commit, so no other thread that needs these locks can spend the chosen
    // outputs while the user decides.
    LOCK2(cs_main, wallet->cs_wallet);
    CWallet::RecipientList pairs;
    for (const PaymentRecipient& recipient : recipients) {
        CScript script;
        script.AssignDestination(CBase58Address(recipient.address.toUtf8().toStdString()).Destination());
        pairs.push_back(std::make_pair(script, int64_t(recipient.amount)));
    }
    CWalletTx wtx;
    // Gives the change key back to the pool on every way out but the commit.
    CReserveKey reserveKey(wallet);
    int64_t requiredFee = 0;
    if (!wallet->BuildTransaction(pairs, wtx, reserveKey, requiredFee, selection)) {
        // available only selects the error; it does not limit the build. With total 95 and
        // available 100, a required fee of 10 reports OverBalanceWithFee (105 > 100), while a fee
        // of 3 reports BuildFailed, since the money would have sufficed.
        if (total + requiredFee > available)
            return SendResult{OverBalanceWithFee, requiredFee, QString()};
        return SendResult{BuildFailed, 0, QString()};
    }

    // The question's event loop runs this model's slots with both locks
    // held; the lock-state read waits for the answer (updateStatus).
    inFeeQuestion = true;
    bool answer = false;
    try {
        answer = uiSignals.ConfirmFee(requiredFee, tr("Sending...").toStdString());
    } catch (...) {
        // Without this reset an exception would leave the flag set, and updateStatus would go on
        // postponing lock-state changes.
        inFeeQuestion = false;
        throw;
    }
    inFeeQuestion = false;
    if (!answer)
        return SendResult{Cancelled, 0, QString()};

    if (!wallet->CommitTransaction(wtx, reserveKey))
        return SendResult{CommitRejected, 0, QString()};
    // The fee field is 0 on success too, so callers cannot read the fee paid from it.
    return SendResult{Sent, 0, QString::fromStdString(wtx.GetHash().ToHex())};
}

void WalletModel::writeRecipientLabels(const QList<PaymentRecipient>& recipients)
{
    for (const PaymentRecipient& recipient : recipients) {
        const CDestination dest = CBase58Address(recipient.address.toUtf8().toStdString()).Destination();
        const std::string label = recipient.label.toStdString();
        LOCK(wallet->cs_wallet);
        std::string existing;
        // An unchanged label is not written again. An address that is not found goes on to
        // SetAddressLabel even when its label is empty.
        if (FindAddressLabel(*wallet, dest, existing) && existing == label)
            continue;
        // A failed write leaves the payment as it is: it has been committed.
        (void)wallet->SetAddressLabel(dest, label);
    }
}

WalletUnlockGuard::WalletUnlockGuard(WalletModel* modelIn, bool validIn, bool relockIn)
    : model(modelIn), valid(validIn), relock(relockIn)
{
}

WalletUnlockGuard::~WalletUnlockGuard() { relockIfDue(); }

WalletUnlockGuard::WalletUnlockGuard(const WalletUnlockGuard& other) : model(nullptr), valid(false), relock(false)
{
    takeOver(other);
}

WalletUnlockGuard& WalletUnlockGuard::operator=(const WalletUnlockGuard& other)
{
    // Without this test, self-assignment would lock the wallet at once and drop the duty to
    // relock.
    if (this != &other) {
        // What this guard held ends here, as if it went out of scope.
        relockIfDue();
        takeOver(other);
    }
    return *this;
}

void WalletUnlockGuard::takeOver(const WalletUnlockGuard& other)
{
    model = other.model;
    valid = other.valid;
    relock = other.relock;
    // Only the duty to relock moves: the source keeps its valid flag and still answers isValid()
    // as before.
    other.relock = false;
}

void WalletUnlockGuard::relockIfDue()
{
    // A guard whose unlock was refused has valid false and locks nothing. The model is a plain
    // pointer, so it must outlive a guard that is still due to relock.
    if (valid && relock && model)
        (void)model->setLocked(true, LockedString());
    relock = false;
}
