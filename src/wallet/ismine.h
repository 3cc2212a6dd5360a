// Ownership: whether a key store can spend an output script, and the keys of
// a store that a script involves.
#ifndef QUORVELLA_WALLET_ISMINE_H
#define QUORVELLA_WALLET_ISMINE_H

#include "crypto/keyid.h"

#include <vector>

class CKeyStore;
class CScript;

// Whether the store alone can spend the output: it holds the key of a pubkey
// or pubkeyhash script, every key of a multisig script, or the redeem script
// of a scripthash script that is itself ours. The store's lock is taken in
// each store call, not across the test.
bool IsMine(const CKeyStore& keystore, const CScript& scriptPubKey);
// A key id whose key the store holds, or a script id whose redeem script it
// holds (the script itself is not examined); never the empty destination.
bool IsMineDestination(const CKeyStore& keystore, const CDestination& dest);

// How many of the public keys (as bytes) have their key held by the store.
unsigned int CountKnownKeys(const std::vector<std::vector<unsigned char>>& vPubKeys,
                            const CKeyStore& keystore);

// Appends to vKeyIdsOut every key id of the script whose key the store
// holds, in script order, following the redeem scripts it holds (an id can
// appear more than once).
void CollectScriptKeyIds(const CKeyStore& keystore, const CScript& script,
                         std::vector<CKeyID>& vKeyIdsOut);

#endif  // QUORVELLA_WALLET_ISMINE_H
