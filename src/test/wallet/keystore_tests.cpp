/*
 * Tests the plain key store and the encrypting one built on it: what can be looked up, and how the
 * store moves between plain, locked and unlocked. Most encryption tests use a subclass that counts
 * stored keys and status signals and probes the store's mutex from a second thread. Keys enter
 * through AddKey or ready sealed through StoreEncryptedKey, and a master key must then open them
 * again. Signals are expected for successful locks and unlocks, not for refusals or for the
 * conversion itself.
 */
#include "wallet/keystore.h"

#include "crypto/crypter.h"
#include "crypto/hash.h"
#include "test/fixtures.h"
#include "wallet/keystoresignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A key from a small fixed secret (1, 2, ...).
CKeyID IdOf(const CKey& key) { return key.GetPubKey().ComputeKeyId(); }

// A 32-byte master key of one repeated byte. Different fill values give different master keys.
CLockedBytes MasterKey(unsigned char fill)
{
    return CLockedBytes(32, fill);
}

// Whether another thread could take the mutex just now.
bool FreeForOtherThreads(CReentrantMutex& mutex)
{
    // The attempt needs a thread of its own because the mutex is reentrant: the calling thread
    // could take it again even while holding it, and the answer would tell nothing.
    bool fTaken = false;
    std::thread thread([&] {
        if (mutex.try_lock()) {
            fTaken = true;
            // Released on the thread that took it, as a mutex requires, so the probe leaves it as
            // it was.
            mutex.unlock();
        }
    });
    // Joining first makes the thread's write to fTaken visible before it is read.
    thread.join();
    return fTaken;
}

// Shows the maps and watches the StoreEncryptedKey slot, as the wallet's
// override sees it.
class CWatchedKeyStore : public CCryptoKeyStore
{
public:
    int nStoreCalls = 0;
    // Starts true and is only ever combined with &&, so one call without the lock keeps it false
    // for the rest of the test.
    bool fLockHeldInStore = true;
    int nSignals = 0;
    bool fLockFreeInSignal = true;

    CWatchedKeyStore()
    {
        KeyStoreStatusSignal().connect([this](CCryptoKeyStore* pStore) {
            EXPECT_EQ(pStore, this);
            nSignals++;
            // Signals must go out after the mutex is released. Once a probe has failed, the &&
            // also skips the later ones.
            fLockFreeInSignal = fLockFreeInSignal && FreeForOtherThreads(cs_KeyStore);
        });
    }

    bool StoreEncryptedKey(const CPublicKey& pubKey,
                           const std::vector<unsigned char>& vchSealedSecret) override
    {
        nStoreCalls++;
        // The probe runs before the base class is called, so it sees only a lock that the caller
        // already holds, not one that the base method takes itself.
        fLockHeldInStore = fLockHeldInStore && !FreeForOtherThreads(cs_KeyStore);
        return CCryptoKeyStore::StoreEncryptedKey(pubKey, vchSealedSecret);
    }

    // A plain entry as a damaged wallet record could leave it.
    void AddPlainSecret(const CKeyID& keyId, const CSecretBytes& vchSecret)
    {
        // Writes to the map directly, since going through AddKey would need a CKey, and a secret
        // of the wrong length cannot make one.
        mapKeySecrets[keyId] = std::make_pair(vchSecret, true);
    }
    size_t PlainCount() const { return mapKeySecrets.size(); }
    size_t SealedCount() const { return mapSealedKeys.size(); }
};

TEST(BasicKeyStore, KeysAndScripts)
{
    CBasicKeyStore store;
    std::set<CKeyID> setIds;
    // A leftover id is put in first: the empty result then shows that ListKeyIds replaces the
    // set's content instead of adding to it.
    setIds.insert(CKeyID());
    store.ListKeyIds(setIds);
    EXPECT_TRUE(setIds.empty());

    CKey keyU = KeyFromNumber(1, false), keyC = KeyFromNumber(2, true);
    EXPECT_TRUE(store.AddKey(keyU));
    // Adding a held key again succeeds and makes no second entry: three adds leave two ids.
    EXPECT_TRUE(store.AddKey(keyU));
    EXPECT_TRUE(store.AddKey(keyC));
    store.ListKeyIds(setIds);
    EXPECT_EQ(setIds, (std::set<CKeyID>{IdOf(keyU), IdOf(keyC)}));

    for (const CKey* pKey : {&keyU, &keyC}) {
        CKey keyOut;
        ASSERT_TRUE(store.LookupKey(IdOf(*pKey), keyOut));
        EXPECT_EQ(keyOut.GetPubKey(), pKey->GetPubKey());
        EXPECT_EQ(keyOut.HasCompressedPubKey(), pKey->HasCompressedPubKey());
        CPublicKey pubKey;
        ASSERT_TRUE(store.LookupPubKey(IdOf(*pKey), pubKey));
        EXPECT_EQ(pubKey, pKey->GetPubKey());
        CSecretBytes vchSecret;
        // Starts as the opposite of the expected value, so the check passes only if LookupSecret
        // writes it.
        bool fCompressed = !pKey->HasCompressedPubKey();
        ASSERT_TRUE(store.LookupSecret(IdOf(*pKey), vchSecret, fCompressed));
        EXPECT_EQ(fCompressed, pKey->HasCompressedPubKey());
        bool fIgnored;
        EXPECT_EQ(vchSecret, pKey->GetSecret(fIgnored));
    }

    CKeyID idAbsent = IdOf(KeyFromNumber(3, true));
    CKey keyOut;
    CPublicKey pubKey;
    CSecretBytes vchSecret;
    bool fCompressed;
    EXPECT_FALSE(store.ContainsKey(idAbsent));
    EXPECT_FALSE(store.LookupKey(idAbsent, keyOut));
    EXPECT_FALSE(store.LookupPubKey(idAbsent, pubKey));
    EXPECT_FALSE(store.LookupSecret(idAbsent, vchSecret, fCompressed));

    CScript script;
    script << OP_1 << OP_EQUAL;
    // A redeem script is filed under the Hash160 of its bytes, computed here independently of the
    // store.
    CScriptID scriptId(Hash160(script.begin(), script.end()));
    EXPECT_FALSE(store.ContainsRedeemScript(scriptId));
    EXPECT_TRUE(store.AddRedeemScript(script));
    EXPECT_TRUE(store.ContainsRedeemScript(scriptId));
    CScript scriptOut;
    ASSERT_TRUE(store.LookupRedeemScript(scriptId, scriptOut));
    EXPECT_EQ(scriptOut, script);
    EXPECT_FALSE(store.LookupRedeemScript(CScriptID(), scriptOut));
}

// Every lookup after the first loads the secret with the point the first one
// computed: the key must stay the same key, encoding and all, with either
// signer, and into a key object that held another key before.
TEST(BasicKeyStore, LaterLookupsGiveTheSameKey)
{
    for (bool fSecp256k1 : {true, false}) {
        SCOPED_TRACE(fSecp256k1 ? "libsecp256k1 signer" : "OpenSSL signer");
        // The choice of signer outlives the store, so it is set on each pass and put back to
        // libsecp256k1 after the loop.
        UseSecp256k1Signing(fSecp256k1);
        CBasicKeyStore store;
        const CKey keyU = KeyFromNumber(11, false), keyC = KeyFromNumber(12, true);
        ASSERT_TRUE(store.AddKey(keyU));
        ASSERT_TRUE(store.AddKey(keyC));
        // Any 32-byte value would do as the message to sign; this one is the double hash of a key
        // id.
        const uint256 hash = DoubleSha256(IdOf(keyU).begin(), IdOf(keyU).end());
        CKey keyOut = KeyFromNumber(13, true);  // compressed, as the leftover to clear
        for (int nLookup = 0; nLookup < 3; nLookup++) {
            // The order U, C, U makes keyOut switch between uncompressed and compressed keys in
            // both directions. Over three rounds keyU is looked up six times and keyC three times,
            // all into the same object.
            for (const CKey* pKey : {&keyU, &keyC, &keyU}) {
                ASSERT_TRUE(store.LookupKey(IdOf(*pKey), keyOut));
                EXPECT_EQ(keyOut.GetPubKey(), pKey->GetPubKey());
                EXPECT_EQ(keyOut.HasCompressedPubKey(), pKey->HasCompressedPubKey());
                EXPECT_EQ(keyOut.GetPrivKey(), pKey->GetPrivKey());
                EXPECT_TRUE(keyOut.IsConsistent());
                std::vector<unsigned char> vchSig;
                ASSERT_TRUE(keyOut.SignDer(hash, vchSig));
                // The original key verifies, not the looked-up one, so a secret paired with the
                // wrong point would show.
                EXPECT_TRUE(pKey->VerifyDer(hash, vchSig));
            }
        }
    }
    UseSecp256k1Signing(true);
}

TEST(CryptoKeyStore, PlainStoreWithKeysCannotBeLockedOrUnlocked)
{
    CWatchedKeyStore store;
    CKey key = KeyFromNumber(1, true);
    ASSERT_TRUE(store.AddKey(key));
    // With a plain key in the store each move towards encryption is refused, because plain and
    // sealed keys must not mix. ConvertKeysToEncrypted is the way across, as the next test shows.
    EXPECT_FALSE(store.LockKeys());
    EXPECT_FALSE(store.UnlockWithMasterKey(MasterKey(7)));
    EXPECT_FALSE(store.MarkEncrypted());
    EXPECT_FALSE(store.StoreEncryptedKey(key.GetPubKey(), std::vector<unsigned char>(48, 1)));
    EXPECT_FALSE(store.IsEncrypted());
    EXPECT_FALSE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 0);
    CKey keyOut;
    EXPECT_TRUE(store.LookupKey(IdOf(key), keyOut));
}

// plain -> encrypted and locked -> unlocked -> locked, with what each state
// allows.
TEST(CryptoKeyStore, StateMachine)
{
    CWatchedKeyStore store;
    // Compressed and uncompressed keys are mixed because the encoding must survive sealing too.
    std::vector<CKey> vKeys = {KeyFromNumber(1, true), KeyFromNumber(2, false),
                               KeyFromNumber(3, true)};
    for (const CKey& key : vKeys)
        ASSERT_TRUE(store.AddKey(key));
    CLockedBytes vMasterKey = MasterKey(0x5a);

    ASSERT_TRUE(store.ConvertKeysToEncrypted(vMasterKey));
    // One call per key: the conversion goes through the virtual StoreEncryptedKey, which is how an
    // override learns of each sealed key.
    EXPECT_EQ(store.nStoreCalls, 3);
    EXPECT_TRUE(store.fLockHeldInStore);
    EXPECT_EQ(store.PlainCount(), 0u);
    EXPECT_EQ(store.SealedCount(), 3u);
    EXPECT_TRUE(store.IsEncrypted());
    EXPECT_TRUE(store.IsLocked());
    // The conversion ends in the locked state without announcing it.
    EXPECT_EQ(store.nSignals, 0);

    // Locked: public data readable, secrets not, nothing added.
    std::set<CKeyID> setIds;
    store.ListKeyIds(setIds);
    EXPECT_EQ(setIds.size(), 3u);
    for (const CKey& key : vKeys) {
        EXPECT_TRUE(store.ContainsKey(IdOf(key)));
        CPublicKey pubKey;
        ASSERT_TRUE(store.LookupPubKey(IdOf(key), pubKey));
        EXPECT_EQ(pubKey, key.GetPubKey());
        CKey keyOut;
        EXPECT_FALSE(store.LookupKey(IdOf(key), keyOut));
        CSecretBytes vchSecret;
        bool fCompressed;
        EXPECT_FALSE(store.LookupSecret(IdOf(key), vchSecret, fCompressed));
    }
    CKey keyNew = KeyFromNumber(4, true);
    // Without the master key a new secret cannot be sealed, so the add fails and leaves no trace
    // of the key.
    EXPECT_FALSE(store.AddKey(keyNew));
    EXPECT_FALSE(store.ContainsKey(IdOf(keyNew)));
    // A store that is already encrypted cannot be converted again, even with the same master key.
    EXPECT_FALSE(store.ConvertKeysToEncrypted(vMasterKey));

    // A wrong master key is refused and announces nothing.
    EXPECT_FALSE(store.UnlockWithMasterKey(MasterKey(0x5b)));
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 0);

    ASSERT_TRUE(store.UnlockWithMasterKey(vMasterKey));
    EXPECT_FALSE(store.IsLocked());
    EXPECT_FALSE(store.IsMasterKeyEmpty());
    // The only signal so far is that of this unlock; the refused attempt added none.
    EXPECT_EQ(store.nSignals, 1);
    for (const CKey& key : vKeys) {
        CKey keyOut;
        ASSERT_TRUE(store.LookupKey(IdOf(key), keyOut));
        EXPECT_EQ(keyOut.GetPubKey(), key.GetPubKey());
        EXPECT_EQ(keyOut.HasCompressedPubKey(), key.HasCompressedPubKey());
        CSecretBytes vchSecret, vchExpected;
        bool fCompressed, fIgnored;
        ASSERT_TRUE(store.LookupSecret(IdOf(key), vchSecret, fCompressed));
        EXPECT_EQ(vchSecret, key.GetSecret(fIgnored));
        EXPECT_EQ(fCompressed, key.HasCompressedPubKey());
    }

    // A key added while unlocked is sealed at once.
    ASSERT_TRUE(store.AddKey(keyNew));
    // Three calls came from the conversion and the fourth from this add, which takes the same
    // path.
    EXPECT_EQ(store.nStoreCalls, 4);
    EXPECT_EQ(store.PlainCount(), 0u);
    EXPECT_EQ(store.SealedCount(), 4u);

    ASSERT_TRUE(store.LockKeys());
    EXPECT_EQ(store.nSignals, 2);
    EXPECT_TRUE(store.IsLocked());
    CKey keyOut;
    EXPECT_FALSE(store.LookupKey(IdOf(keyNew), keyOut));

    ASSERT_TRUE(store.UnlockWithMasterKey(vMasterKey));
    // keyNew was sealed after the conversion, yet the same master key opens it after a lock and
    // unlock.
    ASSERT_TRUE(store.LookupKey(IdOf(keyNew), keyOut));
    EXPECT_EQ(keyOut.GetPubKey(), keyNew.GetPubKey());
    // Covers all three signals: unlock, lock, unlock.
    EXPECT_TRUE(store.fLockFreeInSignal);
}

// A plain secret that makes no key ends the conversion with false, never an
// exception: the wallet's passphrase code reads the result.
TEST(CryptoKeyStore, ConvertReportsASecretThatMakesNoKey)
{
    // An empty secret, one byte too short and one byte too long; a valid one has 32 bytes.
    for (size_t nSize : {0, 31, 33}) {
        SCOPED_TRACE(nSize);
        const CSecretBytes vchBad(nSize, 1);
        CKey keyProbe;
        // Confirms the premise: such a secret does make SetSecret throw, so a quiet false from the
        // conversion means the exception was handled inside.
        ASSERT_THROW(keyProbe.SetSecret(vchBad, true), key_error);

        CWatchedKeyStore store;
        ASSERT_TRUE(store.AddKey(KeyFromNumber(1, true)));
        // An id above every real one, so the good key is sealed first.
        CKeyID idBad;
        std::fill(idBad.begin(), idBad.end(), 0xff);
        store.AddPlainSecret(idBad, vchBad);
        // Starts true so that the false below has to come from the call.
        bool fResult = true;
        EXPECT_NO_THROW(fResult = store.ConvertKeysToEncrypted(MasterKey(0x5a)));
        EXPECT_FALSE(fResult);
        // The failure does not roll the store back to plain: it is already encrypted, with the
        // good key sealed.
        EXPECT_TRUE(store.IsEncrypted());
        // Only the good key reached StoreEncryptedKey; the bad secret failed before its turn to be
        // stored.
        EXPECT_EQ(store.nStoreCalls, 1);
    }
}

// Locking an empty plain store has no master key to lock against: it stays
// plain. Unlocking it takes the master key, so it is encrypted and unlocked,
// never encrypted without a key; a candidate that could not seal is refused.
TEST(CryptoKeyStore, EmptyPlainStoreStaysConsistent)
{
    CWatchedKeyStore store;
    EXPECT_FALSE(store.LockKeys());
    EXPECT_FALSE(store.IsEncrypted());
    EXPECT_EQ(store.nSignals, 0);
    // Each size other than 32 bytes is refused, and the refusal must not switch the store to
    // encrypted on the way.
    for (size_t nSize : {0, 16, 31, 33}) {
        EXPECT_FALSE(store.UnlockWithMasterKey(CLockedBytes(nSize, 1))) << nSize;
        EXPECT_FALSE(store.IsEncrypted());
    }
    CKey keyPlain = KeyFromNumber(9, true);
    ASSERT_TRUE(store.AddKey(keyPlain));  // still plain
    EXPECT_EQ(store.PlainCount(), 1u);

    CWatchedKeyStore fresh;
    CLockedBytes vMasterKey = MasterKey(0x11);
    // There is no sealed key to test the candidate against, so a master key of the right size is
    // simply taken over.
    ASSERT_TRUE(fresh.UnlockWithMasterKey(vMasterKey));
    EXPECT_TRUE(fresh.IsEncrypted());
    EXPECT_FALSE(fresh.IsLocked());
    EXPECT_EQ(fresh.nSignals, 1);
    CKey key = KeyFromNumber(5, true);
    ASSERT_TRUE(fresh.AddKey(key));
    EXPECT_EQ(fresh.PlainCount(), 0u);
    EXPECT_EQ(fresh.SealedCount(), 1u);

    ASSERT_TRUE(fresh.LockKeys());
    EXPECT_FALSE(fresh.AddKey(KeyFromNumber(6, true)));
    // The key sealed above now gives the store something to check a candidate with, so a different
    // master key no longer passes.
    EXPECT_FALSE(fresh.UnlockWithMasterKey(MasterKey(0x12)));
    ASSERT_TRUE(fresh.UnlockWithMasterKey(vMasterKey));
    CKey keyOut;
    ASSERT_TRUE(fresh.LookupKey(IdOf(key), keyOut));
    EXPECT_EQ(keyOut.GetPubKey(), key.GetPubKey());
}

// A sealed record that decrypts cleanly, padding and length included, but
// to a secret of another key must not unlock the store.
TEST(CryptoKeyStore, UnlockChecksTheSecretAgainstItsPublicKey)
{
    CLockedBytes vMasterKey = MasterKey(0x33);
    CKey keyA = KeyFromNumber(1, true), keyB = KeyFromNumber(2, true);
    bool fIgnored;
    std::vector<unsigned char> vchForged;
    // Seals keyB's secret with the hash of keyA's public key. Opening uses that same hash, so the
    // record decrypts without error and only the secret inside is the wrong one.
    ASSERT_TRUE(SealKeySecret(vMasterKey, keyB.GetSecret(fIgnored), keyA.GetPubKey().ComputeHash(),
                              vchForged));
    CSecretBytes vchOpened;
    ASSERT_TRUE(OpenKeySecret(vMasterKey, vchForged, keyA.GetPubKey().ComputeHash(), vchOpened));
    ASSERT_EQ(vchOpened.size(), 32u);

    CWatchedKeyStore store;
    ASSERT_TRUE(store.StoreEncryptedKey(keyA.GetPubKey(), vchForged));
    EXPECT_TRUE(store.IsLocked());
    // The opened secret yields keyB's public key, which does not match the stored one of keyA.
    EXPECT_FALSE(store.UnlockWithMasterKey(vMasterKey));
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 0);
}

// Only the lowest-id key is tried at unlock; a key sealed under another
// master key then fails its own lookup.
TEST(CryptoKeyStore, UnlockTriesTheLowestIdOnly)
{
    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, true);
    // Key ids are hashes, so their order does not follow the numbers 1 and 2 and has to be found
    // by comparing.
    const CKey& keyLow = IdOf(key1) < IdOf(key2) ? key1 : key2;
    const CKey& keyHigh = IdOf(key1) < IdOf(key2) ? key2 : key1;
    CLockedBytes vMasterKey = MasterKey(0x44), vOtherKey = MasterKey(0x45);
    bool fIgnored;
    std::vector<unsigned char> vchLow, vchHigh;
    ASSERT_TRUE(SealKeySecret(vMasterKey, keyLow.GetSecret(fIgnored),
                              keyLow.GetPubKey().ComputeHash(), vchLow));
    ASSERT_TRUE(SealKeySecret(vOtherKey, keyHigh.GetSecret(fIgnored),
                              keyHigh.GetPubKey().ComputeHash(), vchHigh));

    CCryptoKeyStore store;
    ASSERT_TRUE(store.StoreEncryptedKey(keyLow.GetPubKey(), vchLow));
    ASSERT_TRUE(store.StoreEncryptedKey(keyHigh.GetPubKey(), vchHigh));
    // This master key would open keyHigh, but keyLow is the one tried, and it was sealed under the
    // other.
    EXPECT_FALSE(store.UnlockWithMasterKey(vOtherKey));
    ASSERT_TRUE(store.UnlockWithMasterKey(vMasterKey));
    CKey keyOut;
    EXPECT_TRUE(store.LookupKey(IdOf(keyLow), keyOut));
    // The store counts as unlocked all the same; a key that the master key cannot open shows up
    // only when it is looked up.
    EXPECT_FALSE(store.LookupKey(IdOf(keyHigh), keyOut));
}

TEST(CryptoKeyStore, StoreEncryptedKeyReplacesAndMarksEncrypted)
{
    CLockedBytes vMasterKey = MasterKey(0x66);
    CKey key = KeyFromNumber(7, false);
    bool fIgnored;
    std::vector<unsigned char> vchSealed;
    ASSERT_TRUE(SealKeySecret(vMasterKey, key.GetSecret(fIgnored), key.GetPubKey().ComputeHash(),
                              vchSealed));

    CWatchedKeyStore store;
    // A placeholder record that the next call overwrites under the same key id. The unlock further
    // down succeeds only if the second record took its place.
    ASSERT_TRUE(store.StoreEncryptedKey(key.GetPubKey(), std::vector<unsigned char>(48, 0)));
    ASSERT_TRUE(store.StoreEncryptedKey(key.GetPubKey(), vchSealed));
    EXPECT_EQ(store.SealedCount(), 1u);
    EXPECT_TRUE(store.IsEncrypted());
    EXPECT_TRUE(store.IsLocked());
    // A plain add is refused while locked, never stored in the clear.
    EXPECT_FALSE(store.AddKey(KeyFromNumber(8, true)));
    EXPECT_EQ(store.PlainCount(), 0u);

    ASSERT_TRUE(store.UnlockWithMasterKey(vMasterKey));
    CKey keyOut;
    ASSERT_TRUE(store.LookupKey(IdOf(key), keyOut));
    // The sealed data holds just the secret, and its compression flag was dropped above, so the
    // uncompressed form has to be recovered from the stored public key.
    EXPECT_FALSE(keyOut.HasCompressedPubKey());
    EXPECT_EQ(keyOut.GetPubKey(), key.GetPubKey());
}

}  // namespace
