// TransactionRow: one line of the transaction history.
//
// A wallet transaction is shown as one or more rows: one per output the
// wallet received, one per foreign output the wallet paid, or a single
// summary row for a payment to self, a stake or a transaction that spends
// coins of the wallet and of others together. Each row carries a status
// snapshot (TransactionRowStatus) that is computed again from its wallet
// transaction whenever the best height has moved since the last refresh.
//
// Rows are plain values without locks of their own; the transaction table
// model owns them. Decomposing and refreshing read the wallet's maps and
// the chain state (credits, depths, maturity, the block index): callers
// hold cs_main and then the wallet's cs_wallet.
#ifndef QUORVELLA_QT_TRANSACTIONRECORD_H
#define QUORVELLA_QT_TRANSACTIONRECORD_H

#include "common/chainlock.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>
#include <vector>

class CWallet;
class CWalletTx;

class TransactionRowStatus
{
public:
    enum State {
        Settled = 0,         // deep enough, or a matured minted row
        OpenByTime = 1,      // not final; the lock time is a time
        OpenByHeight = 2,    // not final; the lock time is a block height
        Unbroadcast = 3,     // older than 120 s and never requested by a peer
        Pending = 4,         // depth 0
        Settling = 5,        // depth 1 to ConfirmationsTarget - 1
        InConflict = 6,      // neither in the best chain nor in the pool
        Maturing = 7,        // minted, in the best chain, not matured yet
        MaturingUnseen = 8,  // minted, not matured, never requested by a peer
        Orphaned = 9,        // minted, its transaction off the best chain
    };

    bool countsTowardBalance = false;
    // "%010d-%01d-%010u-%03d": block height (2147483647 without a known
    // block), 1 for a coin generation, received time, part index.
    std::string orderKey;
    int blocksToMaturity = 0;
    State state = Unbroadcast;
    int64_t depth = 0;       // negative when in conflict
    int64_t openValue = 0;   // OpenByTime: the lock time; OpenByHeight: blocks to come
    int refreshHeight = -1;  // best height at the last refresh; -1 never equals a loaded one
};

class TransactionRow
{
public:
    enum Kind {
        Unclassified = 0,       // spends coins of the wallet and of others; net only
        Minted = 1,             // a coin generation or coinstake received
        PaidToAddress = 2,      // one foreign output paid to an address
        PaidToOther = 3,        // one foreign output paid to a script without address
        ReceivedOnAddress = 4,  // one output received on an own address
        ReceivedFromOther = 5,  // one spendable output that pays no own address
        PaidToSelf = 6,         // inputs and outputs all the wallet's
    };

    // The depth from which a row that is not minted counts as settled.
    static const int ConfirmationsTarget = 10;

    uint256 hash;
    int64_t time = 0;  // effective time; 0 without one
    Kind kind = Unclassified;
    std::string address;  // base58 address, the "from"/"to" value, or empty
    int64_t debit = 0;    // zero or negative
    int64_t credit = 0;   // zero or positive
    int partIndex = 0;    // rows of the same transaction before this one
    TransactionRowStatus status;

    TransactionRow() = default;
    TransactionRow(const uint256& hashIn, int64_t timeIn) : hash(hashIn), time(timeIn) {}

    // Whether the wallet transaction is listed at all: a coin generation
    // only while it lies in the best chain, everything else always.
    static bool showTransaction(const CWalletTx& wtx) REQUIRES(cs_main);
    // The rows of the wallet transaction in order, statuses initial; may be
    // empty. Holds the wallet's cs_wallet while it reads.
    static std::vector<TransactionRow> fromWalletTx(const CWallet& wallet, const CWalletTx& wtx)
        REQUIRES(cs_main);

    // Whether every input spends a coin of the wallet, and whether every
    // output pays it: both tell a payment to self, the first one from the
    // wallet. The caller holds the wallet's cs_wallet.
    static bool allInputsFromWallet(const CWallet& wallet, const CWalletTx& wtx);
    static bool allOutputsToWallet(const CWallet& wallet, const CWalletTx& wtx);

    // What a coinstake earned the wallet: its net amount once matured, its
    // value out minus its debit while its credit still counts 0. The caller
    // holds cs_main and the wallet's cs_wallet.
    static int64_t stakeResult(const CWalletTx& wtx) REQUIRES(cs_main);

    // Computes the status again from the wallet transaction the row came from.
    void refreshStatus(const CWalletTx& wtx) REQUIRES(cs_main);
    // The best height moved since the last refresh. Reads the height
    // without cs_main: a stale answer only delays a refresh.
    bool statusNeedsRefresh() const;

    // The hash in 64 lower-case hex digits, "-" and the part index in three
    // digits: unique per row.
    std::string txIdText() const;
};

#endif  // QUORVELLA_QT_TRANSACTIONRECORD_H
