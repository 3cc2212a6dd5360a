// Encryption of wallet secrets.
//
// Every key secret of an encrypted wallet is sealed with AES-256-CBC under
// one random 32-byte master key, with the IV taken from the key's own public
// key (the first 16 bytes of its double SHA-256). The master key is stored
// only sealed under a key and IV derived from the passphrase, in master key
// records.
#ifndef QUORVELLA_CRYPTO_CRYPTER_H
#define QUORVELLA_CRYPTO_CRYPTER_H

#include "crypto/key.h"
#include "support/allocators.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>
#include <vector>

// The passphrase derivation methods of a master key record.
enum {
    // EVP_BytesToKey with SHA-512 over the passphrase and the salt.
    KEY_DERIVATION_SHA512 = 0,
    // The SHA-512 method over the chained scrypt of the passphrase.
    KEY_DERIVATION_SCRYPT_SHA512 = 1,
};

// A wallet master key record ("mkey"): the master key sealed under a key
// derived from the passphrase, and how to derive that key.
class CMasterKey
{
public:
    std::vector<unsigned char> vchCryptedKey;  // 48 bytes: the sealed 32-byte master key
    std::vector<unsigned char> vchSalt;        // 8 random bytes
    uint32_t nDerivationMethod;                // KEY_DERIVATION_*
    uint32_t nDeriveIterations;                // rounds; at least 25000 when written here
    std::vector<unsigned char> vchOtherDerivationParameters;  // always empty

    CMasterKey() : nDerivationMethod(KEY_DERIVATION_SCRYPT_SHA512), nDeriveIterations(25000) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(vchCryptedKey);
        field(vchSalt);
        field(nDerivationMethod);
        field(nDeriveIterations);
        field(vchOtherDerivationParameters);
    }
};

// An AES-256-CBC key and IV for one operation. The memory pages of both stay
// locked while the object lives; they are wiped when it dies.
class CWalletCipher
{
public:
    CWalletCipher();
    ~CWalletCipher();
    CWalletCipher(const CWalletCipher&) = delete;
    CWalletCipher& operator=(const CWalletCipher&) = delete;

    // Derives key and IV from the passphrase and an 8-byte salt with the
    // given method and round count. False, with nothing set, for 0 rounds,
    // another salt length or an unknown method.
    bool DeriveKeyFromPassphrase(const LockedString& strPassphrase,
                                 const std::vector<unsigned char>& vchSalt, uint32_t nRounds,
                                 uint32_t nDerivationMethod);
    // Takes a 32-byte key and a 32-byte IV (its first 16 bytes serve).
    // False, with nothing changed, for other lengths.
    bool UseKeyAndIV(const CLockedBytes& vchNewKey, const std::vector<unsigned char>& vchNewIV);

    // AES-256-CBC with PKCS#7 padding: 16 * (n / 16 + 1) bytes for n.
    bool EncryptBytes(const CLockedBytes& vchPlaintext, std::vector<unsigned char>& vchCiphertext) const;
    // The inverse; false for a bad padding, as a wrong key usually gives
    // (about 1 wrong key in 256 passes: callers check what they decrypt).
    bool DecryptBytes(const std::vector<unsigned char>& vchCiphertext, CLockedBytes& vchPlaintext) const;

    // Overwrites key and IV and clears the key-set flag.
    void WipeKey();

private:
    unsigned char chKey[32];
    unsigned char chIV[32];
    bool fKeySet;
};

// Seals a key secret under the master key, with the IV from ivSource (the
// hash of the key's public key, CPublicKey::ComputeHash). False when the
// master key is not 32 bytes.
bool SealKeySecret(const CLockedBytes& vMasterKey, const CSecretBytes& vchSecret,
                   const uint256& ivSource, std::vector<unsigned char>& vchCiphertext);
// Opens a sealed key secret. A wrong master key usually fails on the padding;
// callers still check that the secret rebuilds the stored public key.
bool OpenKeySecret(const CLockedBytes& vMasterKey, const std::vector<unsigned char>& vchCiphertext,
                   const uint256& ivSource, CSecretBytes& vchSecret);

#endif  // QUORVELLA_CRYPTO_CRYPTER_H
