// WalletModel: the GUI's handle on the node's one wallet.
//
// It keeps the four balances, the transaction count and the lock state as
// last announced and signals their changes; turns the wallet's change
// signals (raised on core threads) into queued slot calls on the GUI
// thread; and offers the pages encryption, locking and unlocking, the
// passphrase change, backups, public keys, outputs for coin control,
// address checks and payments.
//
// A balance change reaches the screen by two roads: the wallet's
// transaction signal queues updateTransaction, and the 500 ms poll re-reads
// the balances whenever the chain height changed (maturing coins and
// confirmations change no wallet transaction). Either emits balanceChanged
// only when one of the four sums differs from the last one announced.
//
// Everything but the three core callbacks runs on the GUI thread. Chain
// depths are read with cs_main taken before cs_wallet. The GUI thread never
// waits for cs_main in the balance check: it only tries, and a check that
// found cs_main busy runs again at the next poll.
//
// A payment holds cs_main and cs_wallet while the fee question is open.
// What the question's event loop runs of this model meanwhile takes only
// those two (already held, recursive); the lock-state read, which needs the
// key store's lock, waits until the question is answered.
#ifndef QUORVELLA_QT_WALLETMODEL_H
#define QUORVELLA_QT_WALLETMODEL_H

#include "crypto/keyid.h"
#include "primitives/transaction.h"
#include "qt/paymentrecipient.h"
#include "support/allocators.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <vector>

class AddressTableModel;
class CManualCoinSelection;
class CPublicKey;
class CWallet;
class OptionsModel;
class QTimer;
class TransactionTableModel;
class WalletModel;
struct CSpendableOutput;

// The wallet kept usable for spending while a payment is made: what
// WalletModel::acquireUnlock returns. When the guard ends it locks the
// wallet again if the unlock was asked for on its behalf (relock).
//
// A guard passes by value; copying or assigning one hands it over: the
// receiving guard takes the three fields and the source's relock flag is
// cleared, so exactly one guard relocks.
class WalletUnlockGuard
{
public:
    WalletUnlockGuard(WalletModel* model, bool valid, bool relock);
    ~WalletUnlockGuard();
    WalletUnlockGuard(const WalletUnlockGuard& other);
    WalletUnlockGuard& operator=(const WalletUnlockGuard& other);

    // The wallet can spend while this guard lives; callers stop when not.
    bool isValid() const { return valid; }
    bool willRelock() const { return relock; }

private:
    WalletModel* model;
    bool valid;
    // mutable: a copy clears the source's flag
    mutable bool relock;

    void takeOver(const WalletUnlockGuard& other);
    void relockIfDue();
};

enum WalletLockState {
    NoEncryption = 0,       // the wallet is not encrypted
    EncryptedLocked = 1,    // encrypted, no master key in memory
    EncryptedUnlocked = 2,  // encrypted, master key in memory (staking only too)
};

class WalletModel : public QObject
{
    Q_OBJECT

public:
    // Wallet and options model are not owned. Starts the poll and attaches
    // the core callbacks.
    WalletModel(CWallet* wallet, OptionsModel* options, QObject* parent = nullptr);
    // Detaches the core callbacks first.
    ~WalletModel() override;

    qint64 spendableBalance() const;
    qint64 pendingBalance() const;
    qint64 stakeBalance() const;
    qint64 maturingBalance() const;
    // The number of wallet transactions.
    int transactionCount() const;
    WalletLockState lockState() const;

    OptionsModel* optionsRef() const { return options; }
    // The list models of the address book and the history; null until
    // they are built.
    AddressTableModel* addressBookModel() const { return addressTable; }
    TransactionTableModel* historyModel() const { return transactionTable; }

    // Only encrypting is offered: without encrypt, false and nothing done.
    [[nodiscard]] bool setEncrypted(bool encrypt, const LockedString& passphrase);
    // lock: locks the key store; otherwise unlocks with the passphrase.
    [[nodiscard]] bool setLocked(bool lock, const LockedString& passphrase);
    // Locks the wallet, then changes the passphrase; the wallet stays
    // locked whether or not the change worked.
    [[nodiscard]] bool replacePassphrase(const LockedString& oldPassphrase, const LockedString& newPassphrase);
    // Copies the wallet file to the path (into it when a directory).
    [[nodiscard]] bool backupTo(const QString& path);
    bool publicKeyFor(const CKeyID& keyId, CPublicKey& pubKeyOut) const;

    // Makes the wallet usable for spending, asking the user through
    // requireUnlock when it is locked (or unlocked for staking only, which
    // is locked first). Test the guard's valid flag.
    WalletUnlockGuard acquireUnlock();

    // The wallet outputs of the out-points whose transactions the wallet
    // holds at a depth of 0 or more, appended in order.
    void outputsFor(const std::vector<COutPoint>& outPoints, std::vector<CSpendableOutput>& outputs) const;
    // The confirmed spendable outputs by the address they came from: change
    // is followed back through the first inputs to the address whose coins
    // it returns.
    void coinsByAddress(QMap<QString, std::vector<CSpendableOutput>>& coins) const;
    // No output is ever locked: these do nothing.
    bool isOutputLocked(const uint256& hash, unsigned int index) const;
    void lockOutput(const COutPoint& outPoint);
    void unlockOutput(const COutPoint& outPoint);
    void listLockedOutputs(std::vector<COutPoint>& outPoints) const;

    // A valid payment address of the network in use.
    static bool isValidAddress(const QString& address);
    // One committed payment to the recipients, spending from the selection
    // when one holds outputs (else from every spendable output); labels the
    // addresses paid.
    SendResult sendPayment(const QList<PaymentRecipient>& recipients, const CManualCoinSelection* selection);

signals:
    void balanceChanged(qint64 balance, qint64 stake, qint64 unconfirmedBalance, qint64 immatureBalance);
    void numTransactionsChanged(int count);
    void encryptionStatusChanged(int status);
    // The wallet must be unlocked; the main window asks for the passphrase
    // through a direct connection, so the emission returns once answered.
    void requireUnlock();
    // Connected by the main window; this model never emits it.
    void error(const QString& title, const QString& message, bool modal);

public slots:
    void updateStatus();
    void updateTransaction(const QString& hash, int status);
    void updateAddressBook(const QString& address, const QString& label, bool isMine, int status);
    void pollBalanceChanged();

private:
    CWallet* wallet;
    OptionsModel* options;
    // Children of this model, built with the list models' own work.
    AddressTableModel* addressTable;
    TransactionTableModel* transactionTable;

    qint64 cachedBalance;
    qint64 cachedStake;
    qint64 cachedUnconfirmedBalance;
    qint64 cachedImmatureBalance;
    qint64 cachedNumTransactions;
    int cachedLockState;
    int cachedHeight;
    QTimer* pollTimer;
    // The last balance check found cs_main busy: the next poll runs it.
    bool balanceCheckPending;
    // Set while a payment holds the core locks for the fee question; a
    // lock-state update that arrives meanwhile waits for its end.
    bool inFeeQuestion;
    bool statusUpdateDeferred;

    void checkBalances();
    // Builds the list models (qt/walletmodellists.cpp, apart from this file
    // because the list models call back into this one).
    void buildListModels();
    void attachCoreSignals();
    void detachCoreSignals();
    // The payment's steps under cs_main and cs_wallet: build, ask, commit.
    SendResult buildAskCommit(const QList<PaymentRecipient>& recipients, const CManualCoinSelection* selection,
                              qint64 total, qint64 available);
    void writeRecipientLabels(const QList<PaymentRecipient>& recipients);
};

#endif  // QUORVELLA_QT_WALLETMODEL_H
