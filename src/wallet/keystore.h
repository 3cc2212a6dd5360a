// The plain and encrypted key stores. CBasicKeyStore keeps keys in memory in
// the clear. CCryptoKeyStore can instead keep every secret sealed under one
// 32-byte master key; it is then either locked (no master key in memory: ids,
// public keys and redeem scripts stay readable, secrets do not) or unlocked.
// A store never goes back from encrypted to plain, and redeem scripts are
// never encrypted.
//
// Every member of these stores is guarded by cs_KeyStore, a recursive mutex
// each operation takes for its whole length; the operations call one another,
// also through the virtual slots, while holding it. Results are plain
// booleans; nothing is logged here. Errors of CKey propagate as key_error.
#ifndef QUORVELLA_WALLET_KEYSTORE_H
#define QUORVELLA_WALLET_KEYSTORE_H

#include "crypto/key.h"
#include "primitives/script.h"
#include "script/keystore.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CKeyStoreStatusSignal;  // wallet/keystoresignal.h

// Keys and redeem scripts in memory, secrets in the clear (in locked memory).
class CBasicKeyStore : public CKeyStore
{
public:
    bool AddKey(const CKey& key) override;
    bool ContainsKey(const CKeyID& keyId) const override;
    bool LookupKey(const CKeyID& keyId, CKey& keyOut) const override;
    void ListKeyIds(std::set<CKeyID>& setOut) const override;

    // No size limit is applied to the script.
    bool AddRedeemScript(const CScript& redeemScript) override;
    bool ContainsRedeemScript(const CScriptID& scriptId) const override;
    bool LookupRedeemScript(const CScriptID& scriptId, CScript& redeemScriptOut) const override;

protected:
    // Key id -> (32-byte secret, compressed flag).
    std::map<CKeyID, std::pair<CSecretBytes, bool>> mapKeySecrets GUARDED_BY(cs_KeyStore);
    // The public point of a plain secret, computed at its first lookup, so
    // that later lookups (one per signature) skip the multiplication; AddKey
    // drops the entry of the id it writes.
    mutable std::map<CKeyID, PublicPointXY> mapSecretPoints GUARDED_BY(cs_KeyStore);
    std::map<CScriptID, CScript> mapRedeemScripts GUARDED_BY(cs_KeyStore);
};

// A key store that can seal its secrets under a master key.
//
// States: plain (keys in mapKeySecrets), encrypted and locked (keys in
// mapSealedKeys, no master key), encrypted and unlocked (the master key in
// vchActiveMasterKey). Each secret is sealed with the initialisation vector
// taken from the double SHA-256 of its key's public key; the compressed flag
// of a sealed key follows from the length of its stored public key.
//
// The wallet derives from this store and overrides AddKey, AddRedeemScript
// and StoreEncryptedKey to persist what is added; AddKey and the conversion
// reach StoreEncryptedKey through its virtual slot with cs_KeyStore held.
class CCryptoKeyStore : public CBasicKeyStore
{
public:
    CCryptoKeyStore();
    ~CCryptoKeyStore() override;
    CCryptoKeyStore(const CCryptoKeyStore&) = delete;
    CCryptoKeyStore& operator=(const CCryptoKeyStore&) = delete;

    // Plain: as CBasicKeyStore. Locked: false. Unlocked: seals the secret
    // under the master key and hands it to StoreEncryptedKey.
    bool AddKey(const CKey& key) override;
    // Adds a sealed secret under the key id of its public key, replacing one
    // of the same id. Marks the store encrypted; false while plain keys are
    // held.
    virtual bool StoreEncryptedKey(const CPublicKey& pubKey,
                                   const std::vector<unsigned char>& vchSealedSecret);

    bool ContainsKey(const CKeyID& keyId) const override;
    // Encrypted: opens the sealed secret; false while locked.
    bool LookupKey(const CKeyID& keyId, CKey& keyOut) const override;
    void ListKeyIds(std::set<CKeyID>& setOut) const override;
    // Encrypted: the stored public key, also while locked.
    bool LookupPubKey(const CKeyID& keyId, CPublicKey& pubKeyOut) const override;

    // Sets the encrypted flag when no plain key is held (true), or finds it
    // set (true); false while plain keys are held.
    bool MarkEncrypted();

    // Seals every plain key under vMasterKey, once: false when the store is
    // already encrypted. The master key is not kept, so the store is locked
    // afterwards. A plain secret that makes no key is a failure too. On a
    // failure part way the store is left encrypted with the
    // keys handled so far both sealed and plain: the caller must not go on
    // with it.
    bool ConvertKeysToEncrypted(const CLockedBytes& vMasterKey);

    // Takes vMasterKey as the master key when it is 32 bytes and opens the
    // lowest-id sealed key to a secret that rebuilds that key's stored public
    // key. An empty plain store becomes encrypted under vMasterKey; false on a
    // store holding plain keys. Emits KeyStoreStatusSignal on success, after
    // releasing cs_KeyStore.
    bool UnlockWithMasterKey(const CLockedBytes& vMasterKey);

    // Drops the master key from memory and emits KeyStoreStatusSignal, after
    // releasing cs_KeyStore. False, with nothing changed, on a plain store:
    // there is no master key to lock it against.
    bool LockKeys();

    bool IsMasterKeyEmpty() const;
    bool IsEncrypted() const;
    // Encrypted and without a master key in memory.
    bool IsLocked() const;

    // Emitted with this store after every successful unlock and lock; the
    // emitting thread is whichever unlocked or locked.
    CKeyStoreStatusSignal& KeyStoreStatusSignal() { return *pKeyStoreStatusSignal; }

protected:
    // Key id -> (public key, sealed secret).
    std::map<CKeyID, std::pair<CPublicKey, std::vector<unsigned char>>> mapSealedKeys GUARDED_BY(cs_KeyStore);
    // The master key; empty while locked.
    CLockedBytes vchActiveMasterKey GUARDED_BY(cs_KeyStore);
    // Set once, never cleared.
    bool fEncrypted GUARDED_BY(cs_KeyStore);

private:
    std::unique_ptr<CKeyStoreStatusSignal> pKeyStoreStatusSignal;

    // Opens the sealed secret of an entry of mapSealedKeys with vMasterKey
    // into a key built from the stored public key; false unless the secret
    // is 32 bytes and valid.
    static bool OpenSealedKey(const CLockedBytes& vMasterKey, const CPublicKey& pubKey,
                              const std::vector<unsigned char>& vchSealedSecret, CKey& keyOut);
};

#endif  // QUORVELLA_WALLET_KEYSTORE_H
