/*
 * Checks which output scripts and destinations a key store counts as its own, and which of a
 * script's keys it finds. The tests fill a store with keys made from small numbers, then ask about
 * scripts paid to held and foreign keys, directly or through a script hash. The same questions are
 * put to an encrypted, locked store, and the last test follows key ids as they are gathered into
 * the caller's vector.
 */
#include "wallet/ismine.h"

#include "crypto/key.h"
#include "primitives/script.h"
#include "test/fixtures.h"
#include "wallet/keystore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Ownership, IsMine)
{
    // key2 has an uncompressed public key, so both encodings take part. key3 is never added and
    // plays the foreign key.
    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, false), key3 = KeyFromNumber(3, true);
    CBasicKeyStore store;
    ASSERT_TRUE(store.AddKey(key1));
    ASSERT_TRUE(store.AddKey(key2));

    CScript p2pkhStored = PayTo(KeyIdOf(key1));
    CScript p2pkhOther = PayTo(KeyIdOf(key3));
    CScript multiOne = MultisigScript(1, {key1, key3});
    CScript multiBoth = MultisigScript(2, {key1, key2});
    ASSERT_TRUE(store.AddRedeemScript(p2pkhStored));
    // Holding this script does not bring key3 with it. The script hash therefore counts as a held
    // destination below, while the output script that pays to it is still not ours.
    ASSERT_TRUE(store.AddRedeemScript(p2pkhOther));
    ASSERT_TRUE(store.AddRedeemScript(multiBoth));

    struct Case {
        const char* pszName;
        CScript script;
        bool fMine;
    };
    // multiOne was never added as a redeem script, so its script hash cannot be resolved.
    std::vector<Case> vCases = {
        {"pubkey held", CScript() << key2.GetPubKey() << OP_CHECKSIG, true},
        {"pubkey not held", CScript() << key3.GetPubKey() << OP_CHECKSIG, false},
        {"pubkeyhash held", p2pkhStored, true},
        {"pubkeyhash not held", p2pkhOther, false},
        // Every key of a multisig script, not just enough to sign.
        {"1 of 2 with one key held", multiOne, false},
        {"2 of 2 with both held", multiBoth, true},
        {"scripthash of a held pubkeyhash", PayTo(IdOfScript(p2pkhStored)), true},
        {"scripthash of a script not ours", PayTo(IdOfScript(p2pkhOther)), false},
        {"scripthash of a multisig held", PayTo(IdOfScript(multiBoth)), true},
        {"scripthash without its script", PayTo(IdOfScript(multiOne)), false},
        {"malformed multisig of a held key",
         CScript() << OP_1 << key1.GetPubKey() << OP_2 << OP_CHECKMULTISIG, false},
        {"nonstandard", CScript() << OP_RETURN, false},
    };
    for (const Case& c : vCases)
        EXPECT_EQ(IsMine(store, c.script), c.fMine) << c.pszName;

    EXPECT_FALSE(IsMineDestination(store, CNoDestination()));
    EXPECT_TRUE(IsMineDestination(store, KeyIdOf(key1)));
    EXPECT_FALSE(IsMineDestination(store, KeyIdOf(key3)));
    // A held redeem script counts, whatever it is.
    EXPECT_TRUE(IsMineDestination(store, IdOfScript(p2pkhOther)));
    EXPECT_FALSE(IsMineDestination(store, IdOfScript(multiOne)));

    // key1 and key2 are held and key3 is not, which makes 2 of 3.
    EXPECT_EQ(CountKnownKeys({PubKeyBytes(key1), PubKeyBytes(key3), PubKeyBytes(key2)}, store), 2u);
    EXPECT_EQ(CountKnownKeys({}, store), 0u);
}

TEST(Ownership, LockedStoreStillKnowsItsOutputs)
{
    CKey key = KeyFromNumber(4, true);
    CCryptoKeyStore store;
    ASSERT_TRUE(store.AddKey(key));
    // Conversion leaves the store locked, so the answers below must come from public data alone.
    ASSERT_TRUE(store.ConvertKeysToEncrypted(CLockedBytes(32, 3)));
    ASSERT_TRUE(store.IsLocked());
    EXPECT_TRUE(IsMine(store, PayTo(KeyIdOf(key))));
    EXPECT_TRUE(IsMine(store, CScript() << key.GetPubKey() << OP_CHECKSIG));
}

TEST(Ownership, CollectScriptKeyIds)
{
    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, true), key3 = KeyFromNumber(3, true);
    CBasicKeyStore store;
    ASSERT_TRUE(store.AddKey(key1));
    ASSERT_TRUE(store.AddKey(key3));
    // The keys stand in the order 3, 2, 1 and key2 is not held, so the expected result shows both
    // script order and the skipping of unknown keys.
    CScript multisig = MultisigScript(2, {key3, key2, key1});
    CScript p2sh = PayTo(IdOfScript(multisig));

    std::vector<CKeyID> vIds;
    CollectScriptKeyIds(store, p2sh, vIds);
    EXPECT_TRUE(vIds.empty());  // redeem script not held

    ASSERT_TRUE(store.AddRedeemScript(multisig));
    CollectScriptKeyIds(store, p2sh, vIds);
    EXPECT_EQ(vIds, (std::vector<CKeyID>{KeyIdOf(key3), KeyIdOf(key1)}));
    // Ids are appended without clearing the vector or dropping duplicates: key1 now appears twice.
    CollectScriptKeyIds(store, PayTo(KeyIdOf(key1)), vIds);
    EXPECT_EQ(vIds, (std::vector<CKeyID>{KeyIdOf(key3), KeyIdOf(key1), KeyIdOf(key1)}));
    CollectScriptKeyIds(store, CScript() << OP_RETURN, vIds);
    EXPECT_EQ(vIds.size(), 3u);
}

}  // namespace
