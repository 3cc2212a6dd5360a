// Arbitrary DER private keys, public keys and compact signatures for CKey.
// A DER private key that loads has the compressed flag of its public key's
// form, signs, and its signatures verify, also under its public key alone;
// unless that form is hybrid, it is consistent and its compact signatures
// recover it; its DER form written again loads to the same key. A public key that loads has 33 or 65 bytes,
// the compressed flag of its length, and loads again from its own bytes to
// the same key. A compact signature that recovers a key recovers it again
// (through CheckCompactSignature), with the header's compressed flag, and
// that key loads from its bytes. Every signature made verifies under the
// OpenSSL reference too. A 32-byte secret gives the same public and DER
// private key on both signing engines, and unless it is 0 modulo n, each
// engine's signatures verify, and recover the key, under both verifiers.
//
// The first byte chooses the kind (modulo 4); for signatures a 32-byte hash
// follows; the rest is the input.
#include "crypto/key.h"
#include "test/fuzz/fuzz.h"

namespace {

const uint256 hashSigned = uint256();

void CheckPublicKeyRoundTrip(const CKey& key)
{
    const CPublicKey pubkey = key.GetPubKey();
    FUZZ_CHECK(pubkey.IsValid());
    CKey keyAgain;
    FUZZ_CHECK(keyAgain.ImportPubKey(pubkey));
    FUZZ_CHECK(keyAgain.GetPubKey() == pubkey);
    FUZZ_CHECK(keyAgain.HasCompressedPubKey() == (pubkey.size() == 33));
}

void FuzzPrivateKey(const std::vector<unsigned char>& vch)
{
    CKey key;
    if (!key.ImportDerPrivKey(CPrivKey(vch.begin(), vch.end()))) {
        FUZZ_CHECK(key.IsEmpty());
        return;
    }
    FUZZ_CHECK(!key.IsEmpty());
    const CPublicKey pubkey = key.GetPubKey();
    FUZZ_CHECK(key.HasCompressedPubKey() == (pubkey.size() == 33));

    std::vector<unsigned char> vchSig;
    FUZZ_CHECK(key.SignDer(hashSigned, vchSig));
    FUZZ_CHECK(key.VerifyDer(hashSigned, vchSig));
    FUZZ_CHECK(key.VerifyDerOpenSSL(hashSigned, vchSig));
    CKey keyPublic;
    FUZZ_CHECK(keyPublic.ImportPubKey(pubkey));
    FUZZ_CHECK(keyPublic.VerifyDer(hashSigned, vchSig));

    // A key whose DER public key is in a hybrid form keeps that form, which
    // no recovered key has: it makes DER signatures only.
    if (pubkey.size() == 33 || pubkey.Raw()[0] == 0x04) {
        FUZZ_CHECK(key.IsConsistent());
        FUZZ_CHECK(key.SignCompact(hashSigned, vchSig));
        FUZZ_CHECK(key.CheckCompactSignature(hashSigned, vchSig));
    }

    CKey keyAgain;
    FUZZ_CHECK(keyAgain.ImportDerPrivKey(key.GetPrivKey()));
    FUZZ_CHECK(keyAgain.GetPubKey() == pubkey);
}

void FuzzPublicKey(const std::vector<unsigned char>& vch)
{
    CKey key;
    if (!key.ImportPubKey(CPublicKey(vch))) {
        FUZZ_CHECK(key.IsEmpty());
        return;
    }
    FUZZ_CHECK(vch.size() == 33 || vch.size() == 65);
    FUZZ_CHECK(key.HasCompressedPubKey() == (vch.size() == 33));
    FUZZ_CHECK(key.GetPubKey() == CPublicKey(vch));
    CheckPublicKeyRoundTrip(key);
}

void FuzzCompactSignature(const uint256& hash, const std::vector<unsigned char>& vch)
{
    CKey key;
    if (!key.RecoverFromCompact(hash, vch)) {
        FUZZ_CHECK(key.IsEmpty());
        return;
    }
    FUZZ_CHECK(vch.size() == 65 && vch[0] >= 27 && vch[0] <= 34);
    FUZZ_CHECK(key.HasCompressedPubKey() == (vch[0] >= 31));
    FUZZ_CHECK(key.CheckCompactSignature(hash, vch));
    CheckPublicKeyRoundTrip(key);
}

// What a key of the secret gives on the engine in use: its public key, its
// DER private key, and signatures that both verifiers take, unless the key
// is the point at infinity (a secret of 0 modulo n); false when the secret
// makes no key.
bool SignWithSecret(const CSecretBytes& vchSecret, bool fCompressed, const uint256& hash, CPublicKey& pubkey,
                    CPrivKey& vchPrivKey)
{
    CKey key;
    try {
        key.SetSecret(vchSecret, fCompressed);
        pubkey = key.GetPubKey();
        vchPrivKey = key.GetPrivKey();
    } catch (const key_error&) {
        return false;
    }
    std::vector<unsigned char> vchSig;
    if (!key.SignDer(hash, vchSig))
        return false;
    if (!pubkey.IsValid())
        return true;
    CKey keyPublic;
    FUZZ_CHECK(keyPublic.ImportPubKey(pubkey) && keyPublic.VerifyDer(hash, vchSig));
    FUZZ_CHECK(keyPublic.ImportPubKeyOpenSSL(pubkey) && keyPublic.VerifyDerOpenSSL(hash, vchSig));
    FUZZ_CHECK(key.SignCompact(hash, vchSig));
    CKey keyRec;
    FUZZ_CHECK(keyRec.RecoverFromCompact(hash, vchSig) && keyRec.GetPubKey() == pubkey);
    FUZZ_CHECK(keyRec.RecoverFromCompactOpenSSL(hash, vchSig) && keyRec.GetPubKey() == pubkey);
    return true;
}

void FuzzSecret(bool fCompressed, const uint256& hash, const std::vector<unsigned char>& vch)
{
    CSecretBytes vchSecret(32, 0);
    for (size_t i = 0; i < vch.size() && i < 32; i++)
        vchSecret[i] = vch[i];
    CPublicKey pubkey, pubkeyOpenSSL;
    CPrivKey vchPrivKey, vchPrivKeyOpenSSL;
    UseSecp256k1Signing(false);
    const bool fOpenSSL = SignWithSecret(vchSecret, fCompressed, hash, pubkeyOpenSSL, vchPrivKeyOpenSSL);
    UseSecp256k1Signing(true);
    const bool fSecp256k1 = SignWithSecret(vchSecret, fCompressed, hash, pubkey, vchPrivKey);
    FUZZ_CHECK(fOpenSSL == fSecp256k1);
    FUZZ_CHECK(pubkey == pubkeyOpenSSL);
    FUZZ_CHECK(vchPrivKey == vchPrivKeyOpenSSL);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes in(data, size);
    const uint8_t nKind = in.TakeByte();
    switch (nKind % 4) {
    case 0:
        FuzzPrivateKey(in.TakeRest());
        break;
    case 1:
        FuzzPublicKey(in.TakeRest());
        break;
    case 2: {
        uint256 hash;
        for (unsigned char& b : hash)
            b = in.TakeByte();
        FuzzCompactSignature(hash, in.TakeRest());
        break;
    }
    default: {
        uint256 hash;
        for (unsigned char& b : hash)
            b = in.TakeByte();
        FuzzSecret(nKind & 4, hash, in.TakeRest());
        break;
    }
    }
    return 0;
}
