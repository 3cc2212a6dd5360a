// What the wallet commands share: the gate of the accounts commands, the
// unlock checks, account names, account balances and receiving addresses,
// and the two threads an unlock over RPC starts: the key-pool top-up and the
// timed relock. Everything works on mainWallet; the handlers that call these
// run with cs_main and the wallet's cs_wallet held unless said otherwise.
#ifndef QUORVELLA_RPC_WALLETHELPERS_H
#define QUORVELLA_RPC_WALLETHELPERS_H

#include "common/base58.h"
#include "common/chainlock.h"
#include "rpc/json.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CTxOut;
class CWallet;
class CWalletDB;

// The node's wallet; a runtime error when the node runs without one.
CWallet& MainWallet();

// Throws the deprecation text unless "-enableaccounts" is on, then the
// staking text unless "-staking" is off.
void RequireAccountsApi();

// "\nrequires wallet passphrase to be set with walletpassphrase first" for
// an encrypted wallet, else "": the end of the help of the commands that
// need the wallet unlocked.
std::string HelpRequiringPassphrase();

// -13 while the wallet is locked, and while it is unlocked for staking only.
void EnsureWalletUnlocked();

// The account name of a "str" value; "*" is -11 "Invalid account name".
std::string AccountFromJson(const CJsonValue& value);

// What the account received in final transactions at least nMinDepth deep
// and mature, less what it sent and paid in fees at any depth, plus its
// accounting entries. The second form opens the wallet file for the call.
int64_t GetAccountBalance(CWalletDB& walletdb, const std::string& strAccount, int nMinDepth) REQUIRES(cs_main);
int64_t GetAccountBalance(const std::string& strAccount, int nMinDepth) REQUIRES(cs_main);

// The sum of the outputs that fIncludes picks among the wallet's final
// transactions at least nMinDepth deep, coin generations and coinstakes
// left out (getreceivedbyaddress, getreceivedbyaccount).
int64_t SumReceived(int nMinDepth, const std::function<bool(const CTxOut&)>& fIncludes) REQUIRES(cs_main);

// The account's current receiving address: its stored key unless that is
// absent, already paid to by a wallet output, or fForceNew; then a new pool
// key, labelled with the account and stored as its key (-12 when the pool
// is empty and the wallet locked).
CBase58Address GetAccountReceiveAddress(const std::string& strAccount, bool fForceNew);

// The wall-clock time (ms since 1970) at which a timed unlock ends, for
// getinfo; 0 when no timed relock is pending.
extern std::atomic<int64_t> nWalletRelockTime;

// The longest unlock a time-out asks for: beyond it the time-out is cut
// (100 years), so that no deadline overflows a clock.
constexpr int64_t MAX_UNLOCK_SECONDS = 100 * 365 * 86400LL;

// Starts a thread that tops up the main wallet's key pool (the "-keypool"
// default); a failure (the wallet locked again meanwhile) is only logged.
// nKeyPoolTopUpsRunning counts the threads not yet ended (the shutdown
// waits for them through StopRpcWalletThreads, WALLET_THREADS_WAIT_MS at
// most; a wallet must outlive them).
constexpr int64_t WALLET_THREADS_WAIT_MS = 30000;
void StartKeyPoolTopUp();
extern std::atomic<int> nKeyPoolTopUpsRunning;

// Locks the main wallet nSeconds from now on the steady clock (negative as
// 0, beyond MAX_UNLOCK_SECONDS cut), or, while a relock is pending, at the
// later of the two deadlines. The deadline is in place when this returns;
// a thread of its own waits for it.
void ScheduleWalletRelock(int64_t nSeconds);

// Locks the main wallet now and forgets a pending relock (walletlock).
void LockWalletAndCancelRelock();

#endif  // QUORVELLA_RPC_WALLETHELPERS_H
