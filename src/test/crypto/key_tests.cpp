/*
 * Tests the key classes: generating, importing, copying and encoding secp256k1 keys, and signing,
 * verifying and recovering with them. Many tests run their body through ForEachSigningEngine,
 * since signing can be switched between OpenSSL and libsecp256k1 and both must give acceptable
 * results. Helpers build keys from fixed secrets and take DER signatures apart into r and s, so
 * that tests can construct variants a signer would not produce. A counting OpenSSL key method
 * watches for key objects left behind by failed imports. The last two tests exchange keys and
 * signatures with a JavaScript library and with the openssl command line.
 */
#include "crypto/key.h"

#include "crypto/hash.h"
#include "support/uint256.h"
#include "test/crypto/signingengines.h"
#include "test/fixtures.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds whichever byte container the key class takes, such as CSecretBytes or CPrivKey. Copying
// through iterators works for any container that can be constructed from a byte range.
template <typename Bytes>
Bytes HexAs(const std::string& str)
{
    std::vector<unsigned char> v = HexBytes(str);
    return Bytes(v.begin(), v.end());
}

// A hash whose stored bytes are the digest of the text.
uint256 HashOf(const std::string& str)
{
    uint256 hash;
    // The digest is written straight into the storage of the uint256, with no byte reversal, so
    // printing from begin() to end() gives the usual digest order.
    SHA256(reinterpret_cast<const unsigned char*>(str.data()), str.size(), hash.begin());
    return hash;
}

// Hex of the key id in stored order, the form in which the fixed expectations are written.
std::string KeyIdHex(const CPublicKey& pubkey)
{
    CKeyID id = pubkey.ComputeKeyId();
    return BytesToHex(id.begin(), id.end());
}

// Starts from a new key because SetSecret never clears the compressed flag; on a reused key, false
// might have no effect. strHex must hold 64 digits, otherwise SetSecret throws key_error.
CKey KeyFromSecret(const std::string& strHex, bool fCompressed)
{
    CKey key;
    key.SetSecret(HexAs<CSecretBytes>(strHex), fCompressed);
    return key;
}

// The group order n of secp256k1.
const char* const pszOrder = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";

// The (r, s) of a DER signature, and a DER signature from (r, s).
bool ParseDer(const std::vector<unsigned char>& vchSig, BIGNUM* r, BIGNUM* s)
{
    // d2i_ECDSA_SIG advances the pointer it is given, so it gets a local one. If parsing fails, r
    // and s keep their former values.
    const unsigned char* p = vchSig.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(vchSig.size()));
    if (!sig)
        return false;
    const BIGNUM* rSig;
    const BIGNUM* sSig;
    // The get0 call returns pointers that still belong to sig, so the numbers are copied out
    // before sig is freed.
    ECDSA_SIG_get0(sig, &rSig, &sSig);
    BN_copy(r, rSig);
    BN_copy(s, sSig);
    ECDSA_SIG_free(sig);
    return true;
}

// Encodes r and s just as given, without bringing s into the lower half. The tests rely on this to
// build high-s signatures.
std::vector<unsigned char> EncodeDer(const BIGNUM* r, const BIGNUM* s)
{
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // ECDSA_SIG_set0 takes ownership of the numbers passed to it. Handing over duplicates leaves r
    // and s with the caller, and ECDSA_SIG_free below releases the duplicates.
    ECDSA_SIG_set0(sig, BN_dup(r), BN_dup(s));
    // The first call, with a null output, only returns the length. The second writes the bytes and
    // moves its pointer past them, hence the separate p.
    std::vector<unsigned char> vch(i2d_ECDSA_SIG(sig, nullptr));
    unsigned char* p = vch.data();
    i2d_ECDSA_SIG(sig, &p);
    ECDSA_SIG_free(sig);
    return vch;
}

// Counts the EC key objects alive, through a default key method whose init
// and finish hooks count, while an instance exists.
std::atomic<int> nLiveKeyObjects{0};
// The hooks of the method that was the default before, kept so that the counting hooks can pass
// calls on. OpenSSL's hooks are plain function pointers without a context argument, so this state
// lives at namespace level and serves one counter at a time.
int (*pfnInitBase)(EC_KEY*) = nullptr;
void (*pfnFinishBase)(EC_KEY*) = nullptr;

// OpenSSL takes 1 as success. Without a base hook to ask, 1 must be returned, or creating a key
// would fail.
int CountingInit(EC_KEY* eckey)
{
    nLiveKeyObjects++;
    return pfnInitBase ? pfnInitBase(eckey) : 1;
}

// Runs when OpenSSL destroys a key object, balancing the increment made when it was created.
void CountingFinish(EC_KEY* eckey)
{
    nLiveKeyObjects--;
    if (pfnFinishBase)
        pfnFinishBase(eckey);
}

// Swaps OpenSSL's process-wide default key method for the lifetime of the instance. Keys created
// meanwhile keep a pointer to pmeth, so they must be destroyed before the counter is. Keys created
// earlier stay with the former method and are not counted.
class CKeyObjectCounter
{
public:
    CKeyObjectCounter()
    {
        pmethPrev = EC_KEY_get_default_method();
        // The new method starts as a copy of the former default, so everything but the init and
        // finish hooks behaves as before.
        pmeth = EC_KEY_METHOD_new(pmethPrev);
        int (*pfnCopy)(EC_KEY*, const EC_KEY*);
        int (*pfnSetGroup)(EC_KEY*, const EC_GROUP*);
        int (*pfnSetPrivate)(EC_KEY*, const BIGNUM*);
        int (*pfnSetPublic)(EC_KEY*, const EC_POINT*);
        // OpenSSL reads and sets these six hooks as a group. The four that are of no interest here
        // are fetched too, so that they can be handed back unchanged.
        EC_KEY_METHOD_get_init(pmeth, &pfnInitBase, &pfnFinishBase, &pfnCopy, &pfnSetGroup,
                               &pfnSetPrivate, &pfnSetPublic);
        EC_KEY_METHOD_set_init(pmeth, CountingInit, CountingFinish, pfnCopy, pfnSetGroup,
                               pfnSetPrivate, pfnSetPublic);
        // Installed only after the base hooks are saved and the counting ones set; from here on
        // new keys call them.
        EC_KEY_set_default_method(pmeth);
        nLiveKeyObjects = 0;
    }
    ~CKeyObjectCounter()
    {
        // The default is put back before pmeth is freed, so that no later key can pick up a freed
        // method.
        EC_KEY_set_default_method(pmethPrev);
        EC_KEY_METHOD_free(pmeth);
    }
    int Live() const { return nLiveKeyObjects; }

private:
    // Borrowed from OpenSSL and never freed here, whereas pmeth below is owned by this object.
    const EC_KEY_METHOD* pmethPrev;
    EC_KEY_METHOD* pmeth;
};

}  // namespace

TEST(Key, GeneratedKeysAndTheirEncodings)
{
    ForEachSigningEngine([&] {
        CKey key;
        EXPECT_TRUE(key.IsEmpty());
        EXPECT_FALSE(key.HasCompressedPubKey());

        for (bool fCompressed : {false, true}) {
            CKey keyNew;
            keyNew.MakeNewKey(fCompressed);
            EXPECT_FALSE(keyNew.IsEmpty());
            EXPECT_EQ(keyNew.HasCompressedPubKey(), fCompressed);
            CPublicKey pubkey = keyNew.GetPubKey();
            EXPECT_TRUE(pubkey.IsValid());
            if (fCompressed) {
                ASSERT_EQ(pubkey.size(), 33u);
                // A compressed key is a prefix and the 32-byte x, 33 bytes in all; the prefix
                // tells whether y is even (02) or odd (03). The uncompressed form is 04, x and y,
                // which makes 65 bytes.
                EXPECT_TRUE(pubkey.Raw()[0] == 0x02 || pubkey.Raw()[0] == 0x03);
            } else {
                ASSERT_EQ(pubkey.size(), 65u);
                EXPECT_EQ(pubkey.Raw()[0], 0x04);
            }
            EXPECT_TRUE(keyNew.IsConsistent());
            // Two fresh keys differ.
            CKey keyOther;
            keyOther.MakeNewKey(fCompressed);
            EXPECT_NE(keyOther.GetPubKey(), pubkey);
        }

        // Generating anew keeps the compressed encoding once chosen.
        CKey keyCompressed;
        keyCompressed.MakeNewKey(true);
        keyCompressed.MakeNewKey(false);
        EXPECT_EQ(keyCompressed.GetPubKey().size(), 33u);
    });
}

// Published values: secret 1 is the generator G, n - 1 is -G; the key ids are
// the well-known hashes of G's two encodings.
TEST(Key, FixedSecretsGivePublishedKeys)
{
    ForEachSigningEngine([&] {
        // A null pszKeyId means that no key id is checked for that case.
        struct Case {
            const char* pszSecret;
            bool fCompressed;
            const char* pszPubKey;
            const char* pszKeyId;
        };
        // n - 1 is -1 modulo n, so its public key is G mirrored: the same x with the other parity
        // of y. That is why only the prefix changes, from 02 to 03.
        const Case cases[] = {
            {"0000000000000000000000000000000000000000000000000000000000000001", true,
             "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798",
             "751e76e8199196d454941c45d1b3a323f1433bd6"},
            {"0000000000000000000000000000000000000000000000000000000000000001", false,
             "0479be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"
             "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8",
             "91b24bf9f5288532960ac687abb035127b1d28a5"},
            {"fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140", true,
             "0379be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798", nullptr},
        };
        for (const Case& c : cases) {
            CKey key = KeyFromSecret(c.pszSecret, c.fCompressed);
            EXPECT_EQ(BytesToHex(key.GetPubKey().Raw()), c.pszPubKey);
            if (c.pszKeyId) {
                EXPECT_EQ(KeyIdHex(key.GetPubKey()), c.pszKeyId);
            }
        }

        // The public key's hash is double SHA-256 of its bytes; an empty key
        // hashes zero bytes.
        CPublicKey pubkey(HexBytes(cases[0].pszPubKey));
        EXPECT_EQ(pubkey.ComputeHash(), DoubleSha256(pubkey.begin(), pubkey.end()));
        // This is RIPEMD-160 of SHA-256 of no input at all. A key without bytes therefore has an
        // id, though it is not valid.
        EXPECT_EQ(KeyIdHex(CPublicKey()), "b472a266d0bd89c13706a4132ccfb16f7c3b9fcb");
        EXPECT_FALSE(CPublicKey().IsValid());
        // A lone prefix byte announces a compressed key but brings no x coordinate.
        EXPECT_FALSE(CPublicKey(HexBytes("02")).IsValid());
    });
}

TEST(Key, SecretsInAndOut)
{
    ForEachSigningEngine([&] {
        // Leading zero bytes survive the round trip.
        const char* pszSecret = "00000000000000ff000000000000000000000000000000000000000000001234";
        CKey key = KeyFromSecret(pszSecret, false);
        // Set to the opposite of the expected answer, so the check shows that GetSecret really
        // writes it. The second call likewise has to turn false into true.
        bool fCompressed = true;
        CSecretBytes vchSecret = key.GetSecret(fCompressed);
        EXPECT_FALSE(fCompressed);
        EXPECT_EQ(BytesToHex(vchSecret), pszSecret);

        CKey keyCompressed = KeyFromSecret(pszSecret, true);
        keyCompressed.GetSecret(fCompressed);
        EXPECT_TRUE(fCompressed);
        // The same scalar in the other encoding.
        EXPECT_EQ(keyCompressed.GetPubKey().size(), 33u);
        // Skips the two digits of the prefix and compares the 64 digits of x, which both encodings
        // share.
        EXPECT_EQ(BytesToHex(keyCompressed.GetPubKey().Raw()).substr(2, 64),
                  BytesToHex(key.GetPubKey().Raw()).substr(2, 64));

        // SetSecret never clears the compressed flag.
        keyCompressed.SetSecret(vchSecret, false);
        EXPECT_TRUE(keyCompressed.HasCompressedPubKey());
        EXPECT_EQ(keyCompressed.GetPubKey().size(), 33u);
    });
}

TEST(Key, WrongSecretLengthsThrowAndLeaveTheKeyEmpty)
{
    for (size_t nLen : {0, 31, 33}) {
        CKey key;
        // The key holds a valid secret before the bad one arrives. Being empty afterwards thus
        // shows that the old key was dropped, not that there was none.
        key.MakeNewKey(false);
        try {
            key.SetSecret(CSecretBytes(nLen, 1), false);
            // Reached only if SetSecret accepted the length. The try block is used instead of
            // EXPECT_THROW because the message text is checked as well.
            ADD_FAILURE() << "no exception for " << nLen << " bytes";
        } catch (const key_error& e) {
            EXPECT_STREQ(e.what(), "CKey::SetSecret() : secret must be 32 bytes");
        }
        EXPECT_TRUE(key.IsEmpty());
        bool fCompressed;
        EXPECT_THROW(key.GetSecret(fCompressed), key_error);
        EXPECT_THROW(key.GetPubKey(), key_error);
    }
}

TEST(Key, ErrorTexts)
{
    // Returns the message of the key_error that f throws, or a marker that matches no expected
    // text if f returns normally. Exceptions of other types pass through and fail the test.
    auto Text = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const key_error& e) {
            return std::string(e.what());
        }
        return std::string("(no key_error)");
    };
    CKey keyEmpty;
    bool fCompressed;
    EXPECT_EQ(Text([&] { keyEmpty.GetSecret(fCompressed); }),
              "CKey::GetSecret() : EC_KEY_get0_private_key failed");
    EXPECT_EQ(Text([&] { keyEmpty.GetPubKey(); }), "CKey::GetPubKey() : i2o_ECPublicKey failed");
    EXPECT_EQ(Text([&] { keyEmpty.GetPrivKey(); }), "CKey::GetPrivKey() : i2d_ECPrivateKey failed");

    // A public key alone has no secret and cannot sign.
    CKey keyFull;
    keyFull.MakeNewKey(true);
    CKey keyPublic;
    ASSERT_TRUE(keyPublic.ImportPubKey(keyFull.GetPubKey()));
    EXPECT_EQ(Text([&] { keyPublic.GetSecret(fCompressed); }),
              "CKey::GetSecret() : EC_KEY_get0_private_key failed");
    // Three bytes are put in beforehand so that the check for an empty vector shows that a failed
    // SignDer clears its output.
    std::vector<unsigned char> vchSig(3, 1);
    EXPECT_FALSE(keyPublic.SignDer(HashOf("x"), vchSig));
    EXPECT_TRUE(vchSig.empty());
    EXPECT_FALSE(keyPublic.SignCompact(HashOf("x"), vchSig));
}

TEST(Key, CopiesAreFullAndKeepTheCompressedFlag)
{
    ForEachSigningEngine([&] {
        CKey key;
        key.MakeNewKey(true);
        CKey keyCopy(key);
        EXPECT_TRUE(keyCopy.HasCompressedPubKey());
        EXPECT_EQ(keyCopy.GetPubKey(), key.GetPubKey());
        CKey keyAssigned;
        keyAssigned = key;
        EXPECT_TRUE(keyAssigned.HasCompressedPubKey());
        EXPECT_EQ(keyAssigned.GetPubKey().size(), 33u);
        const CKey& keySelf = keyAssigned;  // self-assignment, through a reference
        keyAssigned = keySelf;
        // An assignment that released its own key object before copying from it would leave
        // nothing consistent to check here.
        EXPECT_TRUE(keyAssigned.IsConsistent());

        // Compact signatures of a copied compressed key carry headers 31..34 and
        // recover the compressed key.
        for (int i = 0; i < 8; i++) {
            uint256 hash = HashOf("copy " + std::to_string(i));
            std::vector<unsigned char> vchSig;
            ASSERT_TRUE(keyCopy.SignCompact(hash, vchSig));
            // The header is 27 plus the recovery id (0 to 3), plus 4 for a compressed key: 27 + 4
            // + 0 = 31 up to 27 + 4 + 3 = 34. A copy that lost the flag would fall below 31.
            EXPECT_GE(vchSig[0], 31);
            EXPECT_LE(vchSig[0], 34);
            CKey keyRec;
            ASSERT_TRUE(keyRec.RecoverFromCompact(hash, vchSig));
            EXPECT_TRUE(keyRec.HasCompressedPubKey());
            EXPECT_EQ(keyRec.GetPubKey(), key.GetPubKey());
        }

        // Assignment replaces everything: a public key alone leaves no secret of
        // the old key behind, and an empty key makes the target empty.
        CKey keyPublic;
        ASSERT_TRUE(keyPublic.ImportPubKey(KeyFromSecret(std::string(63, '0') + "7", true).GetPubKey()));
        CKey keyTarget;
        keyTarget.MakeNewKey(false);
        keyTarget = keyPublic;
        bool fCompressed;
        // keyTarget had a secret of its own before the assignment. Keeping it next to the public
        // key from keyPublic would join two unrelated keys.
        EXPECT_THROW(keyTarget.GetSecret(fCompressed), key_error);
        EXPECT_EQ(keyTarget.GetPubKey(), keyPublic.GetPubKey());
        keyTarget = CKey();
        EXPECT_TRUE(keyTarget.IsEmpty());
        EXPECT_FALSE(keyTarget.HasCompressedPubKey());
        EXPECT_THROW(keyTarget.GetPubKey(), key_error);
    });
}

TEST(Key, DerSignaturesHaveLowSAndHighSStillVerifies)
{
    ForEachSigningEngine([&] {
        BIGNUM* order = nullptr;
        // BN_hex2bn allocates the number because the pointer it is given is null, so order has to
        // be freed at the end like the others.
        BN_hex2bn(&order, pszOrder);
        BIGNUM* half = BN_new();
        // n is odd, so the shift gives (n - 1) / 2, the largest s that counts as low. For any s up
        // to this value, n - s lies above it.
        BN_rshift1(half, order);
        BIGNUM* r = BN_new();
        BIGNUM* s = BN_new();
        BIGNUM* sHigh = BN_new();

        for (bool fCompressed : {false, true}) {
            CKey key;
            key.MakeNewKey(fCompressed);
            for (int i = 0; i < 64; i++) {
                uint256 hash = HashOf("der " + std::to_string(i));
                std::vector<unsigned char> vchSig;
                ASSERT_TRUE(key.SignDer(hash, vchSig));
                // 72 bytes is the general limit for a DER signature on a 256-bit curve: 2 for the
                // sequence header and twice 2 + 33, where the 33rd byte is a leading zero. A low s
                // never needs that zero.
                EXPECT_LE(vchSig.size(), 72u);
                ASSERT_TRUE(ParseDer(vchSig, r, s));
                EXPECT_LE(BN_cmp(s, half), 0);
                EXPECT_TRUE(key.VerifyDer(hash, vchSig));

                // The same signature with s replaced by n - s.
                BN_sub(sHigh, order, s);
                // Negating s negates the point computed during verification, and its x coordinate,
                // which is what r is compared with, stays the same. The twin is therefore equally
                // valid as ECDSA, and VerifyDer must accept it.
                EXPECT_TRUE(key.VerifyDer(hash, EncodeDer(r, sHigh)));
            }
        }
        BN_free(order);
        BN_free(half);
        BN_free(r);
        BN_free(s);
        BN_free(sHigh);
    });
}

// Every signature either engine makes verifies under both verifiers, and
// every compact one recovers the key under both; the same secret gives the
// same stored forms on both. The libsecp256k1 signer gives low s in compact
// signatures too, and the same signature for the same key and hash.
TEST(Key, SignaturesOfEitherEngineVerifyUnderBoth)
{
    BIGNUM* order = nullptr;
    BN_hex2bn(&order, pszOrder);
    BIGNUM* half = BN_new();
    BN_rshift1(half, order);
    BIGNUM* s = BN_new();
    // The smallest and the largest valid secret, 1 and n - 1. They serve k = 0 and k = 1; the six
    // later rounds use fresh keys.
    const std::vector<std::string> vFixed = {std::string(63, '0') + "1",
                                             "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140"};
    ForEachSigningEngine([&] {
        for (int k = 0; k < 8; k++) {
            const bool fCompressed = k % 2 == 0;
            CKey key;
            if (k < 2)
                key = KeyFromSecret(vFixed[k], fCompressed);
            else
                key.MakeNewKey(fCompressed);
            // The same public key is loaded once by the ordinary import and once by the
            // OpenSSL-only one, so each signature below can be checked through both paths.
            CKey keyPublic, keyPublicOpenSSL;
            ASSERT_TRUE(keyPublic.ImportPubKey(key.GetPubKey()));
            ASSERT_TRUE(keyPublicOpenSSL.ImportPubKeyOpenSSL(key.GetPubKey()));

            // The same stored forms from the same secret on either engine.
            bool fCompressedOut;
            const CSecretBytes vchSecret = key.GetSecret(fCompressedOut);
            const bool fSecp256k1 = Secp256k1SigningInUse();
            // The engine is flipped just for this one SetSecret and put back before the
            // comparisons and the signing loop, which must run on the engine chosen for this
            // round.
            UseSecp256k1Signing(!fSecp256k1);
            CKey keyOther;
            keyOther.SetSecret(vchSecret, fCompressed);
            UseSecp256k1Signing(fSecp256k1);
            EXPECT_EQ(keyOther.GetPubKey(), key.GetPubKey());
            // The private key encoding also carries the public key, so equal bytes show that both
            // engines derived the same point and use the same encoding.
            EXPECT_EQ(BytesToHex(keyOther.GetPrivKey()), BytesToHex(key.GetPrivKey()));

            for (int i = 0; i < 8; i++) {
                const uint256 hash = HashOf("engines " + std::to_string(k) + " " + std::to_string(i));
                std::vector<unsigned char> vchDer, vchCompact, vchAgain;
                ASSERT_TRUE(key.SignDer(hash, vchDer));
                EXPECT_TRUE(keyPublic.VerifyDer(hash, vchDer));
                EXPECT_TRUE(keyPublicOpenSSL.VerifyDerOpenSSL(hash, vchDer));

                ASSERT_TRUE(key.SignCompact(hash, vchCompact));
                ASSERT_EQ(vchCompact.size(), 65u);
                CKey keyRec, keyRecOpenSSL;
                ASSERT_TRUE(keyRec.RecoverFromCompact(hash, vchCompact));
                ASSERT_TRUE(keyRecOpenSSL.RecoverFromCompactOpenSSL(hash, vchCompact));
                EXPECT_EQ(keyRec.GetPubKey(), key.GetPubKey());
                EXPECT_EQ(keyRecOpenSSL.GetPubKey(), key.GetPubKey());

                if (fSecp256k1) {
                    // In a compact signature byte 0 is the header, bytes 1 to 32 are r and bytes
                    // 33 to 64 are s, both big-endian.
                    BN_bin2bn(&vchCompact[33], 32, s);
                    EXPECT_LE(BN_cmp(s, half), 0);
                    // A second signature over the same hash must be byte for byte the first one,
                    // which a random nonce would not give.
                    ASSERT_TRUE(key.SignDer(hash, vchAgain));
                    EXPECT_EQ(vchAgain, vchDer);
                }
            }
        }
    });
    BN_free(order);
    BN_free(half);
    BN_free(s);
}

// Secrets that are no private key (0, n and above) take the OpenSSL code on
// either engine, so the two answer alike.
TEST(Key, SecretsOutsideTheGroupOrderActAlikeOnBothEngines)
{
    // Records in one string how far a secret gets: the public key, whether it signs, whether the
    // signature verifies, and the text of an exception. Text gathered before a throw is kept, so
    // two engines that fail at different steps give different strings.
    auto Outcome = [](const std::string& strSecret) {
        std::string str;
        try {
            CKey key = KeyFromSecret(strSecret, true);
            str += "pub " + BytesToHex(key.GetPubKey().Raw());
            std::vector<unsigned char> vchSig;
            const uint256 hash = HashOf("outside");
            const bool fSigned = key.SignDer(hash, vchSig);
            str += fSigned ? " signs" : " does not sign";
            if (fSigned)
                str += key.VerifyDerOpenSSL(hash, vchSig) ? ", verifies" : ", fails";
        } catch (const key_error& e) {
            str += std::string(" throws ") + e.what();
        }
        return str;
    };
    // The four values are 0, n, n + 1 and the largest 256-bit number.
    for (const std::string& strSecret :
         {std::string(64, '0'), std::string(pszOrder), std::string("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364142"),
          std::string(64, 'f')}) {
        UseSecp256k1Signing(false);
        const std::string strOpenSSL = Outcome(strSecret);
        UseSecp256k1Signing(true);
        EXPECT_EQ(Outcome(strSecret), strOpenSSL) << strSecret;
    }
}

TEST(Key, DerVerificationIsStrict)
{
    CKey key;
    key.MakeNewKey(true);
    uint256 hash = HashOf("strict");
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.SignDer(hash, vchSig));
    ASSERT_TRUE(key.VerifyDer(hash, vchSig));

    BIGNUM* r = BN_new();
    BIGNUM* s = BN_new();
    ASSERT_TRUE(ParseDer(vchSig, r, s));
    // BN_num_bytes counts without leading zero bytes, so both vectors start with a nonzero byte.
    // The helpers below then add exactly the padding a test asks for.
    std::vector<unsigned char> vchR(BN_num_bytes(r)), vchS(BN_num_bytes(s));
    BN_bn2bin(r, vchR.data());
    BN_bn2bin(s, vchS.data());
    // A DER integer: a leading zero when the top bit is set, or an extra one.
    auto Integer = [](std::vector<unsigned char> v, bool fExtraZero) {
        // DER integers are signed, so a first byte of 80 or more would read as negative without a
        // zero in front. With fExtraZero another zero is added that DER does not allow.
        if (v[0] & 0x80)
            v.insert(v.begin(), 0);
        if (fExtraZero)
            v.insert(v.begin(), 0);
        // The length goes in front of the value first and the tag in front of the length, which
        // gives tag, length, value. A 33-byte value starts 02 21.
        v.insert(v.begin(), static_cast<unsigned char>(v.size()));
        v.insert(v.begin(), 0x02);
        return v;
    };
    auto Sequence = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                       bool fLongLength) {
        std::vector<unsigned char> v{0x30};
        // 0x81 says that one length byte follows. DER permits this long form only from 128 bytes
        // of content on, and two integers of this curve stay well below that.
        if (fLongLength)
            v.push_back(0x81);
        v.push_back(static_cast<unsigned char>(a.size() + b.size()));
        v.insert(v.end(), a.begin(), a.end());
        v.insert(v.end(), b.begin(), b.end());
        return v;
    };
    // With no defect requested the helpers rebuild the signer's exact bytes. The variants below
    // are therefore refused for their one change, not for a mistake in the helpers.
    EXPECT_EQ(Sequence(Integer(vchR, false), Integer(vchS, false), false), vchSig);

    std::vector<unsigned char> vchAppended = vchSig;
    vchAppended.push_back(0x01);
    std::vector<unsigned char> vchTruncated(vchSig.begin(), vchSig.end() - 1);
    std::vector<unsigned char> vchFlipped = vchSig;
    // Flipping the lowest bit of the last byte alters s but no tag or length: the signature is
    // still well formed and has to fail in the arithmetic.
    vchFlipped[vchFlipped.size() - 1] ^= 0x01;
    // Besides the altered signatures, the list has no bytes at all and a valid but empty sequence,
    // which contains neither integer.
    const std::vector<unsigned char> bad[] = {
        vchAppended,
        vchTruncated,
        vchFlipped,
        Sequence(Integer(vchR, true), Integer(vchS, false), false),  // zero-padded r
        Sequence(Integer(vchR, false), Integer(vchS, true), false),  // zero-padded s
        Sequence(Integer(vchR, false), Integer(vchS, false), true),  // long-form length
        {},
        {0x30, 0x00},
    };
    for (const std::vector<unsigned char>& vch : bad)
        EXPECT_FALSE(key.VerifyDer(hash, vch)) << BytesToHex(vch);

    // Another hash, another key.
    EXPECT_FALSE(key.VerifyDer(HashOf("strict2"), vchSig));
    CKey keyOther;
    keyOther.MakeNewKey(true);
    EXPECT_FALSE(keyOther.VerifyDer(hash, vchSig));
    BN_free(r);
    BN_free(s);
}

TEST(Key, CompactSignaturesRecoverTheKey)
{
    ForEachSigningEngine([&] {
        for (bool fCompressed : {false, true}) {
            CKey key;
            key.MakeNewKey(fCompressed);
            for (int i = 0; i < 16; i++) {
                uint256 hash = HashOf("compact " + std::to_string(i));
                std::vector<unsigned char> vchSig;
                ASSERT_TRUE(key.SignCompact(hash, vchSig));
                ASSERT_EQ(vchSig.size(), 65u);
                // The header tells the encoding as well as the recovery id: 27 to 30 for an
                // uncompressed key, 31 to 34 for a compressed one.
                EXPECT_GE(vchSig[0], fCompressed ? 31 : 27);
                EXPECT_LE(vchSig[0], fCompressed ? 34 : 30);
                CKey keyRec;
                ASSERT_TRUE(keyRec.RecoverFromCompact(hash, vchSig));
                EXPECT_FALSE(keyRec.IsEmpty());
                EXPECT_EQ(keyRec.HasCompressedPubKey(), fCompressed);
                EXPECT_EQ(keyRec.GetPubKey(), key.GetPubKey());
                EXPECT_TRUE(key.CheckCompactSignature(hash, vchSig));
                // Under another hash the same r and s may still recover some key, so the check
                // must compare that key with this one and not just test that recovery worked.
                EXPECT_FALSE(key.CheckCompactSignature(HashOf("other"), vchSig));
                // The recovered key verifies DER signatures of the original.
                std::vector<unsigned char> vchDer;
                ASSERT_TRUE(key.SignDer(hash, vchDer));
                EXPECT_TRUE(keyRec.VerifyDer(hash, vchDer));
            }
        }
    });
}

TEST(Key, CompactSignatureFormChecks)
{
    CKey key;
    key.MakeNewKey(false);
    uint256 hash = HashOf("form");
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.SignCompact(hash, vchSig));
    // The key is uncompressed, so its header is 27 plus the recovery id and the subtraction leaves
    // 0 to 3.
    int nRecId = vchSig[0] - 27;

    // Headers outside 27..34 fail without an exception.
    for (int nHeader : {0, 26, 35, 36, 255}) {
        std::vector<unsigned char> vch = vchSig;
        vch[0] = static_cast<unsigned char>(nHeader);
        CKey keyRec;
        EXPECT_FALSE(keyRec.RecoverFromCompact(hash, vch)) << nHeader;
        EXPECT_FALSE(key.CheckCompactSignature(hash, vch));
    }
    // The same r and s under the compressed header give the compressed key.
    std::vector<unsigned char> vchCompressed = vchSig;
    // Moves the header into the compressed range with the recovery id unchanged; 27 becomes 31 and
    // 28 becomes 32.
    vchCompressed[0] = static_cast<unsigned char>(31 + nRecId);
    CKey keyRec;
    ASSERT_TRUE(keyRec.RecoverFromCompact(hash, vchCompressed));
    EXPECT_EQ(keyRec.GetPubKey().size(), 33u);
    EXPECT_EQ(BytesToHex(keyRec.GetPubKey().Raw()).substr(2),
              BytesToHex(key.GetPubKey().Raw()).substr(2, 64));
    // The recovered point is the right one, but its encoding is not the encoding of this key. The
    // check compares encoded keys, so it fails.
    EXPECT_FALSE(key.CheckCompactSignature(hash, vchCompressed));

    // Lengths other than 65.
    std::vector<unsigned char> vchShort(vchSig.begin(), vchSig.end() - 1);
    std::vector<unsigned char> vchLong = vchSig;
    vchLong.push_back(0);
    // The three lengths are 64, 66 and 0 bytes.
    for (const auto& vch : {vchShort, vchLong, std::vector<unsigned char>()}) {
        CKey keyBad;
        EXPECT_FALSE(keyBad.RecoverFromCompact(hash, vch));
        EXPECT_TRUE(keyBad.IsEmpty());
    }
    // r = 0 recovers nothing.
    std::vector<unsigned char> vchZeroR = vchSig;
    // The range covers bytes 1 to 32, which is r; the header and s stay valid.
    std::fill(vchZeroR.begin() + 1, vchZeroR.begin() + 33, 0);
    CKey keyZero;
    EXPECT_FALSE(keyZero.RecoverFromCompact(hash, vchZeroR));
    EXPECT_TRUE(keyZero.IsEmpty());
}

// A signature with s = 1 and R = e * G recovers the point at infinity, which
// is no public key: recovery fails.
TEST(Key, RecoveryRejectsThePointAtInfinity)
{
    uint256 hash = HashOf("infinity");
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    BN_CTX* ctx = BN_CTX_new();
    // The hash is read as a big-endian number. Recovery computes (s * R - e * G) / r, so with s =
    // 1 and R = e * G the two terms cancel.
    BIGNUM* e = BN_bin2bn(hash.begin(), 32, nullptr);
    EC_POINT* R = EC_POINT_new(group);
    ASSERT_TRUE(EC_POINT_mul(group, R, e, nullptr, nullptr, ctx));
    BIGNUM* x = BN_new();
    BIGNUM* y = BN_new();
    ASSERT_TRUE(EC_POINT_get_affine_coordinates(group, R, x, y, ctx));

    std::vector<unsigned char> vchSig(65, 0);
    // The low bit of the recovery id is the parity of y. It must be right, because the other
    // parity would select -R, and the terms would no longer cancel.
    vchSig[0] = static_cast<unsigned char>(27 + (BN_is_odd(y) ? 1 : 0));
    // Pads on the left to 32 bytes, so an x with leading zero bytes still ends at byte 32. Byte 64
    // is the last one of s, and setting it to 1 makes s equal to 1.
    BN_bn2binpad(x, &vchSig[1], 32);
    vchSig[64] = 1;
    CKey key;
    EXPECT_FALSE(key.RecoverFromCompact(hash, vchSig));
    EXPECT_TRUE(key.IsEmpty());

    // The routine itself reports 0 for it, as for an x beyond the field.
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // Duplicates again, because the signature object will free what it is given and x is released
    // separately below.
    ECDSA_SIG_set0(sig, BN_dup(x), BN_dup(BN_value_one()));
    EC_KEY* eckey = EC_KEY_new_by_curve_name(NID_secp256k1);
    EXPECT_EQ(RecoverPubKeyFromSignature(eckey, sig, hash.begin(), 32, BN_is_odd(y) ? 1 : 0, false), 0);
    // Ids 2 and 3 need x = r + n below the field prime, which this r is not.
    EXPECT_EQ(RecoverPubKeyFromSignature(eckey, sig, hash.begin(), 32, 2, true), 0);

    EC_KEY_free(eckey);
    ECDSA_SIG_free(sig);
    BN_free(x);
    BN_free(y);
    EC_POINT_free(R);
    BN_free(e);
    BN_CTX_free(ctx);
    EC_GROUP_free(group);
}

TEST(Key, DerPrivateKeysInBothCurveForms)
{
    const char* pszSecret = "0f11842317358bb9c675b99302314276cfd986e37240d1b1c1a83aa72cbbb6ce";
    const char* pszPubKey =
        "043284bae4a1b693dfbe8ac67400e4891f3b53681c5159a315561051f3d2c57139"
        "809a67959a613c00c0e099cbe961b04faff21a6a970df2c0fc2a77951a6e94de";
    // The 279-byte form with explicit curve parameters (a and b as one-byte
    // strings) found in older wallet files.
    const char* pszExplicit =
        "3082011302010104200f11842317358bb9c675b99302314276cfd986e37240d1b1c1a83aa72cbbb6cea0"
        "81a53081a2020101302c06072a8648ce3d0101022100ffffffffffffffffffffffffffffffffffffffff"
        "fffffffffffffffefffffc2f300604010004010704410479be667ef9dcbbac55a06295ce870b07029bfc"
        "db2dce28d959f2815b16f81798483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb"
        "10d4b8022100fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141020101a1"
        "44034200043284bae4a1b693dfbe8ac67400e4891f3b53681c5159a315561051f3d2c57139809a67959a"
        "613c00c0e099cbe961b04faff21a6a970df2c0fc2a77951a6e94de";

    CPrivKey vchExplicit = HexAs<CPrivKey>(pszExplicit);
    // Confirms that the string pieces above were joined without loss before anything is concluded
    // from the import.
    ASSERT_EQ(vchExplicit.size(), 279u);
    CKey keyExplicit;
    ASSERT_TRUE(keyExplicit.ImportDerPrivKey(vchExplicit));
    EXPECT_FALSE(keyExplicit.IsEmpty());
    EXPECT_TRUE(keyExplicit.IsConsistent());
    EXPECT_EQ(BytesToHex(keyExplicit.GetPubKey().Raw()), pszPubKey);
    bool fCompressed;
    EXPECT_EQ(BytesToHex(keyExplicit.GetSecret(fCompressed)), pszSecret);

    // What is written here (the curve by name) reads back, in either encoding.
    for (bool fCompressedKey : {false, true}) {
        CKey key = KeyFromSecret(pszSecret, fCompressedKey);
        CPrivKey vchNamed = key.GetPrivKey();
        // The sizes differ by the 32 bytes of the y coordinate, which the compressed form leaves
        // out.
        EXPECT_EQ(vchNamed.size(), fCompressedKey ? 86u : 118u);
        CKey keyNamed;
        if (fCompressedKey)
            keyNamed.UseCompressedEncoding();
        ASSERT_TRUE(keyNamed.ImportDerPrivKey(vchNamed));
        EXPECT_TRUE(keyNamed.IsConsistent());
        EXPECT_EQ(keyNamed.GetPubKey(), key.GetPubKey());
        std::vector<unsigned char> vchSig;
        ASSERT_TRUE(keyNamed.SignDer(HashOf("named"), vchSig));
        // Both keys come from the same secret, so the one read from explicit parameters must
        // verify what the named-curve one signs.
        EXPECT_TRUE(keyExplicit.VerifyDer(HashOf("named"), vchSig));
    }

    // The encoding and the compressed flag follow the DER key, whatever the
    // key held before: the key is consistent and makes compact signatures.
    for (bool fHeldCompressed : {false, true}) {
        for (bool fDerCompressed : {false, true}) {
            CKey key;
            // Giving the key the opposite or the same flag beforehand covers all four
            // combinations. A flag left over from the held key would show in the two where they
            // differ.
            key.MakeNewKey(fHeldCompressed);
            ASSERT_TRUE(key.ImportDerPrivKey(KeyFromSecret(pszSecret, fDerCompressed).GetPrivKey()));
            EXPECT_EQ(key.HasCompressedPubKey(), fDerCompressed);
            EXPECT_EQ(key.GetPubKey().size(), fDerCompressed ? 33u : 65u);
            EXPECT_TRUE(key.IsConsistent());
            std::vector<unsigned char> vchSig;
            ASSERT_TRUE(key.SignCompact(HashOf("der flag"), vchSig));
            // The check passes only if the recovered key has the encoding of this key, so it also
            // catches a signature header that disagrees with the imported form.
            EXPECT_TRUE(key.CheckCompactSignature(HashOf("der flag"), vchSig));
        }
    }
}

TEST(Key, FailedImportsResetTheKeyAndLeakNothing)
{
    // This key is made before the counter exists, so its key object does not take part in the
    // counts below.
    CKey keyGood;
    keyGood.MakeNewKey(true);
    CPrivKey vchPrivKey = keyGood.GetPrivKey();
    // The public key inside the DER structure does not belong to the scalar.
    CPrivKey vchMismatched = vchPrivKey;
    // The short DER form has seven bytes in front of the secret, so index 10 is the fourth byte of
    // the scalar. The structure still parses, but the public key stored in it no longer fits.
    vchMismatched[10] ^= 0x01;
    CPrivKey vchTruncated(vchPrivKey.begin(), vchPrivKey.end() - 5);
    std::vector<unsigned char> vchOffCurve = keyGood.GetPubKey().Raw();
    vchOffCurve[0] = 0x04;
    // The compressed key's x is kept, the prefix now promises an uncompressed key, and 32 bytes of
    // 0x11 fill the place of y. The length is right, yet the point does not lie on the curve.
    vchOffCurve.resize(65, 0x11);

    // Declared outside the inner block so that the keys made inside are destroyed first. They
    // refer to the counter's key method, and the final count of zero is taken after they are gone.
    CKeyObjectCounter counter;
    {
        // In the last entry the first two bytes announce a sequence of 48 bytes while only 38
        // follow.
        const CPrivKey badDer[] = {vchMismatched, vchTruncated, CPrivKey(), CPrivKey(40, 0x30)};
        for (const CPrivKey& vch : badDer) {
            CKey key;
            key.MakeNewKey(true);
            EXPECT_FALSE(key.ImportDerPrivKey(vch));
            EXPECT_TRUE(key.IsEmpty());
            EXPECT_FALSE(key.HasCompressedPubKey());
            // One object is the one a reset key holds. A higher count would mean that the key held
            // before, or the half-read one, was not released.
            EXPECT_EQ(counter.Live(), 1);
            // The reset key is usable.
            key.MakeNewKey(false);
            EXPECT_TRUE(key.IsConsistent());
        }
        // The other entries are an empty key, a prefix without x, an x above the field prime, an
        // unknown prefix, and 65 bytes of 04, whose prefix and length look right.
        const std::vector<unsigned char> badPub[] = {
            vchOffCurve, {}, {0x02}, HexBytes("02" + std::string(64, 'f')),
            HexBytes("05" + std::string(64, '1')), std::vector<unsigned char>(65, 0x04)};
        for (const std::vector<unsigned char>& vch : badPub) {
            CKey key;
            EXPECT_FALSE(key.ImportPubKey(CPublicKey(vch)));
            EXPECT_TRUE(key.IsEmpty());
            EXPECT_EQ(counter.Live(), 1);
        }
        // A good import after a failed one.
        CKey key;
        // The failed import comes first on the same key, so the good one has to work from the
        // state that a reset leaves.
        EXPECT_FALSE(key.ImportDerPrivKey(vchTruncated));
        EXPECT_TRUE(key.ImportDerPrivKey(vchPrivKey));
        EXPECT_EQ(key.GetPubKey(), keyGood.GetPubKey());

        // Recovery and secrets replace the key object without leaving the old one.
        std::vector<unsigned char> vchSig;
        ASSERT_TRUE(keyGood.SignCompact(HashOf("count"), vchSig));
        EXPECT_TRUE(key.RecoverFromCompact(HashOf("count"), vchSig));
        key.SetSecret(CSecretBytes(32, 7), false);
        EXPECT_TRUE(keyGood.CheckCompactSignature(HashOf("count"), vchSig));
        EXPECT_TRUE(key.IsConsistent());
        CKey keyInner;
        keyInner.MakeNewKey(false);
        CKey keyCopy(key);
        keyCopy = keyInner;
        // The three are key, keyInner and keyCopy. Objects replaced by the recovery, by SetSecret
        // and by the assignment must be gone by now, as must temporary ones.
        EXPECT_EQ(counter.Live(), 3);
    }
    EXPECT_EQ(counter.Live(), 0);
}

TEST(Key, ImportPubKeyForms)
{
    // Both keys use the secret 0x2a and differ only in encoding, so the public keys below are two
    // forms of one point.
    CKey key = KeyFromSecret(std::string(62, '0') + "2a", false);
    CPublicKey pubUncompressed = key.GetPubKey();
    CKey keyCompressed = KeyFromSecret(std::string(62, '0') + "2a", true);
    CPublicKey pubCompressed = keyCompressed.GetPubKey();

    CKey keyA;
    ASSERT_TRUE(keyA.ImportPubKey(pubCompressed));
    EXPECT_TRUE(keyA.HasCompressedPubKey());
    EXPECT_EQ(keyA.GetPubKey(), pubCompressed);
    CKey keyB;
    ASSERT_TRUE(keyB.ImportPubKey(pubUncompressed));
    EXPECT_FALSE(keyB.HasCompressedPubKey());
    EXPECT_EQ(keyB.GetPubKey(), pubUncompressed);

    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.SignDer(HashOf("pub"), vchSig));
    // Verification depends on the point and not on how it was encoded, so both imports accept the
    // signature.
    EXPECT_TRUE(keyA.VerifyDer(HashOf("pub"), vchSig));
    EXPECT_TRUE(keyB.VerifyDer(HashOf("pub"), vchSig));
    // It has no secret to check against.
    EXPECT_THROW(keyA.IsConsistent(), key_error);
}

namespace {

// A DER private key made by OpenSSL on the given group, with the curve by
// name or by explicit parameters.
CPrivKey DerPrivKeyOnGroup(const EC_GROUP* group, bool fExplicit)
{
    // The key starts without a curve so that a group from the caller can be set. EC_KEY_set_group
    // copies it, and the caller keeps ownership of its own.
    EC_KEY* eckey = EC_KEY_new();
    EC_KEY_set_group(eckey, group);
    EC_KEY_generate_key(eckey);
    // Decides whether the DER output names the curve or spells out its parameters. The flag is set
    // on the key's copy of the group, so the caller's group is unaffected.
    EC_KEY_set_asn1_flag(eckey, fExplicit ? OPENSSL_EC_EXPLICIT_CURVE : OPENSSL_EC_NAMED_CURVE);
    CPrivKey vch(i2d_ECPrivateKey(eckey, nullptr));
    unsigned char* p = vch.data();
    i2d_ECPrivateKey(eckey, &p);
    EC_KEY_free(eckey);
    return vch;
}

// Releases the group it looked up, since DerPrivKeyOnGroup works on a copy and returns plain
// bytes.
CPrivKey DerPrivKeyOnCurve(int nid, bool fExplicit)
{
    EC_GROUP* group = EC_GROUP_new_by_curve_name(nid);
    CPrivKey vch = DerPrivKeyOnGroup(group, fExplicit);
    EC_GROUP_free(group);
    return vch;
}

}  // namespace

// Only secp256k1 keys load: a key on another curve would sign where no
// address of ours can be spent. Explicit parameters must be secp256k1's own,
// generator included.
TEST(Key, DerPrivateKeysOnOtherCurvesAreRefused)
{
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* G2 = EC_POINT_new(group);
    // Doubling the generator gives another point of the same order, because n is an odd prime. The
    // order and cofactor of the standard group therefore stay correct for the altered one.
    EC_POINT_dbl(group, G2, EC_GROUP_get0_generator(group), nullptr);
    BIGNUM* p = BN_new();
    BIGNUM* a = BN_new();
    BIGNUM* b = BN_new();
    EC_GROUP_get_curve(group, p, a, b, nullptr);
    EC_GROUP* groupOtherGenerator = EC_GROUP_new_curve_GFp(p, a, b, nullptr);
    // OpenSSL copies the generator, order and cofactor, so G2 and the original group can be freed
    // afterwards. They are needed up to this call, because the get0 functions return pointers into
    // the original group.
    EC_GROUP_set_generator(groupOtherGenerator, G2, EC_GROUP_get0_order(group),
                           EC_GROUP_get0_cofactor(group));
    BN_free(p);
    BN_free(a);
    BN_free(b);
    EC_POINT_free(G2);
    EC_GROUP_free(group);

    // pszName is printed with a failure to tell which curve form was treated wrongly.
    struct Case {
        const char* pszName;
        CPrivKey vchPrivKey;
        bool fAccepted;
    };
    // The last case matches secp256k1 in field and equation. Its public key is the secret times
    // 2G, so reading the same secret with the standard generator would give a different key.
    const Case cases[] = {
        {"secp256k1 named", DerPrivKeyOnCurve(NID_secp256k1, false), true},
        {"secp256k1 explicit", DerPrivKeyOnCurve(NID_secp256k1, true), true},
        {"P-256 named", DerPrivKeyOnCurve(NID_X9_62_prime256v1, false), false},
        {"P-256 explicit", DerPrivKeyOnCurve(NID_X9_62_prime256v1, true), false},
        {"P-384 named", DerPrivKeyOnCurve(NID_secp384r1, false), false},
        {"P-384 explicit", DerPrivKeyOnCurve(NID_secp384r1, true), false},
        {"secp256k1 with generator 2G", DerPrivKeyOnGroup(groupOtherGenerator, true), false},
    };
    // The cases hold finished DER bytes by now and no longer need the group.
    EC_GROUP_free(groupOtherGenerator);
    for (const Case& c : cases) {
        CKey key;
        EXPECT_EQ(key.ImportDerPrivKey(c.vchPrivKey), c.fAccepted) << c.pszName;
        EXPECT_EQ(key.IsEmpty(), !c.fAccepted) << c.pszName;
        if (c.fAccepted) {
            EXPECT_TRUE(key.IsConsistent()) << c.pszName;
        } else {
            std::vector<unsigned char> vchSig;
            // A refused key must be unable to sign; otherwise a caller that ignored the failed
            // import could still use it.
            EXPECT_FALSE(key.SignDer(HashOf("other curve"), vchSig)) << c.pszName;
        }
    }
}

// The one-byte key 00 is the point at infinity: no key, whatever was loaded
// before.
TEST(Key, ImportPubKeyRefusesThePointAtInfinity)
{
    CKey keyFresh;
    EXPECT_FALSE(keyFresh.ImportPubKey(CPublicKey(HexBytes("00"))));
    EXPECT_TRUE(keyFresh.IsEmpty());
    // Repeats the refusal on a key with a secret and the compressed flag set. Both must be gone,
    // which a fresh key could not show.
    CKey keyHeld;
    keyHeld.MakeNewKey(true);
    EXPECT_FALSE(keyHeld.ImportPubKey(CPublicKey(HexBytes("00"))));
    EXPECT_TRUE(keyHeld.IsEmpty());
    EXPECT_FALSE(keyHeld.HasCompressedPubKey());
    bool fCompressed;
    EXPECT_THROW(keyHeld.GetSecret(fCompressed), key_error);
}

// An import or a recovery replaces the whole key: no secret of the key held
// before, and the compressed flag of the form read.
TEST(Key, ImportsAndRecoveryReplaceTheWholeKey)
{
    CKey keyOther = KeyFromSecret(std::string(62, '0') + "2b", false);
    const CPublicKey pubUncompressed = keyOther.GetPubKey();
    const CPublicKey pubCompressed = KeyFromSecret(std::string(62, '0') + "2b", true).GetPubKey();
    const uint256 hash = HashOf("whole key");
    std::vector<unsigned char> vchCompact;
    ASSERT_TRUE(keyOther.SignCompact(hash, vchCompact));
    // A header below 31 confirms the uncompressed form, so the recovery below is expected to turn
    // the compressed flag off.
    ASSERT_LT(vchCompact[0], 31);

    bool fCompressed;
    std::vector<unsigned char> vchSig;
    // The held key is tried with either flag, so a result that merely kept the old flag would fail
    // in one of the two rounds.
    for (bool fHeldCompressed : {false, true}) {
        CKey keyPub;
        keyPub.MakeNewKey(fHeldCompressed);
        ASSERT_TRUE(keyPub.ImportPubKey(pubUncompressed));
        EXPECT_FALSE(keyPub.HasCompressedPubKey());
        EXPECT_EQ(keyPub.GetPubKey(), pubUncompressed);
        EXPECT_THROW(keyPub.GetSecret(fCompressed), key_error);
        EXPECT_FALSE(keyPub.SignDer(hash, vchSig));
        EXPECT_FALSE(keyPub.SignCompact(hash, vchSig));

        // A second import into the same key, now in the other form, has to turn the flag on again.
        ASSERT_TRUE(keyPub.ImportPubKey(pubCompressed));
        EXPECT_TRUE(keyPub.HasCompressedPubKey());
        EXPECT_EQ(keyPub.GetPubKey(), pubCompressed);

        CKey keyRec;
        keyRec.MakeNewKey(fHeldCompressed);
        ASSERT_TRUE(keyRec.RecoverFromCompact(hash, vchCompact));
        EXPECT_FALSE(keyRec.HasCompressedPubKey());
        EXPECT_EQ(keyRec.GetPubKey(), pubUncompressed);
        // Recovery yields a public key only. A secret found here could only be the one made by
        // MakeNewKey before.
        EXPECT_THROW(keyRec.GetSecret(fCompressed), key_error);
        EXPECT_FALSE(keyRec.SignDer(hash, vchSig));
    }
}

TEST(Key, IsConsistent)
{
    ForEachSigningEngine([&] {
        CKey key;
        // An empty key gives false, whereas a key with only a public part throws, as
        // ImportPubKeyForms checks.
        EXPECT_FALSE(key.IsConsistent());
        key.MakeNewKey(true);
        EXPECT_TRUE(key.IsConsistent());
        EXPECT_TRUE(KeyFromSecret(std::string(63, '0') + "1", false).IsConsistent());
    });
}

TEST(Key, SignedMessages)
{
    ForEachSigningEngine([&] {
        EXPECT_EQ(strMessageMagic, "Quorvella Signed Message:\n");
        // 26 is 0x1a, the length byte put in front of the magic text below.
        EXPECT_EQ(strMessageMagic.size(), 26u);

        // Compact-size lengths before both texts, then double SHA-256.
        std::string strMessage(300, 'm');
        // 300 is above 252, so its compact-size form is the marker fd and two little-endian bytes:
        // 300 = 0x012c gives 2c 01. The 26 bytes of the magic fit in a single length byte.
        std::string strBytes = std::string(1, '\x1a') + strMessageMagic + "\xfd\x2c\x01" + strMessage;
        unsigned char digest[32];
        SHA256(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size(), digest);
        uint256 hashExpect;
        SHA256(digest, 32, hashExpect.begin());
        EXPECT_EQ(SignedMessageHash(strMessage), hashExpect);

        CKey key;
        key.MakeNewKey(true);
        const CKeyID idAddress = key.GetPubKey().ComputeKeyId();
        // An empty text, plain ASCII, and UTF-8 with a line break. The literal is split before the
        // "e" because that letter is a hex digit and would otherwise be read as part of the \x9f
        // escape.
        for (const std::string& str : {std::string(), std::string("Hello, world"),
                                       std::string("Gr\xc3\xbc\xc3\x9f" "e\nzweite Zeile")}) {
            std::vector<unsigned char> vchSig;
            ASSERT_TRUE(key.SignCompact(SignedMessageHash(str), vchSig));
            CKey keyRec;
            ASSERT_TRUE(keyRec.RecoverFromCompact(SignedMessageHash(str), vchSig));
            EXPECT_EQ(keyRec.GetPubKey().ComputeKeyId(), idAddress);

            // One changed character: the recovered key is another.
            std::string strChanged = str.empty() ? std::string("x") : str;
            // Flips the lowest bit of the first byte, so "H" becomes "I". The empty text has no
            // byte to flip and is replaced by "x", which turns into "y".
            strChanged[0] ^= 0x01;
            CKey keyOther;
            // Recovery under a different hash may fail or may give some unrelated key. Both are
            // fine, so only the case of a recovered key is compared.
            if (keyOther.RecoverFromCompact(SignedMessageHash(strChanged), vchSig)) {
                EXPECT_NE(keyOther.GetPubKey().ComputeKeyId(), idAddress);
            }
        }
    });
}

namespace {

std::string HashArg(const uint256& hash)
{
    return BytesToHex(hash.begin(), hash.end());
}

// The public key as a DER SubjectPublicKeyInfo for the openssl tool.
std::vector<unsigned char> SubjectPublicKeyInfo(const CPublicKey& pubkey)
{
    // The DER header states lengths, so it depends on the encoding. The key must be 33 or 65 bytes
    // long; anything but 33 gets the uncompressed header.
    std::vector<unsigned char> v = HexBytes(pubkey.size() == 33
                                           ? "3036301006072a8648ce3d020106052b8104000a032200"
                                           : "3056301006072a8648ce3d020106052b8104000a034200");
    v.insert(v.end(), pubkey.begin(), pubkey.end());
    return v;
}

}  // namespace

// Against @noble/curves: public keys and key ids of fixed secrets, DER
// signatures both ways (prehash off, noble demanding low s), and public-key
// recovery from compact signatures.
TEST(Key, CrossCheckNobleCurves)
{
    XCHECK_REQUIRE_NODE();
    std::vector<std::string> vRequests, vExpect;
    // Adds a request and its expected answer in one step, so the two lists cannot get out of line.
    auto Ask = [&](const std::string& strRequest, const std::string& strExpect) {
        vRequests.push_back(strRequest);
        vExpect.push_back(strExpect);
    };

    std::vector<std::string> vSecrets = {
        std::string(63, '0') + "1", std::string(63, '0') + "2",
        "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140",
        "0f11842317358bb9c675b99302314276cfd986e37240d1b1c1a83aa72cbbb6ce",
        "00000000000000ff000000000000000000000000000000000000000000001234"};
    // Four fresh secrets join the five fixed ones, so part of the input changes from run to run. A
    // failed comparison prints its request.
    for (int i = 0; i < 4; i++) {
        CKey key;
        key.MakeNewKey(false);
        bool fCompressed;
        vSecrets.push_back(BytesToHex(key.GetSecret(fCompressed)));
    }

    BIGNUM* order = nullptr;
    BN_hex2bn(&order, pszOrder);
    BIGNUM* r = BN_new();
    BIGNUM* s = BN_new();
    // Nine secrets in two encodings, with 2 requests for the key and 5 for each of three hashes,
    // make 9 * 2 * 17 = 306 requests for a single run of the script.
    for (size_t k = 0; k < vSecrets.size(); k++) {
        for (bool fCompressed : {false, true}) {
            CKey key = KeyFromSecret(vSecrets[k], fCompressed);
            CPublicKey pubkey = key.GetPubKey();
            std::string strPub = BytesToHex(pubkey.Raw());
            Ask("pubkey " + vSecrets[k] + (fCompressed ? " 1" : " 0"), strPub);
            Ask("keyid " + strPub, KeyIdHex(pubkey));

            for (int i = 0; i < 3; i++) {
                uint256 hash = HashOf("xcheck " + std::to_string(k) + " " + std::to_string(i));
                std::vector<unsigned char> vchDer, vchCompact;
                ASSERT_TRUE(key.SignDer(hash, vchDer));
                Ask("verify " + strPub + " " + HashArg(hash) + " " + BytesToHex(vchDer), "1");
                // The high-s twin: noble refuses it unless asked not to.
                ASSERT_TRUE(ParseDer(vchDer, r, s));
                // Overwrites s with n - s. The next round loads s afresh from its own signature.
                BN_sub(s, order, s);
                std::string strHigh = BytesToHex(EncodeDer(r, s));
                Ask("verify " + strPub + " " + HashArg(hash) + " " + strHigh, "0");
                Ask("verifyhigh " + strPub + " " + HashArg(hash) + " " + strHigh, "1");
                Ask("verify " + strPub + " " + HashArg(HashOf("other")) + " " + BytesToHex(vchDer), "0");

                ASSERT_TRUE(key.SignCompact(hash, vchCompact));
                // The answer must be in the encoding given by the signature header, so strPub is
                // expected in the form of the signing key.
                Ask("recover " + HashArg(hash) + " " + BytesToHex(vchCompact), strPub);
            }
        }
    }
    BN_free(order);
    BN_free(r);
    BN_free(s);

    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("keys.mjs", vRequests, vAnswers));
    ASSERT_EQ(vAnswers.size(), vExpect.size());
    for (size_t i = 0; i < vExpect.size(); i++)
        EXPECT_EQ(vAnswers[i], vExpect[i]) << vRequests[i];

    // Signatures made by noble verify here.
    std::vector<std::string> vSignRequests;
    std::vector<uint256> vHashes;
    // The secrets, hashes, requests and, after the run, the answers share the index k.
    for (size_t k = 0; k < vSecrets.size(); k++) {
        vHashes.push_back(HashOf("noble " + std::to_string(k)));
        vSignRequests.push_back("sign " + vSecrets[k] + " " + HashArg(vHashes.back()));
    }
    ASSERT_TRUE(xcheck::RunNode("keys.mjs", vSignRequests, vAnswers));
    // vAnswers is reused. The count must be that of the second run alone, nine answers and not the
    // 306 from before.
    ASSERT_EQ(vAnswers.size(), vSecrets.size());
    for (size_t k = 0; k < vSecrets.size(); k++) {
        // Alternates the encoding of the key, which must make no difference to a DER signature.
        CKey key = KeyFromSecret(vSecrets[k], k % 2 == 0);
        EXPECT_TRUE(key.VerifyDer(vHashes[k], HexBytes(vAnswers[k]))) << vSignRequests[k];
        EXPECT_FALSE(key.VerifyDer(HashOf("other"), HexBytes(vAnswers[k])));
        // Both take the nonce from RFC 6979 and give low s: the same bytes.
        std::vector<unsigned char> vchSig;
        ASSERT_TRUE(key.SignDer(vHashes[k], vchSig));
        EXPECT_EQ(BytesToHex(vchSig), vAnswers[k]) << vSignRequests[k];
    }
}

// Against the openssl command line: our signatures verify there, its keys
// (named curve, explicit parameters, compressed) load here, and its
// signatures verify here.
TEST(Key, CrossCheckOpensslTool)
{
    xcheck::CTempFile fileKey, fileKeyExplicit, fileKeyCompressed, filePub, fileHash, fileSig;
    std::string strOut;
    // Error output is merged into strOut, so a failing command shows its own message in the test
    // report.
    ASSERT_EQ(xcheck::Run("openssl ecparam -name secp256k1 -genkey -noout -outform DER -out '" +
                              fileKey.Path() + "' 2>&1",
                          strOut),
              0)
        << strOut;
    // This and the next command rewrite the same private key in another form, so the three files
    // must load as one secret.
    ASSERT_EQ(xcheck::Run("openssl ec -inform DER -in '" + fileKey.Path() +
                              "' -param_enc explicit -outform DER -out '" +
                              fileKeyExplicit.Path() + "' 2>&1",
                          strOut),
              0)
        << strOut;
    ASSERT_EQ(xcheck::Run("openssl ec -inform DER -in '" + fileKey.Path() +
                              "' -conv_form compressed -outform DER -out '" +
                              fileKeyCompressed.Path() + "' 2>&1",
                          strOut),
              0)
        << strOut;
    ASSERT_EQ(xcheck::Run("openssl ec -inform DER -in '" + fileKey.Path() +
                              "' -pubout -outform DER -out '" + filePub.Path() + "' 2>&1",
                          strOut),
              0)
        << strOut;

    // Read returns the file as a string, and DER is binary, so the bytes are copied over by range
    // with zero bytes kept.
    auto Load = [](const xcheck::CTempFile& file) {
        std::string str = file.Read();
        return CPrivKey(str.begin(), str.end());
    };
    CKey key, keyExplicit, keyCompressed;
    ASSERT_TRUE(key.ImportDerPrivKey(Load(fileKey)));
    ASSERT_TRUE(keyExplicit.ImportDerPrivKey(Load(fileKeyExplicit)));
    ASSERT_TRUE(keyCompressed.ImportDerPrivKey(Load(fileKeyCompressed)));
    EXPECT_TRUE(key.IsConsistent());
    EXPECT_TRUE(keyExplicit.IsConsistent());
    EXPECT_EQ(key.GetPubKey(), keyExplicit.GetPubKey());
    EXPECT_EQ(key.GetPubKey().size(), 65u);
    EXPECT_EQ(keyCompressed.GetPubKey().size(), 33u);
    std::string strPubDer = filePub.Read();
    // Compares the SubjectPublicKeyInfo helper with a file the tool wrote itself. The loop below
    // relies on that helper when it overwrites filePub.
    EXPECT_EQ(BytesToHex(std::vector<unsigned char>(strPubDer.begin(), strPubDer.end())),
              BytesToHex(SubjectPublicKeyInfo(key.GetPubKey())));

    // The command names the files, not their contents, so it can be built once and run again after
    // they are rewritten.
    const std::string strVerify = "openssl pkeyutl -verify -pubin -keyform DER -inkey '" +
                                  filePub.Path() + "' -in '" + fileHash.Path() + "' -sigfile '" +
                                  fileSig.Path() + "' 2>&1";
    for (int i = 0; i < 4; i++) {
        uint256 hash = HashOf("openssl " + std::to_string(i));
        // pkeyutl takes the input file as the finished digest and does not hash it again, so the
        // 32 bytes are written as they are.
        ASSERT_TRUE(fileHash.WriteBytes(hash));

        // Ours, there; a compressed key's public key goes in its own form.
        CKey& keySigner = i % 2 ? keyCompressed : key;
        ASSERT_TRUE(filePub.WriteBytes(SubjectPublicKeyInfo(keySigner.GetPubKey())));
        std::vector<unsigned char> vchSig;
        ASSERT_TRUE(keySigner.SignDer(hash, vchSig));
        ASSERT_TRUE(fileSig.WriteBytes(vchSig));
        EXPECT_EQ(xcheck::Run(strVerify, strOut), 0) << strOut;
        // One byte after the end of the DER structure must make the tool refuse the signature,
        // which shows as a nonzero exit status.
        vchSig.push_back(0x00);
        ASSERT_TRUE(fileSig.WriteBytes(vchSig));
        EXPECT_NE(xcheck::Run(strVerify, strOut), 0) << strOut;

        // Its signatures, here.
        ASSERT_EQ(xcheck::Run("openssl pkeyutl -sign -keyform DER -inkey '" + fileKey.Path() +
                                  "' -in '" + fileHash.Path() + "' -out '" + fileSig.Path() +
                                  "' 2>&1",
                              strOut),
                  0)
            << strOut;
        // The signing command has replaced the contents of fileSig, so this reads the tool's
        // signature and not the spoiled one of ours.
        std::string strSig = fileSig.Read();
        std::vector<unsigned char> vchTheirs(strSig.begin(), strSig.end());
        EXPECT_TRUE(key.VerifyDer(hash, vchTheirs));
        // keyCompressed has the same secret as key, so a signature made with fileKey must verify
        // under both.
        EXPECT_TRUE(keyCompressed.VerifyDer(hash, vchTheirs));
        EXPECT_FALSE(key.VerifyDer(HashOf("other"), vchTheirs));
    }
}
