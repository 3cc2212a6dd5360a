// Reading a wallet: the queries of the RPC commands and of the GUI's
// models, which look at the wallet's transactions, outputs and address book
// without changing them.
//
// Each query states the locks it needs. The RPC commands run with cs_main
// and the wallet's cs_wallet held; a GUI model first tries cs_main (a busy
// chain leaves its figures as they were), then takes cs_wallet, which waits
// only for a holder that does not hold cs_main, and calls. No query takes a
// lock its caller does not already hold.
//
// A pointer to a wallet transaction stays valid while cs_wallet is held.
#ifndef QUORVELLA_WALLET_WALLETREAD_H
#define QUORVELLA_WALLET_WALLETREAD_H

#include "common/chainlock.h"
#include "crypto/keyid.h"
#include "primitives/transaction.h"
#include "support/threadsafety.h"
#include "support/uint256.h"
#include "wallet/wallet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CManualCoinSelection;
class CWalletTx;

// Transactions.

// The wallet transaction of that id, or null.
const CWalletTx* FindWalletTx(const CWallet& wallet, const uint256& hash) REQUIRES(wallet.cs_wallet);
// How many transactions the wallet holds.
size_t WalletTxCount(const CWallet& wallet) REQUIRES(wallet.cs_wallet);

// What one line of a transaction listing shows.
enum class WalletTxRowKind {
    Send,      // a payment the wallet made
    Receive,   // a payment to the wallet
    Generate,  // a mature coin generation or coinstake in the best chain
    Immature,  // one not yet mature
    Orphan,    // one outside the best chain
};

struct CWalletTxRow {
    WalletTxRowKind kind;
    // A send's sending account; a receipt's address-book label ("" for none).
    std::string strAccount;
    // CNoDestination for an output of no standard form.
    CDestination dest;
    // Negative for a send; a coinstake's receipt is its net gain.
    int64_t nAmount;
    // A send's fee (what the wallet paid in beyond the outputs); 0 for a
    // receipt.
    int64_t nFee;
};

// The lines of one of the wallet's transactions for the account ("*": every
// account): its sends, one per output that is not change (none for a
// coinstake and none unless the account sent it), then, when the
// transaction is at least nMinDepth deep (one in conflict is -1 deep), one
// receipt per own output whose label is the account, change left out.
// Change is an own output without a label in a transaction the wallet paid
// into. A coinstake gives only its first such receipt: none when it pays
// only unlabelled own keys.
std::vector<CWalletTxRow> WalletTxRows(const CWallet& wallet, const CWalletTx& wtx, const std::string& strAccount,
                                       int nMinDepth) REQUIRES(cs_main, wallet.cs_wallet);

// Balances.

// The four figures of the wallet's balance, from one walk of its
// transactions: the same as SumTrustedBalance, SumImmatureStake,
// SumUnconfirmedBalance and SumImmatureBalance give.
struct CWalletBalances {
    int64_t nTrusted = 0;      // spendable: counts as confirmed
    int64_t nStake = 0;        // immature coinstakes in the best chain
    int64_t nUnconfirmed = 0;  // not final or not counted as confirmed
    int64_t nImmature = 0;     // immature coin generations in the best chain
};
// Throws the std::runtime_error of the first of the four sums, in the order
// above, that leaves 0..MAX_MONEY, with that sum's text.
CWalletBalances ReadBalances(const CWallet& wallet) REQUIRES(cs_main, wallet.cs_wallet);

// Outputs.

// The coins a payment may spend, as CWallet::ListSpendableOutputs lists
// them: unspent own outputs of final transactions not in conflict, immature
// generations and coinstakes left out, only those that count as confirmed
// when fOnlyConfirmed, only the selected ones of a manual selection that has
// some; in transaction id and output order.
std::vector<CSpendableOutput> SpendableOutputs(const CWallet& wallet, bool fOnlyConfirmed,
                                               const CManualCoinSelection* pSelection = nullptr)
    REQUIRES(cs_main, wallet.cs_wallet);
// The output at the out-point when the wallet holds its transaction, not in
// conflict, and the transaction has that output; spent or not.
bool FindWalletOutput(const CWallet& wallet, const COutPoint& outPoint, CSpendableOutput& outputRet)
    REQUIRES(cs_main, wallet.cs_wallet);
// Where the coin came from: its own destination, or, for change, that of
// the own coin the change came back from, back through the first inputs
// while they are held by the wallet. False when that output has no
// standard form.
bool CoinOrigin(const CWallet& wallet, const CSpendableOutput& output, CDestination& destRet)
    REQUIRES(wallet.cs_wallet);

// The address book.

// The label of the destination; false when it has no entry (a label may be
// empty).
bool FindAddressLabel(const CWallet& wallet, const CDestination& dest, std::string& strLabelRet)
    REQUIRES(wallet.cs_wallet);
// The label, "" when the destination has no entry.
std::string AddressLabel(const CWallet& wallet, const CDestination& dest) REQUIRES(wallet.cs_wallet);

struct CAddressBookEntry {
    CDestination dest;
    std::string strLabel;
    bool fMine;  // the wallet holds its key or script
};
// Every entry, in destination order.
std::vector<CAddressBookEntry> ReadAddressBook(const CWallet& wallet) REQUIRES(wallet.cs_wallet);
// The destinations labelled exactly so, in destination order.
std::vector<CDestination> AddressesWithLabel(const CWallet& wallet, const std::string& strLabel)
    REQUIRES(wallet.cs_wallet);

// The key pool.

// How many keys wait in the pool.
size_t KeyPoolSize(const CWallet& wallet) REQUIRES(wallet.cs_wallet);

#endif  // QUORVELLA_WALLET_WALLETREAD_H
