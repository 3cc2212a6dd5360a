/*
 * Stores keys and redeem scripts in maps, with secrets either plain or sealed under a master key.
 * The encrypting store's key operations test fEncrypted first and then use either the base class's
 * plain map or mapSealedKeys, never both. A new secret is sealed on its way in, and a lookup opens
 * it again and checks it against the stored public key. Conversion moves plain keys to the sealed
 * map and leaves the store locked, so an unlock must follow before secrets can be read or keys
 * added.
 */
#include "wallet/keystore.h"

#include "crypto/crypter.h"
#include "crypto/hash.h"
#include "wallet/keystoresignal.h"

bool CBasicKeyStore::AddKey(const CKey& key)
{
    bool fCompressed = false;
    CSecretBytes vchSecret = key.GetSecret(fCompressed);
    LOCK(cs_KeyStore);
    const CKeyID keyId = key.GetPubKey().ComputeKeyId();
    mapKeySecrets[keyId] = std::make_pair(vchSecret, fCompressed);
    // A point left from an earlier entry would be joined to the new secret by the next LookupKey.
    mapSecretPoints.erase(keyId);
    return true;
}

bool CBasicKeyStore::ContainsKey(const CKeyID& keyId) const
{
    LOCK(cs_KeyStore);
    return mapKeySecrets.count(keyId) > 0;
}

bool CBasicKeyStore::LookupKey(const CKeyID& keyId, CKey& keyOut) const
{
    LOCK(cs_KeyStore);
    auto mi = mapKeySecrets.find(keyId);
    if (mi == mapKeySecrets.end())
        return false;
    keyOut.ResetToEmpty();
    auto itPoint = mapSecretPoints.find(keyId);
    if (itPoint != mapSecretPoints.end()) {
        keyOut.SetSecretWithPoint(mi->second.first, mi->second.second, itPoint->second);
        return true;
    }
    keyOut.SetSecret(mi->second.first, mi->second.second);
    PublicPointXY point;
    // The lookup succeeds even when no point can be had; nothing is cached then, and the next
    // lookup computes again.
    if (keyOut.GetPublicPoint(point))
        mapSecretPoints[keyId] = point;
    return true;
}

void CBasicKeyStore::ListKeyIds(std::set<CKeyID>& setOut) const
{
    setOut.clear();
    LOCK(cs_KeyStore);
    for (const auto& entry : mapKeySecrets)
        setOut.insert(entry.first);
}

bool CBasicKeyStore::AddRedeemScript(const CScript& redeemScript)
{
    LOCK(cs_KeyStore);
    // The key is the hash that a scripthash output carries, so such an output leads straight to
    // its script. Adding the same script twice keeps one entry.
    mapRedeemScripts[CScriptID(Hash160(redeemScript.begin(), redeemScript.end()))] = redeemScript;
    return true;
}

bool CBasicKeyStore::ContainsRedeemScript(const CScriptID& scriptId) const
{
    LOCK(cs_KeyStore);
    return mapRedeemScripts.count(scriptId) > 0;
}

bool CBasicKeyStore::LookupRedeemScript(const CScriptID& scriptId, CScript& redeemScriptOut) const
{
    LOCK(cs_KeyStore);
    auto mi = mapRedeemScripts.find(scriptId);
    if (mi == mapRedeemScripts.end())
        return false;
    redeemScriptOut = mi->second;
    return true;
}

CCryptoKeyStore::CCryptoKeyStore()
    : fEncrypted(false), pKeyStoreStatusSignal(new CKeyStoreStatusSignal)
{
}

CCryptoKeyStore::~CCryptoKeyStore()
{
    pKeyStoreStatusSignal->disconnect_all_slots();
}

bool CCryptoKeyStore::OpenSealedKey(const CLockedBytes& vMasterKey, const CPublicKey& pubKey,
                                    const std::vector<unsigned char>& vchSealedSecret,
                                    CKey& keyOut)
{
    CSecretBytes vchSecret;
    if (!OpenKeySecret(vMasterKey, vchSealedSecret, pubKey.ComputeHash(), vchSecret))
        return false;
    if (vchSecret.size() != 32)
        return false;
    // A clean decryption proves little (a wrong key passes the padding check
    // now and then): the secret must rebuild the stored public key.
    keyOut.ResetToEmpty();
    if (!keyOut.ImportPubKey(pubKey))
        return false;
    // The sealed data is the bare 32-byte secret, so the compressed form has to come from the
    // public key imported just before. With the wrong form, a 33-byte public key would be compared
    // with a 65-byte one and the right secret would be refused.
    keyOut.SetSecret(vchSecret, keyOut.HasCompressedPubKey());
    return keyOut.GetPubKey() == pubKey;
}

bool CCryptoKeyStore::MarkEncrypted()
{
    LOCK(cs_KeyStore);
    if (fEncrypted)
        return true;
    // Once the flag is set, lookups read mapSealedKeys alone, so plain keys still held would
    // vanish from view.
    if (!mapKeySecrets.empty())
        return false;
    fEncrypted = true;
    return true;
}

bool CCryptoKeyStore::AddKey(const CKey& key)
{
    // The lock spans the test and the sealing, so LockKeys on another thread cannot drop the
    // master key in between. The nested calls take it again, which the recursive mutex allows.
    LOCK(cs_KeyStore);
    if (!fEncrypted)
        return CBasicKeyStore::AddKey(key);
    if (vchActiveMasterKey.empty())
        return false;

    CPublicKey pubKey = key.GetPubKey();
    bool fCompressed = false;
    CSecretBytes vchSecret = key.GetSecret(fCompressed);
    std::vector<unsigned char> vchSealedSecret;
    if (!SealKeySecret(vchActiveMasterKey, vchSecret, pubKey.ComputeHash(), vchSealedSecret))
        return false;
    return StoreEncryptedKey(pubKey, vchSealedSecret);
}

bool CCryptoKeyStore::StoreEncryptedKey(const CPublicKey& pubKey,
                                        const std::vector<unsigned char>& vchSealedSecret)
{
    LOCK(cs_KeyStore);
    if (!MarkEncrypted())
        return false;
    // Both the id and the sealing hash come from this public key, so it must be the one the secret
    // was sealed with; OpenSealedKey fails on another.
    mapSealedKeys[pubKey.ComputeKeyId()] = std::make_pair(pubKey, vchSealedSecret);
    return true;
}

bool CCryptoKeyStore::ContainsKey(const CKeyID& keyId) const
{
    LOCK(cs_KeyStore);
    if (!fEncrypted)
        return CBasicKeyStore::ContainsKey(keyId);
    // True while locked as well, so a key reported here may still fail in LookupKey.
    return mapSealedKeys.count(keyId) > 0;
}

bool CCryptoKeyStore::LookupKey(const CKeyID& keyId, CKey& keyOut) const
{
    LOCK(cs_KeyStore);
    if (!fEncrypted)
        return CBasicKeyStore::LookupKey(keyId, keyOut);
    auto mi = mapSealedKeys.find(keyId);
    if (mi == mapSealedKeys.end() || vchActiveMasterKey.empty())
        return false;
    return OpenSealedKey(vchActiveMasterKey, mi->second.first, mi->second.second, keyOut);
}

void CCryptoKeyStore::ListKeyIds(std::set<CKeyID>& setOut) const
{
    LOCK(cs_KeyStore);
    if (!fEncrypted) {
        CBasicKeyStore::ListKeyIds(setOut);
        return;
    }
    setOut.clear();
    for (const auto& entry : mapSealedKeys)
        setOut.insert(entry.first);
}

bool CCryptoKeyStore::LookupPubKey(const CKeyID& keyId, CPublicKey& pubKeyOut) const
{
    LOCK(cs_KeyStore);
    if (!fEncrypted)
        return CKeyStore::LookupPubKey(keyId, pubKeyOut);
    auto mi = mapSealedKeys.find(keyId);
    if (mi == mapSealedKeys.end())
        return false;
    pubKeyOut = mi->second.first;
    return true;
}

bool CCryptoKeyStore::ConvertKeysToEncrypted(const CLockedBytes& vMasterKey)
{
    LOCK(cs_KeyStore);
    if (!mapSealedKeys.empty() || fEncrypted)
        return false;
    // Set before the loop because StoreEncryptedKey calls MarkEncrypted, which refuses while
    // mapKeySecrets holds keys. With the flag already set, it returns true without looking at that
    // map.
    fEncrypted = true;

    for (const auto& entry : mapKeySecrets) {
        CPublicKey pubKey;
        try {
            CKey key;
            // The map holds no public key, so it is rebuilt from the secret. The compressed flag
            // matters here: it decides the public key's bytes, and through them the key id and the
            // hash used for sealing.
            key.SetSecret(entry.second.first, entry.second.second);
            pubKey = key.GetPubKey();
        } catch (const key_error&) {
            return false;
        }
        std::vector<unsigned char> vchSealedSecret;
        if (!SealKeySecret(vMasterKey, entry.second.first, pubKey.ComputeHash(), vchSealedSecret))
            return false;
        if (!StoreEncryptedKey(pubKey, vchSealedSecret))
            return false;
    }
    // The plain secrets go only after every one has been sealed and stored, so no key is dropped
    // without its sealed copy.
    mapKeySecrets.clear();
    mapSecretPoints.clear();
    return true;
}

bool CCryptoKeyStore::UnlockWithMasterKey(const CLockedBytes& vMasterKey)
{
    {
        // The inner scope releases the lock before the signal, so slots run without this
        // function's hold on cs_KeyStore and may take other locks in their own order.
        LOCK(cs_KeyStore);
        // Anything but 32 bytes could never seal a key; taking it would leave
        // the store encrypted without a usable master key.
        if (vMasterKey.size() != 32)
            return false;
        if (!MarkEncrypted())
            return false;
        if (!mapSealedKeys.empty()) {
            // One entry stands for all, which relies on every secret being sealed under the same
            // master key. With no sealed key there is nothing to test against, and any 32-byte
            // value is accepted.
            const auto& first = *mapSealedKeys.begin();
            CKey key;
            if (!OpenSealedKey(vMasterKey, first.second.first, first.second.second, key))
                return false;
        }
        // Assigned only after the test, so a wrong key given to an unlocked store leaves the
        // present master key in place.
        vchActiveMasterKey = vMasterKey;
    }
    (*pKeyStoreStatusSignal)(this);
    return true;
}

bool CCryptoKeyStore::LockKeys()
{
    {
        LOCK(cs_KeyStore);
        // Only a plain store is refused; locking one that is already locked succeeds and signals
        // again.
        if (!fEncrypted)
            return false;
        // Release the buffer, which the locked-memory allocator wipes.
        CLockedBytes().swap(vchActiveMasterKey);
    }
    (*pKeyStoreStatusSignal)(this);
    return true;
}

bool CCryptoKeyStore::IsMasterKeyEmpty() const
{
    LOCK(cs_KeyStore);
    return vchActiveMasterKey.empty();
}

bool CCryptoKeyStore::IsEncrypted() const
{
    LOCK(cs_KeyStore);
    return fEncrypted;
}

bool CCryptoKeyStore::IsLocked() const
{
    LOCK(cs_KeyStore);
    // A plain store has an empty master key too, so emptiness alone would report it as locked; the
    // flag tells the two apart.
    return fEncrypted && vchActiveMasterKey.empty();
}
