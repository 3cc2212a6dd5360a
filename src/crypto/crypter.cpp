/*
 * Encrypts and decrypts wallet secrets with AES-256 in CBC mode. A CWalletCipher must first be
 * given a key and IV, either derived from a passphrase or supplied directly; until then both byte
 * routines return false. SealKeySecret and OpenKeySecret build a temporary cipher for each secret
 * from the master key and an IV source, which must be the same for both directions.
 */
#include "crypto/crypter.h"

#include "crypto/kdf.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

CWalletCipher::CWalletCipher() : fKeySet(false)
{
    memset(chKey, 0, sizeof(chKey));
    memset(chIV, 0, sizeof(chIV));
    lockedPageRegistry.LockRange(chKey, sizeof(chKey));
    lockedPageRegistry.LockRange(chIV, sizeof(chIV));
}

CWalletCipher::~CWalletCipher()
{
    // Wiping comes before unlocking, so the key bytes are gone by the time their ranges are
    // released.
    WipeKey();
    lockedPageRegistry.UnlockRange(chKey, sizeof(chKey));
    lockedPageRegistry.UnlockRange(chIV, sizeof(chIV));
}

void CWalletCipher::WipeKey()
{
    // OPENSSL_cleanse is used because a plain memset on memory that is not read again may be
    // optimised away.
    OPENSSL_cleanse(chKey, sizeof(chKey));
    OPENSSL_cleanse(chIV, sizeof(chIV));
    fKeySet = false;
}

bool CWalletCipher::DeriveKeyFromPassphrase(const LockedString& strPassphrase,
                                            const std::vector<unsigned char>& vchSalt,
                                            uint32_t nRounds, uint32_t nDerivationMethod)
{
    // EVP_BytesToKey takes the salt without a length and reads 8 bytes, so another size must be
    // refused. This early return leaves an earlier key in place.
    if (nRounds < 1 || vchSalt.size() != 8)
        return false;

    // EVP_BytesToKey counts its rounds as unsigned.
    const int nCount = static_cast<int>(nRounds);
    // Stays 0 for an unknown derivation method, which the length check below then turns into a
    // failure.
    int nKeyLen = 0;
    if (nDerivationMethod == KEY_DERIVATION_SHA512) {
        // Fills the key and the IV in one call: 32 and 16 bytes, both from the first 64-byte
        // digest.
        nKeyLen = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha512(), vchSalt.data(),
                                 reinterpret_cast<const unsigned char*>(strPassphrase.data()),
                                 static_cast<int>(strPassphrase.size()), nCount, chKey, chIV);
    } else if (nDerivationMethod == KEY_DERIVATION_SCRYPT_SHA512) {
        unsigned char chScrypt[32];
        // The scrypt output takes the passphrase's place in the second derivation, and nRounds
        // feeds both steps.
        ScryptPassphraseRounds(chScrypt, strPassphrase.data(), strPassphrase.size(),
                               vchSalt.data(), vchSalt.size(), nRounds);
        nKeyLen = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha512(), vchSalt.data(), chScrypt,
                                 sizeof(chScrypt), nCount, chKey, chIV);
        // This buffer and the salt are enough to derive the key, so it must not linger on the
        // stack.
        OPENSSL_cleanse(chScrypt, sizeof(chScrypt));
    }

    if (nKeyLen != static_cast<int>(sizeof(chKey))) {
        // Removes both a partial result and any earlier key, leaving the cipher unkeyed.
        WipeKey();
        return false;
    }
    fKeySet = true;
    return true;
}

bool CWalletCipher::UseKeyAndIV(const CLockedBytes& vchNewKey, const std::vector<unsigned char>& vchNewIV)
{
    // Both sizes are checked before either copy, so a refusal leaves the current key and IV whole.
    if (vchNewKey.size() != sizeof(chKey) || vchNewIV.size() != sizeof(chIV))
        return false;
    memcpy(chKey, vchNewKey.data(), sizeof(chKey));
    memcpy(chIV, vchNewIV.data(), sizeof(chIV));
    fKeySet = true;
    return true;
}

bool CWalletCipher::EncryptBytes(const CLockedBytes& vchPlaintext,
                                 std::vector<unsigned char>& vchCiphertext) const
{
    if (!fKeySet)
        return false;

    // Up to one block more than the plaintext.
    const int nBlock = EVP_CIPHER_block_size(EVP_aes_256_cbc());
    // CBC padding adds 1 to 16 bytes, a full block when the input already fits: 32 bytes become
    // 48.
    vchCiphertext.assign(vchPlaintext.size() + nBlock, 0);
    int nLen = 0, nFinalLen = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The chain stops at the first failure, and the final block goes right after the nLen bytes
    // already written. Freeing a null context is harmless.
    bool fOk = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, chKey, chIV) &&
               EVP_EncryptUpdate(ctx, vchCiphertext.data(), &nLen, vchPlaintext.data(),
                                 static_cast<int>(vchPlaintext.size())) &&
               EVP_EncryptFinal_ex(ctx, vchCiphertext.data() + nLen, &nFinalLen);
    EVP_CIPHER_CTX_free(ctx);
    vchCiphertext.resize(fOk ? nLen + nFinalLen : 0);
    return fOk;
}

bool CWalletCipher::DecryptBytes(const std::vector<unsigned char>& vchCiphertext,
                                 CLockedBytes& vchPlaintext) const
{
    if (!fKeySet)
        return false;

    vchPlaintext.assign(vchCiphertext.size() + EVP_CIPHER_block_size(EVP_aes_256_cbc()), 0);
    int nLen = 0, nFinalLen = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The last step checks the padding. Success shows that it was well formed, not that the key
    // was right.
    bool fOk = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, chKey, chIV) &&
               EVP_DecryptUpdate(ctx, vchPlaintext.data(), &nLen, vchCiphertext.data(),
                                 static_cast<int>(vchCiphertext.size())) &&
               EVP_DecryptFinal_ex(ctx, vchPlaintext.data() + nLen, &nFinalLen);
    EVP_CIPHER_CTX_free(ctx);
    if (!fOk) {
        // Decrypted bytes may already be in the buffer when a later step fails, so they are wiped
        // before the vector is emptied.
        OPENSSL_cleanse(vchPlaintext.data(), vchPlaintext.size());
        vchPlaintext.clear();
        return false;
    }
    vchPlaintext.resize(nLen + nFinalLen);
    return true;
}

namespace {

// A cipher keyed with the master key and the IV from ivSource.
bool KeyCipher(CWalletCipher& cipher, const CLockedBytes& vMasterKey, const uint256& ivSource)
{
    // All bytes of ivSource are passed, so chIV must be as large as a uint256; CBC itself uses the
    // first 16.
    std::vector<unsigned char> vchIV(ivSource.begin(), ivSource.end());
    return cipher.UseKeyAndIV(vMasterKey, vchIV);
}

}  // namespace

bool SealKeySecret(const CLockedBytes& vMasterKey, const CSecretBytes& vchSecret,
                   const uint256& ivSource, std::vector<unsigned char>& vchCiphertext)
{
    // The local cipher's destructor wipes its copy of the master key on every return path.
    CWalletCipher cipher;
    if (!KeyCipher(cipher, vMasterKey, ivSource))
        return false;
    CLockedBytes vchPlaintext(vchSecret.begin(), vchSecret.end());
    return cipher.EncryptBytes(vchPlaintext, vchCiphertext);
}

bool OpenKeySecret(const CLockedBytes& vMasterKey, const std::vector<unsigned char>& vchCiphertext,
                   const uint256& ivSource, CSecretBytes& vchSecret)
{
    CWalletCipher cipher;
    if (!KeyCipher(cipher, vMasterKey, ivSource))
        return false;
    // With another ivSource only the first 16 bytes of a longer secret come out wrong and the
    // padding still fits, so true is returned.
    return cipher.DecryptBytes(vchCiphertext, vchSecret);
}
