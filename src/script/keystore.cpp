/*
 * Default lookups built on the virtual LookupKey: each fetches the key into a local, and a failed
 * lookup returns false with the outputs untouched.
 */
#include "script/keystore.h"

bool CKeyStore::LookupPubKey(const CKeyID& keyId, CPublicKey& pubKeyOut) const
{
    CKey key;
    if (!LookupKey(keyId, key))
        return false;
    pubKeyOut = key.GetPubKey();
    return true;
}

bool CKeyStore::LookupSecret(const CKeyID& keyId, CSecretBytes& vchSecretOut,
                             bool& fCompressed) const
{
    CKey key;
    if (!LookupKey(keyId, key))
        return false;
    vchSecretOut = key.GetSecret(fCompressed);
    return true;
}
