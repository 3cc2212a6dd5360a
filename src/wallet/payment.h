// Building and committing payments: the wallet chooses coins, adds a change
// output at a random position before one of the recipients, signs every
// input and raises the fee round by round until it covers the size-based
// minimum; committing records the payment, marks its coins spent, hands it
// to the pool and relays it.
//
// The CWallet members (BuildTransaction, CommitTransaction, SendMoney,
// SendToDestination) are declared in wallet/wallet.h and defined in
// wallet/payment.cpp.
#ifndef QUORVELLA_WALLET_PAYMENT_H
#define QUORVELLA_WALLET_PAYMENT_H

#include <atomic>
#include <cstdint>

// The fee per started 1000 bytes that payments pay ("-paytxfee",
// "settxfee", the GUI option); 0.1 coin at start. Atomic: the RPC threads
// and the GUI write it while payments read it.
extern std::atomic<int64_t> nTransactionFee;
// The wallet is unlocked for staking only: payments are refused. Atomic:
// "walletpassphrase" and the GUI's passphrase dialog write it while other
// threads read it.
extern std::atomic<bool> fUnlockedForStakingOnly;

// Payments this size or larger (serialized bytes) are refused.
constexpr uint32_t MAX_PAYMENT_BYTES = 100000;
// While the fee is below this (0.1 coin), change below UNITS_PER_CENT moves
// into the fee until the fee reaches it.
constexpr int64_t DUST_INTO_FEE_LEVEL = 10000000;

#endif  // QUORVELLA_WALLET_PAYMENT_H
