#include "wallet/walletcrypt.h"

#include "crypto/crypter.h"
#include "crypto/random.h"
#include "support/clock.h"
#include "support/log.h"
#include "wallet/keystoresignal.h"
#include "wallet/wallet.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int nMasterKeyMethodIndex = 0;

// The low 32 bits of the value truncated toward zero; 0 for what no integer
// holds (a division by a 0 ms measurement).
static uint32_t TruncateRounds(double dRounds)
{
    if (!(dRounds >= 0.0 && dRounds < 9223372036854775808.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(dRounds));
}

uint32_t CalibrateDeriveRounds(uint32_t nProbeRounds, const std::function<int64_t(uint32_t)>& fnDeriveMillis)
{
    const int64_t nFirstMillis = fnDeriveMillis(nProbeRounds);
    uint32_t nRounds =
        nFirstMillis > 0 ? TruncateRounds(double(nProbeRounds) * (100.0 / double(nFirstMillis))) : 0;

    const int64_t nSecondMillis = fnDeriveMillis(nRounds);
    const uint32_t nScaled = nRounds * 100u;  // wraps as unsigned 32-bit
    nRounds = nSecondMillis > 0 ? TruncateRounds((nRounds + nScaled / double(nSecondMillis)) * 0.5) : 0;

    return nRounds < MIN_DERIVE_ROUNDS ? MIN_DERIVE_ROUNDS : nRounds;
}

// Calibrates with real derivations of the passphrase; their results do not
// matter, only their time.
static uint32_t CalibrateWithPassphrase(const LockedString& strPassphrase, const CMasterKey& masterKey,
                                        uint32_t nProbeRounds)
{
    return CalibrateDeriveRounds(nProbeRounds, [&](uint32_t nRounds) {
        CWalletCipher cipher;
        const int64_t nStart = CurrentTimeMillis();
        cipher.DeriveKeyFromPassphrase(strPassphrase, masterKey.vchSalt, nRounds, masterKey.nDerivationMethod);
        return CurrentTimeMillis() - nStart;
    });
}

// Derives the cipher's key from the passphrase with the record's salt,
// round count and method.
static bool DeriveRecordKey(CWalletCipher& cipher, const LockedString& strPassphrase, const CMasterKey& masterKey)
{
    return cipher.DeriveKeyFromPassphrase(strPassphrase, masterKey.vchSalt, masterKey.nDeriveIterations,
                                          masterKey.nDerivationMethod);
}

// Opens the master key of the record with the passphrase; false when the
// derivation or the decryption fails.
static bool DecryptMasterKey(const LockedString& strPassphrase, const CMasterKey& masterKey,
                             CLockedBytes& vMasterKeyOut)
{
    CWalletCipher cipher;
    return DeriveRecordKey(cipher, strPassphrase, masterKey) &&
           cipher.DecryptBytes(masterKey.vchCryptedKey, vMasterKeyOut);
}

// Seals the master key into the record under the passphrase.
static bool EncryptMasterKey(const LockedString& strPassphrase, const CLockedBytes& vMasterKey,
                             CMasterKey& masterKey)
{
    CWalletCipher cipher;
    return DeriveRecordKey(cipher, strPassphrase, masterKey) &&
           cipher.EncryptBytes(vMasterKey, masterKey.vchCryptedKey);
}

// A first encryption that cannot finish leaves keys both sealed and plain in
// memory; only a restart from the file, where nothing was committed, is safe.
// The process ends at once: no exit handler or static destructor runs while
// other threads may still use what they tear down.
[[noreturn]] static void EndProcessAfterFailedEncryption(const char* pszWhat)
{
    LogError("CWallet::EncryptWithPassphrase() : %s; stopping without changing the wallet file", pszWhat);
    std::fflush(nullptr);
    std::_Exit(1);
}

bool CWallet::EncryptWithPassphrase(const LockedString& strPassphrase)
{
    if (IsEncrypted())
        return false;

    CLockedBytes vMasterKey(32);
    RandAddSeed();
    GetRandomBytes(vMasterKey.data(), vMasterKey.size());

    CMasterKey masterKey;
    masterKey.nDerivationMethod =
        nMasterKeyMethodIndex == 1 ? KEY_DERIVATION_SCRYPT_SHA512 : KEY_DERIVATION_SHA512;
    RandAddSeed();
    masterKey.vchSalt.resize(8);
    GetRandomBytes(masterKey.vchSalt.data(), masterKey.vchSalt.size());

    masterKey.nDeriveIterations = CalibrateWithPassphrase(strPassphrase, masterKey, MIN_DERIVE_ROUNDS);
    WriteLog("Encrypting Wallet with an nDeriveIterations of %i\n", static_cast<int>(masterKey.nDeriveIterations));
    if (!EncryptMasterKey(strPassphrase, vMasterKey, masterKey))
        return false;

    bool fResult = true;
    {
        LOCK(cs_wallet);
        const uint32_t nMasterKeyId = ++nHighestMasterKeyId;
        mapMasterKeyRecords[nMasterKeyId] = masterKey;
        if (fHasFile) {
            // Nothing is sealed yet: giving up leaves no record behind and
            // no handle open. Sealed keys committed without their master
            // key record could never be opened again.
            auto abandon = [&](const std::string& strWhat) REQUIRES(cs_wallet) {
                delete pEncryptionDb;  // aborts an open transaction
                pEncryptionDb = nullptr;
                mapMasterKeyRecords.erase(nMasterKeyId);
                --nHighestMasterKeyId;
                return LogError("CWallet::EncryptWithPassphrase() : %s", strWhat.c_str());
            };
            try {
                pEncryptionDb = new CWalletDB(strFileName);
            } catch (const std::exception& e) {
                return abandon(std::string("cannot open the wallet file: ") + e.what());
            }
            if (!pEncryptionDb->TxnBegin())
                return abandon("cannot begin a database transaction");
            if (!pEncryptionDb->WriteMasterKey(nMasterKeyId, masterKey))
                return abandon("writing the master key record failed");
        }

        if (!ConvertKeysToEncrypted(vMasterKey)) {
            // The process ends either way; the abort keeps the file as it was.
            if (fHasFile && !pEncryptionDb->TxnAbort())
                LogError("CWallet::EncryptWithPassphrase() : TxnAbort failed");
            EndProcessAfterFailedEncryption("sealing the keys failed");
        }

        RaiseFileVersion(WALLET_FORMAT_ENCRYPTION, pEncryptionDb, true);

        if (fHasFile) {
            if (!pEncryptionDb->TxnCommit())
                EndProcessAfterFailedEncryption("committing the sealed keys failed");
            delete pEncryptionDb;
            pEncryptionDb = nullptr;
        }

        LockKeys();
        // The wallet is encrypted either way; without a fresh pool the old
        // plain pool keys are gone and new ones come when it is next unlocked.
        if (!UnlockWithPassphrase(strPassphrase) || !NewKeyPool())
            LogError("CWallet::EncryptWithPassphrase() : renewing the key pool failed");
        LockKeys();

        // The erased plain keys linger in the file's free pages and in the
        // environment's logs: a fresh copy holds only the live records, and
        // the logs start anew.
        if (fHasFile && !CDB::Rewrite(strFileName))
            fResult = LogError("CWallet::EncryptWithPassphrase() : the keys are sealed, but rewriting the wallet "
                               "file failed: plain keys may remain in it");
        else if (fHasFile && !dbEnv.DiscardLogHistory())
            fResult = LogError("CWallet::EncryptWithPassphrase() : the keys are sealed, but the old log files could "
                               "not be removed: plain keys may remain in them");
    }
    KeyStoreStatusSignal()(this);
    return fResult;
}

bool CWallet::UnlockWithPassphrase(const LockedString& strPassphrase)
{
    if (!IsLocked())
        return false;

    LOCK(cs_wallet);
    for (const auto& item : mapMasterKeyRecords) {
        CLockedBytes vMasterKey;
        if (!DecryptMasterKey(strPassphrase, item.second, vMasterKey))
            return false;
        if (UnlockWithMasterKey(vMasterKey))
            return true;
    }
    return false;
}

bool CWallet::ChangePassphrase(const LockedString& strOldPassphrase, const LockedString& strNewPassphrase)
{
    // A plain store has no master key to re-seal.
    if (!IsEncrypted())
        return false;
    const bool fWasLocked = IsLocked();

    LOCK(cs_wallet);
    LockKeys();
    for (auto& item : mapMasterKeyRecords) {
        CLockedBytes vMasterKey;
        if (!DecryptMasterKey(strOldPassphrase, item.second, vMasterKey))
            return false;
        if (!UnlockWithMasterKey(vMasterKey))
            continue;

        const CMasterKey masterKeyBefore = item.second;
        CMasterKey& masterKey = item.second;
        masterKey.nDeriveIterations = CalibrateWithPassphrase(strNewPassphrase, masterKey, masterKey.nDeriveIterations);
        WriteLog("Wallet passphrase changed to an nDeriveIterations of %i\n",
                 static_cast<int>(masterKey.nDeriveIterations));
        if (!EncryptMasterKey(strNewPassphrase, vMasterKey, masterKey)) {
            masterKey = masterKeyBefore;
            LockKeys();
            return false;
        }
        // A record changed only in memory would unlock with the new
        // passphrase now and with the old one after a restart.
        if (fHasFile && !CWalletDB(strFileName).WriteMasterKey(item.first, masterKey)) {
            masterKey = masterKeyBefore;
            LockKeys();
            return LogError("CWallet::ChangePassphrase() : writing the master key record failed");
        }
        if (fWasLocked)
            LockKeys();
        return true;
    }
    return false;
}
