/*
 * Handles the commands that change the wallet's encryption and lock state, fill its key pool and
 * back it up. The passphrase commands first ask WalletIsEncrypted whether they apply at all, then
 * take their secrets through PassphraseParam, and only then call the wallet. Unlocking links
 * several pieces of shared state: the staking-only flag, the wallet's lock and the scheduled
 * relock, which WalletPassphrase sets up and WalletLock undoes. Failures are thrown as RPC errors,
 * and all but encryptwallet return an empty value on success.
 */
#include "rpc/walletlocking.h"

#include "common/shutdown.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "rpc/wallethelpers.h"
#include "support/allocators.h"
#include "support/threads.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"
#include "wallet/walletread.h"
#include "wallet/walletsettings.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Whether the node has a wallet and it is encrypted: the four commands of
// the other state answer help with true, and so stay out of the help list.
bool WalletIsEncrypted()
{
    // The null test comes first because help can be asked of a node without a wallet. Such a node
    // counts as not encrypted.
    return mainWallet && mainWallet->IsEncrypted();
}

// The passphrase of a "str" parameter, up to its first NUL, in locked
// memory with room for 100 characters; the parameter's own text is wiped,
// so the request keeps no copy of it.
LockedString PassphraseParam(const CJsonValue& value)
{
    // Works through a reference, not a copy, because the wipe below has to reach the request's own
    // text. That makes this a one-time read: a second call on the same parameter would find a NUL
    // at the start and return an empty passphrase.
    const std::string& strText = value.GetStr();
    LockedString strPassphrase;
    // The room is reserved before the text arrives, so a passphrase of up to 100 characters is
    // stored without the buffer having to grow and move.
    strPassphrase.reserve(100);
    strPassphrase.assign(strText.c_str());
    std::string& strWritable = const_cast<std::string&>(strText);
    // Overwrites the characters in place. Clearing the string would only set its length to zero
    // and could leave the text in its buffer.
    std::fill(strWritable.begin(), strWritable.end(), '\0');
    return strPassphrase;
}

CJsonValue WalletPassphrase(const CJsonArray& params, bool fHelp)
{
    if (!WalletIsEncrypted()) {
        if (fHelp)
            return true;
        // WalletIsEncrypted is also false when there is no wallet, so MainWallet() is asked for
        // before the error that speaks of an unencrypted one.
        MainWallet();
        throw MakeRpcError(RPC_WRONG_ENCRYPTION_STATE,
                           "Error: running with an unencrypted wallet, but walletpassphrase was called.");
    }
    if (fHelp || params.size() < 2 || params.size() > 3)
        throw std::runtime_error("walletpassphrase <passphrase> <timeout> [stakingonly]\n"
                                 "Stores the wallet decryption key in memory for <timeout> seconds.\n"
                                 "if [stakingonly] is true sending functions are disabled.");
    CWallet& wallet = MainWallet();
    // Any unlocked state is refused, so going from staking-only to a full unlock takes a
    // walletlock first.
    if (!wallet.IsLocked())
        throw MakeRpcError(RPC_ALREADY_UNLOCKED,
                           "Error: Wallet is already unlocked, use walletlock first if need to change unlock settings.");
    // The passphrase is taken, and its text wiped, before the other parameters are converted. If
    // the timeout or the flag has the wrong type and throws, the request no longer holds the
    // passphrase.
    const LockedString strPassphrase = PassphraseParam(params[0]);
    if (strPassphrase.empty())
        throw std::runtime_error("walletpassphrase <passphrase> <timeout>\n"
                                 "Stores the wallet decryption key in memory for <timeout> seconds.");
    const int64_t nSeconds = params[1].GetInt64();
    const bool fStakingOnly = params.size() > 2 ? params[2].GetBool() : false;

    // The flag comes first: a staking-only unlock is never a full one, not
    // even for a moment.
    const bool fStakingOnlyBefore = fUnlockedForStakingOnly;
    fUnlockedForStakingOnly = fStakingOnly;
    if (!wallet.UnlockWithPassphrase(strPassphrase)) {
        // Puts the earlier value back, so a failed attempt leaves the flag as it was: if it was
        // false and a staking-only unlock is tried with a wrong passphrase, it goes to true and
        // returns to false.
        fUnlockedForStakingOnly = fStakingOnlyBefore;
        throw MakeRpcError(RPC_WRONG_PASSPHRASE, "Error: The wallet passphrase entered was incorrect.");
    }
    // Both steps wait for a successful unlock. A wrong passphrase has thrown by now and so starts
    // no top-up and schedules no relock.
    StartKeyPoolTopUp();
    ScheduleWalletRelock(nSeconds);
    return CJsonValue();
}

CJsonValue WalletLock(const CJsonArray& params, bool fHelp)
{
    if (!WalletIsEncrypted()) {
        if (fHelp)
            return true;
        MainWallet();
        throw MakeRpcError(RPC_WRONG_ENCRYPTION_STATE,
                           "Error: running with an unencrypted wallet, but walletlock was called.");
    }
    if (fHelp || !params.empty())
        throw std::runtime_error("walletlock\n"
                                 "Removes the wallet encryption key from memory, locking the wallet.\n"
                                 "After calling this method, you will need to call walletpassphrase again\n"
                                 "before being able to call any methods which require the wallet to be unlocked.");
    // The lock and the pending relock go together: a relock left over from an earlier
    // walletpassphrase could cut a later unlock short.
    LockWalletAndCancelRelock();
    return CJsonValue();
}

CJsonValue WalletPassphraseChange(const CJsonArray& params, bool fHelp)
{
    if (!WalletIsEncrypted()) {
        if (fHelp)
            return true;
        MainWallet();
        throw MakeRpcError(RPC_WRONG_ENCRYPTION_STATE,
                           "Error: running with an unencrypted wallet, but walletpassphrasechange was called.");
    }
    const char* const pszHelp = "walletpassphrasechange <oldpassphrase> <newpassphrase>\n"
                                "Changes the wallet passphrase from <oldpassphrase> to <newpassphrase>.";
    if (fHelp || params.size() != 2)
        throw std::runtime_error(pszHelp);
    CWallet& wallet = MainWallet();
    const LockedString strOld = PassphraseParam(params[0]);
    const LockedString strNew = PassphraseParam(params[1]);
    // Checked only after both parameters are read, so that an empty old passphrase does not leave
    // the new one unwiped in the request.
    if (strOld.empty() || strNew.empty())
        throw std::runtime_error(pszHelp);
    if (!wallet.ChangePassphrase(strOld, strNew))
        throw MakeRpcError(RPC_WRONG_PASSPHRASE, "Error: The wallet passphrase entered was incorrect.");
    return CJsonValue();
}

CJsonValue EncryptWallet(const CJsonArray& params, bool fHelp)
{
    // The test is the reverse of the one in the other passphrase commands: this command stays out
    // of the help list once the wallet is encrypted.
    if (WalletIsEncrypted()) {
        if (fHelp)
            return true;
        throw MakeRpcError(RPC_WRONG_ENCRYPTION_STATE,
                           "Error: running with an encrypted wallet, but encryptwallet was called.");
    }
    const char* const pszHelp = "encryptwallet <passphrase>\n"
                                "Encrypts the wallet with <passphrase>.";
    if (fHelp || params.size() != 1)
        throw std::runtime_error(pszHelp);
    CWallet& wallet = MainWallet();
    const LockedString strPassphrase = PassphraseParam(params[0]);
    if (strPassphrase.empty())
        throw std::runtime_error(pszHelp);
    if (!wallet.EncryptWithPassphrase(strPassphrase))
        throw MakeRpcError(RPC_ENCRYPTION_FAILED, "Error: Failed to encrypt the wallet.");
    // The node does not go on with the encrypted wallet in memory.
    RequestShutdown();
    return "wallet encrypted; Quorvella server stopping, restart to run with encrypted wallet.  The keypool has "
           "been flushed, you need to make a new backup.";
}

CJsonValue KeyPoolRefill(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("keypoolrefill [new-size]\n"
                                 "Fills the keypool." +
                                 HelpRequiringPassphrase());
    uint32_t nTargetSize = uint32_t(WalletSettings().nKeyPoolSize);
    if (!params.empty()) {
        // Read as a signed number and checked before the cast, since -1 as uint32_t would ask for
        // 4294967295 keys.
        const int nSize = params[0].GetInt();
        if (nSize < 0)
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, expected valid size");
        nTargetSize = uint32_t(nSize);
    }
    EnsureWalletUnlocked();
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    wallet.TopUpKeyPool(nTargetSize);
    // Success is judged by the pool's size after the top-up. A pool that already holds more than
    // the target passes, so a smaller new-size is no error.
    if (KeyPoolSize(wallet) < nTargetSize)
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error refreshing keypool.");
    return CJsonValue();
}

CJsonValue BackupWalletCommand(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("backupwallet <destination>\n"
                                 "Safely copies wallet.dat to destination, which can be a directory or a path with "
                                 "filename.");
    // The destination is handed on as given, and a backup that returns false becomes an RPC error
    // without further detail.
    if (!BackupWallet(MainWallet(), params[0].GetStr()))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error: Wallet backup failed!");
    return CJsonValue();
}

}  // namespace

std::vector<CRpcNamedHandler> WalletLockingRpcHandlers()
{
    // The names repeat the first word of each handler's usage text; keep the two the same.
    return {
        {"walletpassphrase", WalletPassphrase},
        {"walletlock", WalletLock},
        {"walletpassphrasechange", WalletPassphraseChange},
        {"encryptwallet", EncryptWallet},
        {"keypoolrefill", KeyPoolRefill},
        {"backupwallet", BackupWalletCommand},
    };
}
