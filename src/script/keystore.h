// The key-store interface: the private keys and redeem scripts that inputs
// are signed with and that decide which outputs are ours. The script code,
// the wallet and the front ends use it; the stores themselves are in
// wallet/keystore.h.
//
// Implementations guard their members with cs_KeyStore, a recursive mutex.
// Results are plain booleans; errors of CKey propagate as key_error.
#ifndef QUORVELLA_SCRIPT_KEYSTORE_H
#define QUORVELLA_SCRIPT_KEYSTORE_H

#include "crypto/key.h"
#include "crypto/keyid.h"
#include "support/sync.h"

#include <set>

class CScript;

class CKeyStore
{
public:
    mutable CReentrantMutex cs_KeyStore;

    virtual ~CKeyStore() {}

    // Adds a key with its secret, replacing a key of the same id.
    virtual bool AddKey(const CKey& key) = 0;
    virtual bool ContainsKey(const CKeyID& keyId) const = 0;
    // The full key of the id; false when absent or not available.
    virtual bool LookupKey(const CKeyID& keyId, CKey& keyOut) const = 0;
    // Empties setOut, then fills it with the id of every key held.
    virtual void ListKeyIds(std::set<CKeyID>& setOut) const = 0;
    // The public key of the id: LookupKey, then its public key.
    virtual bool LookupPubKey(const CKeyID& keyId, CPublicKey& pubKeyOut) const;

    // Adds a redeem script under its script id, replacing one of the same id.
    virtual bool AddRedeemScript(const CScript& redeemScript) = 0;
    virtual bool ContainsRedeemScript(const CScriptID& scriptId) const = 0;
    virtual bool LookupRedeemScript(const CScriptID& scriptId, CScript& redeemScriptOut) const = 0;

    // The 32-byte secret of the id and its compressed flag: LookupKey, then
    // the key's secret.
    virtual bool LookupSecret(const CKeyID& keyId, CSecretBytes& vchSecretOut,
                              bool& fCompressed) const;
};

#endif  // QUORVELLA_SCRIPT_KEYSTORE_H
