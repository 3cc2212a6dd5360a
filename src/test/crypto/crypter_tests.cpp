/*
 * Checks wallet encryption: deriving a key and IV from a passphrase, encrypting and decrypting
 * bytes, sealing private keys under a master key, and the stored layout of the master key record.
 * The cipher is not asked for its key; instead the helpers encrypt one fixed plaintext and compare
 * the ciphertexts, so equal text means equal key and IV. Expected values come from direct SHA-512
 * calls, from the openssl tool and from a Node script. A cipher has to get its key by derivation
 * or by UseKeyAndIV before it can encrypt or decrypt.
 */
#include "crypto/crypter.h"

#include "crypto/key.h"
#include "support/serialize.h"
#include "support/uint256.h"
#include "test/fixtures.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <string>
#include <vector>

namespace {

CLockedBytes Locked(const std::vector<unsigned char>& v)
{
    return CLockedBytes(v.begin(), v.end());
}

// Makes repeatable test bytes: each is 29 more than the one before, modulo 256, so Filler(32, 9)
// starts 9, 38, 67. As 29 is odd, no value recurs within 256 bytes, and blocks or positions mixed
// up by a cipher are noticed.
CLockedBytes Filler(size_t n, unsigned char seed)
{
    CLockedBytes v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<unsigned char>(seed + 29 * i);
    return v;
}

const std::vector<unsigned char> vchSalt = HexBytes("0102030405060708");

// What a cipher makes of a fixed plaintext: a fingerprint of its key and IV.
std::string Fingerprint(const CWalletCipher& cipher)
{
    std::vector<unsigned char> vchCiphertext;
    // The 32 bytes span two blocks and gain a padding block, giving 96 hex digits. The text for a
    // missing key is not hex, so it cannot be mistaken for a real fingerprint.
    if (!cipher.EncryptBytes(Filler(32, 9), vchCiphertext))
        return "(no key)";
    return BytesToHex(vchCiphertext);
}

// A cipher with the given 32-byte key and 16-byte IV.
std::string FingerprintOf(const std::string& strKeyHex, const std::string& strIVHex)
{
    CWalletCipher cipher;
    std::vector<unsigned char> vchIV = HexBytes(strIVHex);
    // UseKeyAndIV accepts only a 32-byte IV vector although just the first 16 bytes count, so the
    // rest is filled with zeros.
    vchIV.resize(32, 0);
    if (!cipher.UseKeyAndIV(Locked(HexBytes(strKeyHex)), vchIV))
        return "(bad key)";
    return Fingerprint(cipher);
}

std::string Derived(const std::string& strPass, const std::vector<unsigned char>& vchSaltIn,
                    uint32_t nRounds, uint32_t nMethod)
{
    // A new cipher for each call keeps a key from an earlier derivation out of the result.
    // "(failed)" differs from "(no key)", so a refused derivation can be told from one that
    // succeeds without setting a key.
    CWalletCipher cipher;
    if (!cipher.DeriveKeyFromPassphrase(LockedString(strPass.data(), strPass.size()), vchSaltIn,
                                        nRounds, nMethod))
        return "(failed)";
    return Fingerprint(cipher);
}

}  // namespace

TEST(Crypter, DerivationRefusesBadParameters)
{
    const std::vector<unsigned char> vchSalt7(7, 1), vchSalt9(9, 1);
    // Each line spoils one parameter: zero rounds, a salt of 7, 9 or 0 bytes where 8 are required,
    // and last a method number that is neither 0 nor 1.
    EXPECT_EQ(Derived("pass", vchSalt, 0, KEY_DERIVATION_SHA512), "(failed)");
    EXPECT_EQ(Derived("pass", vchSalt7, 1, KEY_DERIVATION_SHA512), "(failed)");
    EXPECT_EQ(Derived("pass", vchSalt9, 1, KEY_DERIVATION_SHA512), "(failed)");
    EXPECT_EQ(Derived("pass", {}, 1, KEY_DERIVATION_SCRYPT_SHA512), "(failed)");
    EXPECT_EQ(Derived("pass", vchSalt, 1, 2), "(failed)");

    // A failed derivation clears a key that was set before.
    CWalletCipher cipher;
    LockedString strPass = "pass";
    ASSERT_TRUE(cipher.DeriveKeyFromPassphrase(strPass, vchSalt, 1, KEY_DERIVATION_SHA512));
    EXPECT_NE(Fingerprint(cipher), "(no key)");
    EXPECT_FALSE(cipher.DeriveKeyFromPassphrase(strPass, vchSalt, 1, 2));
    EXPECT_EQ(Fingerprint(cipher), "(no key)");
    // Rounds 0 and a bad salt touch nothing.
    ASSERT_TRUE(cipher.DeriveKeyFromPassphrase(strPass, vchSalt, 1, KEY_DERIVATION_SHA512));
    std::string strBefore = Fingerprint(cipher);
    EXPECT_FALSE(cipher.DeriveKeyFromPassphrase(strPass, vchSalt, 0, KEY_DERIVATION_SHA512));
    EXPECT_FALSE(cipher.DeriveKeyFromPassphrase(strPass, vchSalt7, 5, KEY_DERIVATION_SHA512));
    EXPECT_EQ(Fingerprint(cipher), strBefore);
}

TEST(Crypter, Sha512MethodIsRoundsOfSha512)
{
    // One round: key and IV are the first 48 bytes of SHA-512(passphrase || salt).
    std::string strData = std::string("pass") + std::string(vchSalt.begin(), vchSalt.end());
    unsigned char D[64];
    SHA512(reinterpret_cast<const unsigned char*>(strData.data()), strData.size(), D);
    // Of the 64 digest bytes, 0 to 31 are the key, 32 to 47 the IV, and the last 16 are not used.
    EXPECT_EQ(Derived("pass", vchSalt, 1, KEY_DERIVATION_SHA512),
              FingerprintOf(BytesToHex(D, D + 32), BytesToHex(D + 32, D + 48)));

    // Three rounds: SHA-512 twice more.
    SHA512(D, 64, D);
    SHA512(D, 64, D);
    EXPECT_EQ(Derived("pass", vchSalt, 3, KEY_DERIVATION_SHA512),
              FingerprintOf(BytesToHex(D, D + 32), BytesToHex(D + 32, D + 48)));
    EXPECT_NE(Derived("pass", vchSalt, 3, KEY_DERIVATION_SHA512),
              Derived("pass", vchSalt, 2, KEY_DERIVATION_SHA512));
    EXPECT_NE(Derived("pass", vchSalt, 3, KEY_DERIVATION_SHA512),
              Derived("pass", vchSalt, 3, KEY_DERIVATION_SCRYPT_SHA512));
}

TEST(Crypter, EncryptedLengthsAndRoundTrips)
{
    CWalletCipher cipher;
    ASSERT_TRUE(cipher.DeriveKeyFromPassphrase("passphrase", vchSalt, 10, KEY_DERIVATION_SHA512));
    for (size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
        CLockedBytes vchPlain = Filler(n, 3);
        std::vector<unsigned char> vchCiphertext;
        ASSERT_TRUE(cipher.EncryptBytes(vchPlain, vchCiphertext));
        // Padding adds 1 to 16 bytes, and a full block when the input already ends on a block
        // boundary: 15 bytes give 16, 16 give 32, and 100 give 112. Even empty input yields one
        // block.
        EXPECT_EQ(vchCiphertext.size(), 16 * (n / 16 + 1));
        CLockedBytes vchBack;
        ASSERT_TRUE(cipher.DecryptBytes(vchCiphertext, vchBack));
        EXPECT_EQ(vchBack, vchPlain);
    }
    // Not whole blocks, or nothing at all.
    CLockedBytes vchOut(5, 1);
    EXPECT_FALSE(cipher.DecryptBytes(std::vector<unsigned char>(47, 0), vchOut));
    EXPECT_TRUE(vchOut.empty());
    EXPECT_FALSE(cipher.DecryptBytes({}, vchOut));

    // Without a key nothing is encrypted or decrypted.
    CWalletCipher cipherNone;
    std::vector<unsigned char> vchCiphertext;
    EXPECT_FALSE(cipherNone.EncryptBytes(Filler(32, 1), vchCiphertext));
    // 48 bytes are three whole blocks, so the length is acceptable and the refusal comes from the
    // missing key.
    EXPECT_FALSE(cipherNone.DecryptBytes(std::vector<unsigned char>(48, 0), vchOut));
}

TEST(Crypter, WrongKeysFailOrGiveOtherBytes)
{
    CWalletCipher cipher;
    ASSERT_TRUE(cipher.DeriveKeyFromPassphrase("right", vchSalt, 1, KEY_DERIVATION_SHA512));
    CLockedBytes vchSecret = Filler(32, 5);
    std::vector<unsigned char> vchCiphertext;
    ASSERT_TRUE(cipher.EncryptBytes(vchSecret, vchCiphertext));

    // A wrong key yields random-looking last bytes, which now and then form valid padding. Success
    // of DecryptBytes therefore does not prove the key right, and callers need a further check.
    // Passphrases, salt and plaintext are fixed, so the count is the same on every run.
    int nPassedPadding = 0;
    for (int i = 0; i < 256; i++) {
        CWalletCipher cipherWrong;
        std::string strWrong = "wrong" + std::to_string(i);
        ASSERT_TRUE(cipherWrong.DeriveKeyFromPassphrase(LockedString(strWrong.c_str()), vchSalt, 1,
                                                        KEY_DERIVATION_SHA512));
        CLockedBytes vchOut;
        if (cipherWrong.DecryptBytes(vchCiphertext, vchOut)) {
            nPassedPadding++;
            EXPECT_NE(vchOut, vchSecret);
        }
    }
    // About 1 in 256 passes the padding check; many more would be a fault.
    EXPECT_LT(nPassedPadding, 8);
}

TEST(Crypter, UseKeyAndIVAndWipeKey)
{
    CWalletCipher cipher;
    const std::vector<unsigned char> vchIV(32, 7);
    // Key and IV vector must each be exactly 32 bytes long. A refused call on a new cipher leaves
    // it without a key.
    EXPECT_FALSE(cipher.UseKeyAndIV(Filler(31, 1), vchIV));
    EXPECT_FALSE(cipher.UseKeyAndIV(Filler(32, 1), std::vector<unsigned char>(16, 7)));
    EXPECT_EQ(Fingerprint(cipher), "(no key)");
    ASSERT_TRUE(cipher.UseKeyAndIV(Filler(32, 1), vchIV));
    std::string strKeyed = Fingerprint(cipher);
    EXPECT_NE(strKeyed, "(no key)");
    // Only the first 16 IV bytes count.
    std::vector<unsigned char> vchIV2 = vchIV;
    // Byte 20 lies beyond the 16 bytes in use, so the fingerprint must not change.
    vchIV2[20] ^= 1;
    EXPECT_FALSE(cipher.UseKeyAndIV(Filler(33, 1), vchIV2));
    ASSERT_TRUE(cipher.UseKeyAndIV(Filler(32, 1), vchIV2));
    EXPECT_EQ(Fingerprint(cipher), strKeyed);

    // Wiped, the cipher refuses to work until it gets a key again; its
    // destruction afterwards is sound.
    cipher.WipeKey();
    EXPECT_EQ(Fingerprint(cipher), "(no key)");
    // Wiping twice in a row is allowed, and a later UseKeyAndIV makes the cipher usable again.
    cipher.WipeKey();
    ASSERT_TRUE(cipher.UseKeyAndIV(Filler(32, 1), vchIV));
    EXPECT_EQ(Fingerprint(cipher), strKeyed);
}

TEST(Crypter, SealAndOpenKeySecrets)
{
    CLockedBytes vMasterKey = Filler(32, 11);
    CKey key;
    key.MakeNewKey(true);
    bool fCompressed;
    CSecretBytes vchSecret = key.GetSecret(fCompressed);
    uint256 ivSource = key.GetPubKey().ComputeHash();

    std::vector<unsigned char> vchSealed;
    ASSERT_TRUE(SealKeySecret(vMasterKey, vchSecret, ivSource, vchSealed));
    // 32 secret bytes plus a full block of padding.
    EXPECT_EQ(vchSealed.size(), 48u);
    CSecretBytes vchOpened;
    ASSERT_TRUE(OpenKeySecret(vMasterKey, vchSealed, ivSource, vchOpened));
    EXPECT_EQ(vchOpened, vchSecret);

    // The IV is the first 16 bytes of the public key's hash.
    CWalletCipher cipher;
    ASSERT_TRUE(
        cipher.UseKeyAndIV(vMasterKey, std::vector<unsigned char>(ivSource.begin(), ivSource.end())));
    std::vector<unsigned char> vchDirect;
    // Sealing is thus plain encryption of the secret with the master key, and sealed keys already
    // stored depend on this staying so.
    ASSERT_TRUE(cipher.EncryptBytes(CLockedBytes(vchSecret.begin(), vchSecret.end()), vchDirect));
    EXPECT_EQ(vchDirect, vchSealed);

    // Another key's hash as IV changes the first 16 bytes only.
    CKey keyOther;
    keyOther.MakeNewKey(true);
    CSecretBytes vchOther;
    // In CBC mode the IV is only XORed into the first decrypted block. The second block and the
    // padding come out right, so opening succeeds with 32 bytes of which the first half is wrong.
    // A caller cannot rely on the return value to notice a mismatched public key.
    ASSERT_TRUE(OpenKeySecret(vMasterKey, vchSealed, keyOther.GetPubKey().ComputeHash(), vchOther));
    ASSERT_EQ(vchOther.size(), 32u);
    EXPECT_NE(CSecretBytes(vchOther.begin(), vchOther.begin() + 16),
              CSecretBytes(vchSecret.begin(), vchSecret.begin() + 16));
    EXPECT_EQ(CSecretBytes(vchOther.begin() + 16, vchOther.end()),
              CSecretBytes(vchSecret.begin() + 16, vchSecret.end()));

    // A master key of another length seals and opens nothing.
    EXPECT_FALSE(SealKeySecret(Filler(31, 11), vchSecret, ivSource, vchSealed));
    EXPECT_FALSE(OpenKeySecret(Filler(33, 11), vchSealed, ivSource, vchOpened));
    EXPECT_FALSE(OpenKeySecret(CLockedBytes(), vchSealed, ivSource, vchOpened));
}

TEST(Crypter, MasterKeyRecordLayout)
{
    CMasterKey mkey;
    EXPECT_EQ(mkey.nDerivationMethod, 1u);
    EXPECT_EQ(mkey.nDeriveIterations, 25000u);

    mkey.vchCryptedKey = std::vector<unsigned char>(48, 0xab);
    mkey.vchSalt = vchSalt;
    // Differs from the default of 1, so the read below has to store the field to pass.
    mkey.nDerivationMethod = 0;
    mkey.nDeriveIterations = 0x01020304;
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << mkey;
    // Both vectors follow a length byte, 30 for 48 bytes and 08 for the salt. The two integers
    // take four bytes each, least significant first, so 0x01020304 appears as 04030201. The
    // closing 00 is the empty vector of other parameters.
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()),
              "30" + BytesToHex(mkey.vchCryptedKey) + "080102030405060708" + "00000000" +
                  "04030201" + "00");

    CMasterKey mkeyRead;
    ss >> mkeyRead;
    EXPECT_EQ(mkeyRead.vchCryptedKey, mkey.vchCryptedKey);
    EXPECT_EQ(mkeyRead.vchSalt, mkey.vchSalt);
    EXPECT_EQ(mkeyRead.nDerivationMethod, 0u);
    EXPECT_EQ(mkeyRead.nDeriveIterations, 0x01020304u);
    EXPECT_TRUE(mkeyRead.vchOtherDerivationParameters.empty());
}

// The SHA-512 method against `openssl enc -P -md sha512` (which derives with
// one round), the cipher against `openssl enc -aes-256-cbc`.
TEST(Crypter, CrossCheckOpensslTool)
{
    std::string strOut;
    ASSERT_EQ(xcheck::Run("openssl enc -aes-256-cbc -P -md sha512 -S 0102030405060708 "
                          "-pass pass:correct-horse 2>/dev/null",
                          strOut),
              0)
        << strOut;
    // Lines "key=<hex>" and "iv =<hex>".
    auto Field = [&](const std::string& strName) {
        // The added line break lets the name match at the start of the first line too, and only at
        // line starts. It also shifts positions by one, which cancels the line break in the search
        // text: nPos is where the name begins in strOut itself, and adding the name's length leads
        // to the value.
        size_t nPos = ("\n" + strOut).find("\n" + strName);
        if (nPos == std::string::npos)
            return std::string();
        nPos += strName.size();
        return strOut.substr(nPos, strOut.find('\n', nPos) - nPos);
    };
    std::string strKey = Field("key="), strIV = Field("iv =");
    // 32 key bytes and 16 IV bytes in hex. A line that was not found gives an empty string and
    // stops the test here.
    ASSERT_EQ(strKey.size(), 64u) << strOut;
    ASSERT_EQ(strIV.size(), 32u) << strOut;
    EXPECT_EQ(Derived("correct-horse", vchSalt, 1, KEY_DERIVATION_SHA512),
              FingerprintOf(strKey, strIV));

    // The ciphertext of a 32-byte secret under that key and IV.
    xcheck::CTempFile filePlain;
    // Must be the same bytes that Fingerprint encrypts, since the tool's ciphertext is compared
    // with a fingerprint below.
    CLockedBytes vchPlain = Filler(32, 9);
    ASSERT_TRUE(filePlain.WriteBytes(vchPlain));
    // The pipe turns the binary ciphertext into one unbroken run of hex digits, the format
    // BytesToHex produces.
    ASSERT_EQ(xcheck::Run("openssl enc -aes-256-cbc -K " + strKey + " -iv " + strIV + " -in '" +
                              filePlain.Path() + "' | od -An -v -tx1 | tr -d ' \\n'",
                          strOut),
              0);
    EXPECT_EQ(strOut, FingerprintOf(strKey, strIV));
    EXPECT_EQ(strOut.size(), 96u);
}

// Both methods against the same derivations computed with @noble/hashes.
TEST(Crypter, CrossCheckNobleHashes)
{
    XCHECK_REQUIRE_NODE();
    struct Case {
        std::string strPass;
        uint32_t nRounds;
        uint32_t nMethod;
    };
    const Case cases[] = {
        {"", 1, 0}, {"a", 2, 0}, {"correct horse battery staple", 25000, 0},
        {std::string(100, 'p'), 7, 0}, {"", 1, 1}, {"a", 2, 1}, {"correct horse", 5, 1},
        {std::string(70, 'q'), 3, 1}};
    std::vector<std::string> vRequests;
    for (const Case& c : cases) {
        // A request has the form "derive pass salt rounds method", with passphrase and salt in
        // hex. A "-" stands for the empty passphrase, which would otherwise leave its field blank
        // between two spaces.
        vRequests.push_back("derive " + (c.strPass.empty() ? "-" : BytesToHex(c.strPass)) + " " +
                            BytesToHex(vchSalt) + " " + std::to_string(c.nRounds) + " " +
                            std::to_string(c.nMethod));
    }
    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("keys.mjs", vRequests, vAnswers));
    ASSERT_EQ(vAnswers.size(), vRequests.size());
    for (size_t i = 0; i < vRequests.size(); i++) {
        const Case& c = cases[i];
        // Answers are matched to requests by position. Each holds the key in its first 64 hex
        // digits and the IV in the next 32.
        EXPECT_EQ(Derived(c.strPass, vchSalt, c.nRounds, c.nMethod),
                  FingerprintOf(vAnswers[i].substr(0, 64), vAnswers[i].substr(64, 32)))
            << vRequests[i];
    }
}
