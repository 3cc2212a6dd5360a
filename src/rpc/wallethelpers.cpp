#include "rpc/wallethelpers.h"

#include "chain/main.h"
#include "node/nodesettings.h"
#include "node/nodestate.h"
#include "node/rpcseam.h"
#include "primitives/script.h"
#include "rpc/jsonrpc.h"
#include "rpc/rpcsettings.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/plainmutex.h"
#include "support/threads.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

CWallet& MainWallet()
{
    if (!mainWallet)
        throw std::runtime_error("The node runs without a wallet.");
    return *mainWallet;
}

void RequireAccountsApi()
{
    if (!RpcSettings().fEnableAccounts)
        throw std::runtime_error(
            "Accounting API is deprecated and will be removed in future.\n"
            "It can easily result in negative or odd balances if misused or misunderstood, which has happened in "
            "the field.\n"
            "If you still want to enable it, add to your config file enableaccounts=1\n");
    if (NodeSettings().fStaking)
        throw std::runtime_error(
            "If you want to use accounting API, staking must be disabled, add to your config file staking=0\n");
}

std::string HelpRequiringPassphrase()
{
    return mainWallet && mainWallet->IsEncrypted()
               ? "\nrequires wallet passphrase to be set with walletpassphrase first"
               : "";
}

void EnsureWalletUnlocked()
{
    if (MainWallet().IsLocked())
        throw MakeRpcError(RPC_UNLOCK_NEEDED, "Error: Please enter the wallet passphrase with walletpassphrase first.");
    if (fUnlockedForStakingOnly)
        throw MakeRpcError(RPC_UNLOCK_NEEDED, "Error: Wallet is unlocked for staking only.");
}

std::string AccountFromJson(const CJsonValue& value)
{
    const std::string strAccount = value.GetStr();
    if (strAccount == "*")
        throw MakeRpcError(RPC_INVALID_ACCOUNT, "Invalid account name");
    return strAccount;
}

int64_t GetAccountBalance(CWalletDB& walletdb, const std::string& strAccount, int nMinDepth)
{
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    int64_t nBalance = 0;
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        const int nDepth = wtx.ChainDepth();
        if (!wtx.IsFinal() || nDepth < 0)
            continue;
        int64_t nReceived, nSent, nFee;
        wtx.SumAccountAmounts(strAccount, nReceived, nSent, nFee);
        if (nReceived != 0 && nDepth >= nMinDepth && wtx.BlocksToMaturity() == 0)
            nBalance += nReceived;
        nBalance -= nSent + nFee;
    }
    return nBalance + walletdb.SumAccountCreditDebit(strAccount);
}

int64_t GetAccountBalance(const std::string& strAccount, int nMinDepth)
{
    CWalletDB walletdb(MainWallet().strFileName);
    return GetAccountBalance(walletdb, strAccount, nMinDepth);
}

int64_t SumReceived(int nMinDepth, const std::function<bool(const CTxOut&)>& fIncludes)
{
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    int64_t nAmount = 0;
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        if (wtx.IsCoinBase() || wtx.IsCoinStake() || !wtx.IsFinal() || wtx.ChainDepth() < nMinDepth)
            continue;
        for (const CTxOut& txout : wtx.vout) {
            if (fIncludes(txout))
                nAmount += txout.nValue;
        }
    }
    return nAmount;
}

CBase58Address GetAccountReceiveAddress(const std::string& strAccount, bool fForceNew)
{
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    CWalletDB walletdb(wallet.strFileName);
    CAccountRecord account;
    walletdb.ReadAccount(strAccount, account);

    bool fKeyUsed = false;
    if (account.vchPubKey.IsValid()) {
        CScript scriptPubKey;
        scriptPubKey.AssignDestination(account.vchPubKey.ComputeKeyId());
        for (auto it = wallet.mapWallet.begin(); it != wallet.mapWallet.end() && !fKeyUsed; ++it) {
            for (const CTxOut& txout : it->second.vout) {
                if (txout.scriptPubKey == scriptPubKey) {
                    fKeyUsed = true;
                    break;
                }
            }
        }
    }

    if (!account.vchPubKey.IsValid() || fForceNew || fKeyUsed) {
        if (!wallet.TakeKeyFromPool(account.vchPubKey, false))
            throw MakeRpcError(RPC_KEYPOOL_EMPTY, "Error: Keypool ran out, please call keypoolrefill first");
        if (!wallet.SetAddressLabel(account.vchPubKey.ComputeKeyId(), strAccount))
            throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
        if (!walletdb.WriteAccount(strAccount, account))
            throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
    }
    return CBase58Address(account.vchPubKey.ComputeKeyId());
}

std::atomic<int64_t> nWalletRelockTime{0};
std::atomic<int> nKeyPoolTopUpsRunning{0};

namespace {

// The pending relock, under csRelock: its deadline on the steady clock, and
// whether a thread waits for it. A new deadline or walletlock wakes it.
CPlainMutex csRelock;
std::condition_variable cvRelock;
std::chrono::steady_clock::time_point relockDeadline GUARDED_BY(csRelock);
bool fRelockPending GUARDED_BY(csRelock) = false;
bool fRelockThreadWaiting GUARDED_BY(csRelock) = false;

// The relock threads not yet ended: the count drops as a thread's last act,
// after it has let go of csRelock, so that a wait for 0 is a join.
std::atomic<int> nRelockThreadsRunning{0};

// Waits for the pending deadline, which may move, and locks the wallet then;
// ends without locking once no relock is pending.
void ThreadRelockWallet(void*)
{
    NameThread("Quorvella-lock-wa");
    {
        CPlainLock lock(csRelock);
        while (fRelockPending) {
            if (std::chrono::steady_clock::now() >= relockDeadline) {
                fRelockPending = false;
                nWalletRelockTime = 0;
                if (mainWallet)
                    mainWallet->LockKeys();
                break;
            }
            (void)lock.WaitUntil(cvRelock, relockDeadline);  // the loop looks again either way
        }
        fRelockThreadWaiting = false;
    }
    nRelockThreadsRunning--;
}

// The shutdown's end of the wallet threads: the top-ups stop at their next
// key (TopUpKeyPool sees the shutdown), a pending relock is dropped and its
// thread woken; both are waited for, WALLET_THREADS_WAIT_MS at most. False
// when one is still running then.
bool StopWalletThreads()
{
    {
        CPlainLock lock(csRelock);
        fRelockPending = false;
        nWalletRelockTime = 0;
        cvRelock.notify_all();
    }
    for (int64_t nWaited = 0; nRelockThreadsRunning > 0 || nKeyPoolTopUpsRunning > 0; nWaited += 10) {
        if (nWaited >= WALLET_THREADS_WAIT_MS)
            return false;
        SleepMs(10);
    }
    return true;
}

void InstallWalletThreadsStop()
{
    static std::once_flag onceInstalled;
    std::call_once(onceInstalled, [] { SetRpcWalletThreadsStop(StopWalletThreads); });
}

void ThreadTopUpKeyPool(void*)
{
    NameThread("Quorvella-key-top");
    try {
        if (mainWallet)
            mainWallet->TopUpKeyPool(0);
    } catch (const std::exception& e) {
        WriteLog("ThreadTopUpKeyPool() : %s\n", e.what());
    }
    nKeyPoolTopUpsRunning--;
}

}  // namespace

void StartKeyPoolTopUp()
{
    InstallWalletThreadsStop();
    nKeyPoolTopUpsRunning++;
    if (!NewThread(ThreadTopUpKeyPool, nullptr))
        nKeyPoolTopUpsRunning--;
}

void ScheduleWalletRelock(int64_t nSeconds)
{
    nSeconds = std::clamp<int64_t>(nSeconds, 0, MAX_UNLOCK_SECONDS);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    const int64_t nWallDeadline = CurrentTimeMillis() + nSeconds * 1000;

    CPlainLock lock(csRelock);
    if (fRelockPending && deadline <= relockDeadline)
        return;
    fRelockPending = true;
    relockDeadline = deadline;
    nWalletRelockTime = nWallDeadline;
    if (fRelockThreadWaiting) {
        cvRelock.notify_all();
        return;
    }
    InstallWalletThreadsStop();
    nRelockThreadsRunning++;
    fRelockThreadWaiting = NewThread(ThreadRelockWallet, nullptr);
    if (!fRelockThreadWaiting) {
        nRelockThreadsRunning--;
        // Without the thread the wallet locks now rather than never.
        fRelockPending = false;
        nWalletRelockTime = 0;
        MainWallet().LockKeys();
    }
}

void LockWalletAndCancelRelock()
{
    CPlainLock lock(csRelock);
    MainWallet().LockKeys();
    fRelockPending = false;
    nWalletRelockTime = 0;
    cvRelock.notify_all();
}
